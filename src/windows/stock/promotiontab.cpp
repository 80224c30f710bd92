// The new-stock and campaign tabs of the main window. Each loads again from the server every
// time it is shown, on a worker; their grids add to the basket like the stock list.
#include "stock/promotiontab.h"

#include "baglantiu.h"
#include "common/busyanimation.h"
#include "common/gridwidths.h"
#include "dsutils.h"
#include "gridicons.h"
#include "gridview.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "utils.h"

#include <QVBoxLayout>

namespace {

// The badge caption after a load is the row count, an equals sign and this title, such as "12=Yeni
// Stoklar" for twelve rows.
const QString kNewStocksTitle = QStringLiteral("Yeni Stoklar");
const QString kCampaignTitle = QStringLiteral("Kampanyalı");

// The columns both stock grids share up to the prices; the campaign grid adds RESIM.
QVector<TGridColumn> LeadingColumns(bool campaign)
{
    // Wrapped and hidden at first, without the NotOffered mark that fixed adds.
    auto chooser = [](const QString &field, const QString &caption, int tag) {
        return TGridColumn(field, caption, tag).Wrap().Hidden();
    };
    // Hidden, captionless and marked NotOffered, unlike the chooser columns.
    auto fixed = [](const QString &field, int tag) { return TGridColumn(field, QString(), tag).Hidden().NotOffered(); };
    QVector<TGridColumn> c{chooser("OEM1", "Oem1", 2),
                           chooser("OEM2", "Oem2", 2),
                           chooser("OEM3", "Oem3", 2),
                           TGridColumn("BARKOD", "Barkod", 2).Wrap(),
                           TGridColumn("ADI", "Açıklama", 3).Wrap(),
                           chooser("OEM4", "Oem4", 2),
                           fixed("STOK_STOKNO", 1)};
    // RESIM goes in after the seven columns above, so it is the eighth column, and only in the
    // campaign grid; the new-stock grid has no RESIM column.
    if (campaign)
        c << TGridColumn::Picture("RESIM", "Resim", 1, GridIcons::ResimItems());
    // KDV is hidden but, unlike the fixed columns, not marked NotOffered.
    c << TGridColumn("FINISHKOD", "Finish Kod", 2).Wrap() << chooser("URETICIKODU", "Üretici Kod", 2)
      << fixed("BARKOD_BARKODNO", 1) << chooser("DIGERADI", "Diğer Adı", 3) << fixed("DPKOD", 2)
      << chooser("OEMNO", "Oem No", 2) << TGridColumn("BIRIM", "Birim", 1).Wrap()
      << TGridColumn("MARKA", "Marka", 2).Wrap() << TGridColumn("MODEL", "Model", 2).Wrap()
      << chooser("ANAGRUP", "Ana Grup", 2) << chooser("OZELKOD", "Özel Kod", 2) << fixed("KALAN", 1)
      << fixed("PKOD", 1) << TGridColumn("KDV", QString(), 1).Hidden() << fixed("ALINANSIPARIS", 1)
      << fixed("VERILENSIPARIS", 1);
    return c;
}

QVector<TGridColumn> NewStockColumns()
{
    QVector<TGridColumn> c = LeadingColumns(false);
    // FIYAT is kept hidden with the caption "Liste Fiyatı2" while LISTEFIYAT1 is the list price
    // shown; K maps 1 to the campaign icon and 0 to no icon.
    c << TGridColumn("FIYAT", "Liste Fiyatı2", 2).Hidden()
      << TGridColumn::Picture("K", "Kampanyalı", 1,
                              {{0, QStringLiteral("Hayır"), QIcon()}, {1, QStringLiteral("Evet"), GridIcons::Campaign()}})
      << TGridColumn("LISTEFIYAT1", "Liste Fiyatı", 2) << TGridColumn("KAMPFIYAT", "Kampanyalı Fiyatı", 2)
      << TGridColumn("INDIRIMYAZI", "Indirim Oran", 2).Center()
      << TGridColumn("INDIRIM", "İndirim Oran", 1).Hidden().NotOffered() << TGridColumn("NETFIYAT", "Net Fiyatı", 2)
      << TGridColumn("KDVDAHIL", "KDV Dahil Fiyat", 2);
    return c;
}

QVector<TGridColumn> CampaignColumns()
{
    QVector<TGridColumn> c = LeadingColumns(true);
    // Unlike the new-stock grid, the campaign grid takes its list price from ESKIFIYAT and its
    // campaign price from FIYAT, and adds the Y and DURUM picture columns.
    c << TGridColumn("ESKIFIYAT", "Liste Fiyatı", 2).Wrap() << TGridColumn("FIYAT", "Kampanyalı Fiyatı", 2).Wrap()
      << TGridColumn::Picture("Y", "Yeni", 1, GridIcons::YesNoItems()).Center()
      << TGridColumn::Picture("K", "Kampanyalı", 1, GridIcons::YesNoItems(QString())).Center()
      << TGridColumn("INDIRIM", "İndirim Oran", 1).Hidden().NotOffered()
      << TGridColumn("INDIRIMYAZI", "İndirim Oran", 2).Center().Wrap()
      << TGridColumn("NETFIYAT", "Net Fiyatı", 2).Wrap() << TGridColumn("KDVDAHIL", "KDV Dahil Fiyat", 2).Wrap()
      << TGridColumn::Picture("DURUM", "Durum", 1, GridIcons::DurumItems()).Center();
    return c;
}

// Starts from the grid's current style and changes only the two heights, so colours and fonts set
// before stay.
void SetStockGridStyle(TGridView *v)
{
    TGridStyle style = v->Style();
    style.RowHeight = 40;
    style.HeaderHeight = 40;
    v->SetStyle(style);
    v->SetIncrementalSearch(true);
    v->SetFilterButtons(true);
    v->SetFooterVisible(true);
}

}  // namespace

