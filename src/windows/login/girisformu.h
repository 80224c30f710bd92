#pragma once
// The login window. Remembers the last user name and password in "ayar.ini", asks the server for
// the record registered for this computer and decides, in this order: must the client update
// itself, does the server know the computer, do name and password match, is the account active.
// Representatives then choose the customer account to work for. The window ends with "OK" only
// when all of this succeeded; a refusal leaves it open for another try; "Vazgeç" ends the process.
//
// The server work runs in the background; the window stays responsive. The record is fetched into
// a copy on the worker and copied into the login record on the user-interface thread, so the login
// record is never written by two threads.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBusyAnimation;
class TSQLConnection;
class TSonucBilgisi;

class Tgirisform : public QDialog {
    Q_OBJECT
public:
    // The result of a window that has ended the process (through the exit hook): the caller must
    // end too. In the program the process is already gone when this would be returned.
    static constexpr int ProcessEnded = 100;
    // The client's own version; the server names the version it expects.
    static constexpr int ClientVersion = 5;

    explicit Tgirisform(QWidget *AOwner);
    ~Tgirisform() override;

    // The customer chooser that representatives see after their login: shows it modally over
    // owner and returns its modal result; on QDialog::Accepted it has written the chosen
    // customer's CARINO, carikod and CariAdi into the login record. The customer chooser
    // Tseccari::Choose is installed from the start; with an empty one the representative keeps
    // the account of the login record. A result of Tseccari::ProcessEnded means the chooser has
    // ended the process.
    using TCustomerChooser = std::function<int(QWidget *owner, TSQLConnection *bag, TSonucBilgisi *bilgim)>;
    static void SetCustomerChooser(TCustomerChooser chooser);

    // The settings file: GetAppDataFolder() + "/ayar.ini".
    static QString SettingsPath();

    QString idsi;                      // the computer identifier, taken at creation
    TSQLConnection *bagim = nullptr;   // the main window's connection
    TSonucBilgisi *Bilgim = nullptr;   // the main window's login record; the login writes into it

    bool LoginRunning() const { return FRunning; }

    QLabel *Image1 = nullptr;
    QLabel *RxLabel1 = nullptr;
    QCheckBox *benihatirla = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *adi = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *sifre = nullptr;
    QPushButton *Button1 = nullptr;    // "Giriş"
    QPushButton *Button2 = nullptr;    // "Vazgeç"
    TBusyAnimation *RxGIFAnimator1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void CreateParams();
    void FormCreate();
    void LoadSettings();
    void SaveSettings();
    bool adiKeyDown();
    bool sifreKeyDown();
    void Button1Click();
    void Button2Click();
    static QString GetOutsideAddress();
    void Devamet(const QString &address);
    void Evaluate(bool dogrusonuc);
    bool ShowUpdate();
    void ShowRequestForm(const QString &baseAddress);
    bool ChooseCustomerAtLogin();
    void RetryState();
    void EndProcess();

    bool FRunning = false;
};
