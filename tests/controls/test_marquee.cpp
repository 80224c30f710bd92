// Marquee items, their collection and the scrolling on a clock that the test moves.
#include "TickerMarquee.h"

#include "recordingui.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <stdexcept>
#include <thread>

namespace {

// Built on the manual drive, so time moves only through AdvanceClock. Its counters record calls to
// Invalidate, whole-collection changes and single-item changes, and each override then calls the
// base so the marquee behaves as usual.
class TCountingMarquee : public TTickerMarquee {
public:
    explicit TCountingMarquee(QWidget *Parent = nullptr) : TTickerMarquee(Parent, TDrive::Manual) {}
    int Invalidations = 0;
    int AllChanges = 0;
    int ItemChanges = 0;
    void Invalidate() override
    {
        ++Invalidations;
        TTickerMarquee::Invalidate();
    }
    void ItemChanged(TMarqueeItem *Item) override
    {
        // A null item reports a change of the whole collection and goes to AllChanges; any other
        // item goes to ItemChanges.
        ++(Item ? ItemChanges : AllChanges);
        TTickerMarquee::ItemChanged(Item);
    }
};

// A fixed family and size, with the fonts loaded in initTestCase, so the widths the tests compute
// from font metrics match what the marquee renders.
QFont TestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    SetFontSize(font, 12);
    return font;
}

// A marquee on the test's clock, shown, with the test font and black on white.
std::unique_ptr<TCountingMarquee> NewMarquee(int Width, int Height)
{
    auto m = std::make_unique<TCountingMarquee>();
    m->setFont(TestFont());
    QPalette p = m->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    m->setPalette(p);
    m->SetColor(Qt::white);
    m->resize(Width, Height);
    m->show();
    // A window that never becomes exposed only gives a warning; tests that grab the screen then
    // fail at their own comparisons.
    if (!QTest::qWaitForWindowExposed(m.get()))
        qWarning("marquee window not exposed");
    m->AdvanceClock(0);
    return m;
}

// Owner-drawn items as solid blocks: the item's tag is the width, the height is fixed.
void SolidBlocks(TTickerMarquee &Marquee, int Height)
{
    // The bitmap is Tag pixels wide, and its hue is the index times 70 modulo 360 so neighbouring
    // blocks differ: item 2 gets hue 140, item 6 gets 60.
    Marquee.SetOnDrawItem([Height](TTickerMarquee *, TMarqueeItem *Item, QImage &Bitmap) {
        Bitmap = QImage(Item->Tag(), Height, QImage::Format_RGB32);
        Bitmap.fill(QColor::fromHsv((Item->Index() * 70) % 360, 255, 200));
    });
}

// Returns the new item so that callers can chain calls such as SetAlignment on it.
TMarqueeItem *AddItem(TTickerMarquee &Marquee, TMarqueeStyle Style, const QString &Text, int Tag = 0)
{
    TMarqueeItem *item = Marquee.Items()->Add();
    item->SetTag(Tag);
    item->SetText(Text);
    item->SetStyle(Style);
    return item;
}

// Starts the marquee and lets 200 steps pass; then the bounds of the item's first link in the
// control (for an item that came in from the right edge and is still on its way).
QRect LinkInView(TTickerMarquee &Marquee, TMarqueeItem *Item)
{
    Marquee.SetActive(true);
    // At the default 10 ms interval and step 1, this is 200 one-pixel steps, so the newest item's
    // left edge is at width minus 200: x 100 on a 300-wide control.
    Marquee.AdvanceClock(10 * 200);
    QCoreApplication::processEvents();
    Marquee.Lock();
    // Link bounds are relative to the item's bitmap. They are moved by the newest item's position
    // from the right edge and centred vertically: on a height of 30 with an item 18 high, that is
    // down by 6.
    const QRect link = Item->Links()->GetBounds(0).translated(Marquee.width() - Marquee.NewestOffset(),
                                                             (Marquee.height() - Item->GetHeight()) / 2);
    Marquee.Unlock();
    return link;
}

// Paints every item in view from scratch. This is the reference that the scrolled, incremental
// frame must equal.
QImage FullRepaint(TTickerMarquee &Marquee)
{
    QImage image(Marquee.size(), QImage::Format_RGB32);
    QPainter p(&image);
    Marquee.PaintItems(p, image.rect());
    return image;
}

// What the window shows once the posted presentation and the paintings it asks for have run.
QImage Shown(TTickerMarquee &Marquee)
{
    // A single pass would leave the paint that the presentation asks for still queued, so three
    // passes are run before the screen is grabbed.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return Marquee.screen()->grabWindow(Marquee.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

int AverageCharWidth()
{
    QImage surface(1, 1, QImage::Format_RGB32);
    // Measured on an image device, as plainItemSize does, so the value matches the margins the
    // item bitmaps use.
    return QFontMetrics(TestFont(), &surface).averageCharWidth();
}

// Item indices of the appearances in view, from the newest backwards.
QSet<int> AppearancesInView(TTickerMarquee &Marquee)
{
    QSet<int> indices;
    const int n = Marquee.Items()->Count();
    int index = Marquee.NewestIndex();
    // Walks back from the newest appearance, once for each visible one, wrapping past index 0.
    // With 5 items, newest 1 and 3 visible, the set is {1, 0, 4}.
    for (quint32 k = 0; k < Marquee.VisibleCount(); ++k) {
        indices.insert(index);
        index = (index == 0 ? n : index) - 1;
    }
    return indices;
}

} // namespace

