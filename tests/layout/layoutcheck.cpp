/*
 * Checks one opened window's layout in a test run: its frame's placement and border as the X
 * server reports them (through xwininfo and xprop), controls kept on screen and inside their
 * parents, layouts at least at their minimum size, room for every text, named controls shown
 * whole, and grids' figures, fonts and wrapped texts. Check is the entry point and calls every
 * check in a fixed order, ending with an optional screenshot. Every finding goes through Fail,
 * which either matches it to a known fault in kExpected and prints an XFAIL line, or counts it in
 * FFailures and prints a FAIL line. The grid checks paint cells into TTextRecorder, a paint device
 * that keeps only the texts drawn, their pixel sizes and their positions, so that what was drawn
 * can be compared with what the model holds.
 */
#include "layoutcheck.h"

#include "gridmodel.h"
#include "gridview.h"
#include "gridview_p.h"
#include "tabbadgestyle.h"
#include "wmcheck.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <functional>
#include <cstdio>

namespace {

// Controls placed over another on purpose: window (regular expression), the two object names.
struct TOverlap {
    // A regular expression searched in the expected window's name; the entry applies only to
    // windows it matches.
    const char *Window;
    // Object names compared exactly with NameOf of each sibling, or "*" for any name;
    // CheckChildren tries the pair in both orders, so A and B may be given either way round.
    const char *A;
    const char *B;
    const char *Why;
};
// CheckChildren allows two siblings to intersect when any entry here matches the window and fits
// their names.
const TOverlap kOverlaps[] = {
    {"^login", "Image1", "*", "the login window's background picture lies under every control"},
    {"^add-to-basket", "TImage", "TAsyncResim", "the web picture is drawn over the server's picture"},
    {"^add-to-basket", "ResimYok", "*", "the drawing for a stock without a picture lies under both pictures"},
};

// Findings that belong to known open faults; the run stays green while they last.
struct TExpected {
    // Identifies the fault in XFAIL lines and in UnusedExpectations; an entry with a null Name is
    // skipped by both.
    const char *Name;     // what the fault is
    // Any of the three patterns may be null, and Matches treats null as matching every value.
    const char *Window;   // regular expressions over the window's name, the check and the detail
    const char *Check;
    const char *Detail;
};
// Fail scans these entries in order, and the first entry whose three patterns all match claims the
// finding. The single all-null entry keeps the array from being empty and is skipped because its
// Name is null.
const TExpected kExpected[] = {
    {nullptr, nullptr, nullptr, nullptr},   // none open today; the table cannot be empty
};

// A null pattern matches everything. Otherwise this is an unanchored regular-expression search, so
// "^login" matches any name that starts with login, and a pattern without anchors matches anywhere
// in s.
bool Matches(const char *pattern, const QString &s)
{
    return !pattern || QRegularExpression(QString::fromUtf8(pattern)).match(s).hasMatch();
}

// Formats a rectangle for findings: QRect(10, 20, 300, 40) becomes "(10,20 300x40)".
QString R(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Falls back to the class name for a widget without an object name, so a finding can still say,
// for example, QPushButton.
QString NameOf(const QWidget *w)
{
    const QString n = w->objectName();
    return n.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : n;
}

// The path of object names from the window down to w, for the findings.
QString PathOf(const QWidget *w, const QWidget *top)
{
    // Walks up from w until it reaches top, which is itself left out. Unnamed widgets in between
    // are dropped, but w is always kept, named or not. For example, an unnamed QLabel in a panel
    // named "Main" directly under the window gives "Main/QLabel".
    QStringList parts;
    for (const QWidget *p = w; p && p != top; p = p->parentWidget())
        if (!p->objectName().isEmpty() || p == w)
            parts.prepend(NameOf(p));
    return parts.join(u'/');
}

// Widgets whose children are their own business (scroll areas, spin boxes, buttons...).
bool IsLeaf(const QWidget *w)
{
    // CheckOnScreen, CheckChildren and CheckMinimumSize stop at these widgets: their children are
    // not walked, compared or sized.
    return qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QLabel *>(w)
           || qobject_cast<const QTabBar *>(w) || qobject_cast<const QProgressBar *>(w)
           || qobject_cast<const QMenu *>(w);
}

bool IsInternal(const QWidget *w)
{
    // Children whose object names start with qt_ are passed over by the overlap, clipping and
    // minimum-size checks.
    return w->objectName().startsWith(QLatin1String("qt_"));
}

// The size a text needs in a font: the widest line and the height of all lines.
QSize TextSize(const QFontMetrics &fm, const QString &text)
{
    // The 100000-pixel square is a bound no text reaches, so the result is the text's natural
    // size, with each '\n' starting a new line and no word wrapping.
    return fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

QString StripMnemonic(QString s)
{
    // Removes the '&' that marks a mnemonic while keeping a literal "&&" as one '&'. The doubled
    // form is parked as \x01 first so the removal cannot touch it. For example, "Save && E&xit"
    // becomes "Save & Exit".
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(u'&');
    s.replace(u'\x01', u'&');
    return s;
}

// The part of w's rectangle (in window coordinates) that its ancestors do not cut away; with
// withTop false, the part that the ancestors below the window top leave.
QRect VisiblePart(const QWidget *w, const QWidget *top, bool withTop = true)
{
    // Starts with w's full rectangle in top's coordinates and intersects it with each ancestor's
    // rectangle on the way up, so a smaller or scrolled ancestor cuts the result.
    QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        // The walk stops at top. With withTop set, the window's own rectangle cuts as well.
        // CheckOnScreen passes false, so parts hanging past the window's edge stay in the result
        // and can be reported there.
        if (p == top) {
            if (withTop)
                r &= top->rect();
            break;
        }
        r &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    }
    return r;
}

} // namespace

// FScreen names the screen in every printed line and in screenshot file names. An empty FShotDir
// turns screenshots off.
TLayoutChecker::TLayoutChecker(QString screenName, QString shotDir)
    : FScreen(std::move(screenName)), FShotDir(std::move(shotDir))
{
}

// Reports one finding. Only a finding that matches no kExpected entry adds to FFailures. Each line
// is flushed at once, so it keeps its place among any other output of the run.
void TLayoutChecker::Fail(const QString &window, const QString &check, const QString &detail)
{
    for (const TExpected &e : kExpected) {
        if (!e.Name)
            continue;
        if (Matches(e.Window, window) && Matches(e.Check, check) && Matches(e.Detail, detail)) {
            // Each name is recorded once, so UnusedExpectations can list the entries that matched
            // nothing.
            if (!FUsedExpectations.contains(QString::fromUtf8(e.Name)))
                FUsedExpectations << QString::fromUtf8(e.Name);
            std::printf("XFAIL %s %s: %s: %s [%s]\n", qPrintable(FScreen), qPrintable(window), qPrintable(check),
                        qPrintable(detail), e.Name);
            std::fflush(stdout);
            return;
        }
    }
    ++FFailures;
    std::printf("FAIL %s %s: %s: %s\n", qPrintable(FScreen), qPrintable(window), qPrintable(check),
                qPrintable(detail));
    std::fflush(stdout);
}

// Lists the names of kExpected entries that no Fail call has matched so far. FUsedExpectations
// only grows, so the answer is final only after every window has been checked.
QStringList TLayoutChecker::UnusedExpectations() const
{
    QStringList unused;
    for (const TExpected &e : kExpected)
        if (e.Name && !FUsedExpectations.contains(QString::fromUtf8(e.Name)))
            unused << QString::fromUtf8(e.Name);
    return unused;
}

// Counts the window in FChecked, then runs the checks in a fixed order, with Screenshot last. For
// an Embedded window the placement, border and window-manager checks are skipped and only the
// checks on its contents run. CheckGridTexts gets just the window's name, which it uses in its
// findings.
void TLayoutChecker::Check(QWidget *w, const TExpectedWindow &expected)
{
    ++FChecked;
    std::printf("check %s %s\n", qPrintable(FScreen), qPrintable(expected.Name));
    std::fflush(stdout);
    if (expected.Placement != TPlacement::Embedded) {
        CheckPlacement(w, expected);
        CheckBorder(w, expected);
        CheckWindowManager(*this, w, expected);
    }
    CheckOnScreen(w, expected);
    CheckMinimumSize(w, expected);
    CheckChildren(w, expected);
    CheckTexts(w, expected);
    CheckNamed(w, expected);
    CheckGrids(w, expected);
    CheckGridTexts(w, expected.Name);
    Screenshot(w, expected);
}

namespace {

// Returns the tool's standard output decoded as UTF-8. It waits at most five seconds; a tool that
// is missing, fails or is still running gives whatever was read by then. Callers read a value
// missing from that output as unknown.
QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The window's client area as the X server has it: its absolute position and size (xwininfo); a
// null rectangle when xwininfo cannot tell.
QRect XClient(QWidget *w)
{
    // xwininfo -id prints lines such as "Absolute upper-left X:  120". The value lambda pulls out
    // the signed integer that follows a given key.
    const QString info = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
    const auto value = [&info](const char *key) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(key) + QStringLiteral(":\\s*(-?\\d+)")).match(info);
        // INT_MIN marks a key missing from the output, and any missing key makes the whole result
        // null.
        return m.hasMatch() ? m.captured(1).toInt() : INT_MIN;
    };
    const int x = value("Absolute upper-left X"), y = value("Absolute upper-left Y");
    const int width = value("Width"), height = value("Height");
    if (x == INT_MIN || y == INT_MIN || width == INT_MIN || height == INT_MIN)
        return {};
    return {x, y, width, height};
}

} // namespace

