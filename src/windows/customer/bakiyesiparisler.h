#pragma once
// "Bakiye Siparişler": the open order balances of one customer account, their totals, the footer
// of the order under the cursor, and the changes of a balance: delete it, change its quantity,
// and (where the opener allows it) change its price and discount. Exports the list to Excel.
//
// One class serves three openers, each with its own column rules (ApplyColumnRules):
//   - the main window's "Bakiyeler" tab, embedded (Embed), created when the tab is shown and
//     freed when it is hidden;
//   - "Sipariş Bakiyeleriniz" of the previous-orders tab, as a dialog (ShowOrderBalances);
//   - "Bakiyelerini Göster" of the customer chooser, maximised as a dialog.
//
// Every server call runs on the user-interface thread on the lent connection, which is opened
// and closed around each call. A failed call shows its message in the error box and changes
// nothing further: no reload and no success message follow.
#include "clientdataset.h"

#include <QDialog>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TGridView;
class TSQLConnection;
class TSiparisDipAyrinti;
class TSonucBilgisi;

// Who opened the window; decides which of the optional columns are shown.
enum class TBakiyeOpener {
    BakiyelerTab,       // the main window's "Bakiyeler" tab
    OrderBalances,      // "Sipariş Bakiyeleriniz" of the previous orders
    CustomerChooser,    // "Bakiyelerini Göster" of the customer chooser
};

class Tbakiyesiparisler : public QDialog {
    Q_OBJECT
public:
    explicit Tbakiyesiparisler(QWidget *AOwner);
    ~Tbakiyesiparisler() override;

    // Lent by the opener, never freed here.
    TSQLConnection *bagim = nullptr;
    // The record whose CARINO names the customer; copies of it go to the changing calls.
    TSonucBilgisi *bilgi = nullptr;

    // Loads the balances of bilgi's customer and computes the totals. Raises on failure.
    void BakiyeAlalim();
    // Shows a loaded balance table: display formats, the list (its first line focused, which
    // fetches that line's order footer) and the totals.
    void ShowBalances(TClientDataSetPtr table);
    // Sizes the window for its use as a dialog: the screen's width less 100, its height less 150;
    // it is centred on its owner when shown.
    void Goster();
    // The opener's column rules for the customer type of the login record: "İlk Fiyat" and
    // "Fiyat Değiştir" for type 2; "Eldeki", "ALINANSIPARIS" and "VERILENSIPARIS" by opener;
    // DURUM hidden for type 3 except from the chooser.
    void ApplyColumnRules(TBakiyeOpener opener, int musteriTipi);

    // The "Bakiyeler" tab: creates the window inside tabSheet (no border, no "Kapat", filling
    // the sheet), loads it and shows it. The caller keeps it while the tab is shown and deletes
    // it when the tab is hidden. A failed load is shown in the error box; the window stays empty.
    static Tbakiyesiparisler *Embed(QWidget *tabSheet, TSQLConnection *bagc, TSonucBilgisi *sbilgi);
    // "Sipariş Bakiyeleriniz": the balances of the login record's customer as a dialog over owner.
    // A failed load is shown in the error box and opens nothing.
    static void ShowOrderBalances(QWidget *owner, TSQLConnection *bagc, TSonucBilgisi *sbilgi);

    // The width rule of the list: proportional widths when the screen is wider than 1152 px,
    // otherwise a best fit. FitColumns() looks at the screen the window is on.
    void FitColumns();
    void FitColumns(int screenWidth);

    // The totals, in the order they are shown.
    struct TTotals {
        double Toplam = 0, Indirim = 0, Net = 0, Vergi = 0, Genel = 0;
    };
    // Over every row of the table, whatever the list's filters.
    static TTotals ComputeTotalsOf(TClientDataSet &ds);

    const TClientDataSetPtr &bakiyesepet() const { return Fbakiyesepet; }
    const TSiparisDipAyrinti &asagi() const { return *Fasagi; }

    TGridView *cxGridDBTableView1 = nullptr;   // the list (grid cxGrid2)
    QWidget *LegendBar = nullptr;
    QLabel *_sipdurun = nullptr;
    QLabel *_teslimcinsi = nullptr;
    QLabel *_kargocinsi = nullptr;
    QLabel *_kargo = nullptr;
    QLabel *_veren = nullptr;
    QPlainTextEdit *_sizin = nullptr;
    QPlainTextEdit *_bizim = nullptr;
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;
    QPushButton *Button1 = nullptr;   // "Kapat"
    QPushButton *Button2 = nullptr;   // "Excel Kaydet"
    QMenu *PopupMenu1 = nullptr;
    QAction *B1 = nullptr;            // "Bakiyeyi Sil"
    QAction *B2 = nullptr;            // "Bakiye Değiştir"
    QAction *F1 = nullptr;            // "Fiyat Değiştir"

    // The menu items and the button, as the user reaches them.
    void B1Click();
    void B2Click();
    void F1Click();
    void Button2Click();

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildGrid();
    QWidget *BuildLegend();
    QWidget *BuildBottom();
    void ComputeTotals();
    void ShowFooter();
    void LoadFooter(TSiparisDipAyrinti &footer, int idno);
    void FocusedRecordChanged(int record);
    // What the changing calls send of a line.
    struct TLine {
        int StokNo = 0, SiraNo = 0, StokharNo = 0;
        double Miktar = 0, Kalan = 0;
        QString Barkod;
    };
    // The focused line, with the cursor of the table on it; nullopt when none.
    std::optional<TLine> FocusedLine();
    // A changing call with a fresh copy of bilgi.
    template <class F>
    void ChangeOnServer(F call);
    void DeleteBalance(const TLine &l);
    void ChangeBalance(const TLine &l, double yeni);
    void ChangePrice(const TLine &l, double fiyat, double ind);
    // Runs a handler; a failure is shown in the error box.
    template <class F>
    void Guarded(F &&f);

    TClientDataSetPtr Fbakiyesepet;
    std::unique_ptr<TSiparisDipAyrinti> Fasagi;
    QWidget *FEmbeddedIn = nullptr;
};
