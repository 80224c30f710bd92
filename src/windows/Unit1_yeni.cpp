// The new-stock, campaign and announcement tabs of the main window. Each loads again from the
// server every time it is shown, on a worker; the stock grids add to the basket like the stock
// list, and a double click on an announcement opens the tab or the search it names.
#include "Unit1.h"

#include "acilisreklamu.h"
#include "baglantiu.h"
#include "beklesinu.h"
#include "busyanimation.h"
#include "dsutils.h"
#include "errors.h"
#include "gridicons.h"
#include "gridview.h"
#include "mobilstokunit.h"
#include "picturedecode.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "uiservices.h"
#include "utils.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kNewStocksTitle = QStringLiteral("Yeni Stoklar");
const QString kCampaignTitle = QStringLiteral("Kampanyalı");
const QString kCampaignCode = QStringLiteral("#KAMPANYA#");
const QString kNewStocksCode = QStringLiteral("#YENİ#");

// The announcement view's columns.
enum { kPictureColumn, kTitleColumn, kSearchColumn };
constexpr int kBytesRole = Qt::UserRole;

// Closes a connection when the scope ends, also on an error.
struct TCloseAtEnd {
    TSQLConnection *Connection;
    ~TCloseAtEnd() { Connection->Close(); }
};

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

TBusyAnimation *AddBusySign(QWidget *tab, const QString &name)
{
    auto *gif = new TBusyAnimation(tab);
    gif->setObjectName(name);
    gif->hide();
    static_cast<QVBoxLayout *>(tab->layout())->insertWidget(0, gif, 0, Qt::AlignHCenter);
    return gif;
}

}  // namespace

// One decoded announcement.
struct TAnnouncement {
    QByteArray Picture;
    QImage Decoded;   // Picture decoded on the worker; null when it does not decode
    QString Baslik;
    QString Arama;
};

namespace {

// How a tab load ended, beside what it loaded.
struct TTabLoadOutcome {
    std::unique_ptr<TSQLConnection> Connection;   // the clone; goes on the worker
    bool Hata = false;                            // the connection failed: not opened, or lost
    std::exception_ptr Error;                     // any other failure, the server's own answer among them
};

}  // namespace

// What one tab load shares between its background step and its completion.
struct TForm1::TTabLoadJob : TTabLoadOutcome {
    int LoadNo = 0;
    int Carino = 0;
    int MusteriTipi = 0;
    TClientDataSetPtr Result;
    QList<TAnnouncement> Announcements;
};

namespace {

// Runs a tab's server call on the job's clone and sorts out how it failed: a connection that did
// not open or was lost is a failed connection (Hata); an error the server answered with, or one
// on the way (a packet or a picture that does not load), is kept to be shown with its own text.
template <class F>
bool RunTabLoad(TTabLoadOutcome &job, F &&call)
{
    try {
        if (OpenConnection(job.Connection.get(), 0)) {
            TCloseAtEnd closer{job.Connection.get()};
            TServerMethods1Client proxy(job.Connection->DBXConnection());
            call(proxy);
        } else {
            job.Hata = true;
        }
    } catch (const EConnectionError &) {
        job.Hata = true;
    } catch (...) {
        job.Error = std::current_exception();
    }
    job.Connection.reset();   // the clone belongs to this thread
    return job.Hata;
}

// The completion's report of a failed load.
void ReportTabLoadFailure(const TTabLoadOutcome &job)
{
    if (job.Error)
        ShowException(job.Error);
    else if (job.Hata)
        ShowMessageDialog(ConnectionFailedMessage(), mtError, {mbOK}, mbOK, 0);
}

}  // namespace

void TForm1::SetupPromotionTabs()
{
    SetViewColumns(cxGridDBTableView5, NewStockColumns());
    SetViewColumns(cxGridDBTableViewkampanyali, CampaignColumns());
    SetStockGridStyle(cxGridDBTableView5);
    SetStockGridStyle(cxGridDBTableViewkampanyali);
    gifyeniler = AddBusySign(syeniler, QStringLiteral("gifyeniler"));
    gifkampanyali = AddBusySign(skampanyali, QStringLiteral("gifkampanyali"));

    cxGridduyuru = new QTableWidget(0, 3, sTabSheetduyuru);
    cxGridduyuru->setObjectName(QStringLiteral("cxGridduyuru"));
    cxGridduyuru->horizontalHeader()->hide();
    cxGridduyuru->verticalHeader()->hide();
    cxGridduyuru->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGridduyuru->verticalHeader()->setDefaultSectionSize(405);
    cxGridduyuru->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGridduyuru->setColumnWidth(kPictureColumn, 605);
    cxGridduyuru->setColumnHidden(kTitleColumn, true);
    cxGridduyuru->setColumnHidden(kSearchColumn, true);
    cxGridduyuru->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridduyuru->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridduyuru->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridduyuru->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cxGridduyuru->setIconSize(QSize(605, 405));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    cxGridduyuru->setFont(font);
    sTabSheetduyuru->layout()->addWidget(cxGridduyuru);
    gifduyuru = AddBusySign(sTabSheetduyuru, QStringLiteral("gifduyuru"));

    connect(sPageControl1, &QTabWidget::currentChanged, this, [this] {
        QWidget *page = sPageControl1->currentWidget();
        if (page == syeniler)
            syenilerShow();
        else if (page == skampanyali)
            skampanyaliShow();
        else if (page == sTabSheetduyuru)
            sTabSheetduyuruShow();
    });
    connect(cxGridDBTableView5, &TGridView::CellDoubleClicked, this, [this](int, int) { cxGridDBTableView5DblClick(); });
    connect(cxGridDBTableViewkampanyali, &TGridView::CellDoubleClicked, this,
            [this](int, int) { cxGridDBTableViewkampanyaliDblClick(); });
    connect(cxGridduyuru, &QTableWidget::cellDoubleClicked, this, [this](int, int) { cxGridduyuruBandedDuyuruDblClick(); });
}

