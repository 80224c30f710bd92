#pragma once
// The "Duyurular" tab of the main window: the distributor's announcements, each a picture with a
// search word, loaded again every time the tab is shown. A double click follows the announcement
// (the campaign tab, the new-stock tab or a stock search).
#include "common/tabload.h"
#include "main/tabsheet.h"

class QTableWidget;
class TBusyAnimation;
class TForm1;

class TAnnouncementTab : public TTabSheet {
    Q_OBJECT
public:
    explicit TAnnouncementTab(TForm1 *form);

    QTableWidget *const cxGridduyuru;   // picture, title (hidden), search word (hidden)
    TBusyAnimation *const gifduyuru;

    void sTabSheetduyuruShow();
    bool AnnouncementsLoading() const { return FLoad.Running(); }
    // The focused announcement: the campaign tab, the new-stock tab or a stock search.
    void cxGridduyuruBandedDuyuruDblClick();

private:
    struct TAnnouncementsJob;
    void AnnouncementsDone(TAnnouncementsJob &job);

    TTabLoad FLoad;
};