// The frame as the X server has it: the window's client area (XClient) grown by the frame extents
// that the window manager announced (_NET_FRAME_EXTENTS). Qt's own idea of the frame can lag behind
// on a busy machine.
QRect XFrame(QWidget *w)
{
    // When xwininfo cannot tell, Qt's own frameGeometry is used instead.
    QRect frame = XClient(w);
    if (frame.isNull())
        return w->frameGeometry();
    // xprop prints "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom". The part after '='
    // is split at commas, and the entries are read in that order.
    const QStringList ext = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                                              QStringLiteral("_NET_FRAME_EXTENTS")})
                                .section(u'=', 1)
                                .split(u',', Qt::SkipEmptyParts);
    // Only a full set of four extents is applied; without them the client area is returned
    // unchanged. For example, client (100,50 800x600) with extents 2, 2, 28, 2 gives frame (98,22
    // 804x630).
    if (ext.size() == 4)
        frame.adjust(-ext[0].trimmed().toInt(), -ext[2].trimmed().toInt(), ext[1].trimmed().toInt(),
                     ext[3].trimmed().toInt());
    return frame;
}

// Every control the user should see lies inside the window as the X server shows it, and inside
// the screen's available area: a window whose widgets are laid out for a larger size than the
// window manager gave it shows its lower or right part cut at the window's (or screen's) edge.
void TLayoutChecker::CheckOnScreen(QWidget *w, const TExpectedWindow &expected)
{
    // Without xwininfo the client area is taken from Qt itself, and then the size comparison below
    // cannot fail.
    QWidget *top = w->window();
    QRect client = XClient(top);
    if (client.isNull())
        client = QRect(top->mapToGlobal(QPoint(0, 0)), top->size());
    // The available area excludes the parts of the screen that panels reserve, so a control under
    // a panel counts as off screen.
    const QRect avail = top->screen()->availableGeometry();
    // A size mismatch is reported once for the window; the walk over its controls still runs
    // afterwards.
    if (top->size() != client.size())
        Fail(expected.Name, QStringLiteral("on-screen"),
             QStringLiteral("the window is laid out for %1x%2, its window on the screen is %3")
                 .arg(top->width())
                 .arg(top->height())
                 .arg(R(client)));
    // Walks the visible child widgets recursively, skipping separate windows. Each child's visible
    // part is in window coordinates, without the window's own cut, and moving it by the client
    // area's top-left puts it in screen coordinates.
    const std::function<void(QWidget *)> walk = [&](QWidget *parent) {
        for (QObject *o : parent->children()) {
            auto *c = qobject_cast<QWidget *>(o);
            if (!c || c->isWindow() || !c->isVisible())
                continue;
            const QRect seen = VisiblePart(c, top, false);
            // A child wholly hidden by its ancestors is skipped together with everything under it.
            if (seen.isEmpty())
                continue;
            const QRect onScreen = seen.translated(client.topLeft());
            // After a control is reported, its children are not walked, and neither are the
            // children of leaf widgets. So one cut-off panel gives one finding rather than one
            // finding per control inside it.
            if (!client.contains(onScreen))
                Fail(expected.Name, QStringLiteral("on-screen"),
                     QStringLiteral("%1 %2 lies outside its window %3").arg(PathOf(c, top), R(onScreen), R(client)));
            else if (!avail.contains(onScreen))
                Fail(expected.Name, QStringLiteral("on-screen"),
                     QStringLiteral("%1 %2 lies outside the available screen area %3")
                         .arg(PathOf(c, top), R(onScreen), R(avail)));
            else if (!IsLeaf(c))
                walk(c);
        }
    };
    // The walk starts at w, which for an embedded window lies inside top, while every position is
    // still measured against top.
    walk(w);
}

