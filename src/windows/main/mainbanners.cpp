// The main window's decoration and tab counters, filled once after the login by the start-up
// loads: the scrolling news line, the three banners and the count badges of five tabs. The server
// calls, and the decoding of the banners' pictures, run on the worker of the start-up loads; every
// change to a control is made on the user-interface thread while the worker waits.
#include "MiniHTML.h"
#include "TickerMarquee.h"
#include "baglantiu.h"
#include "beklesinu.h"
#include "clientdataset.h"
#include "common/selvora.h"
#include "common/servercall.h"
#include "main/Unit1.h"
#include "main/bannerresim.h"
#include "main/mainbanners.h"
#include "picturedecode.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "utils.h"

#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

// The bottom banner as the marquee's thread copies it when it renders its item.
struct TBannerPicture {
    std::mutex Lock;
    QImage Picture;
};

namespace {

// Pictures and news texts larger than this are not shown: nothing the distributor puts there
// comes near it, and a broken server must not make the window hold or decode huge data.
constexpr qint64 kMaxBannerBytes = 8 * 1024 * 1024;
// The news line shows at most this many characters of text; of a longer text no more than
// kMaxNewsReadChars characters are read.
constexpr qsizetype kMaxNewsChars = 64 * 1024;
constexpr qsizetype kMaxNewsReadChars = 256 * 1024;
// A bottom banner of this many bytes or fewer cannot be a picture.
constexpr qsizetype kMinBottomBannerBytes = 10;
constexpr int kNewsLineHeight = 40;
// The header banner, the server's or our own, is stretched to this size.
constexpr QSize kHeaderBannerSize(409, 100);

// A news text within the bounds. A longer one is read as HTML and cut by the characters it
// shows, so that its tags stay whole and it still reads as HTML; a text that does not read as
// HTML within what is shown is shown as plain text anyway, and is cut as it stands.
QString BoundedNewsText(const QString &text)
{
    if (text.size() <= kMaxNewsChars)
        return text;
    const TMiniHTML document(text.left(kMaxNewsReadChars));
    bool full = false;
    const QString cut = document.HTMLShowingAtMost(kMaxNewsChars, &full);
    if (document.IsValid() || full)
        return cut;
    return text.left(kMaxNewsChars);
}

// Runs fn with the window on the user-interface thread; nothing when the window has gone.
void OnUi(const QPointer<TMainBanners> &self, const std::function<void(TMainBanners &)> &fn)
{
    Synchronize([&] {
        if (self)
            fn(*self);
    });
}

// One call on a clone of the window's connection, opened with the opener's messages; false when
// the window has gone or the server cannot be reached.
template <class F>
bool CallOnClone(const QPointer<TMainBanners> &self, F &&call)
{
    std::unique_ptr<TSQLConnection> clone;
    OnUi(self, [&](TMainBanners &f) { clone = f.Form()->bagc->CloneConnection(); });
    return clone && CallOnConnection(clone.get(), 1, std::forward<F>(call));
}

using TBannerCall = QByteArray (TServerMethods1Client::*)(int64_t &size);

// One banner download: size 0 runs empty, a complete picture runs show, on the worker, which
// decodes it there and hands it to the window; a short, overlong or failed download, or a picture
// that does not decode, shows nothing and reports nothing.
void DownloadBanner(const QPointer<TMainBanners> &self, TBannerCall call, const std::function<void(TMainBanners &)> &empty,
                    const std::function<void(const QByteArray &)> &show)
{
    try {
        CallOnClone(self, [&](TServerMethods1Client &proxy) {
            int64_t size = 0;
            const QByteArray stream = (proxy.*call)(size);
            if (size == 0) {
                if (empty)
                    OnUi(self, empty);
                return;
            }
            if (const std::optional<QByteArray> bytes = BannerBytes(stream, size); bytes && show)
                show(*bytes);
        });
    } catch (...) {
        // A banner is decoration: any failure leaves it as it was.
    }
}

// The first whole number of a counter cell, within 32 bits.
int CounterAt(const TClientDataSet &reader, int row, int col)
{
    const int64_t v = reader.GetInt(row, col);
    return int(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Trimmed of blanks and control characters at both ends, is anything left?
bool HasVisibleText(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > u' ')
            return true;
    return false;
}

// The bottom banner for the marquee's item.
void CopyBannerPicture(TBannerPicture &picture, QImage &Bitmap)
{
    std::lock_guard lock(picture.Lock);
    Bitmap = picture.Picture;
}

}  // namespace

std::optional<QByteArray> BannerBytes(const QByteArray &stream, int64_t size)
{
    if (size > kMaxBannerBytes)
        return std::nullopt;
    return ReadServerStream(stream, size);
}

bool BottomBannerPicture(const QByteArray &bytes, QImage &picture)
{
    if (bytes.size() <= kMinBottomBannerBytes)
        return false;
    const QImage image = DecodePicture(bytes, QByteArray());
    if (image.isNull())
        return false;
    picture = image;
    return true;
}

// The balances counter arrives as a floating-point number, while a badge shows whole counts:
// a fraction is rounded to the nearest whole number so the badge still shows a count.
static QString BalanceCountText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double r = std::round(value);
    if (r > double(std::numeric_limits<int32_t>::max()) || r < double(std::numeric_limits<int32_t>::min()))
        return QStringLiteral("0");
    return QString::number(qint64(r));
}

