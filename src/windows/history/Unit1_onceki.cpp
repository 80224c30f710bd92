// The main window's "Önceki Siparişler" and "Cari Ekstre" tabs: each showing reloads the tab's
// rows in the background; the statement's running balance is computed after every load. Their
// popup items (and double clicks) open the order, invoice and collection windows, which are
// filled on this thread with calls on bagc.
#include "main/Unit1.h"

#include "history/ayrinti_faturau.h"
#include "history/ayrinti_siparisu.h"
#include "history/ayrinti_tahsilatu.h"
#include "baglantiu.h"
#include "customer/bakiyesiparisler.h"
#include "beklesinu.h"
#include "common/busyanimation.h"
#include "connectionguard.h"
#include "dsutils.h"
#include "gridview.h"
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
#include <algorithm>

namespace {


// White grid lines and Tahoma at the given pixel size, with a bold header of fixed 40 pixel
// height; the orders grid asks for 13 px text and 40 px rows, the statement for 15 px text and 60
// px rows.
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

// Both history grids get incremental search, filter buttons and a footer.
void SetReadOnlyView(TGridView *v)
{
    v->SetIncrementalSearch(true);
    v->SetFilterButtons(true);
    v->SetFooterVisible(true);
}

}  // namespace

// ---------------------------------------------------------------- building

void TForm1::BuildHistoryTabs()
{
    // Each grid goes into its tab's existing layout, so the tab must have a layout before this
    // runs.
    auto makeGrid = [](QWidget *tab, const QString &name) {
        auto *g = new TGridView(tab);
        g->setObjectName(name);
        tab->layout()->addWidget(g);
        return g;
    };
    auto makeGif = [this](const QString &name) {
        auto *gif = new TBusyAnimation(Panel2, 24);
        gif->setObjectName(name);
        auto *searchRow = static_cast<QHBoxLayout *>(Panel2->layout());
        // Each busy animation is inserted just before the last item of Panel2's row, so that last
        // item stays last; the row's layout is taken to be a QHBoxLayout.
        searchRow->insertWidget(searchRow->count() - 1, gif);
        return gif;
    };

    // Previous orders.
    cxGridDBTableView2 = makeGrid(sonceki, QStringLiteral("cxGridDBTableView2"));
    auto col = [](const char *field, const char *caption) { return TGridColumn(field, QString::fromUtf8(caption)); };
    // Columns made by key start hidden and are also marked NotOffered, unlike CARIKOD and CARIADI,
    // which are only hidden.
    auto key = [](const char *field, const char *caption = "") {
        return TGridColumn(field, QString::fromUtf8(caption)).Hidden().NotOffered();
    };
    SetViewColumns(cxGridDBTableView2,
                   {key("CARINO"), col("IDNO", "Sipariş No"), col("TARIH", "Tarih"), key("KUR", "Kur"),
                    key("KURTL", "Kur TL"), key("VERENIDNO"), col("KARGO", "Kargo Türü"), col("TESLIM", "Teslim"),
                    col("VEREN", "Veren"), col("CARIKOD", "Cari Kod").Hidden(), col("CARIADI", "Cari Adı").Hidden(),
                    col("VERGI", "Vergi Tutarı"), col("NETTUTAR", "Net Tutar"), col("TUTAR", "Tutar"),
                    col("DURUM", "Durum"), col("KARGOADI", "Kargo Adı"),
                    col("VERENINNOTU", "Verenin Notu").Wrap().WithWidth(200),
                    col("ALANNOTU", "Alanın Notu").Wrap().WithWidth(200)});
    cxGridDBTableView2->SetStyle(HistoryStyle(13, 40));
    SetReadOnlyView(cxGridDBTableView2);
    gifoncekiler = makeGif(QStringLiteral("gifoncekiler"));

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
    // The menu opens over the orders grid; a double click on a cell does what "Siparişi İncele"
    // does.
    cxGridDBTableView2->SetPopupMenu(poponceki);
    connect(S1, &QAction::triggered, this, &TForm1::S1Click);
    connect(SipariBakiyeleriniz1, &QAction::triggered, this, &TForm1::SipariBakiyeleriniz1Click);
    connect(T1, &QAction::triggered, this, &TForm1::T1Click);
    connect(cxGridDBTableView2, &TGridView::CellDoubleClicked, this, [this] { S1Click(); });

    // Statement: the rows keep the server's order, on which the running balance rests.
    cxGridDBTableView4 = makeGrid(sccariekstre, QStringLiteral("cxGridDBTableView4"));
    auto cell = [](const char *field, const char *caption, int width) {
        return TGridColumn(field, QString::fromUtf8(caption)).Left().WithWidth(width);
    };
    // The date column is at least as wide as a date in the grid's font (where the font is wider
    // than the one the widths were chosen for, the year would be cut); the description, which
    // wraps, gives up the difference.
    const TGridStyle statementStyle = HistoryStyle(15, 60);
    // Worked case: if "28.12.2000" measures 80 px in the 15 px font, the date column gets max(84,
    // 92) = 92 and the description 575 - 8 = 567; at 70 px it stays 84 and the description keeps
    // 575.
    const int dateWidth =
        std::max(84, QFontMetrics(statementStyle.Font).horizontalAdvance(QStringLiteral("28.12.2000")) + 12);
    SetViewColumns(cxGridDBTableView4,
                   {cell("CARINO", "", 84).Hidden().NotOffered(), cell("TARIH", "Tarih", dateWidth),
                    cell("TURADI", "Tür Adı", 244), cell("EVRAK", "Evrak No", 180), cell("BORC", "Borç", 130).Right(),
                    cell("ALACAK", "Alacak", 130).Right(), cell("KUR", "Kur", 57),
                    cell("BAKIYE", "Bakiye", 130).Right(), cell("D", "", 51).Center(),
                    cell("IDNO", "", 84).Hidden().NotOffered(), cell("GENELACIKLAMA", "Açıklama", 575 - (dateWidth - 84)).Wrap()});
    cxGridDBTableView4->SetStyle(statementStyle);
    SetReadOnlyView(cxGridDBTableView4);
    // A re-sorted statement would show running balances that no longer follow from the rows above
    // them, so sorting is turned off.
    cxGridDBTableView4->SetSortingEnabled(false);
    cxGridDBTableView4->SetFooterSummaries(
        {{TSummaryKind::Sum, QStringLiteral("BORC")}, {TSummaryKind::Sum, QStringLiteral("ALACAK")}});
    gifekstre = makeGif(QStringLiteral("gifekstre"));

    popekstre = new QMenu(this);
    popekstre->setObjectName(QStringLiteral("popekstre"));
    H1 = popekstre->addAction(QStringLiteral("Hareket İncele"));
    H1->setObjectName(QStringLiteral("H1"));
    cxGridDBTableView4->SetPopupMenu(popekstre);
    connect(H1, &QAction::triggered, this, &TForm1::H1Click);
    connect(cxGridDBTableView4, &TGridView::CellDoubleClicked, this, [this] { H1Click(); });

    // Switching to either history tab reloads it every time, not only on its first showing.
    connect(sPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (sPageControl1->widget(index) == sonceki)
            soncekiShow();
        else if (sPageControl1->widget(index) == sccariekstre)
            sccariekstreShow();
    });
}