class TestMarquee : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Items and collection.
    void sameTextChangesNothing();
    void alignmentUnpreparesOnlyWhenVertical();
    void plainItemSize();
    void linksOnlyFromPreparedHtml();
    void invalidHtmlShownAsText();
    void ownerDrawnWithoutHandler();
    void assignCopiesTextAndStyle();
    void stringsRoundTrip();
    void collectionIndexErrorsReleaseTheLock();
    void insertAndDelete();
    // The marquee.
    void propertyClamps();
    void emptyMarqueeArmsNothing();
    void timerStartsWhenShown();
    void numLoopsOneEndsInactive();
    void numLoopsZeroKeepsCounting();
    void scrolledImageEqualsFullRepaint_data();
    void scrolledImageEqualsFullRepaint();
    void windowShowsThePictureOfAnInnerLine();
    void directions_data();
    void directions();
    void gapsFollowSpacing();
    void resetStartsAgain();
    void orientationRestartsAndKeepsRenderings();
    void verticalResizeRendersAgain();
    void changeOutOfViewRepaintsNothing();
    void lookChangeKeepsTheItemsInView_data();
    void lookChangeKeepsTheItemsInView();
    void failedRenderingStopsUntilTheNextChange();
    void renderingWithTheLockHeldDoesNotPause();
    void showingMatchesTheView();
    void hoverAndClickOnLinks();
    void linksOpenOnlyForWebAndMail();
    void handTypedLinksOpenEncoded_data();
    void handTypedLinksOpenEncoded();
};

void TestMarquee::initTestCase()
{
    // A negative id means the font did not load; failing in initTestCase stops the whole run,
    // because every later width depends on this font.
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0);
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")) >= 0);
}

// Setting the same text and style keeps the rendering and reports nothing. A different text drops
// the rendering and reports exactly one item change.
void TestMarquee::sameTextChangesNothing()
{
    auto m = NewMarquee(300, 30);
    TMarqueeItem *item = AddItem(*m, msText, QStringLiteral("Haber"));
    m->Lock();
    item->Prepare();
    m->Unlock();
    const int changes = m->ItemChanges;
    item->SetText(QStringLiteral("Haber"));
    item->SetStyle(msText);
    QVERIFY(item->Prepared());
    QCOMPARE(m->ItemChanges, changes);
    item->SetText(QStringLiteral("Yeni haber"));
    QVERIFY(!item->Prepared());
    QCOMPARE(m->ItemChanges, changes + 1);
}

// Under the horizontal orientation a new alignment keeps the rendering. Once the orientation is
// vertical, a new alignment drops it.
void TestMarquee::alignmentUnpreparesOnlyWhenVertical()
{
    auto m = NewMarquee(300, 30);
    TMarqueeItem *item = AddItem(*m, msText, QStringLiteral("Haber"));
    m->Lock();
    item->Prepare();
    m->Unlock();
    item->SetAlignment(maLeftOrTop);
    QVERIFY(item->Prepared());
    m->SetOrientation(moVertical);
    QVERIFY(item->Prepared()); // a new orientation keeps the renderings
    item->SetAlignment(maRightOrBottom);
    QVERIFY(!item->Prepared());
}

void TestMarquee::plainItemSize()
{
    auto m = NewMarquee(300, 30);
    TMarqueeItem *item = AddItem(*m, msText, QStringLiteral("Kampanya"));
    QImage surface(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(TestFont(), &surface);
    m->Lock();
    // The width is the text's advance plus one average character, which is half a character of
    // margin on each side. The height is the font height, and the length along the scroll equals
    // the width when horizontal.
    QCOMPARE(item->GetWidth(), fm.horizontalAdvance(QStringLiteral("Kampanya")) + fm.averageCharWidth());
    QCOMPARE(item->GetHeight(), fm.height());
    QCOMPARE(item->GetLength(), item->GetWidth());
    m->Unlock();
    // Drawn with half an average character of margin on the left.
    const QImage &bitmap = item->Bitmap();
    // Starting at the bitmap width, the scan keeps the leftmost non-white column; the range of
    // avg/2 - 1 to avg/2 + 3 allows for the first glyph's side bearing.
    int left = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) != qRgb(255, 255, 255))
                left = std::min(left, x);
    QVERIFY(left >= fm.averageCharWidth() / 2 - 1 && left <= fm.averageCharWidth() / 2 + 3);
}

void TestMarquee::linksOnlyFromPreparedHtml()
{
    auto m = NewMarquee(300, 30);
    TMarqueeItem *html = AddItem(*m, msHTML, QStringLiteral("<a href=\"http://a.example/\">bağlantı</a>"));
    TMarqueeItem *text = AddItem(*m, msText, QStringLiteral("<a href=x>düz</a>"));
    // Filled in advance so the check below shows that a miss clears the out-parameter.
    QString link = QStringLiteral("x");
    QVERIFY(!html->GetLinkAt(10, 10, link));
    QVERIFY(link.isEmpty());
    m->Lock();
    html->Prepare();
    text->Prepare();
    m->Unlock();
    // Bounds are in bitmap coordinates and start after the half-character margin. The right edge
    // is exclusive, so left + width is already outside the link.
    const QRect bounds = html->Links()->GetBounds(0);
    QCOMPARE(bounds.left(), AverageCharWidth() / 2);
    QVERIFY(html->GetLinkAt(bounds.left(), bounds.top(), link));
    QCOMPARE(link, QStringLiteral("http://a.example/"));
    QVERIFY(!html->GetLinkAt(bounds.left() + bounds.width(), bounds.top(), link));
    // A plain-text item never yields links, even when its text holds markup.
    QVERIFY(!text->GetLinkAt(10, 10, link));
}

