// Measuring and drawing the HTML subset into images, its links and its pictures.
#include "MiniHTML.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

// Builds the test family at a size given in points through SetFontSize. The fontSizes case expects
// the pixel size that results to be points × 96 / 72, so 12 points gives 16 px.
QFont TestFont(int Points)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    SetFontSize(font, Points);
    return font;
}

// Measures against a 1×1 RGB32 image instead of the screen, so the advance follows the resolution
// of an image paint device, like the images the tests draw into.
int Advance(const QFont &Font, const QString &Text)
{
    QImage surface(1, 1, QImage::Format_RGB32);
    return QFontMetrics(Font, &surface).horizontalAdvance(Text);
}

// Line height measured on the same kind of image device as Advance, so heights compare exactly
// with boxes drawn into QImages.
int LineHeight(const QFont &Font)
{
    QImage surface(1, 1, QImage::Format_RGB32);
    return QFontMetrics(Font, &surface).height();
}

// Bounding box of the pixels that differ from Background.
QRect InkBox(const QImage &Image, QRgb Background)
{
    // Starts as a null rectangle and unites one pixel at a time, so it stays invalid when every
    // pixel equals Background. The tests use isValid() as "something was drawn here". Cost is one
    // pixel() call per pixel.
    QRect box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixel(x, y) != Background)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage Blank(int Width, int Height)
{
    // RGB32 filled with Qt::white reads back as qRgb(255, 255, 255), the background every InkBox
    // call compares against.
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Draws Html into Image with the test font on a white background; returns the link list.
void Render(const QString &Html, QImage &Image, const QRect &Rect, TMiniLinks &Links, int Points = 12,
            TMiniHTML::TGetImageEvent OnImage = {})
{
    // A new document is built for each call, so nothing from an earlier Render carries over. Only
    // the picture handler passed in, or none, is used.
    TMiniHTML document(Html);
    document.SetOnGetImage(std::move(OnImage));
    TMiniCanvas canvas(&Image);
    canvas.Font = TestFont(Points);
    canvas.BrushColor = clWhite;
    canvas.BrushStyle = Qt::SolidPattern;
    document.DrawWithLinks(canvas, Rect, Links);
}

} // namespace

// QtTest runs initTestCase first and then the other private slots in declaration order.
// fontSizes_data feeds its rows to fontSizes, which runs once per row.
class TestMiniHTMLRender : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void widthsAddUp();
    void fontSizes_data();
    void fontSizes();
    void lineBreaksAreBlanks();
    void supAndSubPlacement();
    void bgcolorOnlyBehindItsRuns();
    void pictureWithSpaces();
    void pictureAsksOnceAndClamps();
    void rightToLeftOrder();
    void linkBoxEqualsDrawnText();
    void linkAfterRightToLeftElement();
    void linksOnlyWithHref();
    void indexOfLinkAtEdges();
    void canvasIsLeftAsFound();
    void durPausesOnlyWhenDrawing();
    void pictureFileChecks();
};

// Registers the regular and bold faces of the test family from the system font folder. The helpers
// and the documents must resolve the same family for any metric comparison to hold, so the run
// stops here if a face is missing.
void TestMiniHTMLRender::initTestCase()
{
    const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    QVERIFY(QFontDatabase::addApplicationFont(path + QStringLiteral("DejaVuSans.ttf")) >= 0);
    QVERIFY(QFontDatabase::addApplicationFont(path + QStringLiteral("DejaVuSans-Bold.ttf")) >= 0);
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));
}

