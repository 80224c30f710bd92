/*
 * Builds the request form's fields, fills them and sends them to the server. Ac and Yeni both go
 * through Create, which gives the form its own clone of the connection, its own result object
 * filled from the caller's, and the computer id. Ac then sets the user and firm names from that
 * object, fills the address and tax fields through FillFromServer and marks the form as a
 * password-change request; Yeni leaves the form empty as a new-user request. "Gönder" runs
 * Button2Click, which checks the required fields and sends them under a subject chosen by durum,
 * and "Kapat" ends the dialog.
 */
#include "forms/kullanicikayitu.h"

#include "baglantiu.h"
#include "common/dialogparts.h"
#include "common/selvora.h"
#include "common/servercall.h"
#include "mobilstokunit.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "utils.h"
#include "windowplacement.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {


QLineEdit *Edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Two edits share one form row; the zero margins keep the row level with the single edits.
QWidget *Pair(QWidget *parent, QLineEdit *a, QLineEdit *b)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(a);
    row->addWidget(b);
    return w;
}

QLabel *Heading(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 13, true));
    return l;
}

}  // namespace

Tkullanicikayit::Tkullanicikayit(QWidget *AOwner) : QDialog(AOwner)
{
    CentreWhenShown(this, TCentreOn::MainWindow);
    setObjectName(QStringLiteral("kullanicikayit"));
    setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 13, false));
    resize(480, 560);

    auto *root = new QVBoxLayout(this);
    lblid = new QLabel(this);
    lblid->setObjectName(QStringLiteral("lblid"));
    root->addWidget(lblid);

    auto *form = new QFormLayout;
    form->addRow(Heading(this, QStringLiteral("Firma Bilgileri")));
    firmaadi = Edit(this, "firmaadi");
    adres1 = Edit(this, "adres1");
    adres2 = Edit(this, "adres2");
    ilce = Edit(this, "ilce");
    sehir = Edit(this, "sehir");
    telefon = Edit(this, "telefon");
    fax = Edit(this, "fax");
    vd = Edit(this, "vd");
    vn = Edit(this, "vn");
    yetkili = Edit(this, "yetkili");
    kullaniciadi = Edit(this, "kullaniciadi");
    sifre = Edit(this, "sifre");
    mail = Edit(this, "mail");
    kargoambar = Edit(this, "kargoambar");
    form->addRow(QStringLiteral("Firma Adı:"), firmaadi);
    form->addRow(QStringLiteral("Adres:"), adres1);
    form->addRow(QStringLiteral("Adres2:"), adres2);
    form->addRow(QStringLiteral("İlçe/Şehir:"), Pair(this, ilce, sehir));
    form->addRow(QStringLiteral("Telefon/Fax:"), Pair(this, telefon, fax));
    form->addRow(QStringLiteral("Vergi Dairesi / No:"), Pair(this, vd, vn));
    form->addRow(QStringLiteral("Yetkili:"), yetkili);
    form->addRow(Heading(this, QStringLiteral("Kullanıcı Bilgileri")));
    form->addRow(QStringLiteral("Kullanıcı Adı:"), kullaniciadi);
    form->addRow(QStringLiteral("Şifre:"), sifre);
    form->addRow(QStringLiteral("Mail:"), mail);
    form->addRow(QStringLiteral("Kargo Ambar:"), kargoambar);
    root->addLayout(form);
    root->addStretch();

    // Button2 and Button1 must be set by this call before the tab order and connections below use
    // them.
    root->addLayout(SendCloseButtons(this, Button2, Button1));

    QWidget *order[] = {firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili,
                        kullaniciadi, sifre, mail, kargoambar, Button2, Button1};
    // Each widget is chained to the one before it, so Tab walks the fields top to bottom, then
    // "Gönder", then "Kapat": 16 widgets, 15 calls.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

Tkullanicikayit::~Tkullanicikayit() = default;

std::unique_ptr<Tkullanicikayit> Tkullanicikayit::Create(QWidget *AOwner, TSQLConnection *_c, const TSonucBilgisi *_b)
{
    auto f = std::make_unique<Tkullanicikayit>(AOwner);
    // The clone belongs to this form, so closing it never closes the caller's connection.
    f->con = _c->CloneConnection();
    f->Bilgim = std::make_unique<TSonucBilgisi>();
    // Bilgim is the form's own object, filled by Kopyala from *_b, rather than a pointer to the
    // caller's.
    f->Bilgim->Kopyala(*_b);
    f->lblid->setText(QStringLiteral("Bilgisayar ID: ") + GetComputerId());
    return f;
}