void TestMarquee::invalidHtmlShownAsText()
{
    // A lone "<" and an element left open: the whole text shows, as a plain item would show it.
    const QStringList texts = {QStringLiteral("<b>Fiyatlar</b> < 100 TL"), QStringLiteral("Kampanya <b>devam ediyor")};
    for (const QString &text : texts) {
        auto m = NewMarquee(300, 30);
        TMarqueeItem *html = AddItem(*m, msHTML, text);
        TMarqueeItem *plain = AddItem(*m, msText, text);
        m->Lock();
        // The HTML item falls back to plain rendering, so its size and bitmap match the plain
        // item's exactly. Its link list is either missing or empty.
        QCOMPARE(html->GetWidth(), plain->GetWidth());
        QCOMPARE(html->GetHeight(), plain->GetHeight());
        m->Unlock();
        QCOMPARE(html->Bitmap(), plain->Bitmap());
        QVERIFY(!html->Links() || html->Links()->Count() == 0);
    }
}

// With no OnDrawItem handler an owner-drawn item has zero size, has no link anywhere, and drawing
// it leaves the white canvas untouched.
void TestMarquee::ownerDrawnWithoutHandler()
{
    auto m = NewMarquee(300, 30);
    TMarqueeItem *item = AddItem(*m, msOwnerDraw, QString());
    m->Lock();
    QCOMPARE(item->GetWidth(), 0);
    QCOMPARE(item->GetHeight(), 0);
    m->Unlock();
    QString link;
    QVERIFY(!item->GetLinkAt(0, 0, link));
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    m->Lock();
    item->Draw(p, 0, 0);
    m->Unlock();
    p.end();
    QCOMPARE(canvas.pixel(0, 0), qRgb(255, 255, 255));
}

void TestMarquee::assignCopiesTextAndStyle()
{
    auto m = NewMarquee(300, 30);
    TMarqueeItem *source = AddItem(*m, msHTML, QStringLiteral("<b>x</b>"), 7);
    source->SetAlignment(maLeftOrTop);
    TMarqueeItem *target = AddItem(*m, msText, QStringLiteral("y"), 3);
    target->SetAlignment(maRightOrBottom);
    // Assign copies only text and style: the target keeps its own alignment and tag, and its
    // display name is the copied text.
    target->Assign(*source);
    QCOMPARE(target->Text(), QStringLiteral("<b>x</b>"));
    QCOMPARE(target->Style(), msHTML);
    QCOMPARE(target->Alignment(), maRightOrBottom);
    QCOMPARE(target->Tag(), 3);
    QCOMPARE(target->GetDisplayName(), QStringLiteral("<b>x</b>"));

    auto other = NewMarquee(100, 20);
    // SetItems copies the whole collection into another marquee. The source's tag 7 arrives as 0,
    // so tags are not carried across.
    other->SetItems(*m->Items());
    QCOMPARE(other->Items()->Count(), 2);
    QCOMPARE(other->Items()->GetItems(0)->Style(), msHTML);
    QCOMPARE(other->Items()->GetItems(0)->Tag(), 0);
}

void TestMarquee::stringsRoundTrip()
{
    auto m = NewMarquee(300, 30);
    AddItem(*m, msText, QStringLiteral("bir"), 5)->SetAlignment(maLeftOrTop);
    AddItem(*m, msOwnerDraw, QStringLiteral("iki"));
    AddItem(*m, msHTML, QStringLiteral("<i>üç</i>"));
    QStringList lines;
    // Only the texts are saved; style, alignment and tag are lost.
    m->Items()->SaveToStrings(lines);
    QCOMPARE(lines, QStringList({QStringLiteral("bir"), QStringLiteral("iki"), QStringLiteral("<i>üç</i>")}));
    const int changes = m->AllChanges;
    const int itemChanges = m->ItemChanges;
    // Loading replaces every item with the given style, centred alignment and tag 0. This reports
    // a single whole-collection change and no item changes.
    m->Items()->LoadFromStrings(lines, msHTML);
    QCOMPARE(m->AllChanges, changes + 1);
    QCOMPARE(m->ItemChanges, itemChanges);
    QStringList again;
    m->Items()->SaveToStrings(again);
    QCOMPARE(again, lines);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m->Items()->GetItems(i)->Style(), msHTML);
        QCOMPARE(m->Items()->GetItems(i)->Alignment(), maCenter);
        QCOMPARE(m->Items()->GetItems(i)->Tag(), 0);
    }
    m->Items()->LoadFromStrings({}, msText);
    QCOMPARE(m->Items()->Count(), 0);
    // Clearing an empty collection reports nothing.
    const int before = m->AllChanges;
    m->Items()->Clear();
    QCOMPARE(m->AllChanges, before);
}

void TestMarquee::collectionIndexErrorsReleaseTheLock()
{
    auto m = NewMarquee(300, 30);
    AddItem(*m, msText, QStringLiteral("a"));
    // Index 1 is past the end of a one-item collection, -1 is negative, and 3 lies beyond the last
    // insert position; each throws std::out_of_range.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m->Items()->GetItems(1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m->Items()->Delete(-1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m->Items()->Insert(3));
    bool locked = false;
    // Taking the lock on another thread would block join for ever if a throwing call had left it
    // held.
    std::thread other([&] {
        m->Lock(); // would wait for ever if an error had left the lock taken
        locked = true;
        m->Unlock();
    });
    other.join();
    QVERIFY(locked);
    // No update bracket is left open by the throwing calls.
    QCOMPARE(m->Items()->UpdateCount(), 0);
}