// ---------------------------------------------------------------------------------------------
// The two stock tabs

void TForm1::syenilerShow()
{
    StartStockTabLoad(false);
}

void TForm1::skampanyaliShow()
{
    StartStockTabLoad(true);
}

void TForm1::StartStockTabLoad(bool campaign)
{
    TStockTabLoad &load = campaign ? FCampaignStocksLoad : FNewStocksLoad;
    // A load already running for this customer fills the tab; a second one would only race it.
    // One started for a customer chosen away meanwhile is left to be dropped.
    if (load.Running && load.Carino == sbilgi->CARINO())
        return;
    load.Running = true;
    load.Carino = sbilgi->CARINO();
    TGridView *view = campaign ? cxGridDBTableViewkampanyali : cxGridDBTableView5;
    (campaign ? gifkampanyali : gifyeniler)->Start();
    view->setEnabled(false);
    view->DetachData();
    if (!view->IsUpdating())
        view->BeginUpdate();

    auto job = std::make_shared<TTabLoadJob>();
    job->LoadNo = ++load.No;
    job->Carino = sbilgi->CARINO();
    job->MusteriTipi = sbilgi->MusteriTipi();
    job->Connection = bagc->CloneConnection();
    QPointer<TForm1> self(this);
    CreateAwait([job, campaign] {
        job->Hata = campaign ? LoadCampaignStocks(*job) : LoadNewStocks(*job);
    })->Await([self, job, campaign] {
        if (self)
            self->StockTabLoadDone(campaign, *job);
    });
}

// A failure on the way keeps the rows shown before.
bool TForm1::LoadNewStocks(TTabLoadJob &job)
{
    return RunTabLoad(job, [&job](TServerMethods1Client &proxy) {
        std::unique_ptr<TClientDataSet> table = proxy.YenilerVer2(job.Carino);
        SetFloatDisplayFormats(*table);
        job.Result = std::move(table);
    });
}

bool TForm1::LoadCampaignStocks(TTabLoadJob &job)
{
    return RunTabLoad(job, [&job](TServerMethods1Client &proxy) {
        std::unique_ptr<TClientDataSet> table = proxy.KampanyaliVer2(job.Carino, job.MusteriTipi);
        SetFloatDisplayFormats(*table);
        job.Result = std::move(table);
    });
}

void TForm1::StockTabLoadDone(bool campaign, TTabLoadJob &job)
{
    TStockTabLoad &load = campaign ? FCampaignStocksLoad : FNewStocksLoad;
    // A newer load of the tab, started for the customer now chosen, finishes it.
    if (job.LoadNo != load.No)
        return;
    load.Running = false;
    TClientDataSetPtr &data = campaign ? kampstok : YENILER;
    TGridView *view = campaign ? cxGridDBTableViewkampanyali : cxGridDBTableView5;
    QWidget *tab = campaign ? skampanyali : syeniler;
    // Rows priced for a customer chosen away meanwhile are dropped, and so are the rows shown
    // before for that customer: the tab loads for the new one when it is shown again.
    const bool sameCustomer = job.Carino == sbilgi->CARINO();
    if (!sameCustomer)
        data.reset();
    const bool show = sameCustomer && job.Result;
    if (show) {
        data = job.Result;
        sPageControl1->setTabText(sPageControl1->indexOf(tab), QString::number(data->RecordCount()) + QLatin1Char('=')
                                                                   + (campaign ? kCampaignTitle : kNewStocksTitle));
    }
    view->SetDataSet(data);
    view->EndUpdate();
    view->setEnabled(true);
    (campaign ? gifkampanyali : gifyeniler)->Stop();
    if (show)
        campaign ? FitCampaignColumns() : FitNewStockColumns();
    if (sameCustomer)
        ReportTabLoadFailure(job);
}

