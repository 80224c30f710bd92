#pragma once
// The "Duyurular" tab of the main window: the distributor's announcements, each a picture with a
// search word, loaded again every time the tab is shown. A double click follows the announcement
// (the campaign tab, the new-stock tab or a stock search).
#include "common/tabload.h"
#include "common/tabsheet.h"

class QTableWidget;
class TBusyAnimation;
class TServerMethods1Client;

class TAnnouncementTab : public TTabSheet {
    Q_OBJECT
public:
    explicit TAnnouncementTab(TTabHost *host);

    QTableWidget *const cxGridduyuru;   // picture, title (hidden), search word (hidden)
    TBusyAnimation *const gifduyuru;

    void sTabSheetduyuruShow();
    bool AnnouncementsLoading() const { return FLoad.Running(); }
    // The focused announcement: the campaign tab, the new-stock tab or a stock search.
    void cxGridduyuruBandedDuyuruDblClick();

signals:
    // An announcement's search word or jump code is to be followed.
    void AnnouncementFollowed(const QString &w);

private:
    struct TAnnouncementsJob;
    // The load's background step: the announcements, their pictures decoded.
    static void LoadAnnouncements(TServerMethods1Client &proxy, TAnnouncementsJob &job);
    void AnnouncementsDone(TAnnouncementsJob &job);

    TTabLoad FLoad;
};