void TestMarquee::insertAndDelete()
{
    auto m = NewMarquee(300, 30);
    AddItem(*m, msText, QStringLiteral("a"));
    AddItem(*m, msText, QStringLiteral("c"));
    // Insert(1) goes before the old item 1, and the later items are renumbered, so "c" now has
    // index 2.
    m->Items()->Insert(1)->SetText(QStringLiteral("b"));
    QStringList lines;
    m->Items()->SaveToStrings(lines);
    QCOMPARE(lines, QStringList({"a", "b", "c"}));
    QCOMPARE(m->Items()->GetItems(2)->Index(), 2);
    m->Items()->Delete(0);
    m->Items()->SaveToStrings(lines);
    QCOMPARE(lines, QStringList({"b", "c"}));
    // operator[] reaches the same items as GetItems.
    QCOMPARE((*m->Items())[1]->Text(), QStringLiteral("c"));
}

void TestMarquee::propertyClamps()
{
    auto m = NewMarquee(300, 30);
    // In every case checked here the resolution follows interval / 10 rounded down: 10 gives 1, 5
    // gives 0, 1000000 gives 100000.
    QCOMPARE(m->Interval(), 10u);
    QCOMPARE(m->Resolution(), 1u);
    m->SetInterval(5);
    QCOMPARE(m->Interval(), 5u);
    QCOMPARE(m->Resolution(), 0u);
    // The interval is clamped to the range 1 to 1000000, the step to at least 1, spacing to at
    // most 100, and loop spacing to at least 0.
    m->SetInterval(0);
    QCOMPARE(m->Interval(), 1u);
    m->SetInterval(5000000);
    QCOMPARE(m->Interval(), 1000000u);
    QCOMPARE(m->Resolution(), 100000u);
    m->SetStep(0);
    QCOMPARE(m->Step(), quint8(1));
    m->SetSpacing(150);
    QCOMPARE(m->Spacing(), 100);
    m->SetLoopSpacing(-4);
    QCOMPARE(m->LoopSpacing(), 0);
}

// The timer is armed only while the marquee is active and has items. Adding the first item arms
// it, and deleting the last item or deactivating disarms it.
void TestMarquee::emptyMarqueeArmsNothing()
{
    auto m = NewMarquee(300, 30);
    m->SetActive(true);
    QVERIFY(!m->TimerArmed());
    m->AdvanceClock(100);
    QCOMPARE(m->VisibleCount(), 0u);
    AddItem(*m, msText, QStringLiteral("a"));
    QVERIFY(m->TimerArmed());
    m->Items()->Delete(0);
    QVERIFY(!m->TimerArmed());
    AddItem(*m, msText, QStringLiteral("a"));
    m->SetActive(false);
    QVERIFY(!m->TimerArmed());
}

void TestMarquee::timerStartsWhenShown()
{
    // Not built with NewMarquee, so it is never shown until below: an active marquee stays unarmed
    // while hidden.
    TCountingMarquee m;
    AddItem(m, msText, QStringLiteral("a"));
    m.SetActive(true);
    QVERIFY(!m.TimerArmed());
    m.show();
    QVERIFY(m.TimerArmed());
    // After 9 ms no step has run; the 10th ms makes the first step, bringing item 0 in by one
    // pixel.
    m.AdvanceClock(9);
    QCOMPARE(m.VisibleCount(), 0u);
    m.AdvanceClock(1);
    QCOMPARE(m.VisibleCount(), 1u);
    QCOMPARE(m.NewestOffset(), 1);
}

void TestMarquee::numLoopsOneEndsInactive()
{
    auto m = NewMarquee(200, 20);
    SolidBlocks(*m, 10);
    for (int i = 0; i < 3; ++i)
        AddItem(*m, msOwnerDraw, QString(), 30);
    int wraps = 0;
    m->SetOnWrap([&wraps](TTickerMarquee *) { ++wraps; });
    m->SetNumLoops(1);
    m->SetActive(true);
    QSet<int> entered;
    int steps = 0;
    // The 10000-step cap ends the loop even if the marquee never goes inactive.
    while (m->Active() && steps < 10000) {
        m->AdvanceClock(10);
        entered.insert(m->NewestIndex());
        ++steps;
    }
    // Lets any work queued by the last step run before the wraps and the state are checked.
    QCoreApplication::processEvents();
    QVERIFY(!m->Active());
    QCOMPARE(entered, QSet<int>({0, 1, 2}));
    // Each item passes once: three items, two gaps of a full width, and the last one leaving.
    QCOMPARE(steps, 3 * 30 + 2 * 200 + 200);
    QCOMPARE(wraps, 1);
    // The finished run leaves the loop counter at zero, even though one wrap was reported.
    QCOMPARE(m->LoopCount(), 0u);
    QCOMPARE(m->VisibleCount(), 0u);
    QVERIFY(!m->TimerArmed());
    // Starting again begins a new run.
    m->SetActive(true);
    // After a restart the first step brings item 0 in again, so the run starts from the first
    // item.
    m->AdvanceClock(10);
    QCOMPARE(m->VisibleCount(), 1u);
    QCOMPARE(m->NewestIndex(), 0);
}

void TestMarquee::numLoopsZeroKeepsCounting()
{
    auto m = NewMarquee(100, 20);
    SolidBlocks(*m, 10);
    AddItem(*m, msOwnerDraw, QString(), 20);
    AddItem(*m, msOwnerDraw, QString(), 20);
    m->SetSpacing(10);
    m->SetLoopSpacing(20);
    int wraps = 0;
    m->SetOnWrap([&wraps](TTickerMarquee *) { ++wraps; });
    m->SetActive(true);
    // One loop: 20 + 10 + 20 + 20 pixels; the first wrap when the last item has gone past the
    // far edge.
    m->AdvanceClock(10 * (20 + 10 + 20 + 100));
    QCoreApplication::processEvents();
    QCOMPARE(wraps, 1);
    QCOMPARE(m->LoopCount(), 1u);
    // With NumLoops at 0 there is no limit. Each further loop is 20 + 10 + 20 + 20 = 70 pixels, so
    // 210 steps give three more wraps, four in all.
    m->AdvanceClock(10 * 70 * 3);
    QCoreApplication::processEvents();
    QCOMPARE(wraps, 4);
    QCOMPARE(m->LoopCount(), 4u);
    QVERIFY(m->Active());
}

