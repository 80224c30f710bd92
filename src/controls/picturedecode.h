#pragma once
// Decoding of the pictures that come from outside (the server's banners and stock pictures, the
// web host's pictures, the adverts, files named by the news line), with a bound on the work each
// one may take: a broken or hostile picture is refused, or cut short, instead of holding a thread
// for minutes or filling the memory. The functions touch no widget and may run on any thread;
// the windows run them off the user-interface thread.
//
// Bounds: at most kMaxPixels pixels, a JPEG of at most kMaxJpegScans scans; an animation keeps
// at most kMaxFrames frames, kMaxFrameBytes bytes of frames and kAnimationBudgetMs of decoding.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QTimer>
#include <functional>

class QLabel;

namespace picturedecode {
constexpr qint64 kMaxPixels = 36'000'000;   // 6000 x 6000
// Encoders write a dozen scans at most; each scan is one more pass over the whole picture.
constexpr int kMaxJpegScans = 100;
constexpr int kMaxFrames = 250;
constexpr qint64 kMaxFrameBytes = 48 * 1024 * 1024;
constexpr int kAnimationBudgetMs = 3000;
// Frames that ask for less than this are shown for kDefaultFrameDelayMs, as browsers do: a delay
// of 0 means "as fast as possible", which would keep a core busy for a banner.
constexpr int kMinFrameDelayMs = 20;
constexpr int kDefaultFrameDelayMs = 100;
}  // namespace picturedecode

// The number of scans of a JPEG stream, counted up to limit + 1 (0 for bytes that are no JPEG).
int JpegScanCount(const QByteArray &bytes, int limit);

// Decodes a still picture within the bounds. format names the reader ("jpeg", "png", "bmp"...),
// which is chosen as QImage::loadFromData chooses it; strict: that reader only. An empty format
// leaves the choice to the content. A null image for bytes that do not decode or break a bound.
QImage DecodePicture(const QByteArray &bytes, const QByteArray &format, bool strict = false);

// An animation decoded ahead of showing: its frames at the size they are shown and the delay
// after each.
struct TAnimation {
    QList<QImage> Frames;
    QList<int> DelaysMs;
    int LoopCount = -1;   // -1 for ever, else the number of repeats after the first round
    bool IsEmpty() const { return Frames.isEmpty(); }
    QSize FrameSize() const { return Frames.isEmpty() ? QSize() : Frames.first().size(); }
};

// Decodes the frames of a GIF within the bounds. fit answers, for the picture's size, the size
// to show the frames at (an empty size: not shown); it is asked once, before the first frame is
// decoded, on the calling thread. Empty when the bytes are no GIF, the first frame does not decode
// or fit refuses.
TAnimation DecodeAnimation(const QByteArray &gif, const std::function<QSize(QSize)> &fit);

// Plays an animation on a label: frame after frame, each for its delay, round after round. Lives
// on the user-interface thread; painting a prepared frame is all each step does.
class TAnimationPlayer : public QObject {
    Q_OBJECT
public:
    TAnimationPlayer(TAnimation animation, QLabel *target, QObject *parent = nullptr);

    void Start();   // shows the first frame and runs
    void Stop();
    bool IsRunning() const { return FTimer.isActive(); }
    int FrameCount() const { return int(FFrames.size()); }
    int CurrentFrame() const { return FCurrent; }
    QSize FrameSize() const;

private:
    void Show(int frame);
    void Next();

    QLabel *FTarget;
    QList<QPixmap> FFrames;
    QList<int> FDelays;
    int FLoopCount;
    int FLoopsDone = 0;
    int FCurrent = 0;
    QTimer FTimer;
};