// First checks that the frame fits inside the available screen area. Then it checks the placement
// that expected.Placement asks for: centred on the screen, centred on the anchor's window, or
// filling the screen when maximised. Centres are compared within kCentreTolerance pixels on each
// axis, using frames from the X server wherever it can tell.
void TLayoutChecker::CheckPlacement(QWidget *w, const TExpectedWindow &expected)
{
    const QRect frame = XFrame(w);
    const QRect avail = w->screen()->availableGeometry();
    if (!avail.contains(frame))
        Fail(expected.Name, QStringLiteral("placement"),
             QStringLiteral("frame %1 is not inside the available screen area %2").arg(R(frame), R(avail)));

    QRect anchor;
    switch (expected.Placement) {
    case TPlacement::Screen:
        anchor = avail;
        break;
    case TPlacement::MainWindow:
    case TPlacement::Owner:
        // Without an Anchor the anchor rectangle stays null, and the finding below says there is
        // no window to centre on.
        if (expected.Anchor)
            anchor = XFrame(expected.Anchor->window());
        break;
    // A maximised window is judged by its state and its size, not by its centre; each dimension
    // may differ from the available area by up to kCentreTolerance.
    case TPlacement::Maximized:
        if (!(w->windowState() & Qt::WindowMaximized))
            Fail(expected.Name, QStringLiteral("placement"), QStringLiteral("not maximised"));
        if (std::abs(frame.width() - avail.width()) > kCentreTolerance
            || std::abs(frame.height() - avail.height()) > kCentreTolerance)
            Fail(expected.Name, QStringLiteral("placement"),
                 QStringLiteral("maximised frame %1 does not fill the available area %2").arg(R(frame), R(avail)));
        return;
    // Other placements have nothing to centre on, so only the screen-area test above applies to
    // them.
    default:
        return;
    }
    if (anchor.isNull()) {
        Fail(expected.Name, QStringLiteral("placement"), QStringLiteral("no window to centre on"));
        return;
    }
    // For example, a frame centred at (700,400) against an anchor centred at (683,384) is off by
    // 17,16, which fails whenever kCentreTolerance is below 17.
    const QPoint d = frame.center() - anchor.center();
    if (std::abs(d.x()) > kCentreTolerance || std::abs(d.y()) > kCentreTolerance) {
        const char *on = expected.Placement == TPlacement::Screen       ? "the screen"
                         : expected.Placement == TPlacement::MainWindow ? "the main window"
                                                                    : "the owner";
        Fail(expected.Name, QStringLiteral("placement"),
             QStringLiteral("frame %1 is not centred on %2 %3 (off by %4,%5)")
                 .arg(R(frame), QString::fromLatin1(on), R(anchor))
                 .arg(d.x())
                 .arg(d.y()));
    }
}

// Only windows marked Tool are checked here: they must ask the window manager for neither minimise
// nor maximise, whether as functions or as decorations.
void TLayoutChecker::CheckBorder(QWidget *w, const TExpectedWindow &expected)
{
    if (!expected.Tool)
        return;
    // What the window asks the window manager for: _MOTIF_WM_HINTS = flags, functions, decorations...
    const QString out = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                                          QStringLiteral("_MOTIF_WM_HINTS")});
    // xprop prints the hint's values after '='. Fewer than three values, including an error
    // message with no '=' in it, fails with xprop's raw answer.
    const QStringList values = out.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    if (values.size() < 3) {
        Fail(expected.Name, QStringLiteral("border"), QStringLiteral("no window manager hints: ") + out.trimmed());
        return;
    }
    bool ok = false;
    // Base 0 lets toUInt read decimal or 0x-prefixed hexadecimal, whichever xprop prints.
    const uint functions = values[1].trimmed().toUInt(&ok, 0);
    // The "all" bit fails the check too, because a window asking for all functions or decorations
    // gets minimise and maximise among them.
    const uint decorations = values[2].trimmed().toUInt(nullptr, 0);
    // Functions: 1 all, 8 minimise, 16 maximise; decorations: 1 all, 32 minimise, 64 maximise.
    if ((functions & (1 | 8 | 16)) || (decorations & (1 | 32 | 64)))
        Fail(expected.Name, QStringLiteral("border"),
             QStringLiteral("a tool window offers minimise or maximise (functions %1, decorations %2)")
                 .arg(functions)
                 .arg(decorations));
}

// Checks each visible widget that owns a layout, from w down: it must be at least its layout's
// totalMinimumSize in both dimensions. w itself is always checked. Separate windows, qt_ children
// and widgets whose direct parent is a leaf widget are skipped.
void TLayoutChecker::CheckMinimumSize(QWidget *w, const TExpectedWindow &expected)
{
    // The window itself and every container with a layout: opened at least as large as its layout needs.
    QList<QWidget *> all{w};
    // findChildren reaches every descendant. Only the direct children of leaf widgets are excluded
    // below, so a layout deeper inside a scroll area's content is still checked.
    all += w->findChildren<QWidget *>();
    for (QWidget *c : all) {
        if (!c->isVisible() || !c->layout() || (c != w && (c->isWindow() || IsLeaf(c->parentWidget()))))
            continue;
        if (c != w && IsInternal(c))
            continue;
        // For example, a group box of 200x80 whose layout needs 240x90 falls short on both counts
        // and gives one finding.
        const QSize need = c->layout()->totalMinimumSize();
        if (c->width() < need.width() || c->height() < need.height())
            Fail(expected.Name, QStringLiteral("size"),
                 QStringLiteral("%1 is %2x%3, smaller than its layout's minimum %4x%5")
                     .arg(c == w ? QStringLiteral("the window") : PathOf(c, w))
                     .arg(c->width())
                     .arg(c->height())
                     .arg(need.width())
                     .arg(need.height()));
    }
}

// Compares the visible, non-empty child widgets of one container. Each must lie inside the
// container's rectangle, and no two may intersect unless kOverlaps allows the pair. It then
// recurses into every child that is neither a leaf widget nor a grid.
void TLayoutChecker::CheckChildren(QWidget *container, const TExpectedWindow &expected)
{
    QList<QWidget *> kids;
    for (QObject *o : container->children()) {
        auto *k = qobject_cast<QWidget *>(o);
        if (!k || k->isWindow() || !k->isVisible() || k->width() <= 0 || k->height() <= 0)
            continue;
        // A leaf container contributes no children, so every check below, and the recursion, ends
        // at it.
        if (!IsLeaf(container))
            kids << k;
    }
    // Paths in the findings are measured from the window, not from this container.
    QWidget *top = container->window();
    for (int i = 0; i < kids.size(); ++i) {
        QWidget *a = kids[i];
        if (IsInternal(a))
            continue;
        // A control that runs out of its parent is cut off.
        const QRect inside = container->rect();
        // geometry() is in the container's coordinates, as rect() is, so the two compare directly.
        if (!inside.contains(a->geometry()) && !qobject_cast<QAbstractScrollArea *>(container))
            Fail(expected.Name, QStringLiteral("clipped"),
                 QStringLiteral("%1 %2 runs out of its parent %3 %4")
                     .arg(PathOf(a, top), R(a->geometry()), PathOf(container, top), R(inside)));
        // Each unordered pair is compared once; a qt_ widget takes no part on either side.
        for (int j = i + 1; j < kids.size(); ++j) {
            QWidget *b = kids[j];
            if (IsInternal(b))
                continue;
            // Only a non-empty intersection counts, so siblings that merely share an edge, such as
            // (0,0 10x10) and (10,0 10x10), do not overlap.
            const QRect both = a->geometry() & b->geometry();
            if (both.isEmpty())
                continue;
            bool allowed = false;
            // Every entry is scanned, and any one that fits the window and both names is enough to
            // allow the overlap.
            for (const TOverlap &o : kOverlaps) {
                if (!Matches(o.Window, expected.Name))
                    continue;
                const QString na = NameOf(a), nb = NameOf(b);
                const auto is = [](const char *pattern, const QString &n) {
                    return QLatin1String(pattern) == QLatin1String("*") || n == QLatin1String(pattern);
                };
                if ((is(o.A, na) && is(o.B, nb)) || (is(o.A, nb) && is(o.B, na)))
                    allowed = true;
            }
            if (!allowed)
                Fail(expected.Name, QStringLiteral("overlap"),
                     QStringLiteral("%1 %2 and %3 %4 overlap")
                         .arg(PathOf(a, top), R(a->geometry()), PathOf(b, top), R(b->geometry())));
        }
    }
    // Grids are not descended into here; CheckGrids and CheckGridTexts look at them instead.
    for (QWidget *k : kids)
        if (!IsLeaf(k) && !qobject_cast<TGridView *>(k))
            CheckChildren(k, expected);
}