TMainBanners::TMainBanners(TForm1 *form) : QObject(form), FForm(form)
{
    QWidget *Panel5 = form->Panel5;
    QLabel *RxGIFAnimator1 = form->RxGIFAnimator1;
    FBannerBottom = std::make_shared<TBannerPicture>();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);

    // The news line keeps its 40 pixels at the bottom of the panel; the banner marquee takes the
    // rest once it has a picture.
    delete Panel5->layout();
    auto *column = new QVBoxLayout(Panel5);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    TickerMarquee1 = new TTickerMarquee(Panel5);
    TickerMarquee1->setObjectName(QStringLiteral("TickerMarquee1"));
    TickerMarquee1->setFont(font);
    TickerMarquee1->SetSpacing(5);
    TickerMarquee1->setFixedHeight(0);
    TickerMarquee1->setVisible(false);
    TickerMarquee1->Items()->Add()->SetStyle(msOwnerDraw);
    // The marquee's thread may render while the window is being destroyed: the handler holds the
    // picture itself, not the window.
    const std::shared_ptr<TBannerPicture> picture = FBannerBottom;
    TickerMarquee1->SetOnDrawItem(
        [picture](TTickerMarquee *, TMarqueeItem *, QImage &Bitmap) { CopyBannerPicture(*picture, Bitmap); });
    column->addWidget(TickerMarquee1, 1);

    kayanyazi = new TTickerMarquee(Panel5);
    kayanyazi->setObjectName(QStringLiteral("kayanyazi"));
    kayanyazi->setFont(font);
    kayanyazi->SetSpacing(5);
    kayanyazi->setFixedHeight(kNewsLineHeight);
    column->addWidget(kayanyazi);

    Image3 = new QLabel(Panel5);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setVisible(false);

    // Until the server's banner arrives the header shows our own animated picture.
    RxGIFAnimator1->setFixedHeight(kHeaderBannerSize.height());
    RxGIFAnimator1->setMaximumWidth(kHeaderBannerSize.width());
    RxGIFAnimator1->setPixmap(selvora::HeaderAnimationFrame(FHeaderFrame, kHeaderBannerSize));
    FHeaderAnimation = new QTimer(this);
    FHeaderAnimation->setInterval(selvora::HeaderAnimationFrameMs);
    connect(FHeaderAnimation, &QTimer::timeout, this, [this] {
        FHeaderFrame = (FHeaderFrame + 1) % selvora::HeaderAnimationFrameCount;
        FForm->RxGIFAnimator1->setPixmap(selvora::HeaderAnimationFrame(FHeaderFrame, kHeaderBannerSize));
    });
    FHeaderAnimation->start();

    // The animated banners never hold the window wider than the user makes it: they give way and
    // show the middle of their picture.
    RxGIFAnimator1->setMinimumWidth(1);
    form->RxGIFAnimator2->setMinimumWidth(1);
}

