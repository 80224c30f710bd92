#pragma once
// The "Yeni Stoklar" and "Kampanyalı Stoklar" tabs of the main window: each loads its stocks for
// the customer chosen now every time it is shown, and adds to the basket like the stock list.
// TPromotionTab is what the two share; each sheet fills in the hooks (its grid, busy sign, data,
// background step, title, add path and width rule).
#include "basket/addtobasket.h"
#include "common/tabsheet.h"
#include "gridcolumn.h"

class TBusyAnimation;
class TGridView;
class TServerMethods1Client;

class TPromotionTab : public TRowsTab {
    Q_OBJECT
public:
    // After another customer is chosen: the tab holds nothing of the previous one; it loads for the
    // customer now chosen when it is shown, and a load still running for the previous one is
    // dropped when it ends.
    void ForgetCustomerStocks();

protected:
    // One load: the customer's type (the campaign prices depend on it) and the rows.
    struct TStockLoadJob : TTabLoadJob {
        int MusteriTipi = 0;
        TClientDataSetPtr Result;
    };
    TPromotionTab(TTabHost *host, const QString &gridName, const QString &busyName, TClientDataSetPtr &rows);
    // The tab's show handler: a load, unless one already runs for the customer chosen now.
    void StartStockTabLoad();
    // The focused stock into the basket, through the sheet's add path.
    void AddFocusedStockToBasket();

    // ---- the hooks of each sheet
    // The background step of the load, on the worker with the proxy on the load's clone.
    virtual void LoadStocks(TServerMethods1Client &proxy, TStockLoadJob &job) const = 0;
    // The title of the tab's badge caption after a load.
    virtual QString LoadedTitle() const = 0;
    // The sheet's add path: the add-to-basket dialog on the current row of the rows.
    virtual void AddStock(int stokno) = 0;
    // The width rule of the sheet's grid.
    virtual void FitColumns() = 0;

private:
    void StockTabLoadDone(TStockLoadJob &job);
};

class TNewStocksTab : public TPromotionTab {
    Q_OBJECT
public:
    explicit TNewStocksTab(TTabHost *host);

    TClientDataSetPtr YENILER;   // new stocks; null until the first load
    TGridView *const cxGridDBTableView5;
    TBusyAnimation *const gifyeniler;

    void syenilerShow();
    void cxGridDBTableView5DblClick();
    void AddNewStockToBasket(int stokno);
    void FitNewStockColumns();
    // The grid's resize handler: the width rule, always.
    void cxGrid6Resize();
    // The weights of the width rule, by field.
    static int NewStockColumnWeight(const QString &field);

protected:
    void LoadStocks(TServerMethods1Client &proxy, TStockLoadJob &job) const override { LoadNewStocks(proxy, job); }
    QString LoadedTitle() const override;
    void AddStock(int stokno) override { AddNewStockToBasket(stokno); }
    void FitColumns() override { FitNewStockColumns(); }

private:
    // The background step: the new stocks of the customer.
    static void LoadNewStocks(TServerMethods1Client &proxy, TStockLoadJob &job);
};

class TCampaignTab : public TPromotionTab {
    Q_OBJECT
public:
    explicit TCampaignTab(TTabHost *host);

    TClientDataSetPtr kampstok;   // campaign stocks; null until the first load
    TGridView *const cxGridDBTableViewkampanyali;
    TBusyAnimation *const gifkampanyali;

    void skampanyaliShow();
    void cxGridDBTableViewkampanyaliDblClick();
    void AddCampaignStockToBasket(int stokno);
    void FitCampaignColumns();
    // The grid's resize handler: the width rule, while the grid is enabled (not while it loads).
    void cxkampanyaliResize();
    static int CampaignColumnWeight(const QString &field);

protected:
    void LoadStocks(TServerMethods1Client &proxy, TStockLoadJob &job) const override
    {
        LoadCampaignStocks(proxy, job);
    }
    QString LoadedTitle() const override;
    void AddStock(int stokno) override { AddCampaignStockToBasket(stokno); }
    void FitColumns() override { FitCampaignColumns(); }

private:
    // The background step: the campaign stocks of the customer, priced for the customer's type.
    static void LoadCampaignStocks(TServerMethods1Client &proxy, TStockLoadJob &job);
};
