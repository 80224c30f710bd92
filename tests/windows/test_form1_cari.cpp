// The main window with the customer chooser: a representative logs in and chooses the customer,
// "Başka Cari Seç" switches to another one, and the "Bakiyeler" tab holds the balances window
// while it is shown.
#include "baglantiu.h"
#include "basket/addtobasket.h"
#include "basket/basket.h"
#include "basket/baskettab.h"
#include "clientdataset.h"
#include "customer/bakiyesiparisler.h"
#include "customer/seccari.h"
#include "gridview.h"
#include "history/historytab.h"
#include "login/girisformu.h"
#include "main/Unit1.h"
#include "main/announcementtab.h"
#include "main/mainbanners.h"
#include "modaltest.h"
#include "proxim.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "stock/promotiontab.h"
#include "stock/stocktab.h"
#include "tabbadgestyle.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Logs in as the representative of DEMO-PC-1 once the login window shows.
void LogInAsRepresentative()
{
    OnModal<Tgirisform>([](Tgirisform *g) {
        g->adi->clear();
        g->sifre->clear();
        QTest::keyClicks(g->adi, QStringLiteral("temsilci"));
        QTest::keyClicks(g->sifre, QStringLiteral("temsilci1"));
        QTest::keyClick(g->sifre, Qt::Key_Return);
    });
}

// Lists every customer in the chooser and chooses the one with the account number, or closes the
// chooser by its title bar when carino is 0. Returns the chosen customer's name through *name.
void ChooseInChooser(int carino, QString *name)
{
    OnModal<Tseccari>([carino, name](Tseccari *w) {
        if (carino == 0) {
            w->close();
            return;
        }
        QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);
        if (!w->CARILER()->Locate(u"CARINO", carino)) {
            qWarning("customer %d not listed", carino);
            w->close();
            return;
        }
        w->cxGrid1DBTableView1->SetFocusedRecord(w->CARILER()->CurrentRow());
        *name = w->CARILER()->FieldByName(u"CARIADI").AsString();
        QTest::mouseClick(w->Button1, Qt::LeftButton);
    });
}
} // namespace

