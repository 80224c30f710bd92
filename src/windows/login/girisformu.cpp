#include "login/girisformu.h"

#include "baglantiu.h"
#include "beklesinu.h"
#include "common/busyanimation.h"
#include "common/selvora.h"
#include "common/servercall.h"
#include "customer/seccari.h"
#include "login/ayarini.h"
#include "login/dosyaindir.h"
#include "login/formistekyeni.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "tolvarconfig.h"
#include "toolwindow.h"
#include "upperedit.h"
#include "utils.h"
#include "windowplacement.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {

Tgirisform::TCustomerChooser &CustomerChooser()
{
    static Tgirisform::TCustomerChooser chooser = &Tseccari::Choose;
    return chooser;
}


const QString kRedLabel = QStringLiteral("QLabel { color: white; background: rgb(226, 10, 23); font-weight: bold; "
                                         "padding-left: 2px; }");

// What the background step of a login hands to the evaluation.
struct TFetch {
    std::unique_ptr<TSQLConnection> Clone;
    QString ComputerId;
    TSonucBilgisi Record;   // the server's record with the local computer facts
    bool Fetched = false;
};

// The background step: opens the clone, fetches the record registered for the computer and puts
// the local computer facts in. False when the connection cannot be opened, the call fails or the
// server answers no record.
bool ConnectAndFetch(TFetch &f, const QString &outsideAddress)
{
    try {
        std::unique_ptr<TSonucBilgisi> record;
        if (!CallOnConnection(f.Clone.get(), 0,
                              [&](TServerMethods1Client &proxy) { record = proxy.BuyukGetir(f.ComputerId); }))
            return false;
        if (!record)
            return false;
        f.Record.Kopyala(*record);
    } catch (const std::exception &) {
        f.Clone.reset();
        return false;
    }
    f.Clone.reset();
    f.Record.SetBilgiSayarAdi(ReadComputerName());
    f.Record.SetBilgisayarKullanici(ReadUserName());
    f.Record.SetIcip(GetLocalIp());
    f.Record.SetBILGISAYARID(GetComputerId());
    f.Record.SetDisip(outsideAddress);
    return true;
}

} // namespace

void Tgirisform::SetCustomerChooser(TCustomerChooser chooser)
{
    CustomerChooser() = std::move(chooser);
}

QString Tgirisform::SettingsPath()
{
    return GetAppDataFolder() + QStringLiteral("/ayar.ini");
}

