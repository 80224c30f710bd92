#pragma once
// The main window's decoration and tab counters, filled once after the login by the start-up
// loads: the scrolling news line, the three banners, the number of opening adverts and the counts
// of four tabs. The server calls run on the worker of the start-up loads; every change to a
// control is made on the user-interface thread while the worker waits. The counts are signalled:
// the window writes the tabs' captions.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QTimer;
class TAnimationPlayer;
class TForm1;
class TMarqueeItem;
class TTickerMarquee;
struct TAnimation;
struct TBannerPicture;

class TMainBanners : public QObject {
    Q_OBJECT
public:
    // Builds the news strip in the window's Panel5 and starts the header's own animation.
    explicit TMainBanners(TForm1 *form);
    TForm1 *Form() const { return FForm; }

    TTickerMarquee *kayanyazi = nullptr;       // the news line at the bottom of Panel5
    TTickerMarquee *TickerMarquee1 = nullptr;  // the scrolling bottom banner above it
    QLabel *Image3 = nullptr;                  // holds the bottom banner (hidden)
    TAnimationPlayer *RxGIFAnimator1Movie = nullptr;   // the server's animated banner in the header
    TAnimationPlayer *RxGIFAnimator2Movie = nullptr;   // the animated strip under the search row

    // Start-up steps; they run on the worker of the start-up loads, one after another.
    static void LoadNewsLine(const QPointer<TMainBanners> &self);
    static void BannerREsimAl(const QPointer<TMainBanners> &self);
    static void BannerREsimAlUst(const QPointer<TMainBanners> &self);
    static void BannerREsimAlAlt(const QPointer<TMainBanners> &self);
    static void AcilisReklamAdetAl(const QPointer<TMainBanners> &self);
    static void BalonYaz(const QPointer<TMainBanners> &self);
    // The owner-drawn item of TickerMarquee1: a copy of the bottom banner (marquee thread).
    void TickerMarquee1DrawItem(TTickerMarquee *Sender, TMarqueeItem *Item, QImage &Bitmap);

signals:
    // The server counted adverts for the opening-adverts window.
    void AdvertCount(int adet);
    // The counts of the basket, new-stock, campaign and balances tabs.
    void Counters(int sepet, int yeniler, int kampanyali, const QString &bakiyeler);

private:
    void ShowNewsLine(const QString &text);
    // The banners arrive decoded (the worker decodes them) and at the size they are shown.
    void ShowBannerTop(TAnimation &animation);
    void ShowBannerStrip(TAnimation &animation);
    void ClearBannerStrip();
    void ShowBannerBottom(QImage image);
    // The height the banner strip and the bottom banner may take together: what the screen's
    // available height leaves once the window's frame and its other regions have their least height.
    int BannerRoom() const;
    // The height a picture of the given height gets in the strip or the bottom banner: its own,
    // but no more than the room the other banner leaves.
    int StripHeight(int pictureHeight) const;
    int BottomBannerHeight(int pictureHeight) const;
    static constexpr int kTitleBarAllowance = 30;

    TForm1 *FForm;
    std::shared_ptr<TBannerPicture> FBannerBottom;  // shared with the marquee's thread
    QTimer *FHeaderAnimation = nullptr;  // turns the header's own picture until the server's banner
    int FHeaderFrame = 0;
};