// Looks for texts with too little room: labels, button captions, line-edit values, group-box
// titles, tab titles and grid column-header captions. Each is measured in the widget's own font,
// or in the grid's header font for captions, and compared with the area that the widget or its
// style gives it.
void TLayoutChecker::CheckTexts(QWidget *w, const TExpectedWindow &expected)
{
    // One pixel of slack in each dimension allows for rounding between font metrics and style
    // rectangles. Callers that check width only pass 0 heights on both sides, which always pass.
    // For example, a need of 101x16 against 100x15 passes, but 102x16 does not.
    const auto shortfall = [&](QWidget *c, const QString &what, const QString &text, QSize need, QSize have) {
        if (need.width() <= have.width() + 1 && need.height() <= have.height() + 1)
            return;
        Fail(expected.Name, QStringLiteral("text"),
             QStringLiteral("%1 \"%2\" of %3 needs %4x%5, has %6x%7")
                 .arg(what, QString(text).replace(u'\n', QStringLiteral("\\n")), PathOf(c, w))
                 .arg(need.width())
                 .arg(need.height())
                 .arg(have.width())
                 .arg(have.height()));
    };
    for (QWidget *c : w->findChildren<QWidget *>()) {
        // Only widgets in w's own window that keep some part after their ancestors' cuts are
        // checked; findChildren also returns widgets in popup windows, and the window test drops
        // them.
        if (!c->isVisible() || c->window() != w->window() || VisiblePart(c, w->window()).isEmpty())
            continue;
        // The metrics follow the widget's own font, so a control given a larger font is measured
        // in that font.
        const QFontMetrics fm(c->font());
        if (auto *l = qobject_cast<QLabel *>(c)) {
            const QString text = l->text();
            // Rich text is not measured with these metrics. AutoText counts as rich whenever
            // Qt::mightBeRichText says so.
            if (text.isEmpty() || l->textFormat() == Qt::RichText
                || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
                continue;
            // A negative indent counts as none here. The text area is the contents rectangle less
            // the margin on every side and the indent on the left.
            int indent = l->indent() < 0 ? 0 : l->indent();
            QRect cr = l->contentsRect().adjusted(l->margin() + indent, l->margin(), -l->margin(), -l->margin());
            // A wrapped label is measured at its own width, so only its height can fall short. An
            // unwrapped label needs the text's natural size.
            if (l->wordWrap()) {
                const QRect br = fm.boundingRect(QRect(0, 0, cr.width(), 100000), Qt::TextWordWrap | l->alignment(), text);
                shortfall(l, QStringLiteral("label"), text, br.size(), cr.size());
            } else {
                shortfall(l, QStringLiteral("label"), text, TextSize(fm, text), cr.size());
            }
        } else if (auto *b = qobject_cast<QAbstractButton *>(c)) {
            // The mnemonic '&' is not drawn, so it is removed before measuring; the style option
            // below still gets the raw text.
            const QString text = StripMnemonic(b->text());
            if (text.isEmpty())
                continue;
            QSize need = TextSize(fm, text);
            // An icon adds its width plus 4 pixels of spacing to the need.
            if (!b->icon().isNull())
                need.rwidth() += b->iconSize().width() + 4;
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            opt.icon = b->icon();
            opt.iconSize = b->iconSize();
            QRect contents;
            // Check boxes and radio buttons get the contents area the style gives beside their
            // indicator. Tool buttons get their own rectangle less 3 pixels on every side, and an
            // icon-only tool button has no text to check. Every other button gets the style's
            // push-button contents area.
            if (qobject_cast<QCheckBox *>(b))
                contents = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
            else if (qobject_cast<QRadioButton *>(b))
                contents = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
            else if (auto *t = qobject_cast<QToolButton *>(b)) {
                if (t->toolButtonStyle() == Qt::ToolButtonIconOnly)
                    continue;
                contents = b->rect().adjusted(3, 3, -3, -3);
            } else
                contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            shortfall(b, QStringLiteral("caption"), text, need, contents.size());
        } else if (auto *e = qobject_cast<QLineEdit *>(c)) {
            // A box shows its whole value (a money box, a quantity); only the box being typed into
            // may scroll its text.
            if (e->text().isEmpty() || e->hasFocus() || e->echoMode() != QLineEdit::Normal)
                continue;
            QStyleOptionFrame opt;
            opt.initFrom(e);
            // The option carries the frame width, or 0 for a frameless box, so the style can take
            // the frame out of the contents rectangle.
            opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
            QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
            r = r.marginsRemoved(e->textMargins()).adjusted(2, 0, -2, 0);   // the box's own inner margin
            // Only the width is compared: a value shown whole needs its full advance inside the
            // box.
            shortfall(e, QStringLiteral("value"), e->text(), {fm.horizontalAdvance(e->text()), 0}, {r.width(), 0});
        } else if (auto *g = qobject_cast<QGroupBox *>(c)) {
            // The title needs its advance plus a fixed 16 pixels, measured against the whole width
            // of the box.
            if (!g->title().isEmpty())
                shortfall(g, QStringLiteral("title"), g->title(), {fm.horizontalAdvance(g->title()) + 16, 0},
                          {g->width(), 0});
        } else if (auto *bar = qobject_cast<QTabBar *>(c)) {
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i))
                    continue;
                // For example, the tab text "3=&Orders" is measured as "Orders".
                QString title = StripMnemonic(bar->tabText(i));
                if (const int eq = title.indexOf(u'='); eq >= 0)
                    title = title.mid(eq + 1);   // a count badge "n=Title" shows the title
                const QRect tab = bar->tabRect(i);
                // A tab outside its bar is reported as such and not measured any further.
                if (!bar->rect().contains(tab)) {
                    Fail(expected.Name, QStringLiteral("text"),
                         QStringLiteral("tab \"%1\" of %2 %3 lies outside its bar %4")
                             .arg(title, PathOf(bar, w), R(tab), R(bar->rect())));
                    continue;
                }
                // Only a badge bar with a valid TabSize gets the wrapped measurement. Every other
                // tab needs its title on one line plus 8 pixels, and an icon adds its width plus
                // 4.
                auto *badges = qobject_cast<TTabBadgeBar *>(bar);
                if (badges && badges->TabSize().isValid()) {
                    // Tabs of one size: the title wraps inside the text area, 5 px in from the top
                    // and the bottom of the tab.
                    const QRect br = fm.boundingRect(QRect(0, 0, tab.width(), 1000),
                                                     Qt::AlignHCenter | Qt::TextWordWrap, title);
                    // Ten pixels come off the tab's height, for the 5 px kept at the top and at
                    // the bottom.
                    shortfall(bar, QStringLiteral("tab"), title, br.size(), {tab.width(), tab.height() - 10});
                    continue;
                }
                int need = fm.horizontalAdvance(title) + 8;
                if (!bar->tabIcon(i).isNull())
                    need += bar->iconSize().width() + 4;
                shortfall(bar, QStringLiteral("tab"), title, {need, 0}, {tab.width(), 0});
            }
        } else if (auto *header = qobject_cast<TGridHeader *>(c)) {
            // The grid is looked for at the header's grandparent first, then further up. A header
            // with no visible grid above it is not checked.
            auto *grid = qobject_cast<TGridView *>(header->parentWidget() ? header->parentWidget()->parentWidget() : nullptr);
            for (QWidget *p = header->parentWidget(); p && !grid; p = p->parentWidget())
                grid = qobject_cast<TGridView *>(p);
            if (!grid || !grid->isVisible())
                continue;
            // Each caption whole in the header's lines, broken at words (inside a word only when it
            // is wider than the column), as the header draws it: beside the filter button only
            // while the column is filtered, beside the sort mark while it is sorted.
            const QFontMetrics hfm(grid->Style().HeaderFont);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
                    continue;
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                if (text.isEmpty())
                    continue;
                // The section's rectangle is taken in header-viewport coordinates and inset by the
                // caption margins. A filtered column loses everything from 2 px before its filter
                // button rightwards, and a sorted column loses the sort mark's room.
                QRect section(header->sectionViewportPosition(i), 0, header->sectionSize(i), header->height());
                QRect room = section.adjusted(GridMetrics::CaptionLeft, GridMetrics::CaptionVertical,
                                              -GridMetrics::CaptionRight, -GridMetrics::CaptionVertical);
                const QRect button = header->FilterButtonRect(i);
                if (!button.isNull() && grid->Model()->HasFilter(i))
                    room.setRight(button.left() - 2);
                if (grid->SortingEnabled() && grid->Model()->SortColumn() == i)
                    room.setRight(room.right() - GridMetrics::SortMarkRoom);
                // Fails when the wrapped captions need more height than the room has. For example,
                // 3 lines at a line spacing of 15 px need 45 px, too many for a 40 px room, which
                // the message reports as room for 2 lines.
                const int lines = GridText::LineCount(grid->Style().HeaderFont, room.width(), text);
                if (lines * hfm.lineSpacing() > room.height())
                    Fail(expected.Name, QStringLiteral("text"),
                         QStringLiteral("column header \"%1\" of %2 needs %3 lines of %4 px, has room for %5")
                             .arg(text, PathOf(grid, w))
                             .arg(lines)
                             .arg(room.width())
                             .arg(room.height() / hfm.lineSpacing()));
            }
        }
    }
}