void TestMarquee::scrolledImageEqualsFullRepaint_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("step");
    // Rows cover one-pixel steps, a 7-pixel step, right-to-left layout and the vertical
    // orientation.
    QTest::newRow("horizontal") << int(moHorizontal) << false << 1;
    QTest::newRow("horizontal step 7") << int(moHorizontal) << false << 7;
    QTest::newRow("right to left") << int(moHorizontal) << true << 3;
    QTest::newRow("vertical") << int(moVertical) << false << 2;
}

void TestMarquee::scrolledImageEqualsFullRepaint()
{
    QFETCH(int, orientation);
    QFETCH(bool, rightToLeft);
    QFETCH(int, step);
    auto m = NewMarquee(240, 60);
    if (rightToLeft)
        m->setLayoutDirection(Qt::RightToLeft);
    m->SetOrientation(TMarqueeOrientation(orientation));
    SolidBlocks(*m, 12);
    AddItem(*m, msHTML, QStringLiteral("<font color=red>Fren</font> <b>balata</b> <a href=\"http://x.example\">"
                                       "kampanya</a><sup>1</sup>"));
    AddItem(*m, msOwnerDraw, QString(), 25)->SetAlignment(maLeftOrTop);
    AddItem(*m, msText, QStringLiteral("Düz metin, uzun bir satır olarak akar"))->SetAlignment(maRightOrBottom);
    m->SetSpacing(10);
    m->SetLoopSpacing(30);
    m->SetStep(quint8(step));
    m->SetActive(true);
    // The number of steps is scaled by the step size, so every row scrolls about 1500 pixels: with
    // step 7 that is 214 steps.
    for (int i = 0; i < 1500 / step; ++i) {
        m->AdvanceClock(10);
        const QImage frame = m->Frame();
        QCOMPARE(frame.size(), m->size());
        if (frame != FullRepaint(*m))
            QFAIL(qPrintable(QStringLiteral("step %1 differs").arg(i + 1)));
        // The window catches up with the picture after one step or several.
        if ((i % 9 == 0 || i % 9 == 4 || i % 9 == 5) && Shown(*m) != frame)
            QFAIL(qPrintable(QStringLiteral("the window differs after step %1").arg(i + 1)));
        // When MARQUEE_DUMP is set, every 100th frame is saved as a file for inspection.
        if (qEnvironmentVariableIsSet("MARQUEE_DUMP") && i % 100 == 0)
            frame.save(QStringLiteral("/tmp/mq_%1_%2.png").arg(QTest::currentDataTag()).arg(i));
        if (i == 40) {
            // A change of the look in the middle of the run paints everything again.
            m->SetColor(QColor(250, 250, 200));
        }
    }
    // Scrolling 1500 pixels is enough to finish at least one loop of these three items.
    QVERIFY(m->LoopCount() >= 1);
}

// As in the main window, the line lies inside a window, beside another control: what the window
// shows of it follows the picture after one step or several, also while the control beside it
// is repainted.
void TestMarquee::windowShowsThePictureOfAnInnerLine()
{
    QWidget window;
    window.resize(320, 100);
    auto *label = new QLabel(QStringLiteral("Bakiye"), &window);
    label->setGeometry(0, 0, 320, 40);
    auto *m = new TTickerMarquee(&window, TTickerMarquee::TDrive::Manual);
    m->setFont(TestFont());
    m->SetColor(Qt::white);
    m->setGeometry(10, 50, 300, 40);
    AddItem(*m, msHTML, QStringLiteral("<b>Fren</b> balatası <a href=\"http://x.example\">kampanya</a>"));
    AddItem(*m, msText, QStringLiteral("Siparişleriniz aynı gün kargoda"));
    m->SetSpacing(5);
    m->SetStep(2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    m->SetActive(true);
    for (int i = 0; i < 300; ++i) {
        // Each pass is one, two or three steps of 2 pixels in turn, so the picture moves 2, 4 or 6
        // pixels between checks.
        m->AdvanceClock(10 * (1 + i % 3));
        // At i = 25, 75 and so on, the label beside the line is repainted.
        if (i % 50 == 25)
            label->setText(QStringLiteral("Bakiye %1").arg(i));
        if (i % 4 != 0)
            continue;
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        // The marquee's geometry is relative to the top-level window, so the grabbed window image
        // can be cut to it directly.
        if (shown.copy(m->geometry()) != m->Frame())
            QFAIL(qPrintable(QStringLiteral("the window differs after step %1").arg(i + 1)));
    }
}

void TestMarquee::directions_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("left") << int(moHorizontal) << false;
    QTest::newRow("right to left") << int(moHorizontal) << true;
    QTest::newRow("up") << int(moVertical) << false;
}

