#pragma once
// The request form: the firm's and the user's details sent to the distributor as a structured
// request. Ac opens it as the password-change request ("Şifre Değiştirme İsteği"), prefilled with
// the login record and the customer registered for this computer; Yeni opens it empty as the
// request for a new user account ("B2B İstek Formu").
//
//   std::unique_ptr<Tkullanicikayit> f = Tkullanicikayit::Ac(this, bagc.get(), sbilgi.get());
//   if (f) f->exec();
//
// Everything runs on the user-interface thread with the form's own clone of the connection.
#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TSQLConnection;
class TSonucBilgisi;

enum class TIstek { tyeni, teski };

class Tkullanicikayit : public QDialog {
    Q_OBJECT
public:
    explicit Tkullanicikayit(QWidget *AOwner = nullptr);
    ~Tkullanicikayit() override;

    // The password-change form. A failing server call while prefilling passes on (the form does
    // not open); a connection that cannot be opened leaves the server's fields empty.
    static std::unique_ptr<Tkullanicikayit> Ac(QWidget *AOwner, TSQLConnection *_c, const TSonucBilgisi *_b);
    // The new-user form, empty.
    static std::unique_ptr<Tkullanicikayit> Yeni(QWidget *AOwner, TSQLConnection *_c, const TSonucBilgisi *_b);

    // The address, city, telephone, fax and tax details of the customer registered for this computer.
    void FillFromServer();
    // Warns about the first empty required field and focuses it; true when all are given.
    bool CheckInput();
    void SendPasswordRequest();
    void SendNewUserRequest();

    void Button2Click();
    void Button1Click();

    std::unique_ptr<TSQLConnection> con;
    std::unique_ptr<TSonucBilgisi> Bilgim;
    TIstek durum = TIstek::tyeni;

    QLabel *lblid = nullptr;
    QLineEdit *firmaadi = nullptr;
    QLineEdit *adres1 = nullptr;
    QLineEdit *adres2 = nullptr;
    QLineEdit *ilce = nullptr;
    QLineEdit *sehir = nullptr;
    QLineEdit *telefon = nullptr;
    QLineEdit *fax = nullptr;
    QLineEdit *vd = nullptr;
    QLineEdit *vn = nullptr;
    QLineEdit *yetkili = nullptr;
    QLineEdit *kullaniciadi = nullptr;
    QLineEdit *sifre = nullptr;
    QLineEdit *mail = nullptr;
    QLineEdit *kargoambar = nullptr;
    QPushButton *Button2 = nullptr;   // "Gönder"
    QPushButton *Button1 = nullptr;   // "Kapat"

private:
    static std::unique_ptr<Tkullanicikayit> Create(QWidget *AOwner, TSQLConnection *_c, const TSonucBilgisi *_b);
    void SendRequest(const QString &subject);
};