// Gathers the controls that must be shown: each name in expected.Named is looked up among w's
// descendants, since findChild searches recursively, and the widgets in expected.Widgets are added
// as given. Each control must exist, be visible, be at least 4x4 pixels and be shown whole, with
// no ancestor cutting any part of it.
void TLayoutChecker::CheckNamed(QWidget *w, const TExpectedWindow &expected)
{
    QList<QPair<QString, QWidget *>> controls;
    for (const QString &name : expected.Named)
        controls.append({name, w->findChild<QWidget *>(name)});
    for (const auto &[name, widget] : expected.Widgets)
        controls.append({QString::fromLatin1(name), widget});
    for (const auto &[name, c] : controls) {
        if (!c) {
            Fail(expected.Name, QStringLiteral("visible"), QStringLiteral("%1 does not exist").arg(name));
            continue;
        }
        if (!c->isVisible()) {
            Fail(expected.Name, QStringLiteral("visible"), QStringLiteral("%1 is hidden").arg(name));
            continue;
        }
        const QRect whole(c->mapTo(w->window(), QPoint(0, 0)), c->size());
        const QRect seen = VisiblePart(c, w->window());
        // Comparing the visible part with the whole rectangle catches any cut, however small. For
        // example, a 100x24 button of which its panel shows only 100x20 fails.
        if (c->width() < 4 || c->height() < 4 || seen != whole)
            Fail(expected.Name, QStringLiteral("visible"),
                 QStringLiteral("%1 %2 is cut to %3").arg(name, R(whole), R(seen)));
    }
}

// Screenshots are taken only when a directory was given. A framed window is grabbed from the whole
// screen (window 0) at its X server frame, title bar and borders included; an embedded one is
// grabbed at its own rectangle.
void TLayoutChecker::Screenshot(QWidget *w, const TExpectedWindow &expected)
{
    if (FShotDir.isEmpty())
        return;
    // mkpath also creates any missing parent directories and succeeds when the directory already
    // exists.
    QDir().mkpath(FShotDir);
    const QRect r = expected.Placement == TPlacement::Embedded ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size())
                                                           : XFrame(w);
    const QPixmap shot = w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    // The file is named <dir>/<screen>-<window>.png, so one directory can hold the shots of
    // several screens.
    const QString file = QStringLiteral("%1/%2-%3.png").arg(FShotDir, FScreen, expected.Name);
    // A failed write is reported like any other finding.
    if (!shot.save(file))
        Fail(expected.Name, QStringLiteral("screenshot"), QStringLiteral("cannot write %1").arg(file));
}

namespace {

// A paint engine that only keeps the texts drawn through it and their fonts.
class TTextRecordingEngine final : public QPaintEngine {
public:
    // Claiming every feature stops QPainter from emulating any operation. Pixmaps, paths and
    // polygons are then dropped, and only text is kept.
    TTextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    // Called for each run of text that QPainter draws. Text collects the runs in order, Items
    // keeps each run with the start of its baseline, and Pixels keeps the font's pixel size, which
    // QFontInfo supplies for a font set in points.
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        Text += item.text();
        Items.append({at, item.text()});
        Pixels << (item.font().pixelSize() > 0 ? item.font().pixelSize() : QFontInfo(item.font()).pixelSize());
    }
    Type type() const override { return QPaintEngine::User; }

    QString Text;          // every text drawn, in order
    QList<int> Pixels;     // the pixel size of each text drawn
    QList<QPair<QPointF, QString>> Items;   // each text drawn at its baseline's start
};