// Checks that a line's width is the sum of its runs' advances, each in its own font. For example,
// the width equals advance("Fren ") + bold advance("balatası") + advance(" stokta"). The height is
// the larger of the normal and bold line heights.
void TestMiniHTMLRender::widthsAddUp()
{
    const QFont normal = TestFont(12);
    QFont bold = normal;
    bold.setBold(true);
    TMiniHTML document(QStringLiteral("Fren <b>balatası</b> stokta"));
    TMeasureCanvas canvas;
    canvas.Font = normal;
    const QSize size = document.Extend(canvas);
    QCOMPARE(size.width(), Advance(normal, QStringLiteral("Fren ")) + Advance(bold, QStringLiteral("balatası"))
                               + Advance(normal, QStringLiteral(" stokta")));
    QCOMPARE(size.height(), std::max(LineHeight(normal), LineHeight(bold)));

    // Drawn runs follow one another: each link box starts where the previous one ends.
    QImage image = Blank(size.width() + 20, 40);
    TMiniLinks links;
    // One link per run, so each link box shows exactly where its run was drawn.
    Render(QStringLiteral("<a href=1>Fren </a><a href=2><b>balatası</b></a><a href=3> stokta</a>"), image,
           QRect(0, 0, image.width(), 40), links);
    QCOMPARE(links.Count(), 3);
    QCOMPARE(links.GetBounds(1).left(), links.GetBounds(0).left() + links.GetBounds(0).width());
    QCOMPARE(links.GetBounds(2).left(), links.GetBounds(1).left() + links.GetBounds(1).width());
    // The rectangle starts at x = 0, so the last box must end at the measured width.
    QCOMPARE(links.GetBounds(2).left() + links.GetBounds(2).width(), size.width());
    const QRect ink = InkBox(image, qRgb(255, 255, 255));
    // Allows up to two pixels past the measured width, because glyph ink may overhang the advance.
    QVERIFY(ink.left() >= 0 && ink.right() < size.width() + 2);
}

void TestMiniHTMLRender::fontSizes_data()
{
    // Each row gives a base size in points, the markup, and the point size expected after applying
    // styles. Signed sizes add to the base (10 + 2 = 12, 10 − 3 = 7), and a bare number replaces
    // it. A value that is not a number leaves the base unchanged. Results are held between 1 and
    // 200.
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("points");
    QTest::newRow("+2") << 10 << "<font size=+2>x</font>" << 12;
    QTest::newRow("-3") << 10 << "<font size=-3>x</font>" << 7;
    QTest::newRow("14") << 10 << "<font size=14>x</font>" << 14;
    QTest::newRow("x") << 10 << "<font size=x>x</font>" << 10;
    QTest::newRow("+x adds nothing") << 10 << "<font size=+x>x</font>" << 10;
    QTest::newRow("huge") << 10 << "<font size=500>x</font>" << 200;
    QTest::newRow("below one") << 10 << "<font size=-50>x</font>" << 1;
    QTest::newRow("small") << 9 << "<small>x</small>" << 7;
    QTest::newRow("big") << 9 << "<big>x</big>" << 11;
    QTest::newRow("sup") << 9 << "<sup>x</sup>" << 6;
    QTest::newRow("sub") << 9 << "<sub>x</sub>" << 6;
    QTest::newRow("sup inside small") << 9 << "<small><sup>x</sup></small>" << 5;
    // SMALL scales by three quarters, as 18 × 3/4 = 13.5 shows, and 9 gives 6.75 → 7. SUP and SUB
    // scale by 70/100: 9 → 6.3 → 6, and inside SMALL 7 → 4.9 → 5.
    QTest::newRow("18 points") << 18 << "<small>x</small>" << 14; // 13.5 rounds away from zero
}

void TestMiniHTMLRender::fontSizes()
{
    QFETCH(int, base);
    QFETCH(QString, html);
    QFETCH(int, points);
    TMiniHTML document(html);
    TMeasureCanvas canvas;
    canvas.Font = TestFont(base);
    // Walk down to the text, applying each element's style as drawing does.
    TMiniHTMLNode *node = document.GetChildren(0);
    // Applies each element's style to one canvas in turn, so nested styles compound, as in the SUP
    // inside SMALL row.
    for (;;) {
        node->ApplyTagStyle(canvas);
        if (!node->HasChildren())
            break;
        node = node->GetChildren(0);
    }
    QCOMPARE(FontSize(canvas.Font), points);
    QCOMPARE(canvas.Font.pixelSize(), MulDiv(points, 96, 72));
    // The run measures in that size.
    TMeasureCanvas fresh;
    fresh.Font = TestFont(base);
    QCOMPARE(document.Extend(fresh).height(), LineHeight(canvas.Font));
}