class TestForm1Cari : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;
    StandinServer FServer;

    // A representative's main window after his login, with the customer carino chosen.
    std::unique_ptr<TForm1> LoggedIn(int carino, QString *chosenName)
    {
        auto w = std::make_unique<TForm1>();
        LogInAsRepresentative();
        ChooseInChooser(carino, chosenName);
        const bool ok = w->FormCreate();
        [&] {
            QVERIFY(ok);
            QTRY_VERIFY(w->LoadsFinished());
        }();
        w->show();
        w->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(w.get())); }();
        return w;
    }

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        QVERIFY(FHome.isValid());
        testsupport::UseHomeFolder(FHome.path());
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FServer.ExportClientEnvironment(QStringLiteral("DEMO-PC-1"));
    }
    void cleanup() { FServer.ClearCallLog(); }
    void cleanupTestCase() { QVERIFY(FServer.Stop()); }

    void representativeChoosesAtLogin()
    {
        TRecordingUi ui;
        QString name;
        auto w = LoggedIn(1001, &name);
        QVERIFY(!name.isEmpty());
        QCOMPARE(w->sbilgi->CARINO(), 1001);
        QCOMPARE(w->sbilgi->CariAdi(), name);
        QCOMPARE(w->sbilgi->ADI(), QStringLiteral("TEMSILCI"));
        QCOMPARE(w->kullanicilbl->text(), QStringLiteral("TEMSILCI"));
        QCOMPARE(w->cariadilbl->text(), name);
        QVERIFY(w->saticilbl->text().contains(QStringLiteral(" Telefonu: ")));
        QVERIFY(w->musteritus->isVisible());
        // The chooser's counters were asked for before it showed.
        QCOMPARE(FServer.Calls(QStringLiteral("SepetSayisi")).size(), 1);
        QCOMPARE(FServer.Calls(QStringLiteral("TusSonuclariVer")).size(), 1);
        QVERIFY(ui.ExitCodes().isEmpty());
    }

    void cancelledChoiceAtLoginEndsTheProgram()
    {
        TRecordingUi ui;
        auto w = std::make_unique<TForm1>();
        LogInAsRepresentative();
        OnModal<Tseccari>([](Tseccari *c) { QTest::mouseClick(c->Button2, Qt::LeftButton); });   // "Vazgeç"
        QVERIFY(!w->FormCreate());
        QCOMPARE(ui.ExitCodes(), QList<int>{0});   // once
        QVERIFY(!w->isVisible());
    }

    void anotherCustomer()
    {
        TRecordingUi ui;
        QString first, second;
        auto w = LoggedIn(1001, &first);
        w->sPageControl1->setCurrentWidget(w->sbakiyeler);
        QVERIFY(w->benimbakiyesiparisler);
        w->sPageControl1->setTabText(0, QStringLiteral("12=Stok Listesi"));
        // The start-up counters of the first customer.
        auto badge = [&](QWidget *tab) { return w->sPageControl1->tabText(w->sPageControl1->indexOf(tab)); };
        QVERIFY(badge(w->syeniler) != QStringLiteral("0=Yeni Stoklar"));
        QVERIFY(badge(w->skampanyali) != QStringLiteral("0=Kampanyalı"));

        ChooseInChooser(1004, &second);
        QTest::mouseClick(w->musteritus, Qt::LeftButton);
        // The new-stock and campaign badges counted the previous customer's rows: no count until
        // their tabs load for this one.
        QCOMPARE(badge(w->syeniler), QStringLiteral("0=Yeni Stoklar"));
        QCOMPARE(badge(w->skampanyali), QStringLiteral("0=Kampanyalı"));
        QVERIFY(!second.isEmpty() && second != first);
        QCOMPARE(w->sbilgi->CARINO(), 1004);
        QCOMPARE(w->cariadilbl->text(), second);
        QCOMPARE(w->kullanicilbl->text(), QStringLiteral("TEMSILCI"));
        QCOMPARE(w->sPageControl1->tabText(0), QStringLiteral("0=Stok Listesi"));
        QCOMPARE(w->sPageControl1->currentWidget(), w->sstoklistesi);
        QVERIFY(!w->benimbakiyesiparisler);   // the balances tab was left
        // (The offscreen platform activates no window after a modal one; the window's own focus
        // widget is what the user gets back.)
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->araedit));

        // Closed by its title bar: the record stays, the window is refreshed all the same.
        w->araedit->setText(QStringLiteral("FREN"));
        w->sPageControl1->setCurrentWidget(w->sonceki);
        w->cariadilbl->clear();
        ChooseInChooser(0, nullptr);
        QTest::mouseClick(w->musteritus, Qt::LeftButton);
        QCOMPARE(w->sbilgi->CARINO(), 1004);
        QCOMPARE(w->cariadilbl->text(), second);
        QCOMPARE(w->sPageControl1->currentWidget(), w->sstoklistesi);
        QCOMPARE(w->araedit->selectedText(), QStringLiteral("FREN"));
        QVERIFY(ui.ExitCodes().isEmpty());
    }

    void basketAndStockListFollowTheCustomer()
    {
        TRecordingUi ui;
        QString name;
        auto w = LoggedIn(1004, &name);
        // A stock search for the first customer.
        w->araedit->setFocus();
        QTest::keyClicks(w->araedit, QStringLiteral("FREN"));
        QTest::keyClick(w->araedit, Qt::Key_Return);
        QTRY_VERIFY(w->sstoklistesi->stok && w->sstoklistesi->stok->RecordCount() > 0);
        QTRY_VERIFY(w->sPageControl1->tabText(0) != QStringLiteral("Stok Listesi"));
        FServer.ClearCallLog();

        ChooseInChooser(1001, &name);
        QTest::mouseClick(w->musteritus, Qt::LeftButton);
        const QList<StandinCall> baskets = FServer.Calls(QStringLiteral("SepetVer2"));
        QCOMPARE(baskets.size(), 1);
        QCOMPARE(baskets[0].Inputs, QJsonArray{1001});
        QVERIFY(w->Basket->sepet);
        auto con = std::make_unique<TSQLConnection>();
        con->Open();
        TServerMethods1Client proxy(con->DBXConnection());
        const int lines = proxy.SepetVer2(1001)->RecordCount();
        QVERIFY(lines > 0);
        QCOMPARE(w->Basket->sepet->RecordCount(), lines);
        QCOMPARE(w->sstoklistesi->stok->RecordCount(), 0);
        QCOMPARE(w->sstoklistesi->cxGrid1DBTableView1->RowCount(), 0);
        QCOMPARE(w->sPageControl1->tabText(0), QStringLiteral("0=Stok Listesi"));

        // Closed by its title bar: the basket is loaded again all the same.
        ChooseInChooser(0, nullptr);
        QTest::mouseClick(w->musteritus, Qt::LeftButton);
        QCOMPARE(FServer.Calls(QStringLiteral("SepetVer2")).size(), 3);   // the check above, then this one
        QCOMPARE(FServer.Calls(QStringLiteral("SepetVer2")).last().Inputs, QJsonArray{1001});
        QVERIFY(ui.Messages().isEmpty());
    }

    void balancesTabLivesWhileShown()
    {
        TRecordingUi ui;
        QString name;
        auto w = LoggedIn(1001, &name);
        QVERIFY(!w->benimbakiyesiparisler);
        FServer.ClearCallLog();
        w->sPageControl1->setCurrentWidget(w->sbakiyeler);
        Tbakiyesiparisler *b = w->benimbakiyesiparisler;
        QVERIFY(b);
        QCOMPARE(b->parentWidget(), w->sbakiyeler);
        QVERIFY(b->isVisible());
        QVERIFY(b->Button1->isHidden());
        QCOMPARE(b->size(), w->sbakiyeler->size());
        TGridView *g = b->cxGridDBTableView1;
        QVERIFY(g->ColumnVisible(g->FindColumn(u"ELDEKI")));   // a representative's tab
        QVERIFY(g->ColumnVisible(g->FindColumn(u"ALINANSIPARIS")));
        QCOMPARE(FServer.Calls(QStringLiteral("BakiyelerVer2")).size(), 1);
        QCOMPARE(FServer.Calls(QStringLiteral("BakiyelerVer2"))[0].Inputs, QJsonArray{1001});

        w->sPageControl1->setCurrentWidget(w->ssepet);
        QVERIFY(!w->benimbakiyesiparisler);
        w->sPageControl1->setCurrentWidget(w->sbakiyeler);
        QVERIFY(w->benimbakiyesiparisler);
        QCOMPARE(FServer.Calls(QStringLiteral("BakiyelerVer2")).size(), 2);
        QVERIFY(ui.Messages().isEmpty());
    }

    void promotionTabsFollowTheCustomer_data()
    {
        QTest::addColumn<bool>("campaign");
        QTest::addColumn<bool>("shownAgainAtOnce");
        QTest::newRow("new stocks, the late load ends alone") << false << false;
        QTest::newRow("campaign, the late load ends alone") << true << false;
        QTest::newRow("new stocks, shown again while it runs") << false << true;
        QTest::newRow("campaign, shown again while it runs") << true << true;
    }
    void promotionTabsFollowTheCustomer()
    {
        // A tab load that is still running when another customer is chosen must not bring the
        // previous customer's rows (and prices) back; the tab loads for the new customer instead.
        QFETCH(bool, campaign);
        QFETCH(bool, shownAgainAtOnce);
        TRecordingUi ui;
        QString name;
        auto w = LoggedIn(1001, &name);
        TPromotionTab *page = campaign ? static_cast<TPromotionTab *>(w->skampanyali) : w->syeniler;
        TGridView *view = campaign ? w->skampanyali->cxGridDBTableViewkampanyali : w->syeniler->cxGridDBTableView5;
        const TClientDataSetPtr &data = campaign ? w->skampanyali->kampstok : w->syeniler->YENILER;
        const QString operation = campaign ? QStringLiteral("KampanyaliVer2") : QStringLiteral("YenilerVer2");
        auto loading = [&] { return page->Loading(); };
        auto show = [&] {
            w->sPageControl1->setCurrentWidget(w->sstoklistesi);
            w->sPageControl1->setCurrentWidget(page);
        };

        show();
        QTRY_VERIFY_WITH_TIMEOUT(!loading(), 10000);
        QVERIFY(view->ShownRecordCount() > 0);
        const TClientDataSetPtr first = data;
        QVERIFY(first);
        QCOMPARE(view->DataSet(), first);

        // Shown again with a slow answer; another customer is chosen while it runs.
        StandinFault slow;
        slow.Operation = operation;
        slow.FaultKind = StandinFault::Delay;
        slow.DelayMs = 2500;
        slow.Times = 1;
        FServer.SetFault(slow);
        FServer.ClearCallLog();
        QElapsedTimer sinceSlowCall;
        sinceSlowCall.start();
        show();
        QVERIFY(loading());
        ChooseInChooser(1004, &name);
        QTest::mouseClick(w->musteritus, Qt::LeftButton);
        QCOMPARE(w->sbilgi->CARINO(), 1004);
        QVERIFY(loading());   // the slow answer has not come yet
        if (shownAgainAtOnce) {
            w->sPageControl1->setCurrentWidget(page);
            QTRY_COMPARE_WITH_TIMEOUT(FServer.Calls(operation).size(), 2, 10000);
            QCOMPARE(FServer.Calls(operation).last().Inputs.first().toInt(), 1004);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!loading(), 10000);
        if (shownAgainAtOnce)   // the new load has ended; the slow answer of the old one comes later
            QTest::qWait(std::max<qint64>(0, slow.DelayMs + 500 - sinceSlowCall.elapsed()));
        QVERIFY(view->DataSet() != first);
        QVERIFY(data != first);
        QVERIFY(view->isEnabled());
        if (!shownAgainAtOnce) {
            QCOMPARE(view->ShownRecordCount(), 0);
            show();
            QTRY_VERIFY_WITH_TIMEOUT(!loading(), 10000);
            QCOMPARE(FServer.Calls(operation).last().Inputs.first().toInt(), 1004);
        }
        QVERIFY(data);
        QCOMPARE(view->DataSet(), data);
        QCOMPARE(view->ShownRecordCount(), first->RecordCount());
        QVERIFY(ui.Messages().isEmpty());
        FServer.ClearFaults();
    }
};

QTEST_MAIN(TestForm1Cari)
#include "test_form1_cari.moc"