// A paint device that shows nothing: it reports the given size and the primary screen's logical
// DPI, and every painter on it draws into the recording engine. The engine's lists accumulate, so
// Clear must be called between paintings that are read separately.
class TTextRecorder final : public QPaintDevice {
public:
    explicit TTextRecorder(QSize size) : FSize(size) {}
    // The engine is mutable because QPaintDevice declares paintEngine as const.
    QPaintEngine *paintEngine() const override { return &FEngine; }
    const TTextRecordingEngine &Drawn() const { return FEngine; }
    void Clear() { FEngine.Text.clear(); FEngine.Pixels.clear(); FEngine.Items.clear(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // Millimetre sizes follow from pixels and DPI at 25.4 mm per inch, with integer division
        // truncating: 96 px at 96 dpi gives 25 mm.
        const int dpi = int(QGuiApplication::primaryScreen()->logicalDotsPerInch());
        switch (metric) {
        case PdmWidth: return FSize.width();
        case PdmHeight: return FSize.height();
        case PdmWidthMM: return FSize.width() * 254 / (10 * dpi);
        case PdmHeightMM: return FSize.height() * 254 / (10 * dpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return dpi;
        // A ratio of 1 means no scaling between logical and device pixels on this device.
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize FSize;
    mutable TTextRecordingEngine FEngine;
};

// The font's pixel size, worked out by QFontInfo when the font was set in points. This is the
// value each drawn text is compared with.
int PixelSize(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// An amount, a quantity, a rate or a date as a grid shows it: digits with separators, signs and
// the time ("1.234,50", "-3", "10+5", "%18", "28.12.2025 14:05").
bool ReadsAsFigure(const QString &text)
{
    bool digit = false;
    for (QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!QStringLiteral(".,:/+-% ").contains(c))
            return false;
    }
    return digit;
}

// Gives the distinct pixel sizes in ascending order, separated by commas: {13, 11, 13} gives "11,
// 13". A single size gives just that number, which callers compare as a string with the grid's
// size.
QString Sizes(const QList<int> &pixels)
{
    QList<int> sorted = pixels;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QStringList list;
    for (int px : sorted)
        list << QString::number(px);
    return list.join(QStringLiteral(", "));
}

}  // namespace

// What a user reads in a grid: (a) it scrolls sideways only when its figures alone are wider than
// it, (b) every column lies inside its viewport, (c) every amount, quantity, rate and date shown,
// and every footer figure, is drawn whole in the grid's font, (d) the cells of a column, and the
// header's captions, share one font size.
void TLayoutChecker::CheckGrids(QWidget *w, const TExpectedWindow &expected)
{
    // Only grids in w's own window with some part visible are checked, each named by its path from
    // w.
    for (TGridView *grid : w->findChildren<TGridView *>()) {
        if (!grid->isVisible() || grid->window() != w->window() || VisiblePart(grid, w->window()).isEmpty())
            continue;
        const QString name = PathOf(grid, w);
        const auto fail = [&](const QString &detail) { Fail(expected.Name, QStringLiteral("grid"), name + u' ' + detail); };
        QTableView *table = grid->TableView();
        const TGridHeader *header = static_cast<TGridHeader *>(grid->Header());
        const TGridModel *model = grid->Model();
        const QFontMetrics metrics(grid->Style().Font);
        // The grid's font size in pixels; every figure and every footer text must be drawn in it.
        const int pixels = PixelSize(grid->Style().Font);
        const int viewport = table->viewport()->width();
        QVector<int> columns;
        // Hidden columns and columns of zero width take no part in the checks.
        for (int c : grid->VisibleColumns())
            if (header->sectionSize(c) > 0)
                columns << c;
        const auto caption = [&](int c) { return model->headerData(c, Qt::Horizontal).toString(); };

        // The figure columns: text columns whose every value reads as a figure, and the room their
        // values and footer figures need.
        QHash<int, int> need;
        // A Text column bound to a field counts as a figure column when every non-empty shown
        // value reads as a figure. Its need is its widest value plus padding on both sides, or its
        // footer text plus the footer padding when that is wider. A column with neither values nor
        // a footer keeps -1 and is left out.
        for (int c : columns) {
            if (model->Column(c).Kind != TColumnKind::Text || model->FieldOf(c) < 0)
                continue;
            int widest = -1;
            bool figures = true;
            for (int record : model->ShownRecords()) {
                const QString text = model->CellText(record, c);
                if (text.isEmpty())
                    continue;
                if (!ReadsAsFigure(text)) {
                    figures = false;
                    break;
                }
                widest = qMax(widest, metrics.horizontalAdvance(text) + 2 * GridMetrics::CellPadding);
            }
            for (int i = 0; i < model->FooterSummaries().size(); ++i)
                if (model->FooterColumn(i) == c)
                    widest = qMax(widest, metrics.horizontalAdvance(model->FooterText(i)) + GridMetrics::FooterTextPadding);
            if (figures && widest >= 0)
                need[c] = widest;
        }
        int figuresWidth = 0;
        for (int width : need)
            figuresWidth += width;
        // The grid may scroll sideways only when the figure columns alone, side by side, are wider
        // than the viewport. For example, needs of 120, 90 and 140 px add up to 350, so a 400 px
        // viewport must not scroll, but a 300 px one may.
        const bool mayScroll = figuresWidth > viewport;

        // (a) and (b)
        if (table->horizontalScrollBar()->maximum() > 0 && !mayScroll)
            fail(QStringLiteral("scrolls sideways by %1 px, while its figures together need %2 of its %3 px")
                     .arg(table->horizontalScrollBar()->maximum())
                     .arg(figuresWidth)
                     .arg(viewport));
        // When the grid may not scroll, each column must start at or after 0 and end by the
        // viewport's right edge.
        if (!mayScroll)
            for (int c : columns) {
                const int x = header->sectionViewportPosition(c);
                if (x < 0 || x + header->sectionSize(c) > viewport)
                    fail(QStringLiteral("column \"%1\" (x %2 to %3) lies outside its viewport (0 to %4)")
                             .arg(caption(c))
                             .arg(x)
                             .arg(x + header->sectionSize(c))
                             .arg(viewport));
            }

        // (c) and (d): every cell in view painted as the grid paints it.
        TTextRecorder recorder(table->viewport()->size());
        // The rows in view run from the row at the viewport's top pixel to the row at its bottom
        // pixel, or to the last row when the data ends above the bottom. When first is negative
        // the view is empty and no row is painted.
        const int rows = model->rowCount();
        int first = table->rowAt(0), last = table->rowAt(table->viewport()->height() - 1);
        if (last < 0)
            last = rows - 1;
        for (int c : columns) {
            const TColumnKind kind = model->Column(c).Kind;
            // Only Text and Custom columns are painted here; other kinds are not examined.
            if (kind != TColumnKind::Text && kind != TColumnKind::Custom)
                continue;
            QList<int> sizes;
            bool reported = false;
            for (int row = qMax(0, first); first >= 0 && row <= last; ++row) {
                const QModelIndex index = model->index(row, c);
                QStyleOptionViewItem option;
                option.initFrom(table->viewport());
                // The option is filled as the view fills it for this cell: its rectangle, the
                // table's font and the selection state.
                option.rect = table->visualRect(index);
                option.font = table->font();
                option.widget = table;
                if (table->selectionModel()->isSelected(index))
                    option.state |= QStyle::State_Selected;
                recorder.Clear();
                {
                    // The painter is scoped so that it ends before the recorded texts are read.
                    QPainter painter(&recorder);
                    table->itemDelegate()->paint(&painter, option, index);
                }
                // Sizes are collected for every cell in view, figure or not, for the font check
                // after the row loop.
                sizes += recorder.Drawn().Pixels;
                const QString text = index.data(Qt::DisplayRole).toString();
                // On data rows the figure columns found above decide. On other row kinds the
                // displayed text itself must read as a figure.
                const bool figure = model->RowKind(row) == TGridModel::DataRow ? need.contains(c) : ReadsAsFigure(text);
                // Each column reports at most its first figure that is not drawn whole, but it
                // keeps collecting sizes.
                if (!figure || text.isEmpty() || reported)
                    continue;
                const int room = header->sectionSize(c) - 2 * GridMetrics::CellPadding;
                // Whole means the delegate drew exactly the display text, in one run or in
                // several, that text fits the cell less its padding in the grid's font, and every
                // run used the grid's pixel size. An elided text, a smaller or larger font, or
                // nothing drawn at all fails.
                const bool whole = recorder.Drawn().Text == text && metrics.horizontalAdvance(text) <= room
                                   && !recorder.Drawn().Pixels.isEmpty()
                                   && std::all_of(recorder.Drawn().Pixels.begin(), recorder.Drawn().Pixels.end(),
                                                  [pixels](int px) { return px == pixels; });
                if (!whole) {
                    reported = true;
                    fail(QStringLiteral("figure \"%1\" of column \"%2\" is drawn as \"%3\" in %4 px; whole, in the "
                                        "grid's %5 px, it needs %6 px, the cell has %7")
                             .arg(text, caption(c), recorder.Drawn().Text, Sizes(recorder.Drawn().Pixels))
                             .arg(pixels)
                             .arg(metrics.horizontalAdvance(text))
                             .arg(room));
                }
            }
            // Every cell of the column must be drawn in the grid's single size. For example, sizes
            // {12, 12, 11} give "11, 12", which fails against 12.
            if (!sizes.isEmpty() && Sizes(sizes) != QString::number(pixels))
                fail(QStringLiteral("cells of column \"%1\" are drawn in %2 px; the grid's font is %3 px")
                         .arg(caption(c), Sizes(sizes))
                         .arg(pixels));
        }

        // (c) for the footer figures: inside the viewport and whole in the grid's font.
        if (grid->FooterVisible() && grid->FooterWidget()->isVisible()) {
            auto *footer = static_cast<TGridFooter *>(grid->FooterWidget());
            TTextRecorder drawn(footer->size());
            footer->render(&drawn);
            const QRect inside = table->viewport()->geometry();
            for (int i = 0; i < model->FooterSummaries().size(); ++i) {
                const int c = model->FooterColumn(i);
                const QString text = model->FooterText(i);
                if (!columns.contains(c) || text.isEmpty())
                    continue;
                const QRect cell = footer->CellRect(c);
                // The room is the cell's width less the footer padding, the same padding that
                // counted in the column's need above.
                const int room = cell.width() - GridMetrics::FooterTextPadding;
                if (!mayScroll && (cell.left() < inside.left() || cell.right() > inside.right()))
                    fail(QStringLiteral("footer figure \"%1\" under \"%2\" lies outside the viewport").arg(text, caption(c)));
                else if (metrics.horizontalAdvance(text) > room || !drawn.Drawn().Text.contains(text))
                    fail(QStringLiteral("footer figure \"%1\" under \"%2\" needs %3 px in the grid's %4 px, has %5")
                             .arg(text, caption(c))
                             .arg(metrics.horizontalAdvance(text))
                             .arg(pixels)
                             .arg(room));
            }
            // Any footer text drawn in a size other than the grid's fails once for the whole
            // footer.
            if (!drawn.Drawn().Pixels.isEmpty() && Sizes(drawn.Drawn().Pixels) != QString::number(pixels))
                fail(QStringLiteral("footer figures are drawn in %1 px; the grid's font is %2 px")
                         .arg(Sizes(drawn.Drawn().Pixels))
                         .arg(pixels));
        }

        // (d) for the header: one size for every caption.
        TTextRecorder captions(header->viewport()->size());
        header->viewport()->render(&captions);
        if (Sizes(captions.Drawn().Pixels).contains(u','))
            fail(QStringLiteral("column captions are drawn in %1 px").arg(Sizes(captions.Drawn().Pixels)));
    }
}

namespace {

// The lines a cell was drawn in, top to bottom: the texts drawn on one baseline, left to right.
QStringList DrawnLines(const QList<QPair<QPointF, QString>> &items)
{
    // Groups the drawn runs by baseline, rounded to whole pixels, and within a baseline by x.
    // QMap's ordering then gives lines from top to bottom, each made of runs from left to right.
    // Runs at the same x on one baseline are appended in the order they were drawn.
    QMap<int, QMap<qreal, QString>> byBaseline;
    for (const auto &[at, text] : items)
        byBaseline[qRound(at.y())][at.x()] += text;
    QStringList lines;
    for (const QMap<qreal, QString> &line : std::as_const(byBaseline)) {
        QString joined;
        for (const QString &part : line)
            joined += part;
        lines << joined;
    }
    return lines;
}

// Both flags describe one cell's drawing as ReadCell judges it; a cell may be both elided and
// broken.
struct TCellReading {
    bool Elided = false;   // not all of the text is drawn (its last line ends in "…")
    bool Broken = false;   // a line ends inside a word of the text
};

// Reads the lines a text was drawn in against the text itself.
TCellReading ReadCell(const QString &text, const QStringList &lines)
{
    // Both sides are simplified, which trims them and collapses runs of whitespace, so only the
    // places where lines break matter. Each line is searched in the text from where the previous
    // line ended.
    const QString whole = QString(text).simplified();
    TCellReading cell;
    qsizetype pos = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].simplified();
        if (line.isEmpty())
            continue;
        const qsizetype at = whole.indexOf(line, pos);
        if (at < 0) {
            cell.Elided = true;   // a line that is not a piece of the text: the elided last one
            break;
        }
        const qsizetype end = at + line.size();
        // A line that ends just before a non-space character of the text, with more lines after
        // it, was broken inside a word. For example, "Stock code" drawn as "Stock co" / "de" is
        // broken, while "Stock" / "code" is not.
        if (i + 1 < lines.size() && end < whole.size() && whole.at(end) != u' ')
            cell.Broken = true;
        pos = end;
    }
    // Text left after the last line means part of it was never drawn. So "Warehouse" drawn as
    // "Ware…" counts as elided (the ellipsis is not part of the text), and so does a cell with no
    // text drawn at all.
    if (pos < whole.size())
        cell.Elided = true;
    return cell;
}

// The narrowest section at which a caption fits the header's lines, broken as the header breaks
// it, with its margins and the sort mark.
int CaptionNeed(const TGridView *grid, int column, int headerHeight)
{
    const QString text = grid->Model()->headerData(column, Qt::Horizontal).toString();
    if (text.isEmpty())
        return 0;
    const QFontMetrics hfm(grid->Style().HeaderFont);
    const int lines = qMax(1, (headerHeight - 2 * GridMetrics::CaptionVertical) / hfm.lineSpacing());
    // A binary search for the narrowest width at which the caption wraps into no more lines than
    // the header holds. high starts at the caption's one-line width plus 2, and low at 0.
    int low = 0, high = hfm.horizontalAdvance(text) + 2;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (GridText::LineCount(grid->Style().HeaderFont, mid, text) <= lines ? high : low) = mid;
    }
    // The caption margins are added, and on the sorted column the sort mark's room as well.
    int need = high + GridMetrics::CaptionLeft + GridMetrics::CaptionRight;
    if (grid->SortingEnabled() && grid->Model()->SortColumn() == column)
        need += GridMetrics::SortMarkRoom;
    return need;
}

}  // namespace

