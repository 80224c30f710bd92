// The main window's "Önceki Siparişler" and "Cari Ekstre" tabs: each showing reloads the tab's
// rows in the background; the statement's running balance is computed after every load. Their
// popup items (and double clicks) open the order, invoice and collection windows, which are
// filled on this thread with calls on bagc.
#include "history/historytab.h"

#include "baglantiu.h"
#include "common/busyanimation.h"
#include "common/servercall.h"
#include "customer/bakiyesiparisler.h"
#include "dsutils.h"
#include "gridview.h"
#include "history/ayrinti_faturau.h"
#include "history/ayrinti_siparisu.h"
#include "history/ayrinti_tahsilatu.h"
#include "history/tumsiparisler.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "uiservices.h"
#include "utils.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {


// The style both history grids share: white grid lines, Tahoma at fontPx pixels with a bold header
// font of the same size, rows rowHeight pixels high and a 40 pixel header; the orders pass 13 and
// 40, the statement 15 and 60.
TGridStyle HistoryStyle(int fontPx, int rowHeight)
{
    TGridStyle style;
    style.GridLine = Qt::white;
    style.Font = QFont(QStringLiteral("Tahoma"));
    style.Font.setPixelSize(fontPx);
    style.HeaderFont = style.Font;
    style.HeaderFont.setBold(true);
    style.RowHeight = rowHeight;
    style.HeaderHeight = 40;
    return style;
}

// Search as you type, per-column filter buttons and a footer row, switched on for both tabs'
// grids.
void SetReadOnlyView(TGridView *v)
{
    v->SetIncrementalSearch(true);
    v->SetFilterButtons(true);
    v->SetFooterVisible(true);
}

}  // namespace

// ---------------------------------------------------------------- loading

THistoryTab::THistoryTab(TTabHost *host, const QString &gridName, const QString &busyName, TClientDataSetPtr &rows)
    : TRowsTab(host, gridName, busyName, TBusyPlace::SearchRow, rows)
{
}

// FLoad runs the first lambda on the worker with the proxy and the second on this thread once the
// job ends, so each sheet only supplies LoadHistory and its hooks.
void THistoryTab::StartHistoryLoad()
{
    FLoad.Start<THistoryLoadJob>(
        this, *FHost->Connection(), 0,
        [this](TServerMethods1Client &proxy, THistoryLoadJob &job) { LoadHistory(proxy, job); },
        [this](THistoryLoadJob &job) { HistoryLoadDone(job); });
}

void THistoryTab::HistoryLoadDone(THistoryLoadJob &job)
{
    // A failed load leaves the previous rows.
    const TClientDataSetPtr table = job.Failed() ? nullptr : job.Result;
    // A null table means either a failed job or a successful one that returned no rows object;
    // both keep FRows and end with the connection error box below.
    if (table)
        FRows = table;
    try {
        // FRows stays null while no load has ever succeeded, and the grid is then left without a
        // data set; otherwise PrepareRows runs on the current rows, whether new or kept.
        if (FRows) {
            PrepareRows();
            FGrid->SetDataSet(FRows);
        }
    } catch (...) {
        // An error in preparing or binding the rows is shown but does not skip the steps below, so
        // FLoad is still finished and RowsShown still runs.
        ShowException(std::current_exception());
    }
    // FLoad is finished and RowsShown runs before the modal error box, whatever happened above.
    FLoad.Finish();
    RowsShown();
    if (!table)
        ShowMessageDialog(ConnectionFailedMessage(), mtError, {mbOK}, mbOK);
}

// ---------------------------------------------------------------- previous orders

