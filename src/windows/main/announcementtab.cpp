/*
 * Fills the announcements tab each time it is shown. A background step asks the server for the
 * opening screens and turns each picture's hexadecimal text into bytes and a decoded image. The
 * completion handler then replaces the table's rows with one row per announcement. FLoad is built
 * with the busy sign and the table, and while it runs a new show starts nothing. The search word
 * sits in a hidden column, and a double click reads it back to emit AnnouncementFollowed.
 */
#include "main/announcementtab.h"

#include "baglantiu.h"
#include "common/busyanimation.h"
#include "main/acilisreklamu.h"
#include "mobilstokunit.h"
#include "picturedecode.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "utils.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The announcement view's columns.
enum { kPictureColumn, kTitleColumn, kSearchColumn };
// The raw picture bytes are kept on the picture cell under this role, next to the pixmap that is
// shown.
constexpr int kBytesRole = Qt::UserRole;

// One decoded announcement.
struct TAnnouncement {
    QByteArray Picture;
    QImage Decoded;   // Picture decoded on the worker; null when it does not decode
    QString Baslik;
    QString Arama;
};

// The announcement view: one picture a row, the title and the search word hidden beside it.
QTableWidget *AddAnnouncementView(QWidget *sheet)
{
    auto *view = new QTableWidget(0, 3, sheet);
    view->setObjectName(QStringLiteral("cxGridduyuru"));
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height and the icon size both match the picture column's 605 by 405, so each row
    // holds one picture.
    view->verticalHeader()->setDefaultSectionSize(405);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setColumnWidth(kPictureColumn, 605);
    view->setColumnHidden(kTitleColumn, true);
    view->setColumnHidden(kSearchColumn, true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setIconSize(QSize(605, 405));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    view->setFont(font);
    sheet->layout()->addWidget(view);
    return view;
}

}  // namespace

struct TAnnouncementTab::TAnnouncementsJob : TTabLoadJob {
    QList<TAnnouncement> Announcements;
};

TAnnouncementTab::TAnnouncementTab(TTabHost *host)
    : TTabSheet(host),
      cxGridduyuru(AddAnnouncementView(this)),
      gifduyuru(AddBusySign(QStringLiteral("gifduyuru"))),
      FLoad(gifduyuru, cxGridduyuru, ChosenCustomer())
{
    OnShow([this] { sTabSheetduyuruShow(); });
    connect(cxGridduyuru, &QTableWidget::cellDoubleClicked, this, [this](int, int) { cxGridduyuruBandedDuyuruDblClick(); });
}

void TAnnouncementTab::sTabSheetduyuruShow()
{
    // The running load's result will fill the table, so a second one is not started.
    if (FLoad.Running())
        return;
    // The pictures are decoded here, on the worker; a picture text that does not decode fails the
    // whole load, so the rows shown before stay as they were.
    FLoad.Start<TAnnouncementsJob>(
        this, *FHost->Connection(), 0,
        &TAnnouncementTab::LoadAnnouncements,
        [this](TAnnouncementsJob &job) { AnnouncementsDone(job); });
}

void TAnnouncementTab::LoadAnnouncements(TServerMethods1Client &proxy, TAnnouncementsJob &job)
{
    const std::unique_ptr<TAcilisEkranlariki> list = proxy.AcilisEkranlarVer2();
    QList<TAnnouncement> announcements;
    if (list) {
        for (const std::shared_ptr<TAcilisEkran> &e : list->Ekranlar()) {
            // Null entries are skipped, so every row stands for an announcement the server
            // actually sent.
            if (!e)
                continue;
            TAnnouncement a;
            // An empty picture text leaves Picture empty and Decoded null; the row is still added,
            // just without a pixmap.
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
}

void TAnnouncementTab::AnnouncementsDone(TAnnouncementsJob &job)
{
    if (!job.Failed()) {
        // A successful load clears the rows first, so showing the tab again does not append
        // duplicates.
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
    // Finish runs whether or not the job failed, so a later show of the tab can start a new load.
    FLoad.Finish();
    ReportTabLoadFailure(job);
}

void TAnnouncementTab::cxGridduyuruBandedDuyuruDblClick()
{
    // currentRow is -1 when no row is focused, as on an empty table.
    const int row = cxGridduyuru->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *item = cxGridduyuru->item(row, kSearchColumn);
    const QString w = item ? item->text() : QString();
    // A word made only of blanks or control characters is not followed; when one is followed, the
    // untrimmed text is what gets emitted.
    if (TrimControls(w).isEmpty())
        return;
    emit AnnouncementFollowed(w);
}
