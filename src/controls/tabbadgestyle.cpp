/*
 * Parses "count=title" captions and draws tabs with them. TTabBadgeBar sizes each tab from its
 * parsed title and badge, or from the fixed FTabSize, keeps the tab under the mouse in FHot, and
 * paints every tab itself: the shape through the style, then the icon, the title and the red
 * count. tabSizeHint and DrawTab both call ParseTabCaption, so a tab is sized for the same title
 * it draws. TTabBadgeWidget only puts this bar in place of its page control's own.
 */
#include "tabbadgestyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace {
enum class TTabPosition { Top, Bottom, Left, Right };

// Rounded and triangular shapes of one side map to the same position; the north shapes fall to
// Top.
TTabPosition PositionOf(QTabBar::Shape shape)
{
    switch (shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth: return TTabPosition::Bottom;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest: return TTabPosition::Left;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast: return TTabPosition::Right;
    default: return TTabPosition::Top;
    }
}

// A rectangle kept as edges (right and bottom exclusive), as the tab geometry is worked out.
struct TEdges {
    int Left, Top, Right, Bottom;
    // Right and Bottom are left + width and top + height, one past QRect's inclusive right() and
    // bottom(), so ToRect gives back the same rectangle: QRect(10, 0, 20, 5) keeps Right 30 and
    // returns width 30 - 10 = 20.
    explicit TEdges(const QRect &r) : Left(r.left()), Top(r.top()), Right(r.left() + r.width()), Bottom(r.top() + r.height()) {}
    QRect ToRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

constexpr int kTitleLimit = 100;
constexpr int kPadding = 12;

QString BadgeText(int32_t count) { return QLatin1Char('(') + QString::number(count) + QLatin1Char(')'); }

// Draws text rotated about its top left corner (X, Y): +90 degrees reads upwards, -90 downwards.
void DrawRotated(QPainter &p, int x, int y, int degrees, const QString &text)
{
    p.save();
    p.translate(x, y);
    // With y pointing down, rotate(-90) turns anticlockwise on screen, so 90 reads upwards; the
    // baseline at the ascent makes (x, y) the top left of the text's box.
    p.rotate(-degrees);
    p.drawText(QPoint(0, p.fontMetrics().ascent()), text);
    p.restore();
}
}  // namespace

TSonuc ParseTabCaption(const QString &caption)
{
    TSonuc r;
    r.baslik = caption;
    // Only the first "=" splits; "5=Sepet" gives 5 and "Sepet", "abc=X" gives 0 and "X", and a
    // caption without "=" stays whole and uncut.
    const qsizetype p = caption.indexOf(QLatin1Char('='));
    if (p >= 0) {
        r.baslik = caption.mid(p + 1, kTitleLimit);
        bool ok = false;
        const int v = caption.left(p).toInt(&ok, 10);
        r.sayi = ok ? v : 0;
    }
    return r;
}

// ---- TTabBadgeBar

TTabBadgeBar::TTabBadgeBar(QWidget *parent) : QTabBar(parent)
{
    // Tabs are sized to their whole title, so a full bar scrolls rather than eliding; mouse
    // tracking delivers moves without a pressed button, which FHot needs.
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    setMouseTracking(true);
}

void TTabBadgeBar::SetTabSize(const QSize &size)
{
    FTabSize = size;
    // Changing the font is the documented way to make the tab bar lay its tabs out again.
    setFont(font());
    updateGeometry();
    update();
}

bool TTabBadgeBar::Vertical() const
{
    const TTabPosition pos = PositionOf(shape());
    return pos == TTabPosition::Left || pos == TTabPosition::Right;
}

QSize TTabBadgeBar::tabSizeHint(int index) const
{
    QSize size = FTabSize;
    // Measured as a top tab: a 40-pixel title with a 5 whose "(5)" is 18 wide gives 40 + 24 + 18 +
    // 4 = 86; the result, fixed or measured, is transposed for side tabs.
    if (!size.isValid()) {
        const TSonuc caption = ParseTabCaption(tabText(index));
        const QFontMetrics fm(font());
        int width = fm.horizontalAdvance(caption.baslik) + 2 * kPadding;
        if (caption.sayi > 0 && !Vertical())
            width += fm.horizontalAdvance(BadgeText(caption.sayi)) + 4;
        int height = fm.height() + 14;
        if (!tabIcon(index).isNull()) {
            width += iconSize().width() + 3;
            height = std::max(height, iconSize().height() + 8);
        }
        size = QSize(width, height);
    }
    return Vertical() ? size.transposed() : size;
}

// The minimum equals the hint, so tabs are never squeezed below their title.
QSize TTabBadgeBar::minimumTabSizeHint(int index) const { return tabSizeHint(index); }

void TTabBadgeBar::mouseMoveEvent(QMouseEvent *e)
{
    const int hot = tabAt(e->position().toPoint());
    // Repaints only when the hot tab changes, not on every move.
    if (hot != FHot) {
        FHot = hot;
        update();
    }
    QTabBar::mouseMoveEvent(e);
}

void TTabBadgeBar::leaveEvent(QEvent *e)
{
    if (FHot != -1) {
        FHot = -1;
        update();
    }
    QTabBar::leaveEvent(e);
}

void TTabBadgeBar::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    // The selected tab last, so that its larger shape lies over its neighbours.
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex())
            DrawTab(p, i);
    if (currentIndex() >= 0)
        DrawTab(p, currentIndex());
}

