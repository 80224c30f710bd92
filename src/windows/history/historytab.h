#pragma once
// The "Önceki Siparişler" and "Cari Ekstre" tabs of the main window: each showing reloads the
// tab's rows in the background (THistoryTab, what the two share); the statement's running balance
// is computed after every load. Their popup items (and double clicks) open the order, invoice and
// collection windows, which are filled on this thread with calls on bagc.
#include "main/tabsheet.h"

class QAction;
class QMenu;
class TBusyAnimation;
class TForm1;
class TGridView;
class TSiparisDipAyrinti;

class THistoryTab : public TRowsTab {
    Q_OBJECT
protected:
    struct THistoryLoadJob;
    THistoryTab(TForm1 *form, bool statement, const QString &gridName, const QString &busyName,
                TClientDataSetPtr &rows);
    // The tab's show handler: a new load; only the newest one fills the rows and the grid.
    void StartHistoryLoad();

private:
    void HistoryLoadDone(THistoryLoadJob &job);

    const bool FStatement;
};

class TOrdersTab : public THistoryTab {
    Q_OBJECT
public:
    explicit TOrdersTab(TForm1 *form);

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
};

class TStatementTab : public THistoryTab {
    Q_OBJECT
public:
    explicit TStatementTab(TForm1 *form);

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
};