void TestMarquee::directions()
{
    QFETCH(int, orientation);
    QFETCH(bool, rightToLeft);
    auto m = NewMarquee(100, 60);
    if (rightToLeft)
        m->setLayoutDirection(Qt::RightToLeft);
    m->SetOrientation(TMarqueeOrientation(orientation));
    m->SetOnDrawItem([](TTickerMarquee *, TMarqueeItem *, QImage &Bitmap) {
        Bitmap = QImage(30, 10, QImage::Format_RGB32);
        Bitmap.fill(Qt::red);
    });
    AddItem(*m, msOwnerDraw, QString());
    m->SetActive(true);
    // The block is 30×10. Horizontally on a 100×60 control it is centred to rows 25 to 34;
    // vertically it is centred to columns 35 to 64.
    m->AdvanceClock(50); // five steps
    const QImage frame = m->Frame();
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    if (orientation == moVertical) {
        // Entering at the bottom, centred across.
        QCOMPARE(frame.pixel(50, 59), red);
        QCOMPARE(frame.pixel(50, 55), red);
        QCOMPARE(frame.pixel(50, 54), white);
        QCOMPARE(frame.pixel(34, 57), white);
        QCOMPARE(frame.pixel(35, 57), red);
    } else if (rightToLeft) {
        // Entering at the left: its right edge has travelled five pixels.
        QCOMPARE(frame.pixel(0, 30), red);
        QCOMPARE(frame.pixel(4, 30), red);
        QCOMPARE(frame.pixel(5, 30), white);
    } else {
        // Entering from the right, five steps show columns 95 to 99, and column 94 is still white.
        QCOMPARE(frame.pixel(99, 30), red);
        QCOMPARE(frame.pixel(95, 30), red);
        QCOMPARE(frame.pixel(94, 30), white);
        QCOMPARE(frame.pixel(97, 24), white);
        QCOMPARE(frame.pixel(97, 25), red);
    }
}

void TestMarquee::gapsFollowSpacing()
{
    // Spacing 5 on a 1000-pixel line: the second item enters 50 pixels after the first.
    auto m = NewMarquee(1000, 20);
    SolidBlocks(*m, 10);
    AddItem(*m, msOwnerDraw, QString(), 30);
    AddItem(*m, msOwnerDraw, QString(), 30);
    m->SetSpacing(5);
    m->SetActive(true);
    m->AdvanceClock(10 * 79);
    QCOMPARE(m->NewestIndex(), 0);
    m->AdvanceClock(10);
    QCOMPARE(m->NewestIndex(), 1);
    QCOMPARE(m->NewestOffset(), 0);

    // With the defaults only one item is in view: the next enters a full width later.
    auto d = NewMarquee(200, 20);
    SolidBlocks(*d, 10);
    AddItem(*d, msOwnerDraw, QString(), 30);
    AddItem(*d, msOwnerDraw, QString(), 30);
    d->SetActive(true);
    // With the full 200-pixel gap, item 1 enters after 30 + 200 = 230 steps.
    d->AdvanceClock(10 * 229);
    QCOMPARE(d->NewestIndex(), 0);
    d->AdvanceClock(10);
    QCOMPARE(d->NewestIndex(), 1); // as the first leaves the far edge
    // Each arrival happens just as the previous item leaves, so for 1000 steps exactly one item is
    // in view.
    for (int step = 0; step < 1000; ++step) {
        d->AdvanceClock(10);
        QCOMPARE(d->VisibleCount(), 1u);
    }
}

void TestMarquee::resetStartsAgain()
{
    auto m = NewMarquee(200, 20);
    SolidBlocks(*m, 10);
    AddItem(*m, msOwnerDraw, QString(), 30);
    AddItem(*m, msOwnerDraw, QString(), 30);
    // With no gap, item 1 enters after 30 steps and is the newest at step 45.
    m->SetSpacing(0);
    m->SetActive(true);
    m->AdvanceClock(10 * 45);
    QCOMPARE(m->NewestIndex(), 1);
    const int invalidations = m->Invalidations;
    // Reset invalidates exactly once and empties the view; the next step starts again at item 0
    // with offset 1, and the frame matches a full repaint.
    m->Reset();
    QCOMPARE(m->Invalidations, invalidations + 1);
    QCOMPARE(m->VisibleCount(), 0u);
    m->AdvanceClock(10);
    QCOMPARE(m->NewestIndex(), 0);
    QCOMPARE(m->NewestOffset(), 1);
    QCOMPARE(m->Frame(), FullRepaint(*m));
}

void TestMarquee::orientationRestartsAndKeepsRenderings()
{
    auto m = NewMarquee(200, 60);
    TMarqueeItem *item = AddItem(*m, msText, QStringLiteral("Haber"));
    m->SetActive(true);
    m->AdvanceClock(100);
    QVERIFY(item->Prepared());
    // The orientation change restarts the view but keeps the renderings, so the next step shows
    // the first item at offset 1.
    m->SetOrientation(moVertical);
    QCOMPARE(m->VisibleCount(), 0u);
    QVERIFY(item->Prepared());
    m->AdvanceClock(10);
    QCOMPARE(m->NewestOffset(), 1);
}

void TestMarquee::verticalResizeRendersAgain()
{
    auto m = NewMarquee(400, 200);
    m->SetOrientation(moVertical);
    TMarqueeItem *item = AddItem(*m, msText, QStringLiteral("uzun bir haber metni birkaç satıra bölünür"));
    m->SetActive(true);
    m->AdvanceClock(10);
    m->Lock();
    const int wide = item->GetHeight();
    m->Unlock();
    // In the vertical orientation the text wraps to the control's width, so narrowing it from 400
    // to 120 drops the rendering. The next step renders it again taller and at most 120 wide.
    m->resize(120, 200);
    QVERIFY(!item->Prepared());
    m->AdvanceClock(10);
    QVERIFY(item->Prepared());
    m->Lock();
    QVERIFY(item->GetHeight() > wide); // wrapped into more lines
    QVERIFY(item->GetWidth() <= 120);
    m->Unlock();
}

