// The new-stock and campaign tabs of the main window. Each loads again from the server every
// time it is shown, on a worker; their grids add to the basket like the stock list.
#include "stock/promotiontab.h"

#include "baglantiu.h"
#include "basket/addtobasket.h"
#include "common/busyanimation.h"
#include "common/gridwidths.h"
#include "dsutils.h"
#include "gridicons.h"
#include "gridview.h"
#include "main/Unit1.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "utils.h"

#include <QVBoxLayout>

namespace {

const QString kNewStocksTitle = QStringLiteral("Yeni Stoklar");
const QString kCampaignTitle = QStringLiteral("Kampanyalı");

// The columns both stock grids share up to the prices; the campaign grid adds RESIM.
QVector<TGridColumn> LeadingColumns(bool campaign)
{
    auto chooser = [](const QString &field, const QString &caption, int tag) {
        return TGridColumn(field, caption, tag).Wrap().Hidden();
    };
    auto fixed = [](const QString &field, int tag) { return TGridColumn(field, QString(), tag).Hidden().NotOffered(); };
    QVector<TGridColumn> c{chooser("OEM1", "Oem1", 2),
                           chooser("OEM2", "Oem2", 2),
                           chooser("OEM3", "Oem3", 2),
                           TGridColumn("BARKOD", "Barkod", 2).Wrap(),
                           TGridColumn("ADI", "Açıklama", 3).Wrap(),
                           chooser("OEM4", "Oem4", 2),
                           fixed("STOK_STOKNO", 1)};
    if (campaign)
        c << TGridColumn::Picture("RESIM", "Resim", 1, GridIcons::ResimItems());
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
    c << TGridColumn("ESKIFIYAT", "Liste Fiyatı", 2).Wrap() << TGridColumn("FIYAT", "Kampanyalı Fiyatı", 2).Wrap()
      << TGridColumn::Picture("Y", "Yeni", 1, GridIcons::YesNoItems()).Center()
      << TGridColumn::Picture("K", "Kampanyalı", 1, GridIcons::YesNoItems(QString())).Center()
      << TGridColumn("INDIRIM", "İndirim Oran", 1).Hidden().NotOffered()
      << TGridColumn("INDIRIMYAZI", "İndirim Oran", 2).Center().Wrap()
      << TGridColumn("NETFIYAT", "Net Fiyatı", 2).Wrap() << TGridColumn("KDVDAHIL", "KDV Dahil Fiyat", 2).Wrap()
      << TGridColumn::Picture("DURUM", "Durum", 1, GridIcons::DurumItems()).Center();
    return c;
}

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

// One load: the customer's type (the campaign prices depend on it) and the rows.
struct TPromotionTab::TStockLoadJob : TTabLoadJob {
    int MusteriTipi = 0;
    TClientDataSetPtr Result;
};

TPromotionTab::TPromotionTab(TForm1 *form, bool campaign, const QString &gridName, const QString &busyName,
                             TClientDataSetPtr &rows)
    : TRowsTab(form, gridName, busyName, TBusyPlace::Sheet, rows), FCampaign(campaign)
{
    form->SetViewColumns(FGrid, campaign ? CampaignColumns() : NewStockColumns());
    SetStockGridStyle(FGrid);
    OnShow([this] { StartStockTabLoad(); });
    connect(FGrid, &TGridView::CellDoubleClicked, this, [this](int, int) { AddFocusedStockToBasket(); });
    // The campaign grid keeps its widths while it loads (it is disabled then).
    connect(FGrid, &TGridView::Resized, this, [this] {
        if (!FCampaign || FGrid->isEnabled())
            FitColumns();
    });
}

void TPromotionTab::StartStockTabLoad()
{
    // A load already running for this customer fills the tab; a second one would only race it.
    // One started for a customer chosen away meanwhile is left to be dropped.
    if (FLoad.Running() && FLoad.Carino() == FForm->sbilgi->CARINO())
        return;
    auto job = std::make_shared<TStockLoadJob>();
    job->MusteriTipi = FForm->sbilgi->MusteriTipi();
    // A failure on the way keeps the rows shown before.
    FLoad.Start<TStockLoadJob>(
        this, *FForm->bagc, 0,
        [campaign = FCampaign](TServerMethods1Client &proxy, TStockLoadJob &job) {
            std::unique_ptr<TClientDataSet> table =
                campaign ? proxy.KampanyaliVer2(job.Carino, job.MusteriTipi) : proxy.YenilerVer2(job.Carino);
            SetFloatDisplayFormats(*table);
            job.Result = std::move(table);
        },
        [this](TStockLoadJob &job) { StockTabLoadDone(job); }, job);
}

void TPromotionTab::StockTabLoadDone(TStockLoadJob &job)
{
    // Rows priced for a customer chosen away meanwhile are dropped, and so are the rows shown
    // before for that customer: the tab loads for the new one when it is shown again.
    if (job.ChosenAway)
        FRows.reset();
    const bool show = !job.ChosenAway && job.Result;
    if (show) {
        FRows = job.Result;
        FForm->SetTabCaption(this, QString::number(FRows->RecordCount()) + QLatin1Char('=')
                                       + (FCampaign ? kCampaignTitle : kNewStocksTitle));
    }
    FGrid->SetDataSet(FRows);
    FLoad.Finish();
    if (show)
        FitColumns();
    if (!job.ChosenAway)
        ReportTabLoadFailure(job);
}

void TPromotionTab::ForgetCustomerStocks()
{
    FRows.reset();
    FGrid->DetachData();
    // The badge counted the previous customer's rows: it shows no count until the tab loads.
    FForm->SetTabCaption(this, QStringLiteral("0=") + (FCampaign ? kCampaignTitle : kNewStocksTitle));
}

void TPromotionTab::FitColumns()
{
    FitColumnsToScreen(FGrid, FForm->ScreenWidth(),
                       FCampaign ? &TCampaignTab::CampaignColumnWeight : &TNewStocksTab::NewStockColumnWeight);
}

void TPromotionTab::AddFocusedStockToBasket()
{
    FForm->AddToBasket->AddFocusedStock(
        FGrid, [this] { return FRows; },
        FCampaign ? TAddToBasket::TSource::CampaignStocks : TAddToBasket::TSource::NewStocks);
}

void TPromotionTab::AddRowToBasket(int stokno)
{
    if (FRows)
        FForm->AddToBasket->AddRowToBasket(
            *FRows, stokno, FCampaign ? TAddToBasket::TSource::CampaignStocks : TAddToBasket::TSource::NewStocks);
}

// ---------------------------------------------------------------------------------------------
// The two sheets

TNewStocksTab::TNewStocksTab(TForm1 *form)
    : TPromotionTab(form, false, QStringLiteral("cxGridDBTableView5"), QStringLiteral("gifyeniler"), YENILER),
      cxGridDBTableView5(FGrid),
      gifyeniler(FBusy)
{
}

void TNewStocksTab::syenilerShow()
{
    StartStockTabLoad();
}

void TNewStocksTab::cxGridDBTableView5DblClick()
{
    AddFocusedStockToBasket();
}

void TNewStocksTab::AddNewStockToBasket(int stokno)
{
    AddRowToBasket(stokno);
}

void TNewStocksTab::FitNewStockColumns()
{
    FitColumns();
}

TCampaignTab::TCampaignTab(TForm1 *form)
    : TPromotionTab(form, true, QStringLiteral("cxGridDBTableViewkampanyali"), QStringLiteral("gifkampanyali"),
                    kampstok),
      cxGridDBTableViewkampanyali(FGrid),
      gifkampanyali(FBusy)
{
}

void TCampaignTab::skampanyaliShow()
{
    StartStockTabLoad();
}

void TCampaignTab::cxGridDBTableViewkampanyaliDblClick()
{
    AddFocusedStockToBasket();
}

void TCampaignTab::AddCampaignStockToBasket(int stokno)
{
    AddRowToBasket(stokno);
}

void TCampaignTab::FitCampaignColumns()
{
    FitColumns();
}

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