void TestMiniHTMLRender::lineBreaksAreBlanks()
{
    TMeasureCanvas canvas;
    canvas.Font = TestFont(12);
    TMiniHTML broken(QStringLiteral("a\r\nb"));
    TMiniHTML blanks(QStringLiteral("a  b"));
    QCOMPARE(broken.Extend(canvas), blanks.Extend(canvas));
    QImage one = Blank(100, 30), two = Blank(100, 30);
    TMiniLinks links;
    Render(QStringLiteral("a\r\nb"), one, one.rect(), links);
    Render(QStringLiteral("a  b"), two, two.rect(), links);
    QCOMPARE(one, two);
}

void TestMiniHTMLRender::supAndSubPlacement()
{
    const QFont font = TestFont(12);
    QFont small = font;
    // The script size is 70/100 of the base: 12 → 8.4 → 8 points, the height hs used for the SUP
    // and SUB boxes.
    SetFontSize(small, MulDiv(12, 70, 100));
    const int h = LineHeight(font), hs = LineHeight(small);
    QImage image = Blank(300, 60);
    TMiniLinks links;
    const QRect rect(0, 5, 300, 50);
    // Each run is its own link, so the four boxes give the vertical place of normal, SUP, SUB and
    // normal text.
    Render(QStringLiteral("<a href=n>N</a><sup><a href=p>p</a></sup><sub><a href=b>b</a></sub><a href=m>M</a>"), image,
           rect, links);
    QCOMPARE(links.Count(), 4);
    // Normal text is centred in the 50 px height starting at y = 5, so its top is 5 + (50 − h) /
    // 2.
    QCOMPARE(links.GetBounds(0).top(), 5 + (50 - h) / 2);
    QCOMPARE(links.GetBounds(1).top(), 5);                 // touches the top
    QCOMPARE(links.GetBounds(1).height(), hs);
    QCOMPARE(links.GetBounds(2).top() + hs, 55);           // touches the bottom
    QCOMPARE(links.GetBounds(3).top(), links.GetBounds(0).top());
    // The glyphs lie inside their boxes.
    for (int i = 0; i < 4; ++i) {
        const QRect box = links.GetBounds(i);
        QImage part = image.copy(box.adjusted(0, 0, 0, 0));
        QVERIFY2(InkBox(part, qRgb(255, 255, 255)).isValid(), qPrintable(links.GetLinks(i)));
    }
    const QRect ink = InkBox(image, qRgb(255, 255, 255));
    // All ink stays within y 5..54, even for the raised and lowered runs.
    QVERIFY(ink.top() >= 5 && ink.bottom() < 55);
}

void TestMiniHTMLRender::bgcolorOnlyBehindItsRuns()
{
    QImage image = Blank(300, 40);
    TMiniLinks links;
    Render(QStringLiteral("ab<font bgcolor=#00FF00><a href=g>cd</a></font>ef"), image, image.rect(), links);
    const QRect run = links.GetBounds(0);
    const QRgb green = qRgb(0, 255, 0);
    int inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == green) {
                QVERIFY2(run.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++inside;
            }
    // More than a third of the box is green. The two corner pixels are green and the pixel just
    // above is white, so the fill covers the full box and stops at its top edge.
    QVERIFY(inside > run.width() * run.height() / 3);
    QCOMPARE(image.pixel(run.topLeft()), green);
    QCOMPARE(image.pixel(run.bottomRight()), green);
    QCOMPARE(image.pixel(run.left(), run.top() - 1), qRgb(255, 255, 255));
}

