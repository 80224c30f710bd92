/*
 * The opening-advert window: it pages through the adverts the server holds, showing each one's
 * title, picture and position as "n / count", with a zoom bar under the picture. REsimGoster
 * starts one page load on a worker through the window's own connection clone con; LoadAdvert fills
 * a shared TAdvert there, and AdvertLoaded applies it on the user-interface thread. Only one load
 * runs at a time, and a page asked for meanwhile waits in FPending. The arrow keys and the two
 * paging buttons move between pages, any other key or "Kapat" rejects, and a click on the picture
 * accepts only when the advert carries a search word.
 */
#include "main/acilisreklamu.h"

#include "baglantiu.h"
#include "beklesinu.h"
#include "common/busyanimation.h"
#include "common/selvora.h"
#include "imagecontrol.h"
#include "mobilstokunit.h"
#include "picturedecode.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "utils.h"
#include "windowplacement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The zoom bar's range in percent of the picture as it fits the window.
constexpr int kMinZoom = 100;
constexpr int kMaxZoom = 400;

// The value of one hex digit in either case, or -1 for any other character, which HexToStream
// turns into an error.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The paging and closing pictures of the buttons: 0 next, 1 previous, 2 close.
QIcon ButtonPicture(int index)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(selvora::DugmeResmi, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));   // on the dark face
    if (index == 2) {
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
    } else {
        const qreal tip = index == 0 ? 14 : 6, back = index == 0 ? 7 : 13;
        p.drawPolyline(QPolygonF{QPointF(back, 4), QPointF(tip, 10), QPointF(back, 16)});
    }
    return QIcon(pixmap);
}

}  // namespace

// Turns hex text into bytes two characters at a time: "1aFF" gives 0x1A, 0xFF. With an odd length
// the last piece has one character, so "ABC" ends with the byte 0x0C. An empty text gives no
// bytes.
QByteArray HexToStream(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2 + 1);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const QString piece = text.mid(i, 2);
        int value = 0;
        for (QChar c : piece) {
            const int d = HexDigit(c);
            // A single bad character throws for the whole text, so no partial byte array is ever
            // returned.
            if (d < 0)
                throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(piece));
            value = value * 16 + d;
        }
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}

// Writes picture only on success, so a false return leaves the caller's image untouched. Bad hex
// and an undecodable image both give false; only EConvertError is caught here.
bool AdvertPicture(const QString &hex, QImage &picture)
{
    QImage image;
    try {
        image = DecodePicture(HexToStream(hex), "JPEG");
    } catch (const EConvertError &) {
        return false;
    }
    if (image.isNull())
        return false;
    picture = image;
    return true;
}

// What one page load brought; a field stays unset when the load failed before it.
struct Tacilisreklam::TAdvert {
    // The 1-based page asked for, set even when the load fails, so that AdvertLoaded can compare
    // it with a waiting page.
    int Index = 0;
    bool CountKnown = false;
    int Count = 0;
    bool Arrived = false;
    QString Baslik;
    QString Arama;
    QImage Picture;
    bool PictureOk = false;
};

