// The pictures the client takes from outside. The first byte chooses the reader, the rest is the
// picture's bytes:
//   0-5  the URL picture control (TAsyncResim) with a Content-Type chosen by the byte;
//   6    the header banner and the strip (GIF animation, every frame it keeps);
//   7    the bottom banner (any format Qt reads);
//   8    an advert's picture, the bytes sent as hexadecimal text;
//   9    an advert's picture as raw text (mostly not hexadecimal);
//   10+  an HTML picture file named with an extension (news line and announcements);
// each behind the banner stream rule (announced size, cap). A picture that does not decode must
// leave the picture as it was.
#include "MiniHTML.h"
#include "asyncresimu.h"
#include "fuzzsupport.h"
#include "main/acilisreklamu.h"
#include "main/bannerresim.h"
#include "picturedecode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

const char *const kContentTypes[] = {"image/png", "image/bmp", "IMAGE/JPEG", "image/jpg", "image/gif", "image/png; charset=x"};
const char *const kExtensions[] = {"gif", "jpg", "png", "bmp", "ico", "tif"};

QString TempPath(const char *extension)
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tolvar-fuzz-XXXXXX"));
    }
    return dir->filePath(QStringLiteral("resim.") + QLatin1String(extension));
}

// A picture that stands before each load; a failed load must leave it.
QImage Before()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    return image;
}

void Check(bool loaded, const QImage &picture)
{
    if (!loaded && picture != Before())
        __builtin_trap();  // a failed load changed the picture
    if (loaded && picture.isNull())
        __builtin_trap();  // a load reported as done left no picture
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int reader = data[0];
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // As the server sends a banner: the announced size is the stream's own.
    const std::optional<QByteArray> stream = BannerBytes(bytes, bytes.size());

    if (reader < 6) {
        static TAsyncResim *control = new TAsyncResim;
        control->SetPicture(Before());
        QBuffer body(&bytes);
        body.open(QIODevice::ReadOnly);
        const bool loaded = control->LoadPictureFromStream(QString::fromLatin1(kContentTypes[reader]), body);
        Check(loaded, control->Picture());
    } else if (reader == 6) {
        if (!stream)
            return 0;
        const TAnimation animation = DecodeAnimation(*stream, [](QSize) { return QSize(409, 92); });
        if (animation.Frames.size() != animation.DelaysMs.size() || animation.Frames.size() > picturedecode::kMaxFrames)
            __builtin_trap();
        for (const QImage &frame : animation.Frames)
            if (frame.size() != QSize(409, 92))
                __builtin_trap();
    } else if (reader == 7) {
        if (!stream)
            return 0;
        QImage picture = Before();
        Check(BottomBannerPicture(*stream, picture), picture);
    } else if (reader == 8 || reader == 9) {
        const QString hex = reader == 8 ? QString::fromLatin1(bytes.toHex()) : QString::fromLatin1(bytes);
        QImage picture = Before();
        Check(AdvertPicture(hex, picture), picture);
    } else {
        const QString path = TempPath(kExtensions[reader % std::size(kExtensions)]);
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 0;
            f.write(bytes);
        }
        QImage picture = Before();
        Check(LoadPictureFile(path, picture), picture);
    }
    return 0;
}