// ---------------------------------------------------------------- loading

TClientDataSetPtr TForm1::FetchHistory(TSQLConnection &clone, int carino, bool statement)
{
    // Null when the connection or the call failed.
    if (!OpenConnection(&clone, 0))
        return nullptr;
    TConnectionGuard closer(&clone);
    try {
        TServerMethods1Client proxy(clone.DBXConnection());
        // FetchHistory runs inside CreateAwait on the clone it is given and does not touch bagc.
        TClientDataSetPtr table(statement ? proxy.CariEkstreVerClevrin(carino) : proxy.OncekiSiparisler(carino));
        // Only the orders get their float formats here; the statement gets them in HistoryLoadDone
        // after its balance is computed.
        if (!statement)
            SetFloatDisplayFormats(*table);
        return table;
    } catch (...) {
        // Any exception from the call becomes null, and HistoryLoadDone then shows the
        // connection-failed message for it as well.
        return nullptr;
    }
}

void TForm1::soncekiShow()
{
    // A repeated showing starts a new load; only the newest one fills the dataset and the grid.
    const int loadNo = ++FOrdersLoadNo;
    gifoncekiler->Start();
    cxGridDBTableView2->setEnabled(false);
    // The grid lets go of its data and stays disabled, so nothing stale can be clicked during the
    // load.
    cxGridDBTableView2->DetachData();
    // A second showing before the first load ends finds the grid still inside its first
    // BeginUpdate; calling it only once matches the single EndUpdate in HistoryLoadDone.
    if (!cxGridDBTableView2->IsUpdating())
        cxGridDBTableView2->BeginUpdate();
    const int carino = sbilgi->CARINO();
    // Each load gets its own clone, held by shared_ptr in the worker lambda, so it lives as long
    // as that lambda does.
    std::shared_ptr<TSQLConnection> clone(bagc->CloneConnection());
    auto result = std::make_shared<TClientDataSetPtr>();
    // QPointer lets the completion notice that the main window is gone and skip HistoryLoadDone.
    QPointer<TForm1> self(this);
    // result is shared between the worker, which writes it, and the completion, which reads it
    // afterwards.
    CreateAwait([clone, carino, result] { *result = FetchHistory(*clone, carino, false); })->Await([self, loadNo, result] {
        if (self)
            self->HistoryLoadDone(false, loadNo, *result);
    });
}

