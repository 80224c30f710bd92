#pragma once
// The "Önceki Siparişler" and "Cari Ekstre" tabs of the main window: each showing reloads the
// tab's rows in the background (THistoryTab, what the two share); the statement's running balance
// is computed after every load. Their popup items (and double clicks) open the order, invoice and
// collection windows, which are filled on this thread with calls on bagc.
#include "common/tabsheet.h"

class QAction;
class QMenu;
class TBusyAnimation;
class TGridView;
class TServerMethods1Client;
class TSiparisDipAyrinti;

class THistoryTab : public TRowsTab {
    Q_OBJECT
protected:
    // One load: the rows of the tab.
    struct THistoryLoadJob : TTabLoadJob {
        TClientDataSetPtr Result;
    };
    THistoryTab(TTabHost *host, const QString &gridName, const QString &busyName, TClientDataSetPtr &rows);
    // The tab's show handler: a new load; only the newest one fills the rows and the grid.
    void StartHistoryLoad();

    // ---- the hooks of each sheet
    // The background step of the load, on the worker with the proxy on the load's clone.
    virtual void LoadHistory(TServerMethods1Client &proxy, THistoryLoadJob &job) const = 0;
    // What is done to the rows before the grid shows them, after every load (also a failed one).
    virtual void PrepareRows() {}
    // What is done to the grid once the load has ended.
    virtual void RowsShown() {}

private:
    void HistoryLoadDone(THistoryLoadJob &job);
};

class TOrdersTab : public THistoryTab {
    Q_OBJECT
public:
    explicit TOrdersTab(TTabHost *host);

    TClientDataSetPtr ONCEKILER;   // previous orders; null until the first load
    TGridView *const cxGridDBTableView2;
    TBusyAnimation *const gifoncekiler;   // in the search row
    QMenu *poponceki = nullptr;
    QAction *S1 = nullptr;                     // "Siparişi İncele"
    QAction *SipariBakiyeleriniz1 = nullptr;   // "Sipariş Bakiyeleriniz"
    QAction *T1 = nullptr;                     // "Tüm Siparişler"

    void soncekiShow();
    void S1Click();
    void SipariBakiyeleriniz1Click();
    void T1Click();
    void ShowOrder(int idno);
    // The detail loaders: false when bagc could not be opened (its dialogs have been shown);
    // server errors are raised.
    bool LoadOrderLines(TClientDataSetPtr &into, int idno);
    bool LoadOrderFooter(TSiparisDipAyrinti &into, int idno);

protected:
    void LoadHistory(TServerMethods1Client &proxy, THistoryLoadJob &job) const override
    {
        LoadPreviousOrders(proxy, job);
    }
    // Every column fitted to its content, the two note columns 200 px wide.
    void RowsShown() override;

private:
    // The background step: the customer's previous orders.
    static void LoadPreviousOrders(TServerMethods1Client &proxy, THistoryLoadJob &job);
};

class TStatementTab : public THistoryTab {
    Q_OBJECT
public:
    explicit TStatementTab(TTabHost *host);

    TClientDataSetPtr EKSTRE;   // statement rows; null until the first load
    TGridView *const cxGridDBTableView4;
    TBusyAnimation *const gifekstre;   // in the search row
    QMenu *popekstre = nullptr;
    QAction *H1 = nullptr;   // "Hareket İncele"

    void sccariekstreShow();
    void H1Click();
    // The running balance of the statement rows in their order: BAKIYE and the sign D ("B" debit,
    // "A" credit, " " settled), rounded to the cent after each row and signed by the rounded
    // value. A missing BORC or ALACAK counts as 0.
    static void ComputeRunningBalance(TClientDataSet &ds);
    // 1 for a collection ("Tediye", "Tahsilat"), 2 for an invoice (contains "Fatura"), else 0.
    static int ClassifyStatementRow(const QString &TURADI);
    void ShowInvoice(int idno);
    void ShowCollection(int idno);
    bool LoadInvoiceLines(TClientDataSetPtr &into, int idno);
    bool LoadInvoiceFooter(TClientDataSetPtr &into, int idno);
    bool LoadCollection(TClientDataSetPtr &into, int idno, int &n);

protected:
    void LoadHistory(TServerMethods1Client &proxy, THistoryLoadJob &job) const override { LoadStatement(proxy, job); }
    // The running balance and the display formats.
    void PrepareRows() override;

private:
    // The background step: the customer's statement rows, in the server's order.
    static void LoadStatement(TServerMethods1Client &proxy, THistoryLoadJob &job);
};
