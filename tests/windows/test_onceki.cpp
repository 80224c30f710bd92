// The main window's "Önceki Siparişler" and "Cari Ekstre" tabs against the stand-in: every showing
// reloads, the statement's running balance, failed loads keeping their rows, and the popup items
// and double clicks opening the detail windows.
#include "basketfixture.h"
#include "common/busyanimation.h"
#include "customer/bakiyesiparisler.h"
#include "history/ayrinti_faturau.h"
#include "history/ayrinti_siparisu.h"
#include "history/ayrinti_tahsilatu.h"
#include "history/tumsiparisler.h"
#include "modaltest.h"
#include "windowtests.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace basket;

namespace {

using TAmounts = QList<std::pair<QVariant, QVariant>>;

// Makes the given tab show as if the user had just picked it, then waits up to 15 seconds for both
// history tabs to finish loading; returns false if either is still loading when the time runs out.
bool ShowTab(TForm1 &form, QWidget *tab)
{
    // When the tab is already the current one, the test first switches to the stock list, so the
    // next selection is a real change of tab and counts as a fresh showing.
    if (form.sPageControl1->currentWidget() == tab)
        form.sPageControl1->setCurrentWidget(form.sstoklistesi);
    form.sPageControl1->setCurrentWidget(tab);
    // Waits on both tabs whichever one was shown, so a load still running on the other tab also
    // holds the test until it ends.
    return QTest::qWaitFor([&] { return !form.sonceki->Loading() && !form.sccariekstre->Loading(); }, 15000);
}

// Reads one column's display text for every record in the grid's data set, in data set order, so
// the test sees what the user sees, such as "100,00" under the Turkish locale.
QStringList Column(TGridView *grid, const QString &field)
{
    QStringList values;
    const TClientDataSetPtr &ds = grid->DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        values << ds->DisplayText(r, ds->ColumnIndex(field));
    return values;
}

// A statement table with the columns the balance reads and writes.
TClientDataSetPtr StatementTable(const TAmounts &rows)
{
    // Builds a bare table whose columns 0 to 3 are BORC, ALACAK, BAKIYE and D; runningBalanceRule
    // reads columns 2 and 3 by these positions.
    auto ds = std::make_shared<TClientDataSet>();
    ds->AddColumn(QStringLiteral("BORC"), TFieldType::Float);
    ds->AddColumn(QStringLiteral("ALACAK"), TFieldType::Float);
    ds->AddColumn(QStringLiteral("BAKIYE"), TFieldType::Float);
    ds->AddColumn(QStringLiteral("D"), TFieldType::String);
    ds->Open();
    // Each row gets BORC and ALACAK as given, so an empty QVariant stays empty; BAKIYE starts at
    // 999 and D at "X", so any value the balance leaves untouched shows up as a wrong result.
    for (const auto &[borc, alacak] : rows) {
        const int r = ds->AppendRow();
        ds->SetValue(r, 0, borc);
        ds->SetValue(r, 1, alacak);
        ds->SetDouble(r, 2, 999);
        ds->SetString(r, 3, u"X");
    }
    return ds;
}

}  // namespace

// One TServerData serves every test function; init() calls BeginTest before each one, and
// SetStatement rewrites dealer 1001's documents in it.
class TestOnceki : public QObject {
    Q_OBJECT
    TServerData FData;

