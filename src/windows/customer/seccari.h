#pragma once
// "Cari Seçimi": representatives find the customer account they work for. They search by text,
// list every customer or the customers with basket lines or orders in a given state (the buttons
// carry the counts), read a customer's details, open three PDF account reports and the customer's
// open order balances, and choose: the choice is written into the login record (CARINO, carikod,
// CariAdi), and every later server call works for that customer.
//
// Everything runs on the user-interface thread on the lent connection, opened and closed around
// each call. "Vazgeç" ends the program, whoever opened the chooser.
#include "clientdataset.h"

#include <QDate>
#include <QDialog>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TGridView;
class TSQLConnection;
class TSonucBilgisi;

class Tseccari : public QDialog {
    Q_OBJECT
public:
    // The result after "Vazgeç" has ended the program (only a test's exit hook comes back).
    static constexpr int ProcessEnded = 100;

    explicit Tseccari(QWidget *AOwner);
    ~Tseccari() override;

    // Opens the chooser as the login and the main window do: the counters, then the window
    // modally. Returns QDialog::Accepted when a customer was chosen (the login record then holds
    // it); otherwise the record is unchanged. A failure of the counters is shown in the error box
    // and the chooser opens all the same.
    static int Choose(QWidget *owner, TSQLConnection *bag, TSonucBilgisi *bilgim);

    // The text a search sends: every dotless i becomes "i", then characters 0 to 32 go from both
    // ends. (The search box itself turns what reaches it into upper case.)
    static QString SearchText(QString text);

    TSQLConnection *bag = nullptr;     // lent: opened and closed around each call, never freed
    TSonucBilgisi *bilgim = nullptr;   // the login record itself: read for every call, written on a choice

    // The basket button's count: empty below 1. Raises on failure.
    void SepetSayisiYaz();
    // The six order-state counts on their buttons; a null answer counts as zeros. Raises on failure.
    void TusSonuclari();

    // The file a report is saved as: the documents folder + "/rapor" + (raporno + carino) + ".pdf".
    static QString ReportFileName(int raporno, int carino);
    // Fetches a report and opens it in the user's PDF viewer when this call has saved it whole.
    // Returns whether it was opened. Server failures are silent; a failed open of the connection
    // is shown in the error box.
    bool ShowReport(int raporno, int carino, QDate tarih1, QDate tarih2, const QString &saticiadi);

    const TClientDataSetPtr &CARILER() const { return FCariler; }

    QLineEdit *NEdit1 = nullptr;
    QPushButton *sBitBtn2 = nullptr;        // all customers
    QPushButton *sepettus = nullptr;        // 1: basket lines
    QPushButton *alinditus = nullptr;       // 2: received
    QPushButton *onaylanditus = nullptr;    // 3: approved
    QPushButton *goruldutus = nullptr;      // 4: seen
    QPushButton *parcalihazirlandi = nullptr;  // 5: partly prepared
    QPushButton *hazirlanditus = nullptr;   // 6: prepared
    QPushButton *sevktus = nullptr;         // 7: shipped
    TGridView *cxGrid1DBTableView1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;         // "Cari Bilgileri"
    QLabel *carikod = nullptr;
    QLabel *cariadi = nullptr;
    QLabel *yetkili = nullptr;
    QLabel *ozelkod = nullptr;
    QLabel *anagrup = nullptr;
    QLabel *altgrup = nullptr;
    QLabel *adres1 = nullptr;
    QLabel *adres2 = nullptr;
    QLabel *ilce = nullptr;
    QLabel *vergi = nullptr;
    QLabel *telefon1 = nullptr;
    QLabel *telefon2 = nullptr;
    QLabel *fax1 = nullptr;
    QLabel *fax2 = nullptr;
    QLabel *gsm = nullptr;
    QLabel *email = nullptr;
    QLabel *indirim = nullptr;
    QLabel *vade = nullptr;
    QLabel *bakiye = nullptr;
    QPushButton *Button1 = nullptr;         // "Seç"
    QPushButton *Button2 = nullptr;         // "Vazgeç"
    QMenu *PopupMenu1 = nullptr;
    QAction *C1 = nullptr;                       // "Cari Özeti Göster"
    QAction *B1 = nullptr;                       // "Bakiyelerini Göster"
    QAction *CariAlSatTablosuSatcl1 = nullptr;   // "Cari Alış Satış Tablosu (Satıcılı)"
    QAction *CariTopluAlacakVadeleri1 = nullptr; // "Cari Toplu Alacak Vadeleri"

    // The menu items, as the user reaches them.
    void C1Click();
    void B1Click();
    void CariAlSatTablosuSatcl1Click();
    void CariTopluAlacakVadeleri1Click();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildTop();
    void BuildDetails();
    void SearchCustomers();
    void LoadStatusList(int n);
    void ShowCustomers(std::unique_ptr<TClientDataSet> table);
    void ChooseCustomer();
    void FocusedRecordChanged(int record);
    void FocusSearchBox();
    // The focused row's CARINO when a row is focused and it is above 0.
    std::optional<int> FocusedCarino() const;
    QString FocusedText(const char *field) const;
    // A report of the focused customer (CARINO above 0) with its sales person.
    void RowReport(int raporno, bool twoDates);
    // Asks for the report date (twoDates: the two dates) with Ttarihsec; false when cancelled.
    bool AskDates(bool twoDates, QDate &tarih1, QDate &tarih2);
    template <class F>
    void Guarded(F &&f);

    TClientDataSetPtr FCariler;
    bool FShownOnce = false;
};