// The texts users read a row by: for every grid, the data cells in view whose text is elided and
// those broken inside a word, and the captions broken inside a word; printed per grid as
// "grid-text <screen> <window> <grid>: ...". Such a cell is a finding while a column of the same
// grid has width beyond its content (its widest value on one line, its icon, its caption in the
// header's lines): those pixels could have kept the text whole.
void TLayoutChecker::CheckGridTexts(QWidget *w, const QString &window)
{
    // Pixels beyond a column's content that count as room to spare: more than the 4 px the grid
    // keeps on top of a cell's padding when it fits a column to its values.
    constexpr int kBeyond = 6;
    // For each grid it gathers three things: columns with spare width, text cells elided or broken
    // in view, and captions broken inside a word. The grid-text line is printed for every checked
    // grid; Fail is called only when some cell is elided or broken while some column has spare
    // width.
    for (TGridView *grid : w->findChildren<TGridView *>()) {
        if (!grid->isVisible() || grid->window() != w->window() || VisiblePart(grid, w->window()).isEmpty())
            continue;
        const QString name = PathOf(grid, w);
        QTableView *table = grid->TableView();
        const auto *header = static_cast<TGridHeader *>(grid->Header());
        const TGridModel *model = grid->Model();
        const QFontMetrics metrics(grid->Style().Font);
        QVector<int> columns;
        for (int c : grid->VisibleColumns())
            if (header->sectionSize(c) > 0)
                columns << c;
        const auto caption = [&](int c) { return model->headerData(c, Qt::Horizontal).toString(); };

        // What each column's content needs, and what it has beyond.
        QStringList beyond;
        QSet<int> figures;
        // data is what a column's content needs. For a Text column it is the widest non-empty
        // value or footer text; for a Picture column, an icon of at most 24 px; for a CheckBox
        // column, a 16 px box. Each includes the cell padding. Image and Custom columns are
        // skipped and never count as spare.
        for (int c : columns) {
            const TGridColumn &col = model->Column(c);
            int data = 0;
            switch (col.Kind) {
            case TColumnKind::Text: {
                // A Text column is a figure column when it is bound to a field and all its
                // non-empty shown values read as figures. Such columns are left to CheckGrids and
                // are not read below.
                bool figure = model->FieldOf(c) >= 0;
                bool any = false;
                for (int record : model->ShownRecords()) {
                    const QString text = model->CellText(record, c);
                    if (text.isEmpty())
                        continue;
                    any = true;
                    figure = figure && ReadsAsFigure(text);
                    data = qMax(data, metrics.horizontalAdvance(text) + 2 * GridMetrics::CellPadding);
                }
                for (int i = 0; i < model->FooterSummaries().size(); ++i)
                    if (model->FooterColumn(i) == c)
                        data = qMax(data, metrics.horizontalAdvance(model->FooterText(i)) + GridMetrics::FooterTextPadding);
                if (figure && any)
                    figures << c;
                break;
            }
            case TColumnKind::Picture:
                // For example, a RowHeight of 22 gives an icon width of min(24, 18) = 18, plus
                // padding.
                data = qMin(24, grid->Style().RowHeight - 4) + 2 * GridMetrics::CellPadding;
                break;
            case TColumnKind::CheckBox:
                data = 16 + 2 * GridMetrics::CellPadding;
                break;
            case TColumnKind::Image:
            case TColumnKind::Custom:
                continue;   // drawn to the width they are given
            }
            // Spare is the section width beyond the larger of the content's need and the caption's
            // need. For example, a 150 px section whose values need 110 and whose caption needs 96
            // has 40 px spare, and since 40 ≥ kBeyond the column is listed.
            const int spare = header->sectionSize(c) - qMax(data, CaptionNeed(grid, c, header->height()));
            if (spare >= kBeyond)
                beyond << QStringLiteral("\"%1\" %2 px").arg(caption(c)).arg(spare);
        }

        // The data cells in view, painted as the grid paints them.
        TTextRecorder recorder(table->viewport()->size());
        // The rows in view are found as in CheckGrids; when first is negative nothing is painted.
        int first = table->rowAt(0), last = table->rowAt(table->viewport()->height() - 1);
        if (last < 0)
            last = model->rowCount() - 1;
        int cells = 0, elided = 0, broken = 0;
        QStringList perColumn;
        QString example;
        for (int c : columns) {
            // Only plain Text columns are read; figure columns, custom-drawn columns and every
            // other kind are passed over.
            if (model->Column(c).Kind != TColumnKind::Text || figures.contains(c) || model->Column(c).CustomDraw)
                continue;
            int columnElided = 0, columnBroken = 0;
            for (int row = qMax(0, first); first >= 0 && row <= last; ++row) {
                // Only data rows count, and only cells whose text is not blank are counted and
                // read.
                if (model->RowKind(row) != TGridModel::DataRow)
                    continue;
                const QModelIndex index = model->index(row, c);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.trimmed().isEmpty())
                    continue;
                ++cells;
                QStyleOptionViewItem option;
                option.initFrom(table->viewport());
                option.rect = table->visualRect(index);
                option.font = table->font();
                option.widget = table;
                recorder.Clear();
                {
                    QPainter painter(&recorder);
                    table->itemDelegate()->paint(&painter, option, index);
                }
                // The drawn runs are joined into lines and read against the cell's display text.
                const TCellReading cell = ReadCell(text, DrawnLines(recorder.Drawn().Items));
                // Each flag adds 0 or 1 to its column's count.
                columnElided += cell.Elided;
                columnBroken += cell.Broken;
                // The first faulty cell of the grid, in column order and then row order, becomes
                // the example quoted in the finding.
                if ((cell.Elided || cell.Broken) && example.isEmpty())
                    example = QStringLiteral("\"%1\" in \"%2\" drawn as \"%3\"")
                                  .arg(text, caption(c), DrawnLines(recorder.Drawn().Items).join(u'/'));
            }
            elided += columnElided;
            broken += columnBroken;
            if (columnElided || columnBroken)
                perColumn << QStringLiteral("\"%1\" %2 elided, %3 broken").arg(caption(c)).arg(columnElided).arg(columnBroken);
        }

        // Captions broken inside a word, as the header draws them.
        QStringList captions;
        // The header is rendered once, and its runs are shared out among the columns below.
        TTextRecorder drawnCaptions(header->viewport()->size());
        header->viewport()->render(&drawnCaptions);
        for (int c : columns) {
            // A run belongs to a column when its starting x lies in that column's section, left
            // edge included and right edge excluded, in header-viewport coordinates.
            const int left = header->sectionViewportPosition(c), right = left + header->sectionSize(c);
            QList<QPair<QPointF, QString>> items;
            for (const auto &item : drawnCaptions.Drawn().Items)
                if (item.first.x() >= left && item.first.x() < right)
                    items << item;
            // Only captions broken inside a word are listed here; whether a caption fits its lines
            // is checked in CheckTexts.
            if (!caption(c).isEmpty() && ReadCell(caption(c), DrawnLines(items)).Broken)
                captions << QStringLiteral("\"%1\"").arg(caption(c));
        }

        // Printed for every checked grid, with or without findings; an empty list is printed as
        // "none".
        std::printf("grid-text %s %s %s: %d of %d text cells in view elided, %d broken inside a word%s; captions "
                    "broken inside a word: %s; beyond content: %s\n",
                    qPrintable(FScreen), qPrintable(window), qPrintable(name), elided, cells, broken,
                    perColumn.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + perColumn.join(QStringLiteral("; ")) + u')'),
                    captions.isEmpty() ? "none" : qPrintable(captions.join(QStringLiteral(", "))),
                    beyond.isEmpty() ? "none" : qPrintable(beyond.join(QStringLiteral(", "))));
        std::fflush(stdout);
        // Faults alone are not findings. A grid with elided cells but no spare column, or with
        // spare width but nothing elided or broken, only prints its line.
        if ((elided || broken) && !beyond.isEmpty())
            Fail(window, QStringLiteral("grid text"),
                 QStringLiteral("%1: %2 cells elided and %3 broken inside a word (%4; first %5) while columns have "
                                "width beyond their content: %6")
                     .arg(name)
                     .arg(elided)
                     .arg(broken)
                     .arg(perColumn.join(QStringLiteral("; ")), example, beyond.join(QStringLiteral(", "))));
    }
}