void TestMarquee::changeOutOfViewRepaintsNothing()
{
    auto m = NewMarquee(200, 20);
    TMarqueeItem *first = AddItem(*m, msText, QStringLiteral("bir"));
    AddItem(*m, msText, QStringLiteral("iki"));
    TMarqueeItem *third = AddItem(*m, msText, QStringLiteral("üç"));
    m->SetActive(true);
    m->AdvanceClock(100);
    QCOMPARE(m->VisibleCount(), 1u);
    // With one item in view the third is off screen: changing its text causes no invalidation and
    // leaves the frame as it was.
    QVERIFY(!third->Showing());
    const int invalidations = m->Invalidations;
    third->SetText(QStringLiteral("dört"));
    QCOMPARE(m->Invalidations, invalidations);
    const QImage before = m->Frame();
    m->AdvanceClock(0);
    QCOMPARE(m->Frame(), before);
    first->SetText(QStringLiteral("beş"));
    // A change to the item in view invalidates exactly once.
    QCOMPARE(m->Invalidations, invalidations + 1);
}

void TestMarquee::lookChangeKeepsTheItemsInView_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("change");
    for (int orientation : {int(moHorizontal), int(moVertical)}) {
        const char *axis = orientation == moHorizontal ? "horizontal" : "vertical";
        // Change 0 is colour, 1 is font and 2 is layout direction, each for both orientations.
        QTest::addRow("%s colour", axis) << orientation << 0;
        QTest::addRow("%s font", axis) << orientation << 1;
        QTest::addRow("%s direction", axis) << orientation << 2;
    }
}

// A new font, colour or direction renders every item again; the line goes on with the items it
// shows instead of jumping back to the first one.
void TestMarquee::lookChangeKeepsTheItemsInView()
{
    QFETCH(int, orientation);
    QFETCH(int, change);
    auto m = NewMarquee(300, 120);
    m->SetOrientation(TMarqueeOrientation(orientation));
    AddItem(*m, msText, QStringLiteral("bir"));
    AddItem(*m, msHTML, QStringLiteral("<b>iki</b>"));
    AddItem(*m, msText, QStringLiteral("üç"));
    m->SetSpacing(10);
    m->SetNumLoops(1);
    m->SetActive(true);
    // Runs until the third item has entered, then 50 more steps, so at least two items share the
    // view.
    while (m->NewestIndex() != 2)
        m->AdvanceClock(10);
    m->AdvanceClock(50);
    const qint32 oldest = m->OldestIndex(), offset = m->NewestOffset();
    const quint32 visible = m->VisibleCount();
    QVERIFY(visible >= 2);

    if (change == 0) {
        m->SetColor(QColor(250, 250, 200));
    } else if (change == 1) {
        QFont font = TestFont();
        SetFontSize(font, 10);
        m->setFont(font);
    } else {
        m->setLayoutDirection(Qt::RightToLeft);
    }
    // The change drops the renderings but not the view: the next step moves the same items one
    // pixel on and looks like a full repaint in the new style.
    QVERIFY(!m->Items()->GetItems(2)->Prepared());
    QCOMPARE(m->NewestIndex(), 2);
    m->AdvanceClock(10);
    QCOMPARE(m->NewestIndex(), 2);
    QCOMPARE(m->NewestOffset(), offset + 1);
    QCOMPARE(m->OldestIndex(), oldest);
    QCOMPARE(m->VisibleCount(), visible);
    QCOMPARE(m->Frame(), FullRepaint(*m));

    // The single loop ends with the third item: nothing passes twice.
    int wraps = 0;
    m->SetOnWrap([&wraps](TTickerMarquee *) { ++wraps; });
    // The 2000-step cap bounds the wait. Item 2 stays the newest until the end, so no item enters
    // a second time after the last one.
    for (int i = 0; i < 2000 && m->Active(); ++i) {
        m->AdvanceClock(10);
        QCOMPARE(m->NewestIndex(), 2);
    }
    QVERIFY(!m->Active());
    QCoreApplication::processEvents();
    QCOMPARE(wraps, 1);
}

void TestMarquee::failedRenderingStopsUntilTheNextChange()
{
    auto m = NewMarquee(200, 20);
    bool fail = true;
    // The test expects the exception to stay inside the marquee: stepping with a throwing handler
    // leaves nothing visible and disarms the timer.
    m->SetOnDrawItem([&fail](TTickerMarquee *, TMarqueeItem *, QImage &Bitmap) {
        if (fail)
            throw std::runtime_error("çizilemedi");
        Bitmap = QImage(30, 10, QImage::Format_RGB32);
        Bitmap.fill(Qt::red);
    });
    AddItem(*m, msOwnerDraw, QString());
    m->SetActive(true);
    m->AdvanceClock(50);
    QCOMPARE(m->VisibleCount(), 0u);
    QVERIFY(!m->TimerArmed());
    fail = false;
    // The next change to the collection arms the timer again. Because the handler now succeeds, 50
    // ms bring the block in by 5 pixels.
    AddItem(*m, msOwnerDraw, QString()); // the next change starts it again
    QVERIFY(m->TimerArmed());
    m->AdvanceClock(50);
    QCOMPARE(m->NewestOffset(), 5);
}