void TForm1::sccariekstreShow()
{
    const int loadNo = ++FStatementLoadNo;
    gifekstre->Start();
    cxGridDBTableView4->setEnabled(false);
    cxGridDBTableView4->DetachData();
    if (!cxGridDBTableView4->IsUpdating())
        cxGridDBTableView4->BeginUpdate();
    const int carino = sbilgi->CARINO();
    std::shared_ptr<TSQLConnection> clone(bagc->CloneConnection());
    auto result = std::make_shared<TClientDataSetPtr>();
    QPointer<TForm1> self(this);
    CreateAwait([clone, carino, result] { *result = FetchHistory(*clone, carino, true); })->Await([self, loadNo, result] {
        if (self)
            self->HistoryLoadDone(true, loadNo, *result);
    });
}

// Example: showing the tab twice gives loads 1 and 2; when load 1 ends after load 2 has started,
// the counter is 2, so load 1 returns early and the grid stays disabled until load 2 ends.
void TForm1::HistoryLoadDone(bool statement, int loadNo, const TClientDataSetPtr &table)
{
    // An older load that ends after a newer one started is dropped.
    if (loadNo != (statement ? FStatementLoadNo : FOrdersLoadNo))
        return;
    (statement ? FStatementShownNo : FOrdersShownNo) = loadNo;
    // ds refers to EKSTRE or ONCEKILER itself, so assigning to it replaces the form's dataset.
    TClientDataSetPtr &ds = statement ? EKSTRE : ONCEKILER;
    if (table)
        ds = table;   // a failed load leaves the previous rows
    TGridView *view = statement ? cxGridDBTableView4 : cxGridDBTableView2;
    try {
        // The balance is computed before the display formats and before binding, so BAKIYE and D
        // are already filled when the grid first draws them.
        if (statement && ds) {
            ComputeRunningBalance(*ds);
            SetFloatDisplayFormats(*ds);
        }
        if (ds)
            view->SetDataSet(ds);
    } catch (...) {
        ShowException(std::current_exception());
    }
    // EndUpdate and enabling run even when binding raised, so the grid does not stay frozen after
    // its newest load.
    view->EndUpdate();
    view->setEnabled(true);
    if (!statement) {
        // BestFit would widen the two wrapped note columns to their longest note; they are set
        // back to 200 so the text wraps instead.
        view->BestFit();
        view->SetColumnWidth(u"VERENINNOTU", 200);
        view->SetColumnWidth(u"ALANNOTU", 200);
        gifoncekiler->Stop();
    } else {
        gifekstre->Stop();
    }
    // By now the animation has stopped and the grid is enabled again, showing the previous load's
    // rows if there were any.
    if (!table)
        ShowMessageDialog(ConnectionFailedMessage(), mtError, {mbOK}, mbOK);
}

// Example: rows with BORC 100 and ALACAK 0, then BORC null and ALACAK 60, then ALACAK 40 give
// BAKIYE 100, 40 and 0, with D "B", "B" and " ". A null amount counts as 0, and an inactive or
// empty dataset is left alone.
void TForm1::ComputeRunningBalance(TClientDataSet &ds)
{
    if (!ds.Active() || ds.RecordCount() == 0)
        return;
    const int borc = ds.FieldByName(u"BORC").Index();
    const int alacak = ds.FieldByName(u"ALACAK").Index();
    const int bakiye = ds.FieldByName(u"BAKIYE").Index();
    const int d = ds.FieldByName(u"D").Index();
    double running = 0.0;
    for (int row = 0; row < ds.RecordCount(); ++row) {
        const double b = ds.IsNull(row, borc) ? 0.0 : ds.GetDouble(row, borc);
        const double a = ds.IsNull(row, alacak) ? 0.0 : ds.GetDouble(row, alacak);
        // Rounded to the cent after each step, as every amount is: unrounded, a settled account
        // could end a hair below zero and be shown as a credit balance.
        running = Round2(running + (b - a));
        ds.SetDouble(row, bakiye, running);
        ds.SetString(row, d, running > 0 ? u"B" : running < 0 ? u"A" : u" ");
    }
    // The cursor is put back on the first record after the rows are written.
    ds.First();
}

// Exactly "Tediye" or "Tahsilat" gives 1 and any TURADI containing "Fatura" in that case gives 2;
// anything else gives 0, for which H1Click opens nothing.
int TForm1::ClassifyStatementRow(const QString &TURADI)
{
    if (TURADI == QStringLiteral("Tediye") || TURADI == QStringLiteral("Tahsilat"))
        return 1;
    if (TURADI.contains(QStringLiteral("Fatura"), Qt::CaseSensitive))
        return 2;
    return 0;
}