TOrdersTab::TOrdersTab(TTabHost *host)
    : THistoryTab(host, QStringLiteral("cxGridDBTableView2"), QStringLiteral("gifoncekiler"), ONCEKILER),
      cxGridDBTableView2(FGrid),
      gifoncekiler(FBusy)
{
    // col makes a shown column; key makes one that is hidden and also kept out of the column
    // chooser.
    auto col = [](const char *field, const char *caption) { return TGridColumn(field, QString::fromUtf8(caption)); };
    auto key = [](const char *field, const char *caption = "") {
        return TGridColumn(field, QString::fromUtf8(caption)).Hidden().NotOffered();
    };
    // CARIKOD and CARIADI are hidden but can still be picked in the chooser, unlike the key
    // columns; the two note columns wrap at 200 px.
    host->SetViewColumns(cxGridDBTableView2,
                   {key("CARINO"), col("IDNO", "Sipariş No"), col("TARIH", "Tarih"), key("KUR", "Kur"),
                    key("KURTL", "Kur TL"), key("VERENIDNO"), col("KARGO", "Kargo Türü"), col("TESLIM", "Teslim"),
                    col("VEREN", "Veren"), col("CARIKOD", "Cari Kod").Hidden(), col("CARIADI", "Cari Adı").Hidden(),
                    col("VERGI", "Vergi Tutarı"), col("NETTUTAR", "Net Tutar"), col("TUTAR", "Tutar"),
                    col("DURUM", "Durum"), col("KARGOADI", "Kargo Adı"),
                    col("VERENINNOTU", "Verenin Notu").Wrap().WithWidth(200),
                    col("ALANNOTU", "Alanın Notu").Wrap().WithWidth(200)});
    cxGridDBTableView2->SetStyle(HistoryStyle(13, 40));
    SetReadOnlyView(cxGridDBTableView2);

    poponceki = new QMenu(this);
    poponceki->setObjectName(QStringLiteral("poponceki"));
    S1 = poponceki->addAction(QStringLiteral("Siparişi İncele"));
    S1->setObjectName(QStringLiteral("S1"));
    poponceki->addSeparator();
    SipariBakiyeleriniz1 = poponceki->addAction(QStringLiteral("Sipariş Bakiyeleriniz"));
    SipariBakiyeleriniz1->setObjectName(QStringLiteral("SipariBakiyeleriniz1"));
    poponceki->addSeparator();
    T1 = poponceki->addAction(QStringLiteral("Tüm Siparişler"));
    T1->setObjectName(QStringLiteral("T1"));
    cxGridDBTableView2->SetPopupMenu(poponceki);
    connect(S1, &QAction::triggered, this, &TOrdersTab::S1Click);
    connect(SipariBakiyeleriniz1, &QAction::triggered, this, &TOrdersTab::SipariBakiyeleriniz1Click);
    connect(T1, &QAction::triggered, this, &TOrdersTab::T1Click);
    // A double click on any cell does the same as "Siparişi İncele".
    connect(cxGridDBTableView2, &TGridView::CellDoubleClicked, this, [this] { S1Click(); });
    // Every showing of the tab starts a fresh load.
    OnShow([this] { soncekiShow(); });
}

void TOrdersTab::soncekiShow()
{
    StartHistoryLoad();
}

void TOrdersTab::LoadPreviousOrders(TServerMethods1Client &proxy, THistoryLoadJob &job)
{
    // Runs on the worker. The display formats are set here because nothing else changes the order
    // rows after the load.
    TClientDataSetPtr table(proxy.OncekiSiparisler(job.Carino));
    SetFloatDisplayFormats(*table);
    job.Result = table;
}

void TOrdersTab::RowsShown()
{
    // The note widths are set after BestFit so they end at 200 px whatever their content, since
    // fitting would size the wrapped notes to their text.
    cxGridDBTableView2->BestFit();
    cxGridDBTableView2->SetColumnWidth(u"VERENINNOTU", 200);
    cxGridDBTableView2->SetColumnWidth(u"ALANNOTU", 200);
}

// ---------------------------------------------------------------- statement

TStatementTab::TStatementTab(TTabHost *host)
    : THistoryTab(host, QStringLiteral("cxGridDBTableView4"), QStringLiteral("gifekstre"), EKSTRE),
      cxGridDBTableView4(FGrid),
      gifekstre(FBusy)
{
    // The rows keep the server's order, on which the running balance rests.
    auto cell = [](const char *field, const char *caption, int width) {
        // Every cell column is left aligned with a fixed width; the Right and Center calls below
        // override that for the amounts and for D.
        return TGridColumn(field, QString::fromUtf8(caption)).Left().WithWidth(width);
    };
    // The date column is at least as wide as a date in the grid's font (where the font is wider
    // than the one the widths were chosen for, the year would be cut); the description, which
    // wraps, gives up the difference.
    const TGridStyle statementStyle = HistoryStyle(15, 60);
    // Example: if the sample date measures 80 px, the width is max(84, 92) = 92 and the
    // description gets 575 − 8 = 567, so the row's total width stays the same; a sample narrower
    // than 72 px keeps the 84 minimum.
    const int dateWidth =
        std::max(84, QFontMetrics(statementStyle.Font).horizontalAdvance(QStringLiteral("28.12.2000")) + 12);
    host->SetViewColumns(cxGridDBTableView4,
                   {cell("CARINO", "", 84).Hidden().NotOffered(), cell("TARIH", "Tarih", dateWidth),
                    cell("TURADI", "Tür Adı", 244), cell("EVRAK", "Evrak No", 180), cell("BORC", "Borç", 130).Right(),
                    cell("ALACAK", "Alacak", 130).Right(), cell("KUR", "Kur", 57),
                    cell("BAKIYE", "Bakiye", 130).Right(), cell("D", "", 51).Center(),
                    cell("IDNO", "", 84).Hidden().NotOffered(), cell("GENELACIKLAMA", "Açıklama", 575 - (dateWidth - 84)).Wrap()});
    cxGridDBTableView4->SetStyle(statementStyle);
    SetReadOnlyView(cxGridDBTableView4);
    // Sorting is off because a re-sorted grid would show BAKIYE values that no longer follow from
    // the rows above them.
    cxGridDBTableView4->SetSortingEnabled(false);
    // The footer totals debit and credit. BAKIYE is not summed, since each of its cells is already
    // a running total.
    cxGridDBTableView4->SetFooterSummaries(
        {{TSummaryKind::Sum, QStringLiteral("BORC")}, {TSummaryKind::Sum, QStringLiteral("ALACAK")}});

    popekstre = new QMenu(this);
    popekstre->setObjectName(QStringLiteral("popekstre"));
    H1 = popekstre->addAction(QStringLiteral("Hareket İncele"));
    H1->setObjectName(QStringLiteral("H1"));
    cxGridDBTableView4->SetPopupMenu(popekstre);
    connect(H1, &QAction::triggered, this, &TStatementTab::H1Click);
    connect(cxGridDBTableView4, &TGridView::CellDoubleClicked, this, [this] { H1Click(); });
    OnShow([this] { sccariekstreShow(); });
}

