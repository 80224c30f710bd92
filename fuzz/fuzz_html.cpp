// The HTML subset of the news line and the announcements: one input is the document text (UTF-8).
// It is parsed, measured and drawn into a small picture with its links, as the marquee renders an
// HTML item; pictures named by the document are handed out by the same kind of handler the
// marquee uses. A DUR pause never waits here.
#include "MiniHTML.h"
#include "fuzzsupport.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>

namespace {

// Pictures the document may name: an empty one for "yok" and for names starting with "x", small
// ones otherwise, their size taken from the name.
void GetImage(TMiniHTML *, const QString &URI, QImage &Image)
{
    if (URI.isEmpty() || URI == QLatin1String("yok") || URI.startsWith(u'x'))
        return;
    const int side = 1 + int(qHash(URI) % 24);
    Image = QImage(side, side + 1, QImage::Format_ARGB32);
    Image.fill(QColor(200, 40, 40));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TMiniPause noPause;
    static const bool interrupted = (noPause.Interrupt(), true);
    (void)interrupted;

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TMiniHTML document(text);
    document.SetOnGetImage(GetImage);
    (void)document.InnerText();
    (void)document.OuterHTML();

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    QSize extent;
    {
        TMeasureCanvas measure;
        measure.Font = PixelSizedFont(font);
        measure.Pause = &noPause;
        extent = document.Extend(measure);
    }
    QImage target(160, 40, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    TMiniCanvas canvas(&target);
    canvas.Font = PixelSizedFont(font);
    canvas.FontColor = clBlack;
    canvas.BrushColor = clWhite;
    canvas.BrushStyle = Qt::SolidPattern;
    canvas.TextFlags = size > 0 && data[0] % 2 ? tfRtlReading : 0;
    canvas.Pause = &noPause;
    TMiniLinks links;
    // Drawn where it fits and shifted so that the end of a long line lands in the picture too.
    document.DrawWithLinks(canvas, QRect(2, 0, std::max(extent.width(), 1), std::max(extent.height(), 40)), links);
    document.DrawWithLinks(canvas, QRect(160 - extent.width(), 0, std::max(extent.width(), 1), 40), links);
    for (int i = 0; i < links.Count(); ++i)
        (void)links.IndexOfLinkAt(links.GetBounds(i).x(), links.GetBounds(i).y());
    // Qt trims its font cache on a timer of the thread's event loop, as the program's loop does.
    QCoreApplication::processEvents();
    return 0;
}