void TTabBadgeBar::DrawTab(QPainter &p, int index)
{
    if (!isTabVisible(index))
        return;
    const QIcon icon = tabIcon(index);
    const int imageWidth = icon.isNull() ? 0 : iconSize().width();
    const int imageHeight = icon.isNull() ? 0 : iconSize().height();
    const int imageStep = icon.isNull() ? 0 : 3;

    const QRect tab = tabRect(index);
    if (tab.left() < 0 || tab.isEmpty())
        return;   // scrolled out of sight
    const TTabPosition pos = PositionOf(shape());
    const bool selected = index == currentIndex();
    const bool horizontal = pos == TTabPosition::Top || pos == TTabPosition::Bottom;
    TEdges r(tab);
    // A selected top or bottom tab grows 2 pixels each way; on the sides the selected tab grows 2
    // to the left and the others lose 2 on the right.
    if (horizontal) {
        if (selected) {
            r.Top -= 2;
            r.Bottom += 2;
        }
    } else if (selected) {
        r.Left -= 2;
    } else {
        r.Right -= 2;
    }

    p.setFont(font());
    TEdges layout = r;
    const TSonuc caption = ParseTabCaption(tabText(index));

    // The tab element in its state: selected, hot (under the mouse) or normal.
    QStyleOptionTab opt;
    initStyleOption(&opt, index);
    opt.rect = r.ToRect();
    // Text and icon are cleared so the style draws the shape only; this method draws both itself.
    opt.text.clear();
    opt.icon = QIcon();
    // The state is rebuilt from currentIndex and FHot; underMouse keeps the hot look off while the
    // mouse is outside the bar.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (selected)
        opt.state |= QStyle::State_Selected;
    else if (index == FHot && underMouse())
        opt.state |= QStyle::State_MouseOver;
    style()->drawControl(QStyle::CE_TabBarTabShape, &opt, &p, this);

    if (!icon.isNull()) {
        TEdges glyph = layout;
        // The icon goes before the text in reading order: left on top and bottom tabs, at the
        // bottom on left tabs (text reads upwards), at the top on right tabs; layout shrinks so
        // the text centres in what remains. A 30-pixel-high tab and a 16-pixel icon put the icon
        // 15 - 8 = 7 below the top.
        switch (pos) {
        case TTabPosition::Top:
        case TTabPosition::Bottom:
            glyph.Left += imageStep;
            glyph.Right = glyph.Left + imageWidth;
            layout.Left = glyph.Right;
            glyph.Top = glyph.Top + (glyph.Bottom - glyph.Top) / 2 - imageHeight / 2;
            if (selected)
                glyph.Top += pos == TTabPosition::Top ? -1 : 1;
            break;
        case TTabPosition::Left:
            glyph.Bottom -= imageStep;
            glyph.Top = glyph.Bottom - imageHeight;
            layout.Bottom = glyph.Top;
            glyph.Left = glyph.Left + (glyph.Right - glyph.Left) / 2 - imageWidth / 2;
            break;
        case TTabPosition::Right:
            glyph.Top += imageStep;
            glyph.Bottom = glyph.Top + imageHeight;
            layout.Top = glyph.Bottom;
            glyph.Left = glyph.Left + (glyph.Right - glyph.Left) / 2 - imageWidth / 2;
            break;
        }
        const QIcon::Mode mode = isTabEnabled(index) ? QIcon::Normal : QIcon::Disabled;
        p.drawPixmap(glyph.Left, glyph.Top, icon.pixmap(QSize(imageWidth, imageHeight), mode));
    }

    const QColor textColour =
        palette().color(isEnabled() && isTabEnabled(index) ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    if (selected && horizontal) {
        const int shift = pos == TTabPosition::Top ? -1 : 1;
        layout.Top += shift;
        layout.Bottom += shift;
    }
    // The style's drawing of the tab may leave its own font on the painter: the control's again.
    p.setFont(font());
    p.setPen(textColour);
    const QFontMetrics fm(font());
    const int textHeight = fm.height();
    const int textWidth = fm.horizontalAdvance(caption.baslik);
    const int midX = layout.Left + (layout.Right - layout.Left) / 2;
    const int midY = layout.Top + (layout.Bottom - layout.Top) / 2;
    switch (pos) {
    case TTabPosition::Left:
        // The start point is chosen so the rotated text is centred on (midX, midY): a 60 by 14
        // title about (20, 100) starts at (13, 130) and runs up to y 70.
        DrawRotated(p, midX - textHeight / 2, midY + textWidth / 2, 90, caption.baslik);
        break;
    case TTabPosition::Right:
        DrawRotated(p, midX + textHeight / 2, midY - textWidth / 2, -90, caption.baslik);
        break;
    case TTabPosition::Top:
    case TTabPosition::Bottom: {
        // Word wrap lets a long title use two lines in a fixed-size tab; the count's box reaches 3
        // pixels above the text area and 2 in from the sides, putting "(n)" in the top right
        // corner.
        layout.Top += 5;
        layout.Bottom -= 5;
        p.drawText(layout.ToRect(), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, caption.baslik);
        if (caption.sayi > 0) {
            TEdges badge = layout;
            badge.Left += 2;
            badge.Right -= 2;
            badge.Top -= 3;
            badge.Bottom += 3;
            p.setPen(QColor(255, 0, 0));
            p.drawText(badge.ToRect(), Qt::AlignRight | Qt::AlignTop, BadgeText(caption.sayi));
        }
        break;
    }
    }

    // The focus frame is drawn only on the selected tab, 3 pixels inside it, while the bar has the
    // focus.
    if (selected && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.ToRect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

// ---- TTabBadgeWidget

TTabBadgeWidget::TTabBadgeWidget(QWidget *parent) : QTabWidget(parent), FBar(new TTabBadgeBar(this))
{
    // QTabWidget takes a replacement bar only before any tab is added, hence in the constructor.
    setTabBar(FBar);
}