// ---------------------------------------------------------------- popup items

void TForm1::S1Click()
{
    // Without a focused row nothing opens.
    if (cxGridDBTableView2->FocusedRecord() < 0)
        return;
    try {
        ShowOrder(cxGridDBTableView2->FocusedValue(u"IDNO").toInt());
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TForm1::SipariBakiyeleriniz1Click()
{
    Tbakiyesiparisler::ShowOrderBalances(this, bagc.get(), sbilgi.get());
}

void TForm1::T1Click()
{
    try {
        ShowOrderLinesOfStock(0);   // every stock of the customer
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TForm1::H1Click()
{
    if (cxGridDBTableView4->FocusedRecord() < 0)
        return;
    // Both values are read before the try; ClassifyStatementRow decides which window, if any,
    // opens for idno.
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

void TForm1::ShowOrder(int idno)
{
    // Without its lines and footer the window would show nothing true: it is not shown then.
    std::unique_ptr<Tayrinti_siparis> w(new Tayrinti_siparis(this));
    // The footer is only fetched once the lines have loaded. Each loader returns false only when
    // OpenConnection fails, and the window is then never shown.
    if (!LoadOrderLines(w->sepet, idno) || !LoadOrderFooter(*w->asagi, idno))
        return;
    // SepetHesapla runs after both loads, so it works on the fetched lines and footer.
    w->SepetHesapla();
    w->exec();
}

void TForm1::ShowInvoice(int idno)
{
    std::unique_ptr<Tayrinti_fatura> w(new Tayrinti_fatura(this));
    if (!LoadInvoiceLines(w->fatura, idno) || !LoadInvoiceFooter(w->alt, idno))
        return;
    w->EnIyile();
    w->exec();
}

void TForm1::ShowCollection(int idno)
{
    std::unique_ptr<Tayrinti_tahsilat> w(new Tayrinti_tahsilat(this));
    int n = 0;
    // LoadCollection sets n to 0 before anything else, so a failed connection leaves n at 0 and
    // hides belgeyaz.
    LoadCollection(w->TAH, idno, n);   // without a connection the window opens empty
    w->EnIyile();
    w->belgeyaz->setVisible(n > 0);
    // The window gets bagc, lent and not freed by it, together with the sequence number n.
    w->con = bagc.get();
    w->sirano = n;
    w->exec();
}

bool TForm1::LoadOrderLines(TClientDataSetPtr &into, int idno)
{
    if (!OpenConnection(bagc.get(), 1))
        return false;
    TConnectionGuard closer(bagc.get());
    TServerMethods1Client proxy(bagc->DBXConnection());
    // The lines are asked for by the logged-in customer's CARINO and the order number.
    into = TClientDataSetPtr(proxy.SiparisAyrintisi2(sbilgi->CARINO(), idno));
    SetFloatDisplayFormats(*into);
    return true;
}

bool TForm1::LoadOrderFooter(TSiparisDipAyrinti &into, int idno)
{
    if (!OpenConnection(bagc.get(), 1))
        return false;
    TConnectionGuard closer(bagc.get());
    TServerMethods1Client proxy(bagc->DBXConnection());
    // The footer call passes 0 as its first argument and the order number as its second.
    std::unique_ptr<TSiparisDipAyrinti> dip = proxy.SiparisAytintisiDip(0, idno);
    if (dip)   // a null footer leaves the fields empty
        into.Kopyala(*dip);
    return true;
}

bool TForm1::LoadInvoiceLines(TClientDataSetPtr &into, int idno)
{
    if (!OpenConnection(bagc.get(), 1))
        return false;
    TConnectionGuard closer(bagc.get());
    TServerMethods1Client proxy(bagc->DBXConnection());
    into = TClientDataSetPtr(proxy.FaturaGetir(sbilgi->CARINO(), idno));
    return true;
}

bool TForm1::LoadInvoiceFooter(TClientDataSetPtr &into, int idno)
{
    if (!OpenConnection(bagc.get(), 1))
        return false;
    TConnectionGuard closer(bagc.get());
    TServerMethods1Client proxy(bagc->DBXConnection());
    into = TClientDataSetPtr(proxy.FaturaAltGetir(idno));
    return true;
}

bool TForm1::LoadCollection(TClientDataSetPtr &into, int idno, int &n)
{
    n = 0;
    if (!OpenConnection(bagc.get(), 1))
        return false;
    TConnectionGuard closer(bagc.get());
    TServerMethods1Client proxy(bagc->DBXConnection());
    TClientDataSetPtr rows(proxy.Tahsilat(idno));
    // The rows and the sequence number come from two calls on the same open connection; into is
    // set only after both have returned, so an exception from either leaves into unchanged.
    n = proxy.SanalposSiranoVer(idno);
    into = rows;
    return true;
}
