#pragma once
// The "Sepet" tab of the main window: the view of the basket (TBasket). Each showing loads the
// lines in the background, with the overdue-balance warning beside it; on the tab the user selects
// lines, changes and deletes them, exports them to Excel and sends the order.
//
// While the tab's background load runs, the grid is detached and disabled, and every command that
// reads the basket is refused (the buttons and the popup are disabled, the handlers check) or, for
// the add path of the stock grids, deferred until the load has been shown (WhenBasketLoaded).
#include "clientdataset.h"
#include "common/tabload.h"
#include "gridcolumn.h"
#include "common/tabsheet.h"

#include <QList>
#include <QPointer>
#include <QThread>
#include <algorithm>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QThread;
class TBasket;
class TBusyAnimation;
class TGridView;
struct TBasketTotals;

class TBasketTab : public TTabSheet {
    Q_OBJECT
public:
    // The tab shows basket, the window's basket model.
    TBasketTab(TTabHost *host, TBasket *basket);

    TGridView *const cxGridDBTableView1;
    QPushButton *Button4 = nullptr;      // "Hepsini Seç"
    QPushButton *Button5 = nullptr;      // "Seçimleri Kaldır"
    QLabel *lbluyarbakiye = nullptr;     // overdue-balance warning
    QLabel *lblsepetbilinmiyor = nullptr;  // why no lines show after an order of unknown outcome
    QWidget *Panel4 = nullptr;
    QPushButton *Button1 = nullptr;      // "Gönder"
    QPushButton *Button2 = nullptr;      // "Excel Kaydet"
    QGroupBox *GroupBoxMesaj = nullptr;  // "Mesaj": the totals (hidden)
    QLabel *aratoplaml = nullptr;        // "Toplam:"
    QLabel *indiriml = nullptr;          // "İndirim Toplam:"
    QLabel *nettutarl = nullptr;         // "Ara Toplam:"
    QLabel *vergil = nullptr;            // "Vergi:"
    QLabel *geneltoplaml = nullptr;      // "Genel Toplam:"
    TBusyAnimation *const gifsepet;      // in the search row
    QMenu *PopupMenu1 = nullptr;
    QAction *Deitir1 = nullptr;          // "Satır Değiştir"
    QAction *SatrSil1 = nullptr;         // "Satır Sil"
    QAction *HepsiniSil1 = nullptr;      // "Hepsini Sil"

    // Showing the tab: the background load and the overdue-balance warning.
    void ssepetShow();
    bool BasketLoading() const;
    // The width rule of the basket grid, by the screen's width.
    void FitBasketColumns();
    // The grid's resize handler: the width rule, while the grid is enabled (not while it loads).
    void cxGrid2Resize();
    // The weights of the width rule in the basket grid, by field.
    static int BasketColumnWeight(const QString &field);
    // An overdue-balance warning is still being asked for.
    bool WarningRunning() const
    {
        return std::any_of(FWarningThreads.begin(), FWarningThreads.end(),
                           [](const QPointer<QThread> &t) { return t && t->isRunning(); });
    }
    // Waits for the warning threads; the window calls it before it goes.
    void StopBasketWork();

    void cxGridDBTableView1DblClick(int record, int column);
    void Deitir1Click();
    void Button4Click();
    void Button5Click();
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button1Click();
    void Button2Click();

private:
    struct TBasketLoadJob;
    QVector<TGridColumn> BasketColumns() const;
    void BasketLoadDone(TBasketLoadJob &job);
    void ShowTotals(const TBasketTotals &t);
    void SetBasketCommandsEnabled(bool enabled);
    // The lines, or the label that says why there are none (an order of unknown outcome).
    void ShowBasketKnown();
    void CariBakiyeUyariBak();
    void ToggleLineSelection(int record);
    void WriteSelection(const TClientDataSetPtr &table, int record, const QVariant &secim);
    void SetAllSelections(int secim);
    // The focused cell's action: toggles the selection in the "Seç" column, else opens the line.
    void ChangeOrToggleLine(int record, int column);

    TBasket *FBasket;
    TTabLoad FLoad;
    int FWarningNo = 0;   // the latest overdue-warning request
    QList<QPointer<QThread>> FWarningThreads;
};
