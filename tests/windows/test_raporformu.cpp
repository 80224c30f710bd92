// The reports window: nothing loaded before "Göster", the report of the active tab only, the
// received orders collapsed by sales person with their sums and counts, the days sent as chosen,
// and failures that leave the tab as it was.
#include "baglantiu.h"
#include "clientdataset.h"
#include "forms/raporformu.h"
#include "gridmodel.h"
#include "gridview.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "testsupport.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QTableView>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

TSonucBilgisi RepresentativeLogin()
{
    TSonucBilgisi b;
    b.SetADI(QStringLiteral("TEMSILCI"));
    b.SetSirano(2);
    return b;
}

double Sum(const TClientDataSet &ds, QStringView field)
{
    double s = 0;
    const int c = ds.ColumnIndex(field);
    for (int r = 0; r < ds.RecordCount(); ++r)
        s += ds.GetDouble(r, c);
    return s;
}

// Does the row indicator show its mark (a white arrow on the dark strip) beside the row?
bool IndicatorMarks(QHeaderView *indicator, int row)
{
    const QImage image = indicator->grab().toImage();
    const int top = indicator->sectionViewportPosition(row);
    for (int y = qMax(0, top); y < qMin(image.height(), top + indicator->sectionSize(row)); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 200)
                return true;
    return false;
}

}  // namespace

class TestRaporform : public QObject {
    Q_OBJECT
    StandinServer FServer;
    TSonucBilgisi FLogin = RepresentativeLogin();

