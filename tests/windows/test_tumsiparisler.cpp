// The order-lines window and the stock movements window against the stand-in server: what each
// asks the server, what the lists show, the customer type's columns, placement, export and the
// failures.
#include "baglantiu.h"
#include "gridview.h"
#include "history/hareket_stoku.h"
#include "history/tumsiparisler.h"
#include "modaltest.h"
#include "proxim.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "testsupport.h"
#include "windowtests.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>

namespace {

// Collects the distinct STOK_STOKNO values of every record, so repeated lines of one stock count
// once; an empty dataset gives an empty set, and a size above one means at least two different
// stocks.
QSet<int> StockNumbers(TClientDataSet &ds)
{
    QSet<int> s;
    const int col = ds.ColumnIndex(u"STOK_STOKNO");
    for (int r = 0; r < ds.RecordCount(); ++r)
        s << int(ds.GetInt(r, col));
    return s;
}

// What an order-lines window showed when it opened.
struct TSeenLines {
    // Opened stays false and Rows stays -1 when no window appeared, which keeps "nothing recorded"
    // apart from "an empty list was shown".
    bool Opened = false;
    QString Title;
    QRect Geometry;
    QStringList Headers;
    int Rows = -1;
    QSet<int> Stocks;
    // Shown and offered are kept apart for ELDEKI and DURUM because the customer-type test checks
    // both flags for each column.
    bool EldekiShown = false, EldekiOffered = false, DurumShown = false, DurumOffered = false;
    int NarrowestColumn = 0;   // width of the narrowest shown column
    int ColumnsWidth = 0;      // all shown columns together
    int FiguresCut = 0;        // shown columns of figures narrower than their values
    int FiguresWidth = 0;      // what the columns of figures need together
    int ViewWidth = 0;         // the rows' area
    bool Scrolls = false;      // the horizontal scroll bar is shown
};

// The columns fill the window's width, the figures whole in theirs; the rows scroll sideways
// only when the columns cannot be narrowed further (on the tests' 800-pixel screen the texts are
// at their narrowest then). None is squeezed to a sliver (a third of an even share at least).
void CheckColumnsShareTheWidth(const TSeenLines &seen)
{
    // No column of figures may be cut. The columns must at least fill the rows' area, and the
    // scroll bar must show exactly when they overflow it.
    QCOMPARE(seen.FiguresCut, 0);
    QVERIFY(seen.FiguresWidth > 0);
    QVERIFY(seen.ColumnsWidth >= seen.ViewWidth);
    QCOMPARE(seen.Scrolls, seen.ColumnsWidth > seen.ViewWidth);
    // Integer division, e.g. 17 headers in a 1700-pixel area give an even share of 100, so the
    // narrowest column must be at least 34 wide (34 * 3 = 102).
    QVERIFY2(seen.NarrowestColumn * 3 >= seen.ViewWidth / seen.Headers.size(),
             qPrintable(QString::number(seen.NarrowestColumn)));
}

// Records the next order-lines window, then closes it with "Kapat".
void SeeLines(TSeenLines &seen)
{
    // The handler must be registered before ShowOrderLines is called, since the modal window
    // blocks that call. The handler reads the window while it is open, and clicking Button1 ends
    // the modal run so the call returns.
    OnModal<Ttumsiparisler>([&seen](Ttumsiparisler *w) {
        TGridView *g = w->cxGridDBTableView1;
        seen.Opened = true;
        seen.Title = w->windowTitle();
        seen.Geometry = w->geometry();
        seen.Headers = VisibleCaptions(g);
        seen.Rows = g->ShownRecordCount();
        seen.Stocks = StockNumbers(*w->bakiyesepet());
        seen.EldekiShown = g->ColumnVisible(g->FindColumn(u"ELDEKI"));
        seen.EldekiOffered = g->ColumnOffered(g->FindColumn(u"ELDEKI"));
        seen.DurumShown = g->ColumnVisible(g->FindColumn(u"DURUM"));
        seen.DurumOffered = g->ColumnOffered(g->FindColumn(u"DURUM"));
        // Starting at INT_MAX lets the first visible column's width replace it; with no visible
        // columns it would stay INT_MAX.
        seen.NarrowestColumn = INT_MAX;
        for (int c : g->VisibleColumns()) {
            seen.NarrowestColumn = qMin(seen.NarrowestColumn, g->ColumnWidth(c));
            seen.ColumnsWidth += g->ColumnWidth(c);
            // The comparison adds 1 for each shown column narrower than its values and 0
            // otherwise, so this is a count.
            seen.FiguresCut += g->ColumnWidth(c) < g->FigureWidth(c);
            // A negative FigureWidth adds nothing to the total.
            seen.FiguresWidth += qMax(0, g->FigureWidth(c));
        }
        seen.ViewWidth = g->TableView()->viewport()->width();
        seen.Scrolls = g->TableView()->horizontalScrollBar()->isVisible();
        QTest::mouseClick(w->Button1, Qt::LeftButton);
    });
}

// The headers expected for type 0, FDealer's type: no Eldeki and with Durum, matching the "dealer"
// row of customerTypeColumns.
const QStringList kOrderLineHeaders = {
    "Sipariş Tarihi", "Barkod", "FinishKod", "OEMNo", "Stok Açıklama", "Miktar", "Birim Fiyat", "Tutar", "İn.Oranı%",
    "Net Fiyat", "KDV", "Vergi Tutarı", "Net Tutar", "Veren", "Teslim Edilen", "Kalan Bakiye", "Durum"};

} // namespace

