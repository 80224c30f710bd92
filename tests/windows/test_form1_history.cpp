// The stock list's "Siparişleri Göster" and "Stok Hareketleri" against the stand-in server: the
// focused stock reaches the server, nothing happens without a focused row, and the failures.
#include "baglantiu.h"
#include "clientdataset.h"
#include "gridview.h"
#include "history/hareket_stoku.h"
#include "history/tumsiparisler.h"
#include "mainformfixture.h"
#include "modaltest.h"
#include "proxim.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "testsupport.h"

#include <QAction>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

// One logged-in main window serves every test, and QtTest runs the slots in declaration order.
// Later tests rely on the state that earlier ones leave behind: the focused stock used by the
// connection-failure test comes from the lines-and-movements test.
class TestForm1History : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;
    // Started once for the whole run; init clears its faults and call log before each test, so
    // call counts cover only the current test.
    StandinServer FServer;
    // Kept for the whole run; init clears its messages so each test sees only the boxes its own
    // commands raised.
    std::unique_ptr<TRecordingUi> FUi;
    // Never rebuilt between tests, so its stock list, focus and search text carry over from one
    // test to the next.
    std::unique_ptr<TTestForm1> FForm;

    // Focuses the stock list's row of stokno.
    static bool FocusStock(TForm1 &form, int stokno)
    {
        // Precondition: the list has been searched. Before the first search stok is null, as
        // nothingWithoutAFocusedRow shows, so this dereference needs a filled list.
        TClientDataSet &ds = *form.sstoklistesi->stok;
        // Linear scan that stops at the first row whose stock number matches; the column index is
        // looked up again on each pass.
        for (int r = 0; r < ds.RecordCount(); ++r)
            if (ds.GetInt(r, ds.ColumnIndex(u"STOK_STOKNO")) == stokno) {
                form.sstoklistesi->cxGrid1DBTableView1->SetFocusedRecord(r);
                return true;
            }
        // False when the search did not bring the stock into the list.
        return false;
    }

    // A stock of the list with order lines and invoice lines of customer 1001.
    int HistoryStock()
    {
        // Its own connection, separate from the form's, so the test can pick data the server is
        // known to hold. These calls also land in FServer's call log, which is why the caller
        // clears the log once the stock is focused.
        TSQLConnection c;
        c.Open();
        TServerMethods1Client proxy(c.DBXConnection());
        // Stock number 0 asks for the lines of every stock, as the row test notes, so this lists
        // customer 1001's lines across all stocks.
        auto lines = proxy.TumSiparislerVer(1001, 0);
        for (int r = 0; r < lines->RecordCount(); ++r) {
            const int stokno = int(lines->GetInt(r, lines->ColumnIndex(u"STOK_STOKNO")));
            // Each candidate costs one StokHareketVer call; the first stock with at least one
            // movement wins.
            if (proxy.StokHareketVer(1001, stokno)->RecordCount() > 0)
                return stokno;
        }
        // 0 when no stock qualifies; the caller's stokno > 0 check then fails.
        return 0;
    }

    // Closes the next window of type T with its "Kapat"; *opened tells whether one came.
    template <class T>
    static void CloseNext(bool *opened, int timeoutMs = 10000)
    {
        // Registered before the command is triggered. With a short timeout, a window that never
        // comes ends the wait with OnModal's warning, which the negative tests expect through
        // ignoreMessage.
        OnModal<T>(
            [opened](T *w) {
                *opened = true;
                // The click both records the window and closes it, so trigger() can return.
                QTest::mouseClick(w->Button1, Qt::LeftButton);
            },
            timeoutMs);
    }

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        testsupport::UseHomeFolder(FHome.path());
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        // The dealer logged in on DEMO-PC is customer 1001, the number the history calls later
        // carry.
        FServer.ExportClientEnvironment(QStringLiteral("DEMO-PC"));
        FUi = std::make_unique<TRecordingUi>();
        FForm = std::make_unique<TTestForm1>();
        QVERIFY(LogIn(*FForm, QStringLiteral("BAYI"), QStringLiteral("BAYI1")));
        FForm->resize(1300, 800);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        // Start-up loads must finish before any test touches the lists; they are given up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(FForm->LoadsFinished(), 20000);
    }
    void init()
    {
        // Fault kinds set by one test, such as the connect error, must not reach the next.
        FServer.ClearFaultsAndCallLog();
        FUi->ClearMessages();
    }
    void cleanupTestCase()
    {
        FForm.reset();
        FUi.reset();
        QVERIFY(FServer.Stop());
    }

    void menuItems()
    {
        const QList<QAction *> items = FForm->sstoklistesi->popstok->actions();
        QStringList texts;
        for (QAction *a : items)
            if (!a->isSeparator())
                texts << a->text();
        // Only the third and fourth real items are checked, in this order; separators and the
        // first two items are ignored.
        QCOMPARE(texts.mid(2), (QStringList{"Siparişleri Göster", "Stok Hareketleri"}));
    }

    void nothingWithoutAFocusedRow()
    {
        // Before the first search the list is empty.
        QVERIFY(!FForm->sstoklistesi->stok);
        bool opened = false;
        // Both waits share one flag, so any window of either type makes the test fail.
        CloseNext<Ttumsiparisler>(&opened, 300);
        CloseNext<Thareket_stok>(&opened, 300);
        // Each of the two OnModal waits times out once, so the same warning is expected twice.
        QTest::ignoreMessage(QtWarningMsg, "OnModal: no modal window of the expected class appeared");
        QTest::ignoreMessage(QtWarningMsg, "OnModal: no modal window of the expected class appeared");
        FForm->sstoklistesi->Siparisgoster1->trigger();
        FForm->sstoklistesi->Stokhareketleri1->trigger();
        // 400 ms outlasts both 300 ms waits, so both have ended before the checks.
        QTest::qWait(400);
        QVERIFY(!opened);
        // Not only no window: no request at all reached the server.
        QVERIFY(FServer.CallLog().isEmpty());
        QVERIFY(FUi->Messages().isEmpty());
    }

    void linesAndMovementsOfTheFocusedStock()
    {
        const int stokno = HistoryStock();
        QVERIFY(stokno > 0);
        // An empty search term followed by Return loads the whole list, and the chosen stock must
        // then be among its rows.
        FForm->araedit->setText(QString());
        QTest::keyClick(FForm->araedit, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!FForm->sstoklistesi->StockSearchRunning(), 20000);
        QVERIFY(FocusStock(*FForm, stokno));
        // Drops the calls made by HistoryStock and the search, so the counts below cover only the
        // two commands.
        FServer.ClearCallLog();

        bool opened = false;
        int rows = -1;
        OnModal<Ttumsiparisler>([&](Ttumsiparisler *w) {
            opened = true;
            rows = w->cxGridDBTableView1->ShownRecordCount();
            // The orders window is owned by the main window.
            QCOMPARE(w->parentWidget(), FForm.get());
            QTest::mouseClick(w->Button1, Qt::LeftButton);
        });
        FForm->sstoklistesi->Siparisgoster1->trigger();
        QVERIFY(opened);
        QVERIFY(rows > 0);
        QCOMPARE(FServer.Calls(QStringLiteral("TumSiparislerVer")).size(), 1);
        // The server is asked with the customer first and the stock second.
        QCOMPARE(FServer.Calls(QStringLiteral("TumSiparislerVer"))[0].Inputs, (QJsonArray{1001, stokno}));

        opened = false;
        CloseNext<Thareket_stok>(&opened);
        FForm->sstoklistesi->Stokhareketleri1->trigger();
        QVERIFY(opened);
        QCOMPARE(FServer.Calls(QStringLiteral("StokHareketVer")).size(), 1);
        QCOMPARE(FServer.Calls(QStringLiteral("StokHareketVer"))[0].Inputs, (QJsonArray{1001, stokno}));
        QVERIFY(FUi->Messages().isEmpty());
    }

    void movementsWithoutAConnectionEndSilently()
    {
        // Depends on the previous test having left a filled list with a focused row.
        QVERIFY(FForm->sstoklistesi->stok && FForm->sstoklistesi->cxGrid1DBTableView1->FocusedRecord() >= 0);
        // The failure hits the connection, before any method call, so StokHareketVer never shows
        // up in the log.
        FServer.SetFault(QStringLiteral("connect"), StandinFault::Error, QStringLiteral("Sunucu kapalı"));
        bool opened = false;
        CloseNext<Thareket_stok>(&opened, 300);
        QTest::ignoreMessage(QtWarningMsg, "OnModal: no modal window of the expected class appeared");
        FForm->sstoklistesi->Stokhareketleri1->trigger();
        QTest::qWait(400);
        QVERIFY(!opened);
        QVERIFY(FServer.Calls(QStringLiteral("StokHareketVer")).isEmpty());
        // One failure, one message.
        QCOMPARE(FUi->Texts(), QStringList{"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"});
    }

    void rowWithoutAStockNumber()
    {
        // A row whose stock number is empty asks nothing: 0 would mean every stock.
        auto t = std::make_shared<TClientDataSet>();
        // A one-row table stands in for the form's stock list; the view gets the same table so
        // that the focused row resolves into it.
        t->AddColumn(QStringLiteral("STOK_STOKNO"), TFieldType::Int32);
        t->AddColumn(QStringLiteral("ADI"), TFieldType::String);
        const int r = t->AppendRow();
        // Only ADI (column 1) is set, which leaves STOK_STOKNO null on the single row.
        t->SetString(r, 1, QStringLiteral("NUMARASIZ"));
        t->Open();
        FForm->sstoklistesi->stok = t;
        FForm->sstoklistesi->cxGrid1DBTableView1->SetDataSet(t);
        FForm->sstoklistesi->cxGrid1DBTableView1->SetFocusedRecord(0);

        bool opened = false;
        CloseNext<Ttumsiparisler>(&opened, 300);
        CloseNext<Thareket_stok>(&opened, 300);
        QTest::ignoreMessage(QtWarningMsg, "OnModal: no modal window of the expected class appeared");
        QTest::ignoreMessage(QtWarningMsg, "OnModal: no modal window of the expected class appeared");
        FForm->sstoklistesi->Siparisgoster1->trigger();
        FForm->sstoklistesi->Stokhareketleri1->trigger();
        QTest::qWait(400);
        QVERIFY(!opened);
        QVERIFY(FServer.CallLog().isEmpty());
        // Each command refuses with its own box instead of querying the server.
        QCOMPARE(FUi->Messages().size(), 2);   // one error box per command
    }
};

QTEST_MAIN(TestForm1History)
#include "test_form1_history.moc"