void TStatementTab::sccariekstreShow()
{
    StartHistoryLoad();
}

void TStatementTab::LoadStatement(TServerMethods1Client &proxy, THistoryLoadJob &job)
{
    // No display formats here, unlike the orders; PrepareRows sets them on this thread after the
    // balance is written.
    job.Result = TClientDataSetPtr(proxy.CariEkstreVerClevrin(job.Carino));
}

void TStatementTab::PrepareRows()
{
    // Runs after every load, including a failed one that kept the previous rows, so the balance is
    // always recomputed from whatever rows EKSTRE holds.
    ComputeRunningBalance(*EKSTRE);
    SetFloatDisplayFormats(*EKSTRE);
}

void TStatementTab::ComputeRunningBalance(TClientDataSet &ds)
{
    // An inactive or empty data set has nothing to compute, and its cursor is not moved.
    if (!ds.Active() || ds.RecordCount() == 0)
        return;
    const int borc = ds.FieldByName(u"BORC").Index();
    const int alacak = ds.FieldByName(u"ALACAK").Index();
    const int bakiye = ds.FieldByName(u"BAKIYE").Index();
    const int d = ds.FieldByName(u"D").Index();
    // Example: rows with BORC 100, then ALACAK 40, then ALACAK 60 give BAKIYE 100 "B", 60 "B" and
    // 0 " "; a first row with only ALACAK 25 gives −25 "A".
    double running = 0.0;
    for (int row = 0; row < ds.RecordCount(); ++row) {
        const double b = ds.IsNull(row, borc) ? 0.0 : ds.GetDouble(row, borc);
        const double a = ds.IsNull(row, alacak) ? 0.0 : ds.GetDouble(row, alacak);
        // Rounded to the cent after each step, as every amount is: unrounded, a settled account
        // could end a hair below zero and be shown as a credit balance.
        running = Round2(running + (b - a));
        ds.SetDouble(row, bakiye, running);
        // The sign is taken from the rounded value, so a total that rounds to 0.00 is marked " "
        // and not "A" or "B".
        ds.SetString(row, d, running > 0 ? u"B" : running < 0 ? u"A" : u" ");
    }
    // Leaves the data set on its first row before the grid is bound to it.
    ds.First();
}

int TStatementTab::ClassifyStatementRow(const QString &TURADI)
{
    // The exact, case-sensitive collection names are checked before the substring test. Any type
    // name containing "Fatura" gives 2; everything else gives 0, for which H1Click opens nothing.
    if (TURADI == QStringLiteral("Tediye") || TURADI == QStringLiteral("Tahsilat"))
        return 1;
    if (TURADI.contains(QStringLiteral("Fatura"), Qt::CaseSensitive))
        return 2;
    return 0;
}

// ---------------------------------------------------------------- popup items