// Both sheets place their busy sign on the sheet itself, not in the search row.
TPromotionTab::TPromotionTab(TTabHost *host, const QString &gridName, const QString &busyName,
                             TClientDataSetPtr &rows)
    : TRowsTab(host, gridName, busyName, TBusyPlace::Sheet, rows)
{
}

void TPromotionTab::StartStockTabLoad()
{
    // A load already running for this customer fills the tab; a second one would only race it.
    // One started for a customer chosen away meanwhile is left to be dropped.
    if (FLoad.Running() && FLoad.Carino() == FHost->LoginRecord()->CARINO())
        return;
    // The customer's type is copied into the job here, on the interface thread, so the worker's
    // step reads it from the job.
    auto job = std::make_shared<TStockLoadJob>();
    job->MusteriTipi = FHost->LoginRecord()->MusteriTipi();
    // A failure on the way keeps the rows shown before.
    FLoad.Start<TStockLoadJob>(
        this, *FHost->Connection(), 0,
        [this](TServerMethods1Client &proxy, TStockLoadJob &job) { LoadStocks(proxy, job); },
        [this](TStockLoadJob &job) { StockTabLoadDone(job); }, job);
}

// Three outcomes. Customer chosen away: the rows go, the grid is left without data and no failure
// is reported. Failure: FRows keeps the earlier rows, the grid gets them again and the failure is
// reported. Success: the new rows replace FRows, the badge shows their count and the widths are
// refitted.
void TPromotionTab::StockTabLoadDone(TStockLoadJob &job)
{
    // Rows priced for a customer chosen away meanwhile are dropped, and so are the rows shown
    // before for that customer: the tab loads for the new one when it is shown again.
    if (job.ChosenAway)
        FRows.reset();
    const bool show = !job.ChosenAway && job.Result;
    if (show) {
        FRows = job.Result;
        // Only a successful load changes the badge; a failure leaves the earlier count.
        emit CaptionChanged(QString::number(FRows->RecordCount()) + QLatin1Char('=') + LoadedTitle());
    }
    // Runs in every outcome, so the grid always ends up showing FRows, which may be null.
    FGrid->SetDataSet(FRows);
    FLoad.Finish();
    // The widths are fitted after the load is finished, and only when new rows came.
    if (show)
        FitColumns();
    if (!job.ChosenAway)
        ReportTabLoadFailure(job);
}