// The login record is not used. The layout is built first, then the first advert starts loading,
// so the window opens with the busy sign running.
Tacilisreklam::Tacilisreklam(QWidget *AOwner, TSQLConnection *_c, TSonucBilgisi *)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    CentreWhenShown(this, TCentreOn::MainWindow);
    setObjectName(QStringLiteral("acilisreklam"));
    // A title bar without caption text: an empty title would make the platform show the
    // application's name there, a blank does not.
    setWindowTitle(QStringLiteral(" "));
    resize(606, 480);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setContentsMargins(0, 10, 0, 10);
    layout->addWidget(Label1);
    cxImage1 = new TImage(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->SetCenter(true);
    cxImage1->SetProportional(true);
    cxImage1->setCursor(Qt::PointingHandCursor);
    cxImage1->setFocusPolicy(Qt::NoFocus);
    cxImage1->setContextMenuPolicy(Qt::NoContextMenu);
    // The filter turns a left-button release on the picture into cxImage1Click.
    cxImage1->installEventFilter(this);
    layout->addWidget(cxImage1, 1);
    BuildZoomBar(layout);

    Panel1xx = new QWidget(this);
    Panel1xx->setObjectName(QStringLiteral("Panel1xx"));
    Panel1xx->setFixedHeight(41);
    auto *row = new QHBoxLayout(Panel1xx);
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const QString &name, int picture, int width, const QString &caption) {
        auto *b = new QPushButton(ButtonPicture(picture), caption, Panel1xx);
        b->setObjectName(name);
        b->setFixedWidth(width);
        // Without focus the buttons leave the arrow keys to the window's keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        return b;
    };
    // Button1 pages back (picture 1) and Button2 forward (picture 0).
    Button1 = button(QStringLiteral("Button1"), 1, 49, QString());
    Button2 = button(QStringLiteral("Button2"), 0, 49, QString());
    gifstokara = new TBusyAnimation(Panel1xx);
    gifstokara->setObjectName(QStringLiteral("gifstokara"));
    gifstokara->setFixedWidth(35);
    gifstokara->hide();
    Label2 = new QLabel(Panel1xx);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Button1xxx = button(QStringLiteral("Button1xxx"), 2, 131, QStringLiteral("Kapat"));
    row->addWidget(Button1);
    row->addWidget(Button2);
    row->addWidget(gifstokara);
    row->addWidget(Label2, 1);
    row->addWidget(Button1xxx);
    layout->addWidget(Panel1xx);

    connect(Button1, &QPushButton::clicked, this, &Tacilisreklam::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tacilisreklam::Button2Click);
    connect(Button1xxx, &QPushButton::clicked, this, &Tacilisreklam::Button1xxxClick);

    // Page loads use this clone instead of the main window's connection; sirasi is the 1-based
    // page shown.
    con = _c->CloneConnection();
    sirasi = 1;
    REsimGoster(1);
}

Tacilisreklam::~Tacilisreklam() = default;

void Tacilisreklam::BuildZoomBar(QBoxLayout *layout)
{
    // The zoom bar under the picture: 100 % shows the whole picture, more enlarges its middle. It
    // takes no focus, so that the keys still page and close the window.
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 8, 2);
    row->addStretch(1);
    ZoomLabel = new QLabel(bar);
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    ZoomBar = new QSlider(Qt::Horizontal, bar);
    ZoomBar->setObjectName(QStringLiteral("ZoomBar"));
    ZoomBar->setRange(kMinZoom, kMaxZoom);
    ZoomBar->setSingleStep(10);
    ZoomBar->setPageStep(50);
    ZoomBar->setFixedWidth(160);
    ZoomBar->setFocusPolicy(Qt::NoFocus);
    row->addWidget(ZoomLabel);
    row->addWidget(ZoomBar);
    layout->addWidget(bar);
    const auto show = [this](int percent) {
        cxImage1->SetZoom(percent);
        // The label reads as "%150" at 150.
        ZoomLabel->setText(QStringLiteral("%") + QString::number(percent));
    };
    connect(ZoomBar, &QSlider::valueChanged, this, show);
    ZoomBar->setValue(kMinZoom);
    // setRange already moved the slider's value to 100 before the connection existed, so setValue
    // emits nothing here; this direct call sets the first zoom and label.
    show(kMinZoom);
}

void Tacilisreklam::REsimGoster(int i)
{
    // One load at a time uses con; a page asked for meanwhile loads when the running one ends.
    if (FLoading) {
        // Only the latest request is kept; an earlier waiting page is dropped.
        FPending = i;
        return;
    }
    FLoading = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    gifstokara->Start();
    // The advert and the connection are shared with the worker, so both outlive this call and the
    // window.
    auto advert = std::make_shared<TAdvert>();
    std::shared_ptr<TSQLConnection> connection = con;
    QPointer<Tacilisreklam> self(this);
    CreateAwait([connection, i, advert] { LoadAdvert(connection, i, *advert); })->Await([self, advert] {
        // When the window was freed before the load ended, the result is dropped.
        if (self)
            self->AdvertLoaded(*advert);
    });
}

