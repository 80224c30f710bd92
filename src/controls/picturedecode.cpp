#include "picturedecode.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>

using namespace picturedecode;

namespace {

// The largest picture in bytes, as the readers count their allocations (in megabytes).
constexpr int kAllocationLimitMb = int(kMaxPixels * 4 / (1024 * 1024)) + 1;

bool TooManyPixels(const QSize &size)
{
    return size.isValid() && qint64(size.width()) * size.height() > kMaxPixels;
}

void Bound(QImageReader &reader, bool strict)
{
    if (strict) {
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
    }
    reader.setAllocationLimit(kAllocationLimitMb);
}

}  // namespace

int JpegScanCount(const QByteArray &bytes, int limit)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return 0;
    int scans = 0;
    qsizetype p = 2;
    while (p + 1 < n) {
        if (b[p] != 0xFF) {
            ++p;   // not at a marker: a broken stream, read on as a decoder would
            continue;
        }
        const uchar marker = b[p + 1];
        if (marker == 0xFF) {   // fill byte
            ++p;
            continue;
        }
        p += 2;
        if (marker == 0xD9)   // end of image
            break;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0x00)
            continue;   // restart markers and the like carry no length
        if (p + 1 >= n)
            break;
        const qsizetype length = (qsizetype(b[p]) << 8) | b[p + 1];
        p += length;
        if (marker != 0xDA)
            continue;
        if (++scans > limit)
            break;
        // The scan's coded data runs to the next marker that is neither a stuffed 0xFF 0x00 nor
        // a restart marker.
        while (p + 1 < n) {
            if (b[p] == 0xFF && b[p + 1] != 0x00 && !(b[p + 1] >= 0xD0 && b[p + 1] <= 0xD7)) {
                if (b[p + 1] == 0xFF) {
                    ++p;
                    continue;
                }
                break;
            }
            ++p;
        }
    }
    return scans;
}

QImage DecodePicture(const QByteArray &bytes, const QByteArray &format, bool strict)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    Bound(reader, strict && !format.isEmpty());
    if (TooManyPixels(reader.size()))
        return {};
    // Judged by the bytes, whatever reader is named: a reader may fall back to the JPEG one.
    if (JpegScanCount(bytes, kMaxJpegScans) > kMaxJpegScans)
        return {};
    return reader.read();
}

TAnimation DecodeAnimation(const QByteArray &gif, const std::function<QSize(QSize)> &fit)
{
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    Bound(reader, true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || TooManyPixels(size))
        return {};
    const QSize target = fit ? fit(size) : size;
    if (target.isEmpty())
        return {};
    TAnimation animation;
    animation.LoopCount = reader.loopCount();
    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    while (animation.Frames.size() < kMaxFrames && clock.elapsed() < kAnimationBudgetMs) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        const int delay = reader.nextImageDelay();
        if (frame.size() != target)
            frame = frame.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        frame.convertTo(QImage::Format_ARGB32_Premultiplied);
        bytes += frame.sizeInBytes();
        if (bytes > kMaxFrameBytes && !animation.IsEmpty())
            break;
        animation.Frames << frame;
        animation.DelaysMs << (delay < kMinFrameDelayMs ? kDefaultFrameDelayMs : delay);
    }
    return animation;
}

TAnimationPlayer::TAnimationPlayer(TAnimation animation, QLabel *target, QObject *parent)
    : QObject(parent), FTarget(target), FDelays(std::move(animation.DelaysMs)), FLoopCount(animation.LoopCount)
{
    for (QImage &frame : animation.Frames)
        FFrames << QPixmap::fromImage(std::move(frame));
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TAnimationPlayer::Next);
}

QSize TAnimationPlayer::FrameSize() const
{
    return FFrames.isEmpty() ? QSize() : FFrames.first().size();
}

void TAnimationPlayer::Start()
{
    FLoopsDone = 0;
    if (!FFrames.isEmpty())
        Show(0);
}

void TAnimationPlayer::Stop()
{
    FTimer.stop();
}

void TAnimationPlayer::Show(int frame)
{
    FCurrent = frame;
    FTarget->setPixmap(FFrames[frame]);
    if (FFrames.size() > 1)
        FTimer.start(FDelays[frame]);
}

void TAnimationPlayer::Next()
{
    int next = FCurrent + 1;
    if (next == FFrames.size()) {
        // A loop count of n plays n rounds after the first; -1 plays for ever.
        if (FLoopCount >= 0 && ++FLoopsDone > FLoopCount)
            return;
        next = 0;
    }
    Show(next);
}