void TestMiniHTMLRender::pictureWithSpaces()
{
    QImage red(5, 5, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The handler returns the same 5×5 red image whatever the source. WIDTH and HEIGHT then set
    // the drawn size.
    const auto supply = [red](TMiniHTML *, const QString &, QImage &Image) { Image = red; };
    TMiniHTML document(QStringLiteral("<img src=p width=20 height=10 hspace=4 vspace=3 /><a href=t>x</a>"));
    document.SetOnGetImage(supply);
    TMeasureCanvas measure;
    measure.Font = TestFont(12);
    // 28 × 16 is 20 + 2 × 4 HSPACE by 10 + 2 × 3 VSPACE.
    QCOMPARE(document.GetChildren(0)->Extend(measure), QSize(28, 16));

    QImage image = Blank(100, 40);
    TMiniLinks links;
    Render(document.InnerHTML(), image, image.rect(), links, 12, supply);
    // In a 40 px rectangle the picture top is (40 − 10) / 2 = 15, and its left edge is the HSPACE
    // of 4.
    QCOMPARE(InkBox(image.copy(0, 0, 28, 40), qRgb(255, 255, 255)), QRect(4, 15, 20, 10)); // centred; VSPACE unused
    // The link that follows starts after the picture's full width including both HSPACE margins.
    QCOMPARE(links.GetBounds(0).left(), 28);

    QImage top = Blank(100, 40);
    Render(QStringLiteral("<sup><img src=p width=20 height=10 hspace=4 vspace=3 /></sup>"), top, top.rect(), links, 12, supply);
    // Inside SUP the picture sits at the top, pushed down by VSPACE: y = 3.
    QCOMPARE(InkBox(top, qRgb(255, 255, 255)), QRect(4, 3, 20, 10));
    QImage bottom = Blank(100, 40);
    Render(QStringLiteral("<sub><img src=p width=20 height=10 vspace=3 /></sub>"), bottom, bottom.rect(), links, 12, supply);
    // Inside SUB it sits at the bottom, raised by VSPACE: 40 − 10 − 3 = 27.
    QCOMPARE(InkBox(bottom, qRgb(255, 255, 255)), QRect(0, 40 - 10 - 3, 20, 10));
    QImage rtl = Blank(100, 40);
    Render(QStringLiteral("<span dir=rtl><img src=p width=20 height=10 hspace=4 /></span>"), rtl, rtl.rect(), links, 12, supply);
    // Right to left, it ends HSPACE before the right edge: x = 100 − 20 − 4 = 76.
    QCOMPARE(InkBox(rtl, qRgb(255, 255, 255)), QRect(100 - 20 - 4, 15, 20, 10));
}

void TestMiniHTMLRender::pictureAsksOnceAndClamps()
{
    int asked = 0;
    // In the first two tags the unquoted value keeps the slash, so SRC is "a.png/".
    TMiniHTML document(QStringLiteral("<img src=a.png/></img><img src=a.png/></img><img src=A.png />"
                                      "<img src=a.png width=5000 height=-3 hspace=300 vspace=x />"
                                      "<img width=7 height=2 />"));
    document.SetOnGetImage([&asked](TMiniHTML *, const QString &, QImage &) { ++asked; });
    TMeasureCanvas canvas;
    // Measured twice. The handler must still be asked only once per distinct source.
    document.Extend(canvas);
    document.Extend(canvas);
    QCOMPARE(asked, 4); // "a.png/", "A.png", "a.png" and "" (no SRC): case-sensitive, each once
    // Expects WIDTH 5000 held to 4096 and HSPACE 300 held to 256 on each side. The negative HEIGHT
    // and non-numeric VSPACE give 0. The handler supplies nothing, so the size comes from the
    // attributes alone.
    QCOMPARE(document.GetChildren(3)->Extend(canvas), QSize(4096 + 2 * 256, 0));
    QCOMPARE(document.GetChildren(4)->Extend(canvas), QSize(7, 2));
    QCOMPARE(asked, 4);
}

// Checks that DIR is read without regard to case and that a right-to-left element lays its
// children out from the right edge.
void TestMiniHTMLRender::rightToLeftOrder()
{
    QImage image = Blank(400, 40);
    TMiniLinks links;
    Render(QStringLiteral("<span dir=RTL><a href=1>bir</a><a href=2>iki</a><b dir=ltr><a href=3>üç</a>"
                          "<a href=4>dört</a></b></span>"),
           image, image.rect(), links);
    QCOMPARE(links.Count(), 4);
    const QFont font = TestFont(12);
    const int w1 = Advance(font, QStringLiteral("bir")), w2 = Advance(font, QStringLiteral("iki"));
    QCOMPARE(links.GetBounds(0).left() + links.GetBounds(0).width(), 400); // first child at the right edge
    QCOMPARE(links.GetBounds(0).width(), w1);
    // The second child ends where the first begins: 400 − w1.
    QCOMPARE(links.GetBounds(1).left() + links.GetBounds(1).width(), 400 - w1);
    QCOMPARE(links.GetBounds(1).width(), w2);
    // The LTR element sits in the remaining rectangle, left to right from its left edge.
    QCOMPARE(links.GetBounds(2).left(), 0);
    QCOMPARE(links.GetBounds(3).left(), links.GetBounds(2).width());
    // Each run is drawn in its box.
    for (int i = 0; i < 4; ++i)
        QVERIFY(InkBox(image.copy(links.GetBounds(i)), qRgb(255, 255, 255)).isValid());
}

void TestMiniHTMLRender::linkBoxEqualsDrawnText()
{
    const QFont font = TestFont(12);
    QFont small = font;
    // Nine points is what SMALL gives on the 12-point base: three quarters.
    SetFontSize(small, 9);
    const QRect rect(10, 20, 300, 40);
    QImage image = Blank(400, 100);
    TMiniLinks links;
    Render(QStringLiteral("<small>aa</small><a href=\"https://tolvar.example/\">bağlantı</a>"), image, rect, links);
    const int h = LineHeight(font);
    QCOMPARE(links.Count(), 1);
    QCOMPARE(links.GetLinks(0), QStringLiteral("https://tolvar.example/"));
    // Expects the box to start after "aa" in the small font, be vertically centred on the normal
    // line height inside the rectangle, and be as wide as the link text in the normal font.
    QCOMPARE(links.GetBounds(0),
             QRect(10 + Advance(small, QStringLiteral("aa")), 20 + (40 - h) / 2, Advance(font, QStringLiteral("bağlantı")), h));
    // The link's box holds the drawing of its text and nothing of the SMALL text.
    const QImage alone = [&] {
        QImage other = Blank(400, 100);
        TMiniLinks none;
        Render(QStringLiteral("<small>aa</small>"), other, rect, none);
        return other;
    }();
    const QRect box = links.GetBounds(0);
    QVERIFY(InkBox(image.copy(box), qRgb(255, 255, 255)).isValid());
    QVERIFY(!InkBox(alone.copy(box), qRgb(255, 255, 255)).isValid());

    // Collecting alone gives the same region as drawing with links.
    TMiniHTML document(QStringLiteral("<small>aa</small><a href=\"https://tolvar.example/\">bağlantı</a>"));
    TMeasureCanvas canvas;
    canvas.Font = font;
    TMiniLinks collected;
    // CollectLinks on a measuring canvas must report one link and the same region that drawing
    // recorded.
    QCOMPARE(document.CollectLinks(canvas, rect, collected), 1);
    QCOMPARE(collected.GetRegions(0), links.GetRegions(0));
}

void TestMiniHTMLRender::linkAfterRightToLeftElement()
{
    // A right-to-left element inside left-to-right text is drawn at the right edge, and the
    // line goes on after its width; the link that follows is found where it is drawn.
    const QFont font = TestFont(12);
    QImage image = Blank(300, 40);
    TMiniLinks links;
    Render(QStringLiteral("<span dir=rtl>ab</span><a href=x>cd</a>"), image, image.rect(), links);
    const int wab = Advance(font, QStringLiteral("ab"));
    // Although "ab" is drawn at the right edge, the line still advances by its width before the
    // link.
    QCOMPARE(links.GetBounds(0).left(), wab);
    QCOMPARE(links.GetBounds(0).width(), Advance(font, QStringLiteral("cd")));
    QVERIFY(InkBox(image.copy(links.GetBounds(0)), qRgb(255, 255, 255)).isValid());
    QVERIFY(InkBox(image.copy(300 - wab, 0, wab, 40), qRgb(255, 255, 255)).isValid()); // "ab" at the right

    // A link that is itself right to left is found at the right edge, where its text is.
    TMiniLinks own;
    QImage other = Blank(300, 40);
    Render(QStringLiteral("x<a href=r dir=rtl>cd</a>"), other, other.rect(), own);
    // A link with its own right-to-left direction must end at the rectangle's right edge, x = 300.
    QCOMPARE(own.GetBounds(0).left() + own.GetBounds(0).width(), 300);
}

void TestMiniHTMLRender::linksOnlyWithHref()
{
    QImage image = Blank(300, 40);
    TMiniLinks links;
    // An anchor with no HREF, one with an empty HREF, and one nested inside an anchor that has an
    // HREF must add no link.
    Render(QStringLiteral("<a>a</a><a href=\"\">b</a><a href=out>c<a href=in>d</a>e</a>"), image, image.rect(), links);
    QCOMPARE(links.Count(), 1);
    QCOMPARE(links.GetLinks(0), QStringLiteral("out"));
    const QFont font = TestFont(12);
    const auto w = [&font](const char *Text) { return Advance(font, QString::fromUtf8(Text)); };
    QCOMPARE(links.GetBounds(0).left(), w("a") + w("b"));
    // The outer link's box covers all three runs c, d and e, starting after "a" and "b".
    QCOMPARE(links.GetBounds(0).width(), w("c") + w("d") + w("e"));
}

void TestMiniHTMLRender::indexOfLinkAtEdges()
{
    TMiniLinks links;
    // The first box covers x 10..29 and y 10..14. The second covers x 25..44, so x 25..29 lies in
    // both.
    links.Add(QStringLiteral("a"), QRect(10, 10, 20, 5));
    links.Add(QStringLiteral("b"), QRect(25, 10, 20, 5)); // overlaps: the lower index wins
    QCOMPARE(links.IndexOfLinkAt(10, 10), 0);
    QCOMPARE(links.IndexOfLinkAt(9, 10), -1);
    QCOMPARE(links.IndexOfLinkAt(29, 14), 0);
    QCOMPARE(links.IndexOfLinkAt(30, 12), 1); // right edge of the first belongs to the second
    QCOMPARE(links.IndexOfLinkAt(45, 12), -1);
    QCOMPARE(links.IndexOfLinkAt(20, 15), -1); // bottom edge
    QCOMPARE(links.Count(), 2);
    links.Clear();
    QCOMPARE(links.IndexOfLinkAt(10, 10), -1);
}

// Sets every canvas attribute the markup could change, including an extra flag bit beyond
// tfRtlReading. It runs measuring, drawing and link collection, then expects each attribute
// restored.
void TestMiniHTMLRender::canvasIsLeftAsFound()
{
    QImage image = Blank(200, 30);
    TMiniCanvas canvas(&image);
    canvas.Font = TestFont(10);
    canvas.FontColor = RGBColor(1, 2, 3);
    canvas.BrushColor = RGBColor(4, 5, 6);
    canvas.TextFlags = tfRtlReading | 0x10;
    const QFont font = canvas.Font;
    TMiniHTML document(QStringLiteral("<font face=Serif size=+4 color=red bgcolor=blue><b><i><u><s>x</s></u></i></b>"
                                      "<sup dir=ltr>y</sup><sub>z</sub></font>"));
    TMiniLinks links;
    document.Extend(canvas);
    document.Draw(canvas, image.rect());
    document.CollectLinks(canvas, image.rect(), links);
    QCOMPARE(canvas.Font, font);
    QCOMPARE(canvas.FontColor, RGBColor(1, 2, 3));
    QCOMPARE(canvas.BrushColor, RGBColor(4, 5, 6));
    QCOMPARE(canvas.TextFlags, tfRtlReading | 0x10);
}

// Expects DUR to pause only while drawing. Measuring and collecting links stay under 400 ms, while
// one Draw takes at least 495 ms.
void TestMiniHTMLRender::durPausesOnlyWhenDrawing()
{
    TMiniHTML document(QStringLiteral("a<dur/>b"));
    QImage image = Blank(100, 20);
    TMiniCanvas canvas(&image);
    TMiniLinks links;
    QElapsedTimer timer;
    timer.start();
    document.Extend(canvas);
    document.CollectLinks(canvas, image.rect(), links);
    QVERIFY(timer.elapsed() < 400);
    timer.restart();
    document.Draw(canvas, image.rect());
    QVERIFY(timer.elapsed() >= 495);

    // An interrupted pause ends at once, also when it is already waiting.
    TMiniPause pause;
    canvas.Pause = &pause;
    std::thread interrupter([&pause] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pause.Interrupt();
    });
    timer.restart();
    document.Draw(canvas, image.rect());
    interrupter.join();
    document.Draw(canvas, image.rect());
    QVERIFY(timer.elapsed() < 450);
    // PauseWithMessages must reject these arguments with std::out_of_range.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, PauseWithMessages(3600, 0));
}