void Tacilisreklam::LoadAdvert(const std::shared_ptr<TSQLConnection> &connection, int i, TAdvert &advert)
{
    advert.Index = i;
    // When the connection does not open, every flag stays false: AdvertLoaded then changes nothing
    // shown but enables paging again.
    if (!OpenConnection(connection.get(), 1))
        return;
    try {
        TServerMethods1Client proxy(connection->DBXConnection());
        advert.Count = proxy.AcilisReklamAdet();
        advert.CountKnown = true;
        // The server counts from 0 and the window from 1: page 1 asks for index 0.
        const std::unique_ptr<TAcilisEkran> e = proxy.AcilisREklamVer(i - 1);
        if (e) {
            advert.Arrived = true;
            advert.Baslik = e->Baslik();
            advert.Arama = e->Arama();
            advert.PictureOk = AdvertPicture(e->Resim(), advert.Picture);
        }
    } catch (...) {
        // Any failure leaves what the window shows; no message.
    }
    // Closed after every load, whether it succeeded or failed.
    connection->Close();
}

void Tacilisreklam::AdvertLoaded(const TAdvert &advert)
{
    FLoading = false;
    // The count is taken even when the advert itself did not arrive.
    if (advert.CountKnown)
        adet = advert.Count;
    if (advert.Arrived) {
        Label1->setText(advert.Baslik);
        if (advert.PictureOk)
            cxImage1->SetPicture(advert.Picture);
        if (advert.CountKnown)
            ShowCounter();
    }
    // The word of the advert shown; a failed load keeps the previous one.
    if (advert.Arrived)
        arama = advert.Arama;
    Button1->setEnabled(true);
    Button2->setEnabled(true);
    gifstokara->Stop();
    // The arrow keys call the click handlers directly, so pages can be asked for while the buttons
    // are disabled: pressing Right twice while page 1 loads leaves sirasi 3 and FPending 3, and
    // page 3 loads once page 1 has been applied. A waiting page equal to the one just loaded is
    // not loaded again.
    if (FPending != 0) {
        const int next = FPending;
        FPending = 0;
        if (next != advert.Index)
            REsimGoster(next);
    }
}

void Tacilisreklam::ShowCounter()
{
    Label2->setText(QString::number(sirasi) + QStringLiteral(" / ") + QString::number(adet));
}

void Tacilisreklam::Button1Click()
{
    // There is no page before 1.
    if (sirasi <= 1)
        return;
    --sirasi;
    REsimGoster(sirasi);
    // The counter shows the new position at once, before its load ends, with the count as last
    // known.
    ShowCounter();
}

void Tacilisreklam::Button2Click()
{
    // Before the count has arrived (adet 0) there is no next advert.
    if (sirasi >= adet)
        return;
    ++sirasi;
    REsimGoster(sirasi);
    ShowCounter();
}

void Tacilisreklam::Button1xxxClick()
{
    reject();
}

void Tacilisreklam::cxImage1Click()
{
    // A word that is empty after TrimControls closes the window as rejected; otherwise it is
    // accepted, and arama keeps the word of the last advert that arrived.
    if (TrimControls(arama).isEmpty())
        reject();
    else
        accept();
}

void Tacilisreklam::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Left) {
        Button1Click();
    } else if (e->key() == Qt::Key_Right) {
        Button2Click();
    } else {
        // Any other key, Escape and Enter included, closes the window as rejected.
        reject();
    }
}

bool Tacilisreklam::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxImage1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        cxImage1Click();
        // The release is consumed, so the picture control does not handle it too.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