void TMainBanners::TickerMarquee1DrawItem(TTickerMarquee *, TMarqueeItem *, QImage &Bitmap)
{
    CopyBannerPicture(*FBannerBottom, Bitmap);
}

void TMainBanners::LoadNewsLine(const QPointer<TMainBanners> &self)
{
    QString text;
    if (!CallOnClone(self, [&](TServerMethods1Client &proxy) { text = proxy.KayanYaziGetir(); }))
        return;
    text = BoundedNewsText(text);
    OnUi(self, [&](TMainBanners &f) { f.ShowNewsLine(text); });
}

void TMainBanners::ShowNewsLine(const QString &text)
{
    kayanyazi->SetActive(false);
    kayanyazi->Items()->Clear();
    // The whole text is one item, shown with its surrounding blanks.
    if (HasVisibleText(text)) {
        TMarqueeItem *item = kayanyazi->Items()->Add();
        item->SetText(text);
        item->SetStyle(msHTML);
    }
    kayanyazi->SetActive(true);
}

void TMainBanners::BannerREsimAl(const QPointer<TMainBanners> &self)
{
    DownloadBanner(self, &TServerMethods1Client::BannerResimVer, nullptr, [&self](const QByteArray &gif) {
        TAnimation animation = DecodeAnimation(gif, [](QSize) { return kHeaderBannerSize; });
        if (!animation.IsEmpty())
            OnUi(self, [&](TMainBanners &f) { f.ShowBannerTop(animation); });
    });
}

void TMainBanners::ShowBannerTop(TAnimation &animation)
{
    QLabel *RxGIFAnimator1 = FForm->RxGIFAnimator1;
    FHeaderAnimation->stop();
    if (RxGIFAnimator1Movie)
        RxGIFAnimator1Movie->Stop();
    RxGIFAnimator1->hide();
    RxGIFAnimator1->setEnabled(false);
    delete RxGIFAnimator1Movie;
    RxGIFAnimator1Movie = new TAnimationPlayer(std::move(animation), RxGIFAnimator1, RxGIFAnimator1);
    RxGIFAnimator1Movie->Start();
    RxGIFAnimator1->show();
    RxGIFAnimator1->setEnabled(true);
}

void TMainBanners::BannerREsimAlUst(const QPointer<TMainBanners> &self)
{
    DownloadBanner(self, &TServerMethods1Client::BannerResimVer2, [](TMainBanners &f) { f.ClearBannerStrip(); },
                   [&self](const QByteArray &gif) {
                       // The strip takes the height of its picture, within its bounds; the frames
                       // are scaled to it here, keeping their shape.
                       TAnimation animation = DecodeAnimation(gif, [&self](QSize picture) {
                           int height = 0;
                           OnUi(self, [&](TMainBanners &f) { height = f.StripHeight(picture.height()); });
                           return height <= 0 ? QSize() : picture.scaled(picture.width(), height, Qt::KeepAspectRatio);
                       });
                       if (!animation.IsEmpty())
                           OnUi(self, [&](TMainBanners &f) { f.ShowBannerStrip(animation); });
                   });
}

void TMainBanners::ClearBannerStrip()
{
    QLabel *RxGIFAnimator2 = FForm->RxGIFAnimator2;
    RxGIFAnimator2->clear();
    delete RxGIFAnimator2Movie;
    RxGIFAnimator2Movie = nullptr;
    RxGIFAnimator2->setFixedHeight(0);
}

int TMainBanners::BannerRoom() const
{
    const QScreen *s = FForm->screen();
    if (!s)
        return std::numeric_limits<int>::max();
    int height = s->availableGeometry().height();
    // The window manager's frame; an allowance for a title bar until the window has been framed.
    const QWindow *window = FForm->windowHandle();
    const QMargins frame = window ? window->frameMargins() : QMargins();
    height -= frame.isNull() ? kTitleBarAllowance : frame.top() + frame.bottom();
    const int banners = FForm->RxGIFAnimator2->minimumHeight() + TickerMarquee1->minimumHeight();
    const int others = FForm->centralWidget()->layout()->minimumSize().height() - banners;
    return std::max(0, height - others);
}

