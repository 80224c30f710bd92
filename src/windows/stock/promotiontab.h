#pragma once
// The "Yeni Stoklar" and "Kampanyalı Stoklar" tabs of the main window: each loads its stocks for
// the customer chosen now every time it is shown, and adds to the basket like the stock list.
// TPromotionTab is what the two share; each sheet names its own grid, busy sign and data.
#include "gridcolumn.h"
#include "main/tabsheet.h"

class TBusyAnimation;
class TForm1;
class TGridView;

class TPromotionTab : public TRowsTab {
    Q_OBJECT
public:
    // After another customer is chosen: the tab holds nothing of the previous one; it loads for the
    // customer now chosen when it is shown, and a load still running for the previous one is
    // dropped when it ends.
    void ForgetCustomerStocks();

protected:
    struct TStockLoadJob;
    TPromotionTab(TForm1 *form, bool campaign, const QString &gridName, const QString &busyName,
                  TClientDataSetPtr &rows);
    // The tab's show handler: a load, unless one already runs for the customer chosen now.
    void StartStockTabLoad();
    void AddFocusedStockToBasket();
    void AddRowToBasket(int stokno);
    void FitColumns();

private:
    void StockTabLoadDone(TStockLoadJob &job);

    const bool FCampaign;
};

class TNewStocksTab : public TPromotionTab {
    Q_OBJECT
public:
    explicit TNewStocksTab(TForm1 *form);

    TClientDataSetPtr YENILER;   // new stocks; null until the first load
    TGridView *const cxGridDBTableView5;
    TBusyAnimation *const gifyeniler;

    void syenilerShow();
    void cxGridDBTableView5DblClick();
    void AddNewStockToBasket(int stokno);
    void FitNewStockColumns();
    // The weights of the width rule, by field.
    static int NewStockColumnWeight(const QString &field);
};

class TCampaignTab : public TPromotionTab {
    Q_OBJECT
public:
    explicit TCampaignTab(TForm1 *form);

    TClientDataSetPtr kampstok;   // campaign stocks; null until the first load
    TGridView *const cxGridDBTableViewkampanyali;
    TBusyAnimation *const gifkampanyali;

    void skampanyaliShow();
    void cxGridDBTableViewkampanyaliDblClick();
    void AddCampaignStockToBasket(int stokno);
    void FitCampaignColumns();
    static int CampaignColumnWeight(const QString &field);
};
