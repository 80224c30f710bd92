#include "main/announcementtab.h"

#include "baglantiu.h"
#include "common/busyanimation.h"
#include "main/acilisreklamu.h"
#include "main/Unit1.h"
#include "mobilstokunit.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "utils.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The announcement view's columns.
enum { kPictureColumn, kTitleColumn, kSearchColumn };
constexpr int kBytesRole = Qt::UserRole;

// One decoded announcement.
struct TAnnouncement {
    QByteArray Picture;
    QString Baslik;
    QString Arama;
};

}  // namespace

struct TAnnouncementTab::TAnnouncementsJob : TTabLoadJob {
    QList<TAnnouncement> Announcements;
};

TAnnouncementTab::TAnnouncementTab(TForm1 *form)
    : TTabSheet(form), FLoad(nullptr, nullptr, ChosenCustomer())
{
    cxGridduyuru = new QTableWidget(0, 3, this);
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
    this->layout()->addWidget(cxGridduyuru);
    layout()->addWidget(cxGridduyuru);
    gifduyuru = AddBusySign(QStringLiteral("gifduyuru"));
    FLoad = TTabLoad(gifduyuru, cxGridduyuru, ChosenCustomer());
    OnShow([this] { sTabSheetduyuruShow(); });
    connect(cxGridduyuru, &QTableWidget::cellDoubleClicked, this, [this](int, int) { cxGridduyuruBandedDuyuruDblClick(); });
}

void TAnnouncementTab::sTabSheetduyuruShow()
{
    if (FLoad.Running())
        return;
    // The pictures are decoded here, on the worker; a picture text that does not decode fails the
    // whole load, so the rows shown before stay as they were.
    FLoad.Start<TAnnouncementsJob>(
        this, *FForm->bagc, 0,
        [](TServerMethods1Client &proxy, TAnnouncementsJob &job) {
            const std::unique_ptr<TAcilisEkranlariki> list = proxy.AcilisEkranlarVer2();
            QList<TAnnouncement> announcements;
            if (list) {
                for (const std::shared_ptr<TAcilisEkran> &e : list->Ekranlar()) {
                    if (!e)
                        continue;
                    TAnnouncement a;
                    if (!e->Resim().isEmpty())
                        a.Picture = HexToStream(e->Resim());
                    a.Baslik = e->Baslik();
                    a.Arama = e->Arama();
                    announcements << a;
                }
            }
            job.Announcements = std::move(announcements);
        },
        [this](TAnnouncementsJob &job) { AnnouncementsDone(job); });
}

void TAnnouncementTab::AnnouncementsDone(TAnnouncementsJob &job)
{
    if (!job.Failed()) {
        cxGridduyuru->setRowCount(0);
        for (const TAnnouncement &a : job.Announcements) {
            const int row = cxGridduyuru->rowCount();
            cxGridduyuru->insertRow(row);
            auto *picture = new QTableWidgetItem;
            picture->setData(kBytesRole, a.Picture);
            QPixmap pixmap;
            if (!a.Picture.isEmpty() && pixmap.loadFromData(a.Picture))
                picture->setData(Qt::DecorationRole, pixmap);
            cxGridduyuru->setItem(row, kPictureColumn, picture);
            cxGridduyuru->setItem(row, kSearchColumn, new QTableWidgetItem(a.Arama));
            cxGridduyuru->setItem(row, kTitleColumn, new QTableWidgetItem(a.Baslik));
        }
    }
    FLoad.Finish();
    ReportTabLoadFailure(job);
}

void TAnnouncementTab::cxGridduyuruBandedDuyuruDblClick()
{
    const int row = cxGridduyuru->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *item = cxGridduyuru->item(row, kSearchColumn);
    const QString w = item ? item->text() : QString();
    if (TrimControls(w).isEmpty())
        return;
    FForm->FollowAnnouncement(w);
}