int TMainBanners::StripHeight(int pictureHeight) const
{
    return std::min(pictureHeight, BannerRoom() - TickerMarquee1->minimumHeight());
}

int TMainBanners::BottomBannerHeight(int pictureHeight) const
{
    return std::min(pictureHeight, BannerRoom() - FForm->RxGIFAnimator2->minimumHeight());
}

void TMainBanners::ShowBannerStrip(TAnimation &animation)
{
    QLabel *RxGIFAnimator2 = FForm->RxGIFAnimator2;
    const int height = animation.FrameSize().height();
    delete RxGIFAnimator2Movie;
    RxGIFAnimator2Movie = new TAnimationPlayer(std::move(animation), RxGIFAnimator2, RxGIFAnimator2);
    RxGIFAnimator2->setFixedHeight(height);
    RxGIFAnimator2Movie->Start();
}

void TMainBanners::BannerREsimAlAlt(const QPointer<TMainBanners> &self)
{
    DownloadBanner(self, &TServerMethods1Client::BannerResimVer3,
                   [](TMainBanners &f) { f.Form()->Panel5->setFixedHeight(kNewsLineHeight); },
                   [&self](const QByteArray &bytes) {
                       QImage image;
                       if (!BottomBannerPicture(bytes, image))
                           return;
                       int height = 0;
                       OnUi(self, [&](TMainBanners &f) { height = f.BottomBannerHeight(image.height()); });
                       if (height <= 0)
                           return;
                       if (height < image.height())
                           image = image.scaledToHeight(height, Qt::SmoothTransformation);
                       OnUi(self, [&](TMainBanners &f) { f.ShowBannerBottom(image); });
                   });
}

void TMainBanners::ShowBannerBottom(QImage image)
{
    // The banner takes the height of its picture (the worker has scaled it to its bound); the
    // status legend and the news line under it stay in sight.
    Image3->setPixmap(QPixmap::fromImage(image));
    {
        std::lock_guard lock(FBannerBottom->Lock);
        FBannerBottom->Picture = image;
    }
    // The owner-drawn item renders again with the new picture.
    TMarqueeCollection *items = TickerMarquee1->Items();
    items->BeginUpdate();
    items->UnprepareAll();
    items->EndUpdate();
    TickerMarquee1->setVisible(true);
    TickerMarquee1->SetActive(true);
    TickerMarquee1->setFixedHeight(image.height());
    FForm->Panel5->setFixedHeight(image.height() + kNewsLineHeight);
}

void TMainBanners::AcilisReklamAdetAl(const QPointer<TMainBanners> &self)
{
    OnUi(self, [](TMainBanners &f) { f.Form()->_acilisadet = 0; });
    try {
        int adet = 0;
        if (!CallOnClone(self, [&](TServerMethods1Client &proxy) { adet = proxy.AcilisReklamAdet(); }))
            return;
        OnUi(self, [adet](TMainBanners &f) { emit f.AdvertCount(adet); });
    } catch (...) {
        OnUi(self, [](TMainBanners &f) { f.Form()->_acilisadet = 0; });
    }
}

void TMainBanners::BalonYaz(const QPointer<TMainBanners> &self)
{
    TSonucBilgisi copy;
    OnUi(self, [&](TMainBanners &f) { copy.Kopyala(*f.Form()->sbilgi); });
    std::unique_ptr<TClientDataSet> reader;
    if (!CallOnClone(self, [&](TServerMethods1Client &proxy) { reader = proxy.BalonGetir(&copy); }))
        return;
    if (!reader)
        return;
    for (int row = 0; row < reader->RecordCount(); ++row) {
        const int sepet = CounterAt(*reader, row, 0);
        const int yeniler = CounterAt(*reader, row, 1);
        const int kampanyali = CounterAt(*reader, row, 2);
        // Position 3 (announcements) is not written: that badge is the opening-advert count.
        const double bakiyeler = reader->GetDouble(row, 4);
        OnUi(self, [&](TMainBanners &f) { emit f.Counters(sepet, yeniler, kampanyali, BalanceCountText(bakiyeler)); });
    }
}