// The user-interface thread may wait for the lock: rendering while holding it skips DUR pauses.
void TestMarquee::renderingWithTheLockHeldDoesNotPause()
{
    auto m = NewMarquee(200, 20);
    // The text holds two <dur/> elements, and measuring it with the lock held must finish within
    // 400 ms.
    TMarqueeItem *item = AddItem(*m, msHTML, QStringLiteral("Bekleyin<dur/><dur/> lütfen"));
    QElapsedTimer timer;
    timer.start();
    m->Lock();
    const int width = item->GetWidth();
    m->Unlock();
    QVERIFY2(timer.elapsed() < 400, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(width > 0);
}

void TestMarquee::showingMatchesTheView()
{
    auto m = NewMarquee(100, 20);
    SolidBlocks(*m, 10);
    // Blocks of 15, 22, 29, 36 and 43 pixels with small gaps, so several items share the 100-pixel
    // view and items enter and leave often.
    for (int i = 0; i < 5; ++i)
        AddItem(*m, msOwnerDraw, QString(), 15 + 7 * i);
    m->SetSpacing(5);
    m->SetLoopSpacing(10);
    m->SetActive(true);
    for (int step = 0; step < 800; ++step) {
        m->AdvanceClock(10);
        const QSet<int> inView = AppearancesInView(*m);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(m->Items()->GetItems(i)->Showing(), inView.contains(i));
    }
}

void TestMarquee::hoverAndClickOnLinks()
{
    auto m = NewMarquee(300, 30);
    TMarqueeItem *item = AddItem(*m, msHTML, QStringLiteral("Yeni <a href=\"http://tolvar.example/kampanya\">kampanya</a>"));
    // Records the URLs and documents the marquee opens, which are read back below.
    TRecordingUi ui;
    const QRect link = LinkInView(*m, item);
    QVERIFY(QRect(0, 0, 300, 30).contains(link.center()));

    QTest::mouseMove(m.get(), link.center());
    // Hovering a link gives the pointing-hand cursor and sets ActiveLink to its target.
    QCOMPARE(m->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(m->ActiveLink(), QStringLiteral("http://tolvar.example/kampanya"));
    int clicks = 0;
    m->SetOnClick([&clicks](TTickerMarquee *) { ++clicks; });
    // Without an OnLink handler a click calls OnClick and also opens the link.
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, link.center());
    QCOMPARE(clicks, 1);
    QCOMPARE(ui.OpenedUrls(), QList<QUrl>({QUrl(QStringLiteral("http://tolvar.example/kampanya"))}));

    // With OnLink set, the handler gets the link and nothing is opened.
    QStringList handled;
    m->SetOnLink([&handled](TTickerMarquee *, const QString &Link) { handled << Link; });
    // With OnLink set, the click goes to the handler, and the count of opened URLs stays at 1.
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, link.center());
    QCOMPARE(handled, QStringList({QStringLiteral("http://tolvar.example/kampanya")}));
    QCOMPARE(ui.OpenedUrls().size(), 1);

    // The mouse rests while the link moves on: after the steps the cursor is normal again.
    m->AdvanceClock(10 * (link.width() + 2));
    QCoreApplication::processEvents();
    QCOMPARE(m->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(m->ActiveLink().isEmpty());
}

void TestMarquee::linksOpenOnlyForWebAndMail()
{
    auto m = NewMarquee(300, 30);
    TRecordingUi ui;
    for (const char *link : {"http://a.example/", "HTTPS://a.example/", "mailto:satis@a.example", "file:///etc/passwd",
                             "javascript:alert(1)", "C:\\Windows\\system32\\cmd.exe", "ftp://a.example/", "", "kampanya.html"})
        m->DoLink(QString::fromUtf8(link));
    QStringList schemes;
    for (const QUrl &url : ui.OpenedUrls())
        schemes << url.scheme();
    QCOMPARE(schemes, QStringList({"http", "https", "mailto"}));
    QVERIFY(ui.OpenedDocuments().isEmpty());
}

// Links typed by hand into the news text: an unencoded blank or a lone "%" is opened as meant,
// encoded; other schemes stay refused however they are written.
void TestMarquee::handTypedLinksOpenEncoded_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");   // fully encoded; empty: nothing opened
    // Blanks become %20, a lone % becomes %25 while an existing %25 stays as it is, and
    // surrounding blanks are trimmed. Refused schemes stay refused even when written with blanks.
    QTest::newRow("mail with blanks") << "mailto:siparis@tolvar.example ?subject=Kampanya bilgisi"
                                      << "mailto:siparis@tolvar.example%20?subject=Kampanya%20bilgisi";
    QTest::newRow("lone percent") << "http://tolvar.example/kampanya?indirim=%25&oran=%"
                                  << "http://tolvar.example/kampanya?indirim=%25&oran=%25";
    QTest::newRow("blank in the path") << "https://tolvar.example/yeni urunler.html"
                                       << "https://tolvar.example/yeni%20urunler.html";
    QTest::newRow("surrounding blanks") << "  http://tolvar.example/  " << "http://tolvar.example/";
    QTest::newRow("script with a blank") << "javascript: alert(1)" << "";
    QTest::newRow("file with a blank") << "file:///C:/Program Files/x.exe" << "";
}

void TestMarquee::handTypedLinksOpenEncoded()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    // Clicked as the user does: the link in a scrolling HTML item.
    auto m = NewMarquee(400, 30);
    // Escaping, with quotes turned into &quot;, keeps the typed link intact as the href value, so
    // ActiveLink must return it exactly as typed.
    QString html = link.toHtmlEscaped();
    html.replace(u'"', QStringLiteral("&quot;"));
    TMarqueeItem *item = AddItem(*m, msHTML, QStringLiteral("<a href=\"") + html + QStringLiteral("\">Yaz</a>"));
    TRecordingUi ui;
    const QRect bounds = LinkInView(*m, item);
    QVERIFY(QRect(0, 0, 400, 30).contains(bounds.center()));
    QTest::mouseMove(m.get(), bounds.center());
    QCOMPARE(m->ActiveLink(), link);
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, bounds.center());
    QStringList urls;
    for (const QUrl &url : ui.OpenedUrls())
        urls << QString::fromLatin1(url.toEncoded());
    QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList{opened});
}

QTEST_MAIN(TestMarquee)
#include "test_marquee.moc"