    // The dealer's statement becomes one invoice of `invoice` and collections of the amounts given.
    QList<int> SetStatement(double invoice, const QList<double> &collections)
    {
        // Clears dealer 1001's invoices and collections first, so the statement holds only the
        // rows added here.
        FData.Exec(QStringLiteral("DELETE FROM fatura WHERE CARINO = 1001"));
        FData.Exec(QStringLiteral("DELETE FROM tahsilat WHERE CARINO = 1001"));
        QList<int> ids;
        // An invoice of 0 or less adds no invoice, so SetStatement(0, {}) leaves the dealer with
        // an empty statement.
        if (invoice > 0) {
            FData.Exec(QStringLiteral("INSERT INTO fatura (CARINO, SIPARISNO, BELGENO, TARIH, VADE, ARATOPLAM, KDVTUTAR,"
                                      " TOPLAM) VALUES (1001, NULL, 'F1', 45000, 45060, ?, 0, ?)"),
                       {invoice, invoice});
            // Takes the highest SIRANO right after the insert as the new row's id. The returned
            // list holds the invoice id first, if there is one, and then the collections in the
            // order given.
            ids << FData.Scalar(QStringLiteral("SELECT MAX(SIRANO) FROM fatura")).toInt();
        }
        for (int i = 0; i < collections.size(); ++i) {
            FData.Exec(QStringLiteral("INSERT INTO tahsilat (CARINO, BELGENO, TARIH, TUR, TUTAR, ACIKLAMA, SANALPOS)"
                                      " VALUES (1001, ?, ?, 'Nakit', ?, '', ?)"),
                       {QStringLiteral("T%1").arg(i), 45001 + i, collections[i], i == 0 ? 7001 : 0});
            ids << FData.Scalar(QStringLiteral("SELECT MAX(SIRANO) FROM tahsilat")).toInt();
        }
        return ids;
    }

private slots:
    void initTestCase()
    {
        // The Turkish locale is set before anything loads, so amounts show with a decimal comma,
        // as in "100,00"; a server that fails to start stops every test with its last error.
        testsupport::UseTurkishLocale();
        QVERIFY2(FData.Start(), qPrintable(FData.Server.LastError()));
    }
    void init() { FData.BeginTest(); }

    void previousOrdersLoadOnEveryShowing()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // Clears the call log after login, so the count below holds only the calls made by showing
        // the tab.
        FData.Server.ClearCallLog();
        QVERIFY(ShowTab(form, form.sonceki));
        // The expected row count comes from the database itself, and 105 makes sure there is at
        // least one order, which the [0] in 124 needs.
        const int orders = FData.Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt();
        QVERIFY(orders > 0);
        QCOMPARE(form.sonceki->cxGridDBTableView2->ShownRecordCount(), orders);
        QCOMPARE(FData.Server.Calls(QStringLiteral("OncekiSiparisler")).size(), 1);
        // The only input sent is the logged-in dealer's number, 1001.
        QCOMPARE(FData.Server.Calls(QStringLiteral("OncekiSiparisler"))[0].Inputs, QJsonArray{1001});
        QCOMPARE(VisibleCaptions(form.sonceki->cxGridDBTableView2),
                 (QStringList{"Sipariş No", "Tarih", "Kargo Türü", "Teslim", "Veren", "Vergi Tutarı", "Net Tutar",
                              "Tutar", "Durum", "Kargo Adı", "Verenin Notu", "Alanın Notu"}));
        // The notes are set to 200 after the best fit; on a screen too narrow for every column they
        // give up what runs past the view (the tests' screen is 800 px wide).
        for (const char16_t *note : {u"VERENINNOTU", u"ALANNOTU"}) {
            const int c = form.sonceki->cxGridDBTableView2->FindColumn(note);
            QCOMPARE(form.sonceki->cxGridDBTableView2->Column(c).Width, 200);
            QVERIFY(form.sonceki->cxGridDBTableView2->ColumnWidth(c) <= 200);
        }
        // KUR is not offered as a column.
        QVERIFY(!form.sonceki->cxGridDBTableView2->ColumnOffered(form.sonceki->cxGridDBTableView2->FindColumn(u"KUR")));
        QVERIFY(form.sonceki->cxGridDBTableView2->isEnabled());
        QVERIFY(!form.sonceki->gifoncekiler->Running());
        QVERIFY(ui.Messages().isEmpty());
        // Money columns show two decimals.
        QVERIFY(Column(form.sonceki->cxGridDBTableView2, QStringLiteral("TUTAR"))[0].contains(u','));