void TForm1::ForgetCustomerStocks()
{
    // Each tab loads for the customer now chosen when it is shown; a load still running for the
    // previous one is dropped when it ends.
    YENILER.reset();
    kampstok.reset();
    cxGridDBTableView5->DetachData();
    cxGridDBTableViewkampanyali->DetachData();
    // The badges counted the previous customer's rows: they show no count until the tab loads.
    sPageControl1->setTabText(sPageControl1->indexOf(syeniler), QStringLiteral("0=") + kNewStocksTitle);
    sPageControl1->setTabText(sPageControl1->indexOf(skampanyali), QStringLiteral("0=") + kCampaignTitle);
}

void TForm1::cxGridDBTableView5DblClick()
{
    AddFocusedStockToBasket(cxGridDBTableView5, &TForm1::YENILER, TBasketSource::NewStocks);
}

void TForm1::cxGridDBTableViewkampanyaliDblClick()
{
    AddFocusedStockToBasket(cxGridDBTableViewkampanyali, &TForm1::kampstok, TBasketSource::CampaignStocks);
}

void TForm1::AddNewStockToBasket(int stokno)
{
    if (YENILER)
        AddRowToBasket(*YENILER, stokno, TBasketSource::NewStocks);
}

void TForm1::AddCampaignStockToBasket(int stokno)
{
    if (kampstok)
        AddRowToBasket(*kampstok, stokno, TBasketSource::CampaignStocks);
}

// ---------------------------------------------------------------------------------------------
// Announcements

void TForm1::sTabSheetduyuruShow()
{
    if (FAnnouncementsLoading)
        return;
    FAnnouncementsLoading = true;
    gifduyuru->Start();
    cxGridduyuru->setEnabled(false);
    cxGridduyuru->setUpdatesEnabled(false);

    auto job = std::make_shared<TTabLoadJob>();
    job->Connection = bagc->CloneConnection();
    QPointer<TForm1> self(this);
    CreateAwait([job] { job->Hata = LoadAnnouncements(*job); })->Await([self, job] {
        if (self)
            self->AnnouncementsDone(*job);
    });
}

// The pictures are decoded here, on the worker; a picture text that does not decode fails the
// whole load, so the rows shown before stay as they were.
bool TForm1::LoadAnnouncements(TTabLoadJob &job)
{
    return RunTabLoad(job, [&job](TServerMethods1Client &proxy) {
        const std::unique_ptr<TAcilisEkranlariki> list = proxy.AcilisEkranlarVer2();
        QList<TAnnouncement> announcements;
        if (list) {
            for (const std::shared_ptr<TAcilisEkran> &e : list->Ekranlar()) {
                if (!e)
                    continue;
                TAnnouncement a;
                if (!e->Resim().isEmpty()) {
                    a.Picture = HexToStream(e->Resim());
                    a.Decoded = DecodePicture(a.Picture, QByteArray());
                }
                a.Baslik = e->Baslik();
                a.Arama = e->Arama();
                announcements << a;
            }
        }
        job.Announcements = std::move(announcements);
    });
}

void TForm1::AnnouncementsDone(TTabLoadJob &job)
{
    if (!job.Hata && !job.Error) {
        cxGridduyuru->setRowCount(0);
        for (const TAnnouncement &a : job.Announcements) {
            const int row = cxGridduyuru->rowCount();
            cxGridduyuru->insertRow(row);
            auto *picture = new QTableWidgetItem;
            picture->setData(kBytesRole, a.Picture);
            if (!a.Decoded.isNull())
                picture->setData(Qt::DecorationRole, QPixmap::fromImage(a.Decoded));
            cxGridduyuru->setItem(row, kPictureColumn, picture);
            cxGridduyuru->setItem(row, kSearchColumn, new QTableWidgetItem(a.Arama));
            cxGridduyuru->setItem(row, kTitleColumn, new QTableWidgetItem(a.Baslik));
        }
    }
    cxGridduyuru->setUpdatesEnabled(true);
    cxGridduyuru->setEnabled(true);
    gifduyuru->Stop();
    FAnnouncementsLoading = false;
    ReportTabLoadFailure(job);
}

// Opens the tab or runs the search an announcement or advert names.
void TForm1::FollowAnnouncement(const QString &w)
{
    if (w == kCampaignCode) {
        sPageControl1->setCurrentWidget(skampanyali);
    } else if (w == kNewStocksCode) {
        sPageControl1->setCurrentWidget(syeniler);
    } else {
        araedit->setText(w);
        SpeedButton2Click();
    }
}

void TForm1::ShowOpeningAdverts()
{
    // The window shows only when the server counted adverts.
    if (_acilisadet == 0)
        return;
    QString arama;
    {
        Tacilisreklam adverts(this, bagc.get(), sbilgi.get());
        if (adverts.exec() != QDialog::Accepted)
            return;
        arama = adverts.arama;
    }
    FollowAnnouncement(arama);
}

void TForm1::cxGridduyuruBandedDuyuruDblClick()
{
    const int row = cxGridduyuru->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *item = cxGridduyuru->item(row, kSearchColumn);
    const QString w = item ? item->text() : QString();
    if (TrimControls(w).isEmpty())
        return;
    FollowAnnouncement(w);
}