std::unique_ptr<Tkullanicikayit> Tkullanicikayit::Ac(QWidget *AOwner, TSQLConnection *_c, const TSonucBilgisi *_b)
{
    std::unique_ptr<Tkullanicikayit> f = Create(AOwner, _c, _b);
    // The name fields come from the login result. FillFromServer then adds the rest, and an
    // exception from it leaves Ac before any form is returned.
    f->kullaniciadi->setText(f->Bilgim->ADI());
    f->firmaadi->setText(f->Bilgim->CariAdi());
    f->FillFromServer();
    f->setWindowTitle(QStringLiteral("Şifre Değiştirme İsteği"));
    // durum chooses the subject in Button2Click; Yeni sets tyeni explicitly as well.
    f->durum = TIstek::teski;
    return f;
}

std::unique_ptr<Tkullanicikayit> Tkullanicikayit::Yeni(QWidget *AOwner, TSQLConnection *_c, const TSonucBilgisi *_b)
{
    std::unique_ptr<Tkullanicikayit> f = Create(AOwner, _c, _b);
    f->setWindowTitle(QStringLiteral("B2B İstek Formu"));
    f->durum = TIstek::tyeni;
    return f;
}

void Tkullanicikayit::FillFromServer()
{
    con->Close();
    std::unique_ptr<TMobilCariBilgisi> rec;
    // When CallOnConnection reports failure, the edits keep what Ac put there; only a record that
    // is found overwrites the address, telephone, fax and tax edits, never the names.
    if (!CallOnConnection(con.get(), 1,
                          [&](TServerMethods1Client &proxy) { rec = proxy.MobilCariBilgisiGetir(0, GetComputerId()); }))
        return;
    if (!rec)
        return;   // no customer registered for this computer: nothing to prefill
    adres1->setText(rec->ADRES1());
    adres2->setText(rec->ADRES2());
    ilce->setText(rec->ILCE());
    sehir->setText(rec->SEHIR());
    telefon->setText(rec->TEL1());
    fax->setText(rec->FAX1());
    vd->setText(rec->VERGIDAIRESI());
    vn->setText(rec->VERGINO());
}

bool Tkullanicikayit::CheckInput()
{
    const std::pair<QLineEdit *, const char *> required[] = {
        {firmaadi, "Firma Adı boş olamaz !"},   {adres1, "Adres boş olamaz !"},
        {ilce, "İlçe Adı boş olamaz !"},        {sehir, "Şehir Adı boş olamaz !"},
        {telefon, "Telefon  boş olamaz !"},     {yetkili, "Yetkili  boş olamaz !"},
        {kullaniciadi, "Kullanıcı  boş olamaz !"}, {sifre, "Şifre  boş olamaz !"},
        {mail, "Mail  boş olamaz !"}};
    for (const auto &[edit, warning] : required) {
        // A field counts as empty when its TrimControls result is empty. Fields are checked in the
        // table's order, so with both Firma Adı and Mail empty only the Firma Adı warning appears;
        // adres2, fax, vd, vn and kargoambar are never required.
        if (!TrimControls(edit->text()).isEmpty())
            continue;
        // The field is selected and focused before the message, so the user can type straight over
        // it after closing the message.
        edit->selectAll();
        edit->setFocus();
        ShowMessageDialog(QString::fromUtf8(warning), mtWarning, {mbOK}, mbOK, 0);
        return false;
    }
    return true;
}

void Tkullanicikayit::SendPasswordRequest()
{
    SendRequest(QStringLiteral("Şifre Değiştirme İsteği"));
}

void Tkullanicikayit::SendNewUserRequest()
{
    SendRequest(QStringLiteral("B2B Yeni Kullanıcı İstek"));
}

void Tkullanicikayit::SendRequest(const QString &subject)
{
    con->Close();
    if (!CallOnConnection(con.get(), 1, [&](TServerMethods1Client &proxy) {
            // Both requests use this one call; only the subject differs, and the fields go as
            // typed, without trimming.
            proxy.MailGonserCari(GetComputerId(), subject, firmaadi->text(), adres1->text(), adres2->text(),
                                 ilce->text(), sehir->text(), telefon->text(), fax->text(), vd->text(), vn->text(),
                                 yetkili->text(), kullaniciadi->text(), sifre->text(), mail->text(),
                                 kargoambar->text());
        }))
        return;
    // Shown only when CallOnConnection reports success; a failed call returns without a message
    // here.
    ShowMessageDialog(QStringLiteral("İsteğiniz Gönderildi!"), mtInformation, {mbOK}, mbOK, 0);
}

void Tkullanicikayit::Button2Click()
{
    // Exceptions from checking or sending are shown through ShowException instead of leaving the
    // slot.
    try {
        if (!CheckInput())
            return;
        if (durum == TIstek::tyeni)
            SendNewUserRequest();
        else
            SendPasswordRequest();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void Tkullanicikayit::Button1Click()
{
    // The dialog ends with mrCancel, whether or not a request was sent.
    done(mrCancel);
}