        // A second showing with no change of data still calls the server again, so the call count
        // goes from 1 to 2.
        QVERIFY(ShowTab(form, form.sonceki));
        QCOMPARE(FData.Server.Calls(QStringLiteral("OncekiSiparisler")).size(), 2);
    }

    void aFailedLoadKeepsTheRowsAndSaysSo()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowTab(form, form.sonceki));
        // Counts the rows from a good load, so the failing load that follows can be checked
        // against it.
        const int rows = form.sonceki->cxGridDBTableView2->ShownRecordCount();
        // From here the orders call fails. The message must be the single connection error, the
        // rows from the earlier load must stay, and the grid must stay enabled.
        FData.Server.SetFault(QStringLiteral("OncekiSiparisler"), StandinFault::Error);
        QVERIFY(ShowTab(form, form.sonceki));
        QCOMPARE(ui.Texts(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
        QCOMPARE(ui.Messages()[0].Kind, mtError);
        QCOMPARE(form.sonceki->cxGridDBTableView2->ShownRecordCount(), rows);
        QVERIFY(form.sonceki->cxGridDBTableView2->isEnabled());

        // A statement that never loaded stays empty and its grid usable.
        ui.ClearMessages();
        // The statement tab is shown for the first time with its call already failing, so EKSTRE
        // is never set and its grid has no rows.
        FData.Server.SetFault(QStringLiteral("CariEkstreVerClevrin"), StandinFault::Error);
        QVERIFY(ShowTab(form, form.sccariekstre));
        QCOMPARE(ui.Texts(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
        QVERIFY(!form.sccariekstre->EKSTRE);
        QCOMPARE(form.sccariekstre->cxGridDBTableView4->ShownRecordCount(), 0);
        QVERIFY(form.sccariekstre->cxGridDBTableView4->isEnabled());
    }

    void statementRunningBalance()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // One invoice of 100 and collections of 30 and 70 give balances of 100, 100 - 30 = 70 and
        // 70 - 70 = 0, with signs B, B and a blank for the settled row.
        SetStatement(100, {30, 70});
        FData.Server.ClearCallLog();
        QVERIFY(ShowTab(form, form.sccariekstre));
        QCOMPARE(FData.Server.Calls(QStringLiteral("CariEkstreVerClevrin"))[0].Inputs, QJsonArray{1001});
        QCOMPARE(Column(form.sccariekstre->cxGridDBTableView4, QStringLiteral("BAKIYE")), (QStringList{"100,00", "70,00", "0,00"}));
        QCOMPARE(Column(form.sccariekstre->cxGridDBTableView4, QStringLiteral("D")), (QStringList{"B", "B", " "}));
        // Both footers read 100,00: the debits total 100 and the collections total 30 + 70 = 100.
        QCOMPARE(form.sccariekstre->cxGridDBTableView4->FooterText(0), QStringLiteral("100,00"));
        QCOMPARE(form.sccariekstre->cxGridDBTableView4->FooterText(1), QStringLiteral("100,00"));
        QVERIFY(!form.sccariekstre->cxGridDBTableView4->SortingEnabled());
        // Every date shows whole, year included, in the grid's font; the description gives up what
        // the date column needs beyond its 84 pixels.
        TGridView *g = form.sccariekstre->cxGridDBTableView4;
        // Each date's text plus 8 pixels of margin must fit in the date column's width as shown.
        const int tarih = g->ColumnWidth(g->FindColumn(u"TARIH"));
        for (const QString &date : Column(g, QStringLiteral("TARIH"))) {
            QVERIFY(date.endsWith(QStringLiteral(".2023")));
            QVERIFY2(QFontMetrics(g->Style().Font).horizontalAdvance(date) + 8 <= tarih, qPrintable(date));
        }
        const int aciklama = g->FindColumn(u"GENELACIKLAMA");
        // The date and description columns are set to 84 + 575 pixels together, and the
        // description is then never shown wider than its setting.
        QCOMPARE(g->Column(g->FindColumn(u"TARIH")).Width + g->Column(aciklama).Width, 84 + 575);
        QVERIFY(g->ColumnWidth(aciklama) <= g->Column(aciklama).Width);

        // Shown again: loaded again and summed from 0 again.
        SetStatement(0, {50});
        QVERIFY(ShowTab(form, form.sccariekstre));
        QCOMPARE(FData.Server.Calls(QStringLiteral("CariEkstreVerClevrin")).size(), 2);
        QCOMPARE(Column(form.sccariekstre->cxGridDBTableView4, QStringLiteral("BAKIYE")), QStringList{"-50,00"});
        QCOMPARE(Column(form.sccariekstre->cxGridDBTableView4, QStringLiteral("D")), QStringList{"A"});

        // An empty statement loads to zero rows with no message.
        SetStatement(0, {});
        QVERIFY(ShowTab(form, form.sccariekstre));
        QCOMPARE(form.sccariekstre->cxGridDBTableView4->ShownRecordCount(), 0);
        QVERIFY(ui.Messages().isEmpty());
    }

    // A load that ends after a newer one started is dropped: the newer rows stay.
    void anOlderLoadEndingLateIsDropped()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        SetStatement(100, {});
        // Delays only the next statement call, once, by 700 ms, so the first load ends after the
        // second one.
        StandinFault slow;
        slow.Operation = QStringLiteral("CariEkstreVerClevrin");
        slow.FaultKind = StandinFault::Delay;
        slow.DelayMs = 700;
        slow.Times = 1;
        FData.Server.SetFault(slow);
        // Starts the slow load without waiting for it, then changes the data 100 ms later, so the
        // second load returns a single collection of 40.
        form.sPageControl1->setCurrentWidget(form.sccariekstre);
        QTest::qWait(100);
        SetStatement(0, {40});
        QVERIFY(ShowTab(form, form.sccariekstre));
        QCOMPARE(Column(form.sccariekstre->cxGridDBTableView4, QStringLiteral("BAKIYE")), QStringList{"-40,00"});
        // Waits until both calls have reached the server.
        QTRY_COMPARE(FData.Server.Calls(QStringLiteral("CariEkstreVerClevrin")).size(), 2);
        // 900 ms is longer than the 700 ms delay, so the slow reply has come back by now. The
        // balance must still be -40, and the busy animation and grid must be as they are after a
        // finished load.
        QTest::qWait(900);
        QCOMPARE(Column(form.sccariekstre->cxGridDBTableView4, QStringLiteral("BAKIYE")), QStringList{"-40,00"});
        QVERIFY(form.sccariekstre->cxGridDBTableView4->isEnabled());
        QVERIFY(!form.sccariekstre->gifekstre->Running());
        QVERIFY(ui.Messages().isEmpty());
    }

    // Each case gives rows of (BORC, ALACAK) with the expected running balance and sign for each
    // row.
    void runningBalanceRule_data()
    {
        QTest::addColumn<TAmounts>("rows");
        QTest::addColumn<QList<double>>("balances");
        QTest::addColumn<QStringList>("signs");
        QTest::newRow("debit, then paid off") << TAmounts{{100.0, 0.0}, {0.0, 30.0}, {0.0, 70.0}}
                                               << QList<double>{100, 70, 0} << QStringList{"B", "B", " "};
        QTest::newRow("credit first") << TAmounts{{0.0, 50.0}} << QList<double>{-50} << QStringList{"A"};
        // 80 - 30 = 50 gives B, then 50 + 10 - 90 = -30 gives A.
        QTest::newRow("both on one row") << TAmounts{{80.0, 30.0}, {10.0, 90.0}} << QList<double>{50, -30}
                                          << QStringList{"B", "A"};
        // Empty amounts count as 0: 0 - 20 = -20 gives A, then -20 + 40 = 20 gives B.
        QTest::newRow("missing amounts count as 0") << TAmounts{{QVariant(), 20.0}, {40.0, QVariant()}}
                                                     << QList<double>{-20, 20} << QStringList{"A", "B"};
        // Unrounded, 1234.56 - 1000 - 234.56 ends at -5.7e-14: a settled account shown as "A".
        QTest::newRow("settled to the cent") << TAmounts{{1234.56, 0.0}, {0.0, 1000.0}, {0.0, 234.56}}
                                             << QList<double>{1234.56, 234.56, 0} << QStringList{"B", "B", " "};
        // Summed without rounding, 0.1 + 0.2 is not exactly 0.3, so the expected 0.3 and 0 hold
        // only if the balance is rounded to the cent at each row.
        QTest::newRow("cents add up") << TAmounts{{0.1, 0.0}, {0.2, 0.0}, {0.0, 0.3}}
                                      << QList<double>{0.1, 0.3, 0} << QStringList{"B", "B", " "};
    }
    void runningBalanceRule()
    {
        QFETCH(TAmounts, rows);
        QFETCH(QList<double>, balances);
        QFETCH(QStringList, signs);
        TClientDataSetPtr ds = StatementTable(rows);
        TStatementTab::ComputeRunningBalance(*ds);
        for (int r = 0; r < ds->RecordCount(); ++r) {
            // QCOMPARE on doubles allows a tiny difference, so the exact == check below is the one
            // that catches unrounded sums.
            QCOMPARE(ds->GetDouble(r, 2), balances[r]);
            // Exactly the rounded amount, not merely close to it.
            QVERIFY2(ds->GetDouble(r, 2) == balances[r], qPrintable(QString::number(ds->GetDouble(r, 2), 'g', 17)));
            QCOMPARE(ds->GetString(r, 3), signs[r]);
        }
        // After the balance is computed, the data set's current row is back on the first record.
        QCOMPARE(ds->CurrentRow(), 0);
    }

    // The expected kinds show that 1 needs an exact, case-sensitive "Tahsilat" or "Tediye", that 2
    // matches an invoice word anywhere inside the text but only with the case shown, and that
    // anything else, including empty text, is 0.
    void classifyingStatementRows_data()
    {
        QTest::addColumn<QString>("turadi");
        QTest::addColumn<int>("kind");
        QTest::newRow("collection") << "Tahsilat" << 1;
        QTest::newRow("payment") << "Tediye" << 1;
        QTest::newRow("lower case") << "tahsilat" << 0;
        QTest::newRow("longer collection text") << "Tahsilat Makbuzu" << 0;
        QTest::newRow("invoice inside text") << "Satış Faturası" << 2;
        QTest::newRow("lower-case invoice") << "satış faturası" << 0;
        QTest::newRow("other") << "Virman" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void classifyingStatementRows()
    {
        QFETCH(QString, turadi);
        QFETCH(int, kind);
        QCOMPARE(TStatementTab::ClassifyStatementRow(turadi), kind);
    }

    void statementRowsOpenTheirDocuments()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // ids[0] is the invoice of 100 and ids[1] the collection of 30.
        const QList<int> ids = SetStatement(100, {30});
        QVERIFY(ShowTab(form, form.sccariekstre));
        FData.Server.ClearCallLog();

        // Double click on the invoice row: the invoice window.
        QString caption;
        // The handler is registered before the double click, so it runs on the invoice window when
        // that window opens and closes it, which lets the test go on.
        OnModal<Tayrinti_fatura>([&caption](Tayrinti_fatura *w) {
            caption = w->windowTitle();
            w->Kapat->click();
        });
        // Row 0 is the invoice, as the balance order 100, 70, 0 in statementRunningBalance showed.
        DoubleClickCell(form.sccariekstre->cxGridDBTableView4, 0, QStringLiteral("TURADI"));
        QTRY_COMPARE(caption, QStringLiteral("Evrak Ayrıntısı"));
        // The invoice window asks for the header with the dealer number and the invoice id, and
        // for the lines with the invoice id only.
        QCOMPARE(FData.Server.Calls(QStringLiteral("FaturaGetir"))[0].Inputs, (QJsonArray{1001, ids[0]}));
        QCOMPARE(FData.Server.Calls(QStringLiteral("FaturaAltGetir"))[0].Inputs, QJsonArray{ids[0]});

        // "Hareket İncele" on the collection row: the collection window with "PDF Al".
        form.sccariekstre->cxGridDBTableView4->SetFocusedRecord(1);
        bool pdfShown = false;
        OnModal<Tayrinti_tahsilat>([&](Tayrinti_tahsilat *w) {
            caption = w->windowTitle();
            pdfShown = w->belgeyaz->isVisible();
            // 7001 is the SANALPOS given to the first collection in SetStatement.
            QCOMPARE(w->sirano, 7001);
            w->Kapat->click();
        });
        // The collection window is checked right after trigger() with no waiting, so its handler
        // has already run by then.
        form.sccariekstre->H1->trigger();
        QCOMPARE(caption, QStringLiteral("Evrak Ayrıntı"));
        QVERIFY(pdfShown);
        // Both the collection call and the virtual POS call get the collection's SIRANO.
        QCOMPARE(FData.Server.Calls(QStringLiteral("Tahsilat"))[0].Inputs, QJsonArray{ids[1]});
        QCOMPARE(FData.Server.Calls(QStringLiteral("SanalposSiranoVer"))[0].Inputs, QJsonArray{ids[1]});
        QVERIFY(ui.Messages().isEmpty());
    }

    void orderRowsOpenTheOrderWindow()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowTab(form, form.sonceki));
        FData.Server.ClearCallLog();
        // The order id is read from the first record of the grid's data set, the same row that is
        // double-clicked below.
        const int idno = form.sonceki->cxGridDBTableView2->DataSet()->GetInt(0, form.sonceki->ONCEKILER->ColumnIndex(u"IDNO"));
        QString state;
        OnModal<Tayrinti_siparis>([&state](Tayrinti_siparis *w) {
            state = w->_sipdurun->text();
            w->Button1->click();
        });
        DoubleClickCell(form.sonceki->cxGridDBTableView2, 0, QStringLiteral("TARIH"));
        QTRY_VERIFY(!state.isEmpty());
        QCOMPARE(FData.Server.Calls(QStringLiteral("SiparisAyrintisi2"))[0].Inputs, (QJsonArray{1001, idno}));
        // The lower-part call of the order details sends 0 and then the order id.
        QCOMPARE(FData.Server.Calls(QStringLiteral("SiparisAytintisiDip"))[0].Inputs, (QJsonArray{0, idno}));
        // The order window's state label must match the first record's DURUM.
        QCOMPARE(state, form.sonceki->ONCEKILER->GetString(0, form.sonceki->ONCEKILER->ColumnIndex(u"DURUM")));

        // The popup: its items in order, and "Tüm Siparişler" asks for every stock.
        QStringList items;
        // Separators are written as "-", so the list also checks where they sit.
        for (QAction *a : form.sonceki->poponceki->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{"Siparişi İncele", "-", "Sipariş Bakiyeleriniz", "-", "Tüm Siparişler"}));
        bool balances = false;
        OnModal<Tbakiyesiparisler>([&balances](Tbakiyesiparisler *w) {
            balances = true;
            w->close();
        });
        form.sonceki->SipariBakiyeleriniz1->trigger();
        QVERIFY(balances);
        bool orderLines = false;
        OnModal<Ttumsiparisler>([&orderLines](Ttumsiparisler *w) {
            orderLines = true;
            w->close();
        });
        // Clears the log again, so the call checked below comes from T1 alone.
        FData.Server.ClearCallLog();
        form.sonceki->T1->trigger();
        QVERIFY(orderLines);
        const QList<StandinCall> calls = FData.Server.Calls(QStringLiteral("TumSiparislerVer"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].Inputs.at(1).toInt(), 0);   // every stock of the customer
        QVERIFY(ui.Messages().isEmpty());
    }

    void popupOnAnEmptyGridDoesNothing()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // Leaves the statement empty, so the popup item has no row to act on.
        SetStatement(0, {});
        QVERIFY(ShowTab(form, form.sccariekstre));
        FData.Server.ClearCallLog();
        form.sccariekstre->H1->trigger();
        form.sonceki->S1->trigger();   // the orders tab was never loaded
        // A short wait lets any queued work run before the test checks that no server call, modal
        // window or message came.
        QTest::qWait(50);
        QVERIFY(FData.Server.CallLog().isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(ui.Messages().isEmpty());
    }
};

// QTEST_MAIN supplies main(), which runs each private slot in turn, with init() before each one.
QTEST_MAIN(TestOnceki)
#include "test_onceki.moc"