void TPromotionTab::ForgetCustomerStocks()
{
    // Both the rows and the grid's hold on them go, so the grid shows none of the previous
    // customer's stocks.
    FRows.reset();
    FGrid->DetachData();
    // The badge counted the previous customer's rows: it shows no count until the tab loads.
    emit CaptionChanged(QStringLiteral("0=") + LoadedTitle());
}

void TPromotionTab::AddFocusedStockToBasket()
{
    // The rows go in as a getter, read when the add runs rather than now, and the add itself goes
    // through the sheet's AddStock.
    FHost->BasketAdder().AddFocusedStock(FGrid, [this] { return FRows; }, [this](int stokno) { AddStock(stokno); });
}

// ---------------------------------------------------------------------------------------------
// The new stocks

TNewStocksTab::TNewStocksTab(TTabHost *host)
    : TPromotionTab(host, QStringLiteral("cxGridDBTableView5"), QStringLiteral("gifyeniler"), YENILER),
      cxGridDBTableView5(FGrid),
      gifyeniler(FBusy)
{
    host->SetViewColumns(cxGridDBTableView5, NewStockColumns());
    SetStockGridStyle(cxGridDBTableView5);
    // The load starts each time the page control makes this sheet current, not once.
    OnShow([this] { syenilerShow(); });
    // The double-clicked cell's position is not used; the focused row is what is added.
    connect(cxGridDBTableView5, &TGridView::CellDoubleClicked, this, &TNewStocksTab::cxGridDBTableView5DblClick);
    connect(cxGridDBTableView5, &TGridView::Resized, this, &TNewStocksTab::cxGrid6Resize);
}

void TNewStocksTab::syenilerShow()
{
    StartStockTabLoad();
}

void TNewStocksTab::LoadNewStocks(TServerMethods1Client &proxy, TStockLoadJob &job)
{
    // The new stocks are asked for by customer number alone; the campaign step also passes the
    // customer's type.
    std::unique_ptr<TClientDataSet> table = proxy.YenilerVer2(job.Carino);
    // The float columns get their display format here, on the worker, before the table reaches the
    // grid.
    SetFloatDisplayFormats(*table);
    job.Result = std::move(table);
}

QString TNewStocksTab::LoadedTitle() const
{
    return kNewStocksTitle;
}

void TNewStocksTab::cxGridDBTableView5DblClick()
{
    AddFocusedStockToBasket();
}

void TNewStocksTab::AddNewStockToBasket(int stokno)
{
    // A stock picked before any rows arrived adds nothing.
    if (YENILER)
        FHost->BasketAdder().AddRowToBasket(*YENILER, stokno, TAddToBasket::TSource::NewStocks);
}

void TNewStocksTab::FitNewStockColumns()
{
    // The widths follow the screen's width, not the window's, with the weights of
    // NewStockColumnWeight.
    FitColumnsToScreen(cxGridDBTableView5, FHost->ScreenWidth(), &TNewStocksTab::NewStockColumnWeight);
}

void TNewStocksTab::cxGrid6Resize()
{
    FitNewStockColumns();
}

// ---------------------------------------------------------------------------------------------
// The campaign stocks