void TOrdersTab::S1Click()
{
    // When no row is focused, for example in an empty or fully filtered grid, there is nothing to
    // open.
    if (cxGridDBTableView2->FocusedRecord() < 0)
        return;
    try {
        // Errors from loading or showing the order window end up in the error box, not in the
        // caller.
        ShowOrder(cxGridDBTableView2->FocusedValue(u"IDNO").toInt());
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TOrdersTab::SipariBakiyeleriniz1Click()
{
    Tbakiyesiparisler::ShowOrderBalances(FHost->HostWindow(), FHost->Connection(), FHost->LoginRecord());
}

void TOrdersTab::T1Click()
{
    try {
        Ttumsiparisler::ShowOrderLines(FHost->HostWindow(), *FHost->Connection(), FHost->LoginRecord(), 0);   // every stock of the customer
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TStatementTab::H1Click()
{
    if (cxGridDBTableView4->FocusedRecord() < 0)
        return;
    // Both values are read from the focused row before the type decides which window opens.
    const QString turadi = cxGridDBTableView4->FocusedValue(u"TURADI").toString();
    const int idno = cxGridDBTableView4->FocusedValue(u"IDNO").toInt();
    try {
        switch (ClassifyStatementRow(turadi)) {
        case 2:
            ShowInvoice(idno);
            break;
        case 1:
            ShowCollection(idno);
            break;
        default:
            break;
        }
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// ---------------------------------------------------------------- detail windows

void TOrdersTab::ShowOrder(int idno)
{
    // Without its lines and footer the window would show nothing true: it is not shown then.
    std::unique_ptr<Tayrinti_siparis> w(new Tayrinti_siparis(FHost->HostWindow()));
    // The || stops at the first failure, so the footer is not asked for when the lines fail; w
    // deletes the window on every return.
    if (!LoadOrderLines(w->sepet, idno) || !LoadOrderFooter(*w->asagi, idno))
        return;
    // The basket totals are computed from the loaded lines before the window is shown.
    w->SepetHesapla();
    w->exec();
}

void TStatementTab::ShowInvoice(int idno)
{
    std::unique_ptr<Tayrinti_fatura> w(new Tayrinti_fatura(FHost->HostWindow()));
    if (!LoadInvoiceLines(w->fatura, idno) || !LoadInvoiceFooter(w->alt, idno))
        return;
    // EnIyile runs only when both loads succeeded, just before the modal run.
    w->EnIyile();
    w->exec();
}

void TStatementTab::ShowCollection(int idno)
{
    std::unique_ptr<Tayrinti_tahsilat> w(new Tayrinti_tahsilat(FHost->HostWindow()));
    int n = 0;
    // The return value is ignored: on failure n stays 0, and the window still opens, with the
    // "belge yaz" button hidden.
    LoadCollection(w->TAH, idno, n);   // without a connection the window opens empty
    w->EnIyile();
    // The button is shown only when SanalposSiranoVer returned a positive number for this
    // collection.
    w->belgeyaz->setVisible(n > 0);
    // The window gets the host's connection and that number for its own later calls.
    w->con = FHost->Connection();
    w->sirano = n;
    w->exec();
}

bool TOrdersTab::LoadOrderLines(TClientDataSetPtr &into, int idno)
{
    // Runs on this thread. false means the connection could not be opened; server errors propagate
    // to the caller's catch.
    return CallOnConnection(FHost->Connection(), 1, [&](TServerMethods1Client &proxy) {
        into = TClientDataSetPtr(proxy.SiparisAyrintisi2(FHost->LoginRecord()->CARINO(), idno));
        SetFloatDisplayFormats(*into);
    });
}

bool TOrdersTab::LoadOrderFooter(TSiparisDipAyrinti &into, int idno)
{
    return CallOnConnection(FHost->Connection(), 1, [&](TServerMethods1Client &proxy) {
        // The footer is copied into the window's own object, so dip is freed when the lambda
        // returns.
        std::unique_ptr<TSiparisDipAyrinti> dip = proxy.SiparisAytintisiDip(0, idno);
        if (dip)   // a null footer leaves the fields empty
            into.Kopyala(*dip);
    });
}

bool TStatementTab::LoadInvoiceLines(TClientDataSetPtr &into, int idno)
{
    return CallOnConnection(FHost->Connection(), 1, [&](TServerMethods1Client &proxy) {
        into = TClientDataSetPtr(proxy.FaturaGetir(FHost->LoginRecord()->CARINO(), idno));
    });
}

bool TStatementTab::LoadInvoiceFooter(TClientDataSetPtr &into, int idno)
{
    return CallOnConnection(FHost->Connection(), 1,
                            [&](TServerMethods1Client &proxy) { into = TClientDataSetPtr(proxy.FaturaAltGetir(idno)); });
}

bool TStatementTab::LoadCollection(TClientDataSetPtr &into, int idno, int &n)
{
    // n is reset first, so a failed connection leaves 0 and ShowCollection hides its button.
    n = 0;
    return CallOnConnection(FHost->Connection(), 1, [&](TServerMethods1Client &proxy) {
        TClientDataSetPtr rows(proxy.Tahsilat(idno));
        n = proxy.SanalposSiranoVer(idno);
        // into is set only after both server calls have returned, so if SanalposSiranoVer raises,
        // the window's data set is left untouched.
        into = rows;
    });
}