class TestTumSiparisler : public QObject {
    Q_OBJECT

    StandinServer FServer;
    // Opened once in initTestCase to pick the stocks, then closed; the tests lend it to the
    // windows.
    std::unique_ptr<TSQLConnection> FBag;   // made once the server's address is known
    TSonucBilgisi FDealer;    // DEMO-PC: type 0, customer 1001
    int FOrderedStock = 0;    // a stock with order lines of 1001
    int FLineCount = 0;       // its lines
    int FInvoicedStock = 0;   // a stock invoiced to 1001
    int FMovementCount = 0;

private slots:
    // The stocks are taken from what the server holds for customer 1001 rather than fixed numbers.
    // FOrderedStock is whichever stock the set yields first, FLineCount counts its lines, and
    // FInvoicedStock is the first stock found with movements.
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FServer.ExportClientEnvironment();
        FBag = std::make_unique<TSQLConnection>();
        FBag->Open();
        TServerMethods1Client proxy(FBag->DBXConnection());
        FDealer = *proxy.BuyukGetir(QStringLiteral("DEMO-PC"));
        QCOMPARE(FDealer.CARINO(), 1001);
        // Pick the stocks from what the server has for the customer.
        auto all = proxy.TumSiparislerVer(1001, 0);
        QVERIFY(StockNumbers(*all).size() > 1);
        FOrderedStock = *StockNumbers(*all).begin();
        for (int r = 0; r < all->RecordCount(); ++r)
            FLineCount += all->GetInt(r, all->ColumnIndex(u"STOK_STOKNO")) == FOrderedStock;
        // Stops at the first stock with at least one movement; if none has any, the check after
        // the loop fails the whole case.
        for (int stokno : StockNumbers(*all)) {
            auto har = proxy.StokHareketVer(1001, stokno);
            if (har->RecordCount() > 0) {
                FInvoicedStock = stokno;
                FMovementCount = har->RecordCount();
                break;
            }
        }
        QVERIFY(FInvoicedStock > 0);
        FBag->Close();
        // Clears the calls made while picking, so each test's Calls() counts start from its own
        // requests.
        FServer.ClearCallLog();
    }
    // Runs after each test, so a fault set by one test never reaches the next.
    void cleanup() { FServer.ClearFaultsAndCallLog(); }
    void cleanupTestCase() { QVERIFY(FServer.Stop()); }

    void linesOfOneStock()
    {
        TRecordingUi ui;
        TSeenLines seen;
        SeeLines(seen);
        // Blocks until SeeLines' handler presses "Kapat".
        Ttumsiparisler::ShowOrderLines(nullptr, *FBag, &FDealer, FOrderedStock);
        QVERIFY(seen.Opened);
        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("TumSiparislerVer"));
        QCOMPARE(calls.size(), 1);
        // The server gets the customer number first, then the stock number.
        QCOMPARE(calls[0].Inputs, (QJsonArray{1001, FOrderedStock}));
        QCOMPARE(seen.Title, QStringLiteral("Sipariş Hareketleri"));
        QCOMPARE(seen.Headers, kOrderLineHeaders);
        QCOMPARE(seen.Rows, FLineCount);
        QCOMPARE(seen.Stocks, QSet<int>{FOrderedStock});
        CheckColumnsShareTheWidth(seen);
        // Placed 50 pixels from the screen's corner, the screen's size less 100 and 150.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // E.g. an 800x600 screen at the origin gives QRect(50, 50, 700, 450).
        QCOMPARE(seen.Geometry, QRect(screen.x() + 50, screen.y() + 50, screen.width() - 100, screen.height() - 150));
        QVERIFY(ui.Messages().isEmpty());
        QVERIFY(!FBag->Connected());   // the lent connection itself is not used
    }

    void stockZeroShowsEveryStock()
    {
        TSeenLines seen;
        SeeLines(seen);
        // Stock number 0 asks for the lines of every stock, as the server's inputs and the several
        // stocks seen show.
        Ttumsiparisler::ShowOrderLines(nullptr, *FBag, &FDealer, 0);
        QVERIFY(seen.Opened);
        QCOMPARE(FServer.Calls(QStringLiteral("TumSiparislerVer"))[0].Inputs, (QJsonArray{1001, 0}));
        QVERIFY(seen.Stocks.size() > 1);
        QVERIFY(seen.Stocks.contains(FOrderedStock));
    }

    void emptyResultShowsAnEmptyList()
    {
        TRecordingUi ui;
        TSeenLines seen;
        SeeLines(seen);
        Ttumsiparisler::ShowOrderLines(nullptr, *FBag, &FDealer, 99999999);   // never ordered
        QVERIFY(seen.Opened);
        QCOMPARE(seen.Rows, 0);
        QCOMPARE(seen.Headers, kOrderLineHeaders);
        QVERIFY(ui.Messages().isEmpty());
    }

    // Maps each customer type to whether ELDEKI and DURUM are both shown and offered; only types 1
    // and 2 get ELDEKI, and only type 3 loses DURUM.
    void customerTypeColumns_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("eldeki");   // shown and offered
        QTest::addColumn<bool>("durum");    // shown and offered
        QTest::newRow("dealer") << 0 << false << true;
        QTest::newRow("representative") << 1 << true << true;
        QTest::newRow("representative with prices") << 2 << true << true;
        QTest::newRow("restricted") << 3 << false << false;
        QTest::newRow("no campaigns") << 4 << false << true;
    }
    void customerTypeColumns()
    {
        QFETCH(int, type);
        QFETCH(bool, eldeki);
        QFETCH(bool, durum);
        TSonucBilgisi bilgi;
        bilgi.Kopyala(FDealer);
        // A copy is changed, so FDealer keeps type 0 for the other tests.
        bilgi.SetMusteriTipi(type);
        TSeenLines seen;
        SeeLines(seen);
        Ttumsiparisler::ShowOrderLines(nullptr, *FBag, &bilgi, FOrderedStock);
        QVERIFY(seen.Opened);
        QCOMPARE(seen.EldekiShown, eldeki);
        QCOMPARE(seen.EldekiOffered, eldeki);
        QCOMPARE(seen.DurumShown, durum);
        QCOMPARE(seen.DurumOffered, durum);
        CheckColumnsShareTheWidth(seen);
        QCOMPARE(seen.Headers.contains(QStringLiteral("Eldeki")), eldeki);
    }

    void footerCountsAndSums()
    {
        // Built and loaded directly with Getir, with no modal run, so the footer can be read after
        // the load. Footer 0 counts the rows, footer 1 sums MIKTAR and footer 2 sums KALAN.
        Ttumsiparisler w(nullptr);
        w.bagim = FBag.get();
        w.bilgi = &FDealer;
        w.stokno = 0;
        w.Getir();
        TClientDataSet &ds = *w.bakiyesepet();
        double miktar = 0, kalan = 0;
        for (int r = 0; r < ds.RecordCount(); ++r) {
            miktar += ds.GetDouble(r, ds.ColumnIndex(u"MIKTAR"));
            kalan += ds.GetDouble(r, ds.ColumnIndex(u"KALAN"));
        }
        TGridView *g = w.cxGridDBTableView1;
        QCOMPARE(g->FooterValue(0).toInt(), ds.RecordCount());
        QCOMPARE(g->FooterValue(1).toDouble(), miktar);
        QCOMPARE(g->FooterValue(2).toDouble(), kalan);
        QVERIFY(!FBag->Connected());   // closed after the load
    }

    void failedLoadOpensNoWindow_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("server error") << QStringLiteral("TumSiparislerVer");
        // "connect" makes the connection itself fail, as against the server method failing.
        QTest::newRow("no connection") << QStringLiteral("connect");
    }
    void failedLoadOpensNoWindow()
    {
        QFETCH(QString, operation);
        TRecordingUi ui;
        FServer.SetFault(operation, StandinFault::Error, QStringLiteral("Sunucu hatası"));
        bool opened = false;
        // The 300 ms limit makes OnModal give up with a warning when no window appears. The
        // ignoreMessage below expects that warning.
        OnModal<Ttumsiparisler>(
            [&opened](Ttumsiparisler *w) {
                opened = true;
                w->reject();
            },
            300);
        QTest::ignoreMessage(QtWarningMsg, "OnModal: no modal window of the expected class appeared");
        Ttumsiparisler::ShowOrderLines(nullptr, *FBag, &FDealer, FOrderedStock);
        // Waits past OnModal's 300 ms limit, so a late window would still be seen before "opened"
        // is checked.
        QTest::qWait(400);
        QVERIFY(!opened);
        QCOMPARE(ui.Messages().size(), 1);   // the standard error box, once
    }

    void excelExport()
    {
        TRecordingUi ui;
        QTemporaryDir dir;
        Ttumsiparisler w(nullptr);
        w.bagim = FBag.get();
        w.bilgi = &FDealer;
        w.stokno = FOrderedStock;
        w.Getir();
        // The name is queued without an extension; the export writes it with ".xlsx" added.
        ui.QueueFileName(dir.filePath(QStringLiteral("siparisler")));
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        QCOMPARE(ui.SaveRequests().size(), 1);
        QCOMPARE(ui.SaveRequests()[0].Filter, QStringLiteral("Excel|*.xls*"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("siparisler.xlsx"))).size() > 0);
        QVERIFY(ui.Messages().isEmpty());
    }

    // ---- stock movements

    void movementsOfOneStock()
    {
        TRecordingUi ui;
        bool opened = false;
        OnModal<Thareket_stok>([&](Thareket_stok *w) {
            opened = true;
            TGridView *g = w->cxGrid1DBTableView1;
            QCOMPARE(w->windowTitle(), QStringLiteral("Stok Hareketleri"));
            // The headers are the field names.
            QCOMPARE(VisibleCaptions(g),
                     (QStringList{"TARIH", "TURU", "EVRAKSERI", "EVRAKSIRA", "MIKTAR", "TLBIRIMFIYAT", "TLVERGI",
                                  "TLTUTAR", "TOPLAMINDIRIM", "NETBIRIMFIYAT", "NETTLTUTAR", "KDVDAHILBIRIMFIYAT",
                                  "KDVDAHILTUTAR"}));
            // These fields are not among the shown headers but must be offered as columns.
            for (const char *field : {"BARKOD", "INDIRIM8", "MASRAF2", "VADE", "STOKCARIKOD", "SATICI"})
                QVERIFY2(g->ColumnOffered(g->FindColumn(QString::fromLatin1(field))), field);
            QCOMPARE(g->ShownRecordCount(), FMovementCount);
            // The footer counts the rows under MIKTAR and averages the net and gross figures.
            TClientDataSet &ds = *w->har();
            double net = 0;
            for (int r = 0; r < ds.RecordCount(); ++r)
                net += ds.GetDouble(r, ds.ColumnIndex(u"NETTLTUTAR"));
            QCOMPARE(g->FooterValue(0).toInt(), FMovementCount);
            // Footer 2 is the mean of NETTLTUTAR over the rows, compared with a small tolerance
            // rather than exactly.
            QVERIFY(qAbs(g->FooterValue(2).toDouble() - net / FMovementCount) < 1e-9);
            // Sized for its columns within the screen: every column shows whole unless the
            // window has reached the screen's width.
            const QRect avail = w->screen()->availableGeometry();
            QVERIFY(avail.contains(w->frameGeometry()));
            // Either the window is within 60 pixels of the screen's available width, or the
            // header's full length fits the rows' area.
            QVERIFY(w->width() >= avail.width() - 60
                    || g->TableView()->horizontalHeader()->length() <= g->TableView()->viewport()->width());
            QTest::mouseClick(w->Button1, Qt::LeftButton);
        });
        // Unlike ShowOrderLines, this takes the login record itself rather than a pointer.
        Thareket_stok::ShowStockMovements(nullptr, *FBag, FDealer, FInvoicedStock);
        QVERIFY(opened);
        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("StokHareketVer"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].Inputs, (QJsonArray{1001, FInvoicedStock}));
        QVERIFY(ui.Messages().isEmpty());
    }

    void movementsFailure()
    {
        TRecordingUi ui;
        FServer.SetFault(QStringLiteral("StokHareketVer"), StandinFault::Error, QStringLiteral("Hareketler okunamadı"));
        bool opened = false;
        OnModal<Thareket_stok>(
            [&opened](Thareket_stok *w) {
                opened = true;
                w->reject();
            },
            300);
        QTest::ignoreMessage(QtWarningMsg, "OnModal: no modal window of the expected class appeared");
        Thareket_stok::ShowStockMovements(nullptr, *FBag, FDealer, FInvoicedStock);
        QTest::qWait(400);
        QVERIFY(!opened);
        QCOMPARE(ui.Messages().size(), 1);
        // The server's fault text must reach the single error box.
        QVERIFY(ui.Texts()[0].contains(QStringLiteral("Hareketler okunamadı")));
    }
};

QTEST_MAIN(TestTumSiparisler)
#include "test_tumsiparisler.moc"
