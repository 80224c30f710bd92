#pragma once
// What every tab sheet of the main window starts from: a page of the window's page control with a
// column layout, its grid, its busy sign (in the sheet or in the search row), and a handler that
// runs each time the tab is shown. A sheet knows its window only as a TTabHost, given when the
// sheet is made, and reports up by the signals below.
#include "clientdataset.h"
#include "common/tabhost.h"
#include "common/tabload.h"

#include <QWidget>
#include <functional>

class TBusyAnimation;
class TGridView;

class TTabSheet : public QWidget {
    Q_OBJECT
signals:
    // The sheet's caption (a badge caption "count=title", or the bare title) is to become caption.
    void CaptionChanged(const QString &caption);
    // The sheet asks to be the current page.
    void ShowWanted();
    // The search box should take the focus (when it takes input).
    void SearchFocusWanted();

protected:
    explicit TTabSheet(TTabHost *host);

    // A grid filling the sheet, under what the sheet holds already.
    TGridView *AddGrid(const QString &name);
    // A busy sign centred at the top of the sheet, hidden until started.
    TBusyAnimation *AddBusySign(const QString &name);
    // Runs shown each time the sheet becomes the current tab.
    void OnShow(std::function<void()> shown);
    // The customer chosen now, for the tab's loads.
    std::function<int()> ChosenCustomer() const;

    TTabHost *const FHost;
};

// A sheet whose one grid shows the rows that a background load brings each time the tab is shown
// (the new-stock, campaign, previous-order and statement tabs). The sheet names the grid, the busy
// sign and the rows; what a load brings is the sheet's completion to take.
class TRowsTab : public TTabSheet {
    Q_OBJECT
public:
    // A load runs.
    bool Loading() const { return FLoad.Running(); }

protected:
    // The busy sign turns in the sheet, or in the search row.
    enum class TBusyPlace { Sheet, SearchRow };
    TRowsTab(TTabHost *host, const QString &gridName, const QString &busyName, TBusyPlace busyPlace,
             TClientDataSetPtr &rows);

    TGridView *const FGrid;
    TBusyAnimation *const FBusy;
    TClientDataSetPtr &FRows;
    TTabLoad FLoad;
};