    // The window on its own connection, the days set to the last 150 days (the demo orders' span).
    std::unique_ptr<Traporform> Window()
    {
        auto f = std::make_unique<Traporform>();
        f->bag = std::make_unique<TSQLConnection>();
        f->sbilgi = &FLogin;
        f->tarih1->setDate(QDate::currentDate().addDays(-150));
        f->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(f.get())); }();
        return f;
    }
    static void Show(Traporform &f) { QTest::mouseClick(f.Button1, Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FServer.ExportClientEnvironment(QStringLiteral("DEMO-PC-1"));
    }
    void cleanup() { FServer.ClearFaultsAndCallLog(); }

    void opensOnTheOrdersTabWithNothingLoaded()
    {
        TRecordingUi ui;
        auto f = std::make_unique<Traporform>();
        QCOMPARE(f->windowTitle(), QStringLiteral("Raporlar"));
        QVERIFY(f->windowState() & Qt::WindowMaximized);
        QCOMPARE(f->tarih1->date(), QDate::currentDate());
        QCOMPARE(f->tarih2->date(), QDate::currentDate());
        QCOMPARE(f->PageControl1->currentWidget(), f->tabsiparis);
        QCOMPARE(f->PageControl1->tabText(0), QStringLiteral("Alınan Siparişler"));
        QCOMPARE(f->PageControl1->tabText(1), QStringLiteral("Satılan Stoklar"));
        QCOMPARE(f->Button1->text(), QStringLiteral("Göster"));
        QStringList shown;
        for (int c : f->cxGrid1DBTableView1->VisibleColumns())
            shown << f->cxGrid1DBTableView1->Column(c).HeaderText();
        QCOMPARE(shown, (QStringList{"TARIH", "VERGI", "NETTUTAR", "TUTAR", "KARGO", "TESLIM", "VEREN", "CARIKOD",
                                     "CARIADI", "DURUM", "KARGOADI"}));
        shown.clear();
        for (int c : f->cxGridDBTableView1->VisibleColumns())
            shown << f->cxGridDBTableView1->Column(c).HeaderText();
        QCOMPARE(shown, (QStringList{"BARKOD", "KOD", "ADI", "DEPARTMAN", "MIKTAR", "NETTUTAR", "TLVERGI", "TUTAR"}));
        f->bag = std::make_unique<TSQLConnection>();
        f->sbilgi = &FLogin;
        f->show();
        f->PageControl1->setCurrentWidget(f->tabstok);
        f->PageControl1->setCurrentWidget(f->tabsiparis);
        QTest::qWait(50);
        QVERIFY(FServer.CallLog().isEmpty());
        QCOMPARE(f->cxGrid1DBTableView1->RowCount(), 0);
    }

    // One closed row per sales person, the group footers and the grid footer summing TUTAR and
    // counting the orders; opening a group shows its orders.
    void receivedOrdersAreCollapsedBySalesPerson()
    {
        TRecordingUi ui;
        const auto f = Window();
        Show(*f);
        QVERIFY(ui.Messages().isEmpty());
        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("RaporAlinanSiparisler"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].Inputs[1].toDouble(), DateToDayNumber(QDate::currentDate().addDays(-150)));
        QCOMPARE(calls[0].Inputs[2].toDouble(), DateToDayNumber(QDate::currentDate()));
        QVERIFY(!f->bag->Connected());

        TGridView *v = f->cxGrid1DBTableView1;
        const TClientDataSet &ds = *f->siparis;
        QVERIFY(ds.RecordCount() > 3);
        QVERIFY(v->GroupCount() >= 2);
        QCOMPARE(v->RowCount(), v->GroupCount() * 2);   // each closed group with its footer row
        int grouped = 0;
        for (int g = 0; g < v->GroupCount(); ++g) {
            QVERIFY(!v->GroupExpanded(g));
            grouped += v->Model()->GroupRecordCount(g);
            QCOMPARE(v->Model()->GroupSummaryValue(g, 1).toInt(), v->Model()->GroupRecordCount(g));
        }
        QCOMPARE(grouped, ds.RecordCount());
        QCOMPARE(v->FooterValue(1).toInt(), ds.RecordCount());
        QVERIFY(qAbs(v->FooterValue(0).toDouble() - Sum(ds, u"TUTAR")) < 0.005);
        QCOMPARE(ds.DisplayFormat(ds.ColumnIndex(u"TUTAR")), QStringLiteral("#,###,##0.00"));
        QVERIFY(v->Model()->GroupText(0).contains(QStringLiteral("SATICIADI")));

        const int rows = v->RowCount();
        v->SetGroupExpanded(0, true);
        QCOMPARE(v->RowCount(), rows + v->Model()->GroupRecordCount(0));

        // The row indicator beside the rows marks the row the user clicks.
        QHeaderView *indicator = v->TableView()->verticalHeader();
        QVERIFY(indicator->isVisible());
        QVERIFY(indicator->width() >= 8);
        QVERIFY(!IndicatorMarks(indicator, 1));
        QTableView *table = v->TableView();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(1, v->FindColumn(u"CARIADI"))).center());
        QCOMPARE(v->FocusedRow(), 1);
        QVERIFY(IndicatorMarks(indicator, 1));
        QVERIFY(!IndicatorMarks(indicator, 2));
        QVERIFY(f->stok == nullptr);   // the other tab was not loaded
    }

    // "Göster" loads the active tab only; a second one replaces its rows and leaves the other tab.
    void eachTabLoadsOnItsOwn()
    {
        TRecordingUi ui;
        const auto f = Window();
        Show(*f);
        const TClientDataSetPtr orders = f->siparis;
        f->PageControl1->setCurrentWidget(f->tabstok);
        QTest::qWait(20);
        QVERIFY(FServer.Calls(QStringLiteral("RaporEnCokSatilanStoklar")).isEmpty());
        Show(*f);
        QCOMPARE(FServer.Calls(QStringLiteral("RaporEnCokSatilanStoklar")).size(), 1);
        QCOMPARE(FServer.Calls(QStringLiteral("RaporAlinanSiparisler")).size(), 1);
        QVERIFY(f->siparis == orders);
        TGridView *v = f->cxGridDBTableView1;
        const TClientDataSet &ds = *f->stok;
        QVERIFY(ds.RecordCount() > 0);
        QCOMPARE(v->FocusedRecord(), 0);
        QVERIFY(qAbs(v->FooterValue(0).toDouble() - Sum(ds, u"MIKTAR")) < 0.005);
        QVERIFY(qAbs(v->FooterValue(3).toDouble() - Sum(ds, u"TUTAR")) < 0.005);
        QCOMPARE(v->FooterText(3), v->Model()->FooterText(3));
        // Every column fitted to its caption and values; together at least as wide as the grid.
        const QFontMetrics values(v->Style().Font), captions(v->Style().HeaderFont);
        int total = 0;
        for (int c : v->VisibleColumns()) {
            total += v->ColumnWidth(c);
            QVERIFY2(v->ColumnWidth(c) > captions.horizontalAdvance(v->Column(c).HeaderText()),
                     qPrintable(v->Column(c).HeaderText()));
            for (int r = 0; r < ds.RecordCount(); ++r)
                QVERIFY2(v->ColumnWidth(c) > values.horizontalAdvance(v->Model()->CellText(r, c)),
                         qPrintable(v->Model()->CellText(r, c)));
        }
        QVERIFY(total >= v->TableView()->viewport()->width() - 1);

        // A day with no orders: the second load replaces the rows.
        f->tarih1->setDate(QDate(2001, 1, 1));
        f->tarih2->setDate(QDate(2001, 1, 1));
        Show(*f);
        QCOMPARE(f->stok->RecordCount(), 0);
        QCOMPARE(v->RowCount(), 0);
        QVERIFY(f->siparis == orders);
        QVERIFY(ui.Messages().isEmpty());
    }

    // Reversed days go out as chosen.
    void reversedDaysAreSentAsChosen()
    {
        TRecordingUi ui;
        const auto f = Window();
        f->tarih1->setDate(QDate(2026, 3, 10));
        f->tarih2->setDate(QDate(2026, 3, 1));
        Show(*f);
        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("RaporAlinanSiparisler"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].Inputs[1].toDouble(), DateToDayNumber(QDate(2026, 3, 10)));
        QCOMPARE(calls[0].Inputs[2].toDouble(), DateToDayNumber(QDate(2026, 3, 1)));
        QCOMPARE(f->siparis->RecordCount(), 0);
    }

    // A failing report shows its message and leaves the rows; no server: the opener's attempts
    // only (no final message) and the rows stay.
    void failuresLeaveTheTabAsItWas()
    {
        TRecordingUi ui;
        const auto f = Window();
        Show(*f);
        const TClientDataSetPtr orders = f->siparis;
        const int rows = f->cxGrid1DBTableView1->RowCount();
        FServer.SetFault(QStringLiteral("RaporAlinanSiparisler"), StandinFault::Error, QStringLiteral("Rapor hatası"));
        Show(*f);
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages()[0].What, TRecordedMessage::Error);
        QVERIFY(ui.Messages()[0].Text.contains(QStringLiteral("Rapor hatası")));
        QVERIFY(f->siparis == orders);
        QCOMPARE(f->cxGrid1DBTableView1->RowCount(), rows);
        QVERIFY(!f->bag->Connected());

        ui.ClearMessages();
        f->bag->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        f->bag->SetParam(QStringLiteral("Port"), QString::number(testsupport::ClosedPort()));
        Show(*f);
        QCOMPARE(ui.Texts(), QStringList{"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"});
        QVERIFY(f->siparis == orders);
        QCOMPARE(f->cxGrid1DBTableView1->RowCount(), rows);
    }
};

QTEST_MAIN(TestRaporform)
#include "test_raporformu.moc"