TCampaignTab::TCampaignTab(TTabHost *host)
    : TPromotionTab(host, QStringLiteral("cxGridDBTableViewkampanyali"), QStringLiteral("gifkampanyali"), kampstok),
      cxGridDBTableViewkampanyali(FGrid),
      gifkampanyali(FBusy)
{
    host->SetViewColumns(cxGridDBTableViewkampanyali, CampaignColumns());
    SetStockGridStyle(cxGridDBTableViewkampanyali);
    OnShow([this] { skampanyaliShow(); });
    connect(cxGridDBTableViewkampanyali, &TGridView::CellDoubleClicked, this,
            &TCampaignTab::cxGridDBTableViewkampanyaliDblClick);
    connect(cxGridDBTableViewkampanyali, &TGridView::Resized, this, &TCampaignTab::cxkampanyaliResize);
}

void TCampaignTab::skampanyaliShow()
{
    StartStockTabLoad();
}

void TCampaignTab::LoadCampaignStocks(TServerMethods1Client &proxy, TStockLoadJob &job)
{
    std::unique_ptr<TClientDataSet> table = proxy.KampanyaliVer2(job.Carino, job.MusteriTipi);
    SetFloatDisplayFormats(*table);
    job.Result = std::move(table);
}

QString TCampaignTab::LoadedTitle() const
{
    return kCampaignTitle;
}

void TCampaignTab::cxGridDBTableViewkampanyaliDblClick()
{
    AddFocusedStockToBasket();
}

void TCampaignTab::AddCampaignStockToBasket(int stokno)
{
    if (kampstok)
        FHost->BasketAdder().AddRowToBasket(*kampstok, stokno, TAddToBasket::TSource::CampaignStocks);
}

void TCampaignTab::FitCampaignColumns()
{
    FitColumnsToScreen(cxGridDBTableViewkampanyali, FHost->ScreenWidth(), &TCampaignTab::CampaignColumnWeight);
}

void TCampaignTab::cxkampanyaliResize()
{
    // The grid keeps its widths while it loads (it is disabled then).
    if (cxGridDBTableViewkampanyali->isEnabled())
        FitCampaignColumns();
}

// The field is upper-cased first, so the lookup ignores case: "adi" gives 3, "kalan" gives 1, and
// "NETFIYAT", in neither list, gives 2.
int TNewStocksTab::NewStockColumnWeight(const QString &field)
{
    static const QStringList three{QStringLiteral("ADI"), QStringLiteral("DIGERADI")};
    static const QStringList one{QStringLiteral("STOK_STOKNO"), QStringLiteral("BARKOD_BARKODNO"),
                                 QStringLiteral("BIRIM"),       QStringLiteral("KALAN"),
                                 QStringLiteral("PKOD"),        QStringLiteral("KDV"),
                                 QStringLiteral("ALINANSIPARIS"), QStringLiteral("VERILENSIPARIS"),
                                 QStringLiteral("K"),           QStringLiteral("INDIRIM")};
    const QString f = field.toUpper();
    return three.contains(f) ? 3 : one.contains(f) ? 1 : 2;
}

// Same rule as NewStockColumnWeight, with RESIM, Y and DURUM also at weight 1; "resim" therefore
// weighs 1 here but 2 in the new-stock rule.
int TCampaignTab::CampaignColumnWeight(const QString &field)
{
    static const QStringList three{QStringLiteral("ADI"), QStringLiteral("DIGERADI")};
    static const QStringList one{QStringLiteral("STOK_STOKNO"), QStringLiteral("RESIM"),
                                 QStringLiteral("BARKOD_BARKODNO"), QStringLiteral("BIRIM"),
                                 QStringLiteral("KALAN"),       QStringLiteral("PKOD"),
                                 QStringLiteral("KDV"),         QStringLiteral("ALINANSIPARIS"),
                                 QStringLiteral("VERILENSIPARIS"), QStringLiteral("Y"),
                                 QStringLiteral("K"),           QStringLiteral("INDIRIM"),
                                 QStringLiteral("DURUM")};
    const QString f = field.toUpper();
    return three.contains(f) ? 3 : one.contains(f) ? 1 : 2;
}