Tgirisform::Tgirisform(QWidget *AOwner) : QDialog(AOwner)
{
    CentreWhenShown(this, TCentreOn::Screen);
    setObjectName(QStringLiteral("girisform"));
    setWindowTitle(QStringLiteral("Giriş"));
    SetToolWindowFrame(this);
    setFixedSize(344, 548);
    setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 13, true));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 344, 548);
    Image1->setPixmap(selvora::LoginBackground(QSize(344, 548)));

    Label1 = new QLabel(QStringLiteral(" Kullanıcı Adı:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(kRedLabel);
    Label1->setGeometry(40, 170, 264, 22);
    adi = new QLineEdit(this);
    adi->setObjectName(QStringLiteral("adi"));
    adi->setGeometry(40, 194, 264, 30);
    MakeUpperCase(adi);

    Label2 = new QLabel(QStringLiteral(" Şifre:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(kRedLabel);
    Label2->setGeometry(40, 236, 264, 22);
    sifre = new QLineEdit(this);
    sifre->setObjectName(QStringLiteral("sifre"));
    sifre->setGeometry(40, 260, 264, 30);
    sifre->setEchoMode(QLineEdit::Password);
    sifre->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    MakeUpperCase(sifre);

    benihatirla = new QCheckBox(QStringLiteral("Beni hatırla"), this);
    benihatirla->setObjectName(QStringLiteral("benihatirla"));
    benihatirla->setChecked(true);
    // White bold text on the picture beside the style's own box (white, with a dark tick), which
    // shows ticked or not on any background.
    benihatirla->setStyleSheet(QStringLiteral("QCheckBox { color: white; font-weight: bold; font-size: 12px; }"));
    benihatirla->setGeometry(40, 298, 264, 22);

    Button1 = new QPushButton(QStringLiteral("Giriş"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(40, 330, 120, 34);
    Button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(184, 330, 120, 34);
    // Neither is a default or cancel button: Enter and Esc do only what the handlers below say.
    for (QPushButton *b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    RxGIFAnimator1 = new TBusyAnimation(this, 24);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->move(312, 335);

    RxLabel1 = new QLabel(this);
    RxLabel1->setObjectName(QStringLiteral("RxLabel1"));
    RxLabel1->setAlignment(Qt::AlignCenter);
    RxLabel1->setFont(selvora::PixelFont(QStringLiteral("Arial"), 15, true));
    RxLabel1->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    RxLabel1->setText(QStringLiteral("Sanayi Sitesi 12. Blok No: 34\nYedek Parça Çarşısı\nOstim / Ankara\n"
                                     "siparis@tolvarotomotiv.com.tr\n0 (312) 555 01 23"));
    RxLabel1->setGeometry(0, 400, 344, 140);
    // A white shadow at the lower left keeps the black text readable on the dark background.
    auto *shadow = new QGraphicsDropShadowEffect(RxLabel1);
    shadow->setColor(Qt::white);
    shadow->setOffset(-1, 1);
    shadow->setBlurRadius(0);
    RxLabel1->setGraphicsEffect(shadow);

    // Tab order: the button first, then "Vazgeç"; the name field has the first focus.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, adi);
    setTabOrder(adi, sifre);
    adi->setFocus();

    adi->installEventFilter(this);
    sifre->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &Tgirisform::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tgirisform::Button2Click);

    FormCreate();
}

Tgirisform::~Tgirisform() = default;

void Tgirisform::FormCreate()
{
    idsi = GetComputerId();
    LoadSettings();
}

void Tgirisform::LoadSettings()
{
    TKullaniciAyar ayar;
    if (!LoadKullaniciAyar(SettingsPath(), ayar))
        return;
    benihatirla->setChecked(ayar.hatirla);
    if (ayar.hatirla) {
        adi->setText(ayar.isim);
        sifre->setText(ayar.sifre);
    }
}

void Tgirisform::SaveSettings()
{
    const TKullaniciAyar ayar{adi->text(), sifre->text(), benihatirla->isChecked()};
    QString error, shown;
    if (!SaveKullaniciAyar(SettingsPath(), ayar, &error, &shown)) {
        LogErrorDetail(SettingsPath() + QStringLiteral(": ") + error);
        ShowMessageDialog(QStringLiteral("Giriş bilgileri kaydedilemedi !\n") + shown, mtWarning, {mbOK}, mbOK, 0);
    }
}

bool Tgirisform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == adi || watched == sifre)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return watched == adi ? adiKeyDown() : sifreKeyDown();
    }
    return QDialog::eventFilter(watched, event);
}

void Tgirisform::showEvent(QShowEvent *e)
{
    CreateParams();
    QDialog::showEvent(e);
}

void Tgirisform::CreateParams()
{
    // The window belongs to the desktop, not to the main window that owns it and is still
    // hidden: it is transient for no window of the program, so the window manager gives it its
    // own taskbar entry while no main window is visible.
    if (QWindow *handle = windowHandle())
        handle->setTransientParent(nullptr);
}

void Tgirisform::keyPressEvent(QKeyEvent *e)
{
    // Esc does not close the window (only "Vazgeç" and the title-bar button do).
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Tgirisform::adiKeyDown()
{
    if (TrimControls(adi->text()).isEmpty()) {
        ShowMessageDialog(QStringLiteral("Lütfen kullanıcı adını giriniz !"), mtWarning, {mbOK}, mbOK, 0);
        adi->selectAll();
        adi->setFocus();
        return true;
    }
    sifre->selectAll();
    sifre->setFocus();
    return true;
}

bool Tgirisform::sifreKeyDown()
{
    if (TrimControls(sifre->text()).isEmpty()) {
        ShowMessageDialog(QStringLiteral("Lütfen kullanıcı şifresini giriniz !"), mtWarning, {mbOK}, mbOK, 0);
        sifre->selectAll();
        sifre->setFocus();
        return true;
    }
    Button1Click();
    return true;
}

void Tgirisform::Button1Click()
{
    // One login at a time: a second Enter while one runs starts nothing.
    if (FRunning)
        return;
    FRunning = true;
    Button1->setText(QStringLiteral("Bağlanıyor..."));
    Button1->setEnabled(false);
    RxGIFAnimator1->Start();

    auto address = std::make_shared<QString>();
    QPointer<Tgirisform> self(this);
    CreateAwait([address] { *address = GetOutsideAddress(); })->Await([self, address] {
        if (!self || !self->isVisible())
            return;  // the window was closed meanwhile
        self->Button1->setText(QStringLiteral("Giriş!"));
        self->RxGIFAnimator1->Stop();
        self->Devamet(*address);
    });
}

void Tgirisform::Button2Click()
{
    EndProcess();
}

QString Tgirisform::GetOutsideAddress()
{
    return QStringLiteral("127.0.0.1");
}

void Tgirisform::Devamet(const QString &address)
{
    Bilgim->SetDisip(address);
    bagim->SetParam(QStringLiteral("HostName"), ServerHost());
    RxGIFAnimator1->Start();

    auto fetch = std::make_shared<TFetch>();
    fetch->Clone = bagim->CloneConnection();
    fetch->ComputerId = idsi;
    QPointer<Tgirisform> self(this);
    CreateAwait([fetch] { fetch->Fetched = ConnectAndFetch(*fetch, GetOutsideAddress()); })->Await([self, fetch] {
        if (!self || !self->isVisible())
            return;  // the window was closed meanwhile
        if (fetch->Fetched)
            self->Bilgim->Kopyala(fetch->Record);
        self->Evaluate(fetch->Fetched);
    });
}

void Tgirisform::Evaluate(bool dogrusonuc)
{
    RxGIFAnimator1->Stop();
    if (!dogrusonuc) {
        ShowMessageDialog(QStringLiteral("Bağlantı Kurulamadı !"), mtError, {mbOK}, mbOK, 0);
        RetryState();
        return;
    }
    if (Bilgim->Version() != ClientVersion && !ShowUpdate())
        return;
    if (!Bilgim->Varmi()) {
        ShowRequestForm(WebUrl());
        EndProcess();
        return;
    }
    const QString wrong = QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");
    if (adi->text() != Bilgim->ADI() || sifre->text() != Bilgim->SIFRE()) {
        ShowMessageDialog(wrong, mtWarning, {mbOK}, mbOK, 0);
        RetryState();
        return;
    }
    SaveSettings();
    if (Bilgim->AKTIF() != 1) {
        ShowMessageDialog(wrong, mtWarning, {mbOK}, mbOK, 0);
        RetryState();
        return;
    }
    if (IsRepresentative(Bilgim->MusteriTipi()) && !ChooseCustomerAtLogin())
        return;
    FRunning = false;
    accept();
}

bool Tgirisform::ShowUpdate()
{
    Tdosyaindir w(this, Bilgim->Version());
    if (w.exec() == QDialog::Accepted) {
        // The update window has started the set-up program and ended the process.
        done(ProcessEnded);
        return false;
    }
    // Closed after an error it reported: the login goes on with the old version.
    return true;
}

void Tgirisform::ShowRequestForm(const QString &baseAddress)
{
    Tformistekyeni w(this);
    w.setWindowTitle(QStringLiteral("Tolvar Otomotiv B2B İstek Formu"));
    w.Navigate(IstekFormuAdresi(baseAddress, GetComputerId()));
    w.exec();
}

bool Tgirisform::ChooseCustomerAtLogin()
{
    const TCustomerChooser &chooser = CustomerChooser();
    if (!chooser)
        return true;
    const int result = chooser(this, bagim, Bilgim);
    if (result == Tseccari::ProcessEnded) {
        // Its "Vazgeç" has ended the process already.
        FRunning = false;
        done(ProcessEnded);
        return false;
    }
    if (result != QDialog::Accepted) {
        EndProcess();
        return false;
    }
    return true;
}

void Tgirisform::RetryState()
{
    FRunning = false;
    Button1->setEnabled(true);
    adi->selectAll();
    adi->setFocus();
}

void Tgirisform::EndProcess()
{
    ExitProgram(0);
    // Only a test's exit hook comes back here: close the window as the ended process would.
    FRunning = false;
    done(ProcessEnded);
}