void TestMiniHTMLRender::pictureFileChecks()
{
    QTemporaryDir dir;
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(picture.save(png));
    QImage loaded;
    // A real PNG with a .png name loads at its stored 6×4 size.
    QVERIFY(LoadPictureFile(png, loaded));
    QCOMPARE(loaded.size(), QSize(6, 4));

    // Named by its extension: a PNG called .jpg does not load, nor does an unknown extension.
    QFile::copy(png, dir.filePath(QStringLiteral("logo.jpg")));
    QFile::copy(png, dir.filePath(QStringLiteral("logo.xyz")));
    QImage other;
    // The same bytes named .jpg or .xyz must fail, so the format is taken from the extension.
    QVERIFY(!LoadPictureFile(dir.filePath(QStringLiteral("logo.jpg")), other));
    QVERIFY(!LoadPictureFile(dir.filePath(QStringLiteral("logo.xyz")), other));
    // Not a regular file, or too large: never read.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    // A directory whose name ends in .png is rejected.
    QVERIFY(!LoadPictureFile(dir.filePath(QStringLiteral("folder.png")), other));
    QFile big(dir.filePath(QStringLiteral("big.png")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // A file one byte over MaxPictureFileSize is rejected without being read, and so is a device
    // path ending in .png.
    QVERIFY(big.resize(MaxPictureFileSize + 1));
    big.close();
    QVERIFY(!LoadPictureFile(big.fileName(), other));
    QVERIFY(!LoadPictureFile(QStringLiteral("/dev/zero.png"), other));
    // After every failed load, the output image is still null.
    QVERIFY(other.isNull());

    // A document without a picture handler reads files itself.
    TMiniHTML document(QStringLiteral("<img src=\"") + png + QStringLiteral("\" />"));
    TMeasureCanvas canvas;
    QCOMPARE(document.Extend(canvas), QSize(6, 4));
}

QTEST_MAIN(TestMiniHTMLRender)
#include "test_minihtml_render.moc"
