#pragma once
// The "Stok Listesi" tab of the main window: the stock list `stok` found by the search of the
// search row, its grid with the drawn price column and the width rule, and its popup (adding to the
// basket, order balances, the order lines and the movements of a stock).
#include "clientdataset.h"
#include "common/tabload.h"
#include "gridcolumn.h"
#include "common/tabsheet.h"

#include <QTimer>

class QAction;
class QMenu;
class QPainter;
class TBusyAnimation;
class TGridView;
struct TGridCellDraw;

class TStockTab : public TTabSheet {
    Q_OBJECT
public:
    explicit TStockTab(TTabHost *host);

    TGridView *const cxGrid1DBTableView1;
    TBusyAnimation *const gifstokara;   // in the search row
    TClientDataSetPtr stok;    // the stock list; null until the first successful search
    QMenu *popstok = nullptr;  // the stock grid's popup menu
    QAction *S2 = nullptr;     // "Sepete Ekle"
    QAction *Siparisbakiyeleriniz1 = nullptr;
    QAction *Siparisgoster1 = nullptr;
    QAction *Stokhareketleri1 = nullptr;

    // Searches text in the background (the search box waits meanwhile); the tab asks to be shown
    // first.
    void StartStockSearch(const QString &text);
    bool StockSearchRunning() const { return FSearch.Running() || FMeasuring || FEndTimer.isActive(); }
    // The search has answered and its rows are being measured for the columns' widths, before
    // they are shown (part of the search's running).
    bool StockRowsMeasuring() const { return FMeasuring; }
    // "Temizle": the list emptied, the caption without a count.
    void EmptyStockList();
    // After another customer is chosen: the list holds nothing priced for the previous one.
    void ForgetCustomerStocks();

    // The text of a "Fiyat Bilgisi" cell; the campaign line only when asked and kamp > 0.
    static QString FiyatBilgisiText(double liste, double kamp, double net, double kdvdahil, bool campaignLine);
    bool cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(QPainter &ACanvas, const TGridCellDraw &AViewInfo) const;
    // The width rule of the stock grid, by the window's width.
    void FitStockColumns();
    // The grid's resize handler: the width rule, unless a search runs.
    void cxGrid1Resize();

    // Adding the focused stock to the basket (or opening its line when it is there already).
    void cxGrid1DBTableView1DblClick();
    void S2Click();
    // The stock list's add path: the add-to-basket dialog on the current row of stok.
    void AddStockToBasket(int stokno);
    // "Siparişleri Göster": the order lines of stock n (0: of every stock) for the customer.
    void ShowOrderLinesOfStock(int n);
    // "Stok Hareketleri": the movements of the focused stock; nothing without a focused row.
    void ShowStockMovements();
    void S3Click();   // "Siparişleri Göster" of the stock list: the focused stock's lines

private:
    struct TStockSearchJob;
    // The search's background step, on the worker with the proxy on the load's clone: the stocks
    // found for the text and the login record as the search started.
    static void SearchStock(TServerMethods1Client &proxy, TStockSearchJob &job);
    QVector<TGridColumn> StockColumns() const;
    void SetStockTabCaption(const QString &caption);
    void StockSearchDone(TStockSearchJob &job);
    void ShowStockSearch(const TClientDataSetPtr &result, bool failed, bool chosenAway);
    void EndStockSearch();

    TTabLoad FSearch;
    // The rows of the newest search are being measured (numbered, so that a later search's
    // completion tells its own measuring from an older one's).
    bool FMeasuring = false;
    int FMeasuringNo = 0;
    // The search's end (the box, the busy sign, the caption, a failure's message) waits for the
    // grid to settle the rows it attached (ShowStockSearch).
    QTimer FEndTimer;
    bool FEndShow = false;
    bool FEndFailed = false;
};
