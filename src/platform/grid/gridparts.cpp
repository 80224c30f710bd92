// The header, row indicator, footer, cell painter and filter list of TGridView.
#include "gridview_p.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <climits>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// Tasks taken in turn by the calling thread and the helpers: each takes the next until none is
// left. The caller waits for the tasks taken; a helper that starts late finds none left, and if
// none starts, the caller does them all.
struct TSharedWork {
    // The job lives in a shared_ptr held by the caller and by every helper, so a helper that
    // starts after ShareOut has returned still finds valid Count and Next, takes no task and
    // leaves without touching Done.
    TSharedWork(int count, const std::function<void(int, const QFont &)> &work) : Count(count), Work(work) {}
    const int Count;
    const std::function<void(int, const QFont &)> Work;
    // A ticket counter: each fetch_add hands one task index to one thread, and any value at or
    // past Count means no task is left.
    std::atomic<int> Next{0};
    std::mutex Lock;
    std::condition_variable Finished;
    // Finished and failed tasks of all threads added together; ShareOut's wait ends when this
    // reaches Count.
    int Done = 0;   // under Lock
    // Written under Lock; when several tasks fail, the one recorded last is the one rethrown.
    std::exception_ptr Failure;

    // noexcept, so a throwing task is caught here and handed to the caller through Failure instead
    // of escaping a pool thread.
    void Share(const QFont &font) noexcept
    {
        int done = 0;
        std::exception_ptr failure;
        try {
            // ++done runs only after Work returns normally, so done counts the tasks this thread
            // completed.
            for (int task; (task = Next.fetch_add(1)) < Count; ++done)
                Work(task, font);
        } catch (...) {
            failure = std::current_exception();
            // The failed task still counts toward Done, or the wait's predicate would stay short
            // by one.
            ++done;   // the failed task
        }
        // A thread that took no task neither locks nor notifies.
        if (done == 0)
            return;
        {
            const std::lock_guard lock(Lock);
            // Done is changed under Lock so the waiting predicate reads it consistently; the
            // notify follows the unlock.
            Done += done;
            if (failure)
                Failure = failure;
        }
        Finished.notify_all();
    }
};

}  // namespace

namespace GridText {

// Toggling kerning twice leaves its value unchanged but makes the copy detach; the resolve mask is
// restored because a setter marks the property as explicitly set.
QFont DetachedFont(const QFont &font)
{
    // A font caches its engines in its shared part; a changed property gives the copy its own.
    QFont copy = font;
    copy.setKerning(!font.kerning());
    copy.setKerning(font.kerning());
    copy.setResolveMask(font.resolveMask());
    return copy;
}

QThreadPool *MeasuringPool()
{
    // Destroyed at the end of the process after waiting for running work.
    static QThreadPool pool;
    return &pool;
}

void ShareOut(int count, const QFont &font, const std::function<void(int, const QFont &)> &work)
{
    // Runs work(i, font) for every i in 0 .. count - 1 on the calling thread plus helpers from the
    // pool, blocking until Done reaches count.
    const auto job = std::make_shared<TSharedWork>(count, work);
    QThreadPool *pool = MeasuringPool();
    // Helpers: at most 3, at most one fewer than the pool's threads, and at most count - 1.
    // Example: count 10 with a pool of 8 threads gives 3; a pool of 2 gives 1; count 1 gives 0 and
    // the caller does the task alone.
    const int helpers = std::min({3, pool->maxThreadCount() - 1, count - 1});
    for (int i = 0; i < helpers; ++i)
        pool->start([job, own = DetachedFont(font)] { job->Share(own); });
    // The caller works too, so the tasks progress even while the pool's threads are busy with
    // other work.
    job->Share(font);
    std::unique_lock lock(job->Lock);
    // The predicate also covers notifications sent before the wait began. With count 0, helpers is
    // -1, no task runs and 0 >= 0 ends the wait at once.
    job->Finished.wait(lock, [&] { return job->Done >= count; });
    // A task's exception reaches the caller only after the wait has ended.
    if (job->Failure)
        std::rethrow_exception(job->Failure);
}

QString AllItem()
{
    // The filter list's first entry; the popup gives it invalid data, so picking it clears the
    // column's filter.
    return QStringLiteral("(Tümü)");
}

QString BlankItem()
{
    // The label shown in the filter list for an empty cell text; the item's data stays "".
    return QStringLiteral("(Boş)");
}

// Case-insensitive matching text: exactly one QChar is appended per QChar read, so the folded text
// keeps the original's length.
QString Fold(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    for (QChar c : text) {
        // Turkish users type i, ı, I and İ for one another when searching.
        if (c == QChar(0x130) || c == QChar(0x131))
            folded += QLatin1Char('i');
        else
            folded += c.toCaseFolded();
    }
    return folded;
}

namespace {
// A text's own line breaks, as '\n'.
QString WithLineBreaks(QString text)
{
    // "\r\n" is replaced as a pair; a lone '\r' is left as it is.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// A line as a range of the broken text, in QChars, so the lines point into the text instead of
// copying it.
struct TLine {
    qsizetype Start = 0;
    qsizetype Length = 0;
};

// Breaks text (its own line breaks as '\n') into lines no wider than width: at spaces, and inside
// a word only where the word alone is wider than a line. Stops after maxLines lines.
QVector<TLine> BreakLines(const QFontMetricsF &fm, qreal width, const QString &text, int maxLines)
{
    QVector<TLine> lines;
    const qreal space = fm.horizontalAdvance(u' ');
    const auto advance = [&](qsizetype from, qsizetype length) { return fm.horizontalAdvance(text.mid(from, length)); };
    qsizetype pos = 0;
    // pos may equal text.size(), so an empty text, or a text ending in '\n', still yields a final
    // empty line. Example: "a\n" gives two lines, "a" and an empty one.
    while (pos <= text.size() && lines.size() < maxLines) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = text.size();
        // Most cells hold a paragraph that fits one line: one measuring.
        if (const QStringView whole = QStringView(text).sliced(pos, end - pos).trimmed();
            !whole.isEmpty() && fm.horizontalAdvance(whole.toString()) <= width) {
            // The trimmed view points into text, so the pointer difference gives its start index
            // in text.
            lines.append({whole.data() - text.data(), whole.size()});
            pos = end + 1;
            continue;
        }
        // The paragraph's words.
        QVector<TLine> words;
        // Words are split only at spaces; a run of spaces separates two words just as one space
        // does.
        for (qsizetype i = pos; i < end;) {
            while (i < end && text.at(i) == u' ')
                ++i;
            const qsizetype start = i;
            while (i < end && text.at(i) != u' ')
                ++i;
            if (i > start)
                words.append({start, i - start});
        }
        // A paragraph of nothing but spaces still takes one empty line, so blank lines count.
        if (words.isEmpty())
            lines.append({pos, 0});
        for (int j = 0; j < words.size() && lines.size() < maxLines;) {
            TLine &word = words[j];
            qreal used = advance(word.Start, word.Length);
            // Binary search for the longest prefix that fits. Example: a 10-letter word where 4
            // letters fit: 1..10, mid 5 fails, mid 3 fits, mid 4 fits, ending at 4; the line takes
            // 4 letters and the word keeps 6 for the next pass.
            if (used > width && word.Length > 1) {
                // Wider than a line: as much of it as fits, at least one letter (never half of one).
                qsizetype low = 1, high = word.Length;   // low fits (or is the least), high does not
                while (high - low > 1) {
                    const qsizetype mid = (low + high) / 2;
                    (advance(word.Start, mid) <= width ? low : high) = mid;
                }
                // A cut just before a low surrogate would split a pair: it moves back one QChar,
                // or forward past the pair when only one QChar was kept.
                if (low < word.Length && text.at(word.Start + low).isLowSurrogate())
                    low = low > 1 ? low - 1 : low + 1;
                // When the adjusted cut covers the whole word (a single surrogate pair), the word
                // goes on below as one line, wider than width.
                if (low < word.Length) {
                    lines.append({word.Start, low});
                    word.Start += low;
                    word.Length -= low;
                    // j is not advanced: the rest of the split word is measured again and may
                    // share a line with the following words.
                    continue;
                }
            }
            const qsizetype start = word.Start;
            qsizetype stop = word.Start + word.Length;
            for (++j; j < words.size(); ++j) {
                const qreal next = advance(words[j].Start, words[j].Length);
                // One space's width is counted between words, however many spaces the text has
                // there; the line's range still spans them.
                if (used + space + next > width)
                    break;
                used += space + next;
                stop = words[j].Start + words[j].Length;
            }
            // The first word is always placed, even when a lone letter is wider than width, so
            // each pass adds a line.
            lines.append({start, stop - start});
        }
        // Skips the '\n' that ended the paragraph.
        pos = end + 1;
    }
    return lines;
}
}

int LineCount(const QFont &font, int width, const QString &text)
{
    // Unbounded lines and the same breaking as DrawWrapped, so a row can be sized to the lines its
    // text will be drawn in.
    return int(BreakLines(QFontMetricsF(font), width, WithLineBreaks(text), INT_MAX).size());
}

void DrawWrapped(QPainter *painter, const QRect &rect, Qt::Alignment align, const QString &value)
{
    // Broken at spaces (inside a word only where the word alone is wider than the rectangle) onto
    // as many lines as the rectangle holds, in the painter's font; a text with more lines shows
    // the first ones, the last of them ending in "…".
    const QFontMetrics fm = painter->fontMetrics();
    // An empty text or a rectangle with no width draws nothing.
    if (value.isEmpty() || rect.width() <= 0)
        return;
    // Lines the rectangle holds, at least one. Example: height 40 with a line spacing of 16 gives
    // 2.
    const int room = qMax(1, rect.height() / fm.lineSpacing());
    // No more of a long text than its lines could hold is laid out.
    const QString text = WithLineBreaks(value.left(qsizetype(room) * (rect.width() / 2 + 1)));
    // One line beyond room is asked for, so a longer text shows up as broken.size() > room.
    const QVector<TLine> broken = BreakLines(QFontMetricsF(painter->font()), rect.width(), text, room + 1);
    QStringList lines;
    for (int i = 0; i < broken.size() && i < room; ++i)
        lines << text.mid(broken[i].Start, broken[i].Length);
    if (broken.size() > room)   // more lines than room: the last line shown takes the rest, elided
        lines.last() = fm.elidedText(text.mid(broken[room - 1].Start).simplified(), Qt::ElideRight, rect.width());
    // The block of lines is placed at the top unless the alignment asks for the vertical centre or
    // the bottom.
    const int height = int(lines.size()) * fm.lineSpacing();
    int top = rect.top();
    if (align & Qt::AlignVCenter)
        top += (rect.height() - height) / 2;
    else if (align & Qt::AlignBottom)
        top += rect.height() - height;
    const Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
    // Each line gets its own rectangle one line high and is centred vertically in it, keeping only
    // the horizontal part of the alignment.
    for (int i = 0; i < lines.size(); ++i)
        painter->drawText(QRect(rect.left(), top + i * fm.lineSpacing(), rect.width(), fm.lineSpacing()),
                          int(horizontal | Qt::AlignVCenter), lines[i]);
}

void DrawLine(QPainter *painter, const QRect &rect, Qt::Alignment align, const QString &text)
{
    // A text whose advance fits is drawn whole: eliding measures in fractions of a pixel and
    // would cut a figure that the column's width was made for. A longer one is elided.
    const QFontMetrics metrics = painter->fontMetrics();
    // Example: a figure exactly as wide as the rectangle is drawn whole, not turned into "…".
    painter->drawText(rect, int(align),
                      metrics.horizontalAdvance(text) <= rect.width() ? text
                                                                       : metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

}  // namespace GridText

// ================================================================ TGridHeader

TGridHeader::TGridHeader(TGridView *grid) : QHeaderView(Qt::Horizontal, grid), FGrid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    // A minimum size of 0 lets a column be narrowed to nothing.
    setMinimumSectionSize(0);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse tracking delivers moves with no button pressed, which the hover state behind the
    // filter button needs.
    setMouseTracking(true);
}

void TGridHeader::mouseMoveEvent(QMouseEvent *event)
{
    // The viewport is repainted only when the section under the mouse changes, since a filter
    // button shows on the hovered header.
    const int hovered = logicalIndexAt(event->position().toPoint());
    if (hovered != FHovered) {
        FHovered = hovered;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void TGridHeader::leaveEvent(QEvent *event)
{
    // Leaving the header clears the hover, hiding the buttons of unfiltered columns.
    FHovered = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

QSize TGridHeader::sizeHint() const
{
    // The width stays the base class's; the height comes from the grid's style.
    return QSize(QHeaderView::sizeHint().width(), FGrid->Style().HeaderHeight);
}

void TGridHeader::HeightChanged()
{
    // Makes layouts ask for sizeHint again after the style's header height changes; the signal
    // lets listeners to geometriesChanged lay out again.
    updateGeometry();
    emit geometriesChanged();
}

bool TGridHeader::HasFilterButton(int logical) const
{
    // Only columns bound to a field, and not pictures from bytes, have values to filter by.
    const TGridColumn &column = FGrid->Column(logical);
    // The grid-wide FilterButtons switch turns the buttons off for all columns.
    return FGrid->d->FilterButtons && !column.FieldName.isEmpty() && column.Kind != TColumnKind::Image;
}

QRect TGridHeader::ButtonRectIn(int logical, const QRect &section) const
{
    // A section narrower than FilterButtonMinSection gets no button: a null rectangle, which
    // contains no point.
    if (section.width() < GridMetrics::FilterButtonMinSection || !HasFilterButton(logical))
        return {};
    // A 14-pixel square, its right edge 4 pixels inside the section's right edge and vertically
    // centred.
    return QRect(section.right() - 17, section.center().y() - 7, 14, 14);
}

QRect TGridHeader::FilterButtonRect(int logical) const
{
    // logicalIndexAt gives -1 off every section; that, an out-of-range index or a hidden section
    // gives a null rectangle.
    if (logical < 0 || logical >= count() || isSectionHidden(logical))
        return {};
    // The section's rectangle is rebuilt in viewport coordinates, matching the mouse positions it
    // is tested against.
    return ButtonRectIn(logical, QRect(sectionViewportPosition(logical), 0, sectionSize(logical), height()));
}

void TGridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    const TGridStyle &style = FGrid->Style();
    const TGridModel *model = FGrid->Model();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, style.Header);
    painter->setPen(style.GridLine);
    // Each section draws only its right border; side by side these separate the captions.
    painter->drawLine(rect.topRight(), rect.bottomRight());

    using namespace GridMetrics;
    QRect text = rect.adjusted(CaptionLeft, CaptionVertical, -CaptionRight, -CaptionVertical);
    // The filter button is drawn while the mouse is over its header or while its column is
    // filtered; otherwise the caption has the header's whole width.
    QRect button = ButtonRectIn(logical, rect);
    // The button's place is reserved only while it is drawn: when the section is hovered or its
    // column filtered.
    if (!button.isNull() && logical != FHovered && !model->HasFilter(logical))
        button = QRect();
    if (!button.isNull())
        text.setRight(button.left() - 2);
    if (FGrid->SortingEnabled() && model->SortColumn() == logical) {
        // A small triangle: up for ascending, down for descending.
        const QPointF c(text.right() - 5, rect.center().y());
        const bool up = model->SortOrder() == Qt::AscendingOrder;
        const QPolygonF mark = up ? QPolygonF({c + QPointF(-4, 2.5), c + QPointF(4, 2.5), c + QPointF(0, -2.5)})
                                  : QPolygonF({c + QPointF(-4, -2.5), c + QPointF(4, -2.5), c + QPointF(0, 2.5)});
        painter->setPen(Qt::NoPen);
        painter->setBrush(style.HeaderText);
        painter->drawPolygon(mark);
        text.setRight(text.right() - SortMarkRoom);
    }
    // Every caption in the header's one font, over as many lines as the header holds.
    painter->setFont(style.HeaderFont);
    painter->setPen(style.HeaderText);
    GridText::DrawWrapped(painter, text, Qt::AlignLeft | Qt::AlignVCenter,
                          model->headerData(logical, Qt::Horizontal).toString());
    if (!button.isNull()) {
        // The filter button: a funnel, lit while the column is filtered.
        QColor color = model->HasFilter(logical) ? style.FilterActive : style.HeaderText;
        // Shown only for the hover, the funnel is dimmed to alpha 150 of the header's text colour.
        if (!model->HasFilter(logical))
            color.setAlpha(150);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        const QRectF b = button;
        painter->drawPolygon(QPolygonF({QPointF(b.left() + 1, b.top() + 3), QPointF(b.right() - 1, b.top() + 3),
                                        QPointF(b.center().x() + 1.5, b.center().y() + 1),
                                        QPointF(b.center().x() + 1.5, b.bottom() - 1),
                                        QPointF(b.center().x() - 1.5, b.bottom() - 2.5),
                                        QPointF(b.center().x() - 1.5, b.center().y() + 1)}));
    }
    painter->restore();
}

void TGridHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int logical = logicalIndexAt(pos);
    // A press on the button opens the popup and is not passed on, so the base class starts no
    // section click or move from it.
    if (event->button() == Qt::LeftButton && FilterButtonRect(logical).contains(pos)) {
        FGrid->ShowFilterPopup(logical);
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

// ================================================================ TGridIndicator

TGridIndicator::TGridIndicator(TGridView *grid) : QHeaderView(Qt::Vertical, grid), FGrid(grid)
{
    // Fixed sections: the rows' heights are not resized from the indicator.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize TGridIndicator::sizeHint() const
{
    return QSize(FGrid->Style().IndicatorWidth, 0);
}

void TGridIndicator::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    const TGridStyle &style = FGrid->Style();
    painter->fillRect(rect, style.Indicator);
    // The arrow marks only the focused row, and only when the indicator is at least 8 pixels wide.
    if (logical == FGrid->FocusedRow() && rect.width() >= 8) {
        const QPointF c = QRectF(rect).center();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawPolygon(QPolygonF({c + QPointF(-2, -4), c + QPointF(2.5, 0), c + QPointF(-2, 4)}));
        painter->restore();
    }
}

// ================================================================ TGridFooter

TGridFooter::TGridFooter(TGridView *grid) : QWidget(grid), FGrid(grid)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int TGridFooter::Lines() const
{
    const TGridModel *model = FGrid->Model();
    QHash<int, int> perColumn;
    // The most summaries under any one column gives the footer's lines, at least one. Example: two
    // summaries under column 2 and one under column 0 give 2.
    int lines = 1;
    for (int i = 0; i < model->FooterSummaries().size(); ++i)
        lines = qMax(lines, ++perColumn[model->FooterColumn(i)]);
    return lines;
}

QSize TGridFooter::sizeHint() const
{
    // Each line is the font height plus 6, plus 6 in all; a font 14 high with 2 lines gives 2 × 20
    // + 6 = 46.
    return QSize(0, Lines() * (fontMetrics().height() + 6) + 6);
}

QRect TGridFooter::CellRect(int column) const
{
    const QTableView *table = FGrid->TableView();
    // sectionViewportPosition follows horizontal scrolling, so the footer cells stay under their
    // columns.
    const int x = table->viewport()->geometry().x() + FGrid->Header()->sectionViewportPosition(column);
    return QRect(x, 2, FGrid->Header()->sectionSize(column), height() - 4);
}

void TGridFooter::paintEvent(QPaintEvent *)
{
    const TGridStyle &style = FGrid->Style();
    const TGridModel *model = FGrid->Model();
    QPainter painter(this);
    painter.fillRect(rect(), style.Footer);
    const QRect viewport = FGrid->TableView()->viewport()->geometry();
    // Clipped to the viewport's horizontal span, so a box of a column scrolled partly out paints
    // nothing beside the viewport.
    painter.setClipRect(QRect(viewport.x(), 0, viewport.width(), height()));
    const int lineHeight = fontMetrics().height() + 6;
    QHash<int, int> line;
    for (int i = 0; i < model->FooterSummaries().size(); ++i) {
        const int column = model->FooterColumn(i);
        if (column < 0 || FGrid->Header()->isSectionHidden(column))
            continue;
        const QRect cell = CellRect(column);
        // The n-th summary under a column takes its n-th line.
        const int n = line[column]++;
        const QRect box(cell.x() + 1, 3 + n * lineHeight, cell.width() - 2, lineHeight - 2);
        painter.setPen(style.Footer.darker(125));
        painter.setBrush(style.Footer.lighter(106));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(style.Text);
        painter.save();
        GridText::DrawLine(&painter, box.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                           model->FooterText(i));
        painter.restore();
    }
}

// ================================================================ TGridDelegate

TGridDelegate::TGridDelegate(TGridView *grid) : QStyledItemDelegate(grid), FGrid(grid) {}

void TGridDelegate::PaintGridLines(QPainter *painter, const QRect &rect) const
{
    // Each cell draws its right and bottom borders; together the cells' borders form the grid.
    painter->setPen(FGrid->Style().GridLine);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
}

void TGridDelegate::PaintGroupRow(QPainter *painter, const QStyleOptionViewItem &option, int row, bool selected) const
{
    const TGridStyle &style = FGrid->Style();
    const TGridModel *model = FGrid->Model();
    const int group = model->GroupAt(row);
    painter->fillRect(option.rect, selected ? style.Selection : style.GroupRow);
    // The row's text runs across all columns; each cell draws its own part of it.
    painter->setClipRect(option.rect);
    const int left = FGrid->Header()->sectionViewportPosition(FGrid->FirstVisibleColumn());
    // The text runs from the first visible column to the viewport's right edge, or to the cell's
    // right when that is further.
    const int right = qMax(option.rect.right(), FGrid->TableView()->viewport()->width());
    const QRect line(left, option.rect.top(), right - left, option.rect.height());
    const QRect glyph(line.left() + 5, line.center().y() - 5, 11, 11);
    painter->setPen(style.Text);
    painter->setBrush(Qt::white);
    painter->drawRect(glyph);
    painter->drawLine(glyph.left() + 3, glyph.center().y(), glyph.right() - 3, glyph.center().y());
    // The vertical stroke turns the minus into a plus for a collapsed group.
    if (!model->GroupExpanded(group))
        painter->drawLine(glyph.center().x(), glyph.top() + 3, glyph.center().x(), glyph.bottom() - 3);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(selected ? style.SelectionText : style.Text);
    painter->drawText(line.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, model->GroupText(group));
    painter->setClipping(false);
    painter->setPen(style.GridLine);
    // Only a bottom line: no column borders, so the group row reads as one band.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
}

void TGridDelegate::PaintGroupFooter(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const TGridStyle &style = FGrid->Style();
    painter->fillRect(option.rect, style.Footer);
    // The footer text comes from the model's display role, drawn right-aligned in each cell.
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        painter->setPen(style.Text);
        painter->drawText(option.rect.adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignVCenter, text);
    }
    PaintGridLines(painter, option.rect);
}

void TGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TGridStyle &style = FGrid->Style();
    const TGridModel *model = FGrid->Model();
    const int row = index.row();
    const bool selected = option.state & QStyle::State_Selected;
    // Saved once here; every path out of paint restores it.
    painter->save();
    painter->setFont(option.font);
    switch (model->RowKind(row)) {
    case TGridModel::GroupRow:
        PaintGroupRow(painter, option, row, selected);
        painter->restore();
        return;
    case TGridModel::GroupFooterRow:
        PaintGroupFooter(painter, option, index);
        painter->restore();
        return;
    case TGridModel::DataRow:
        break;
    }

    const int column = index.column();
    const int record = model->RecordAt(row);
    const TGridColumn &col = model->Column(column);
    const QRect rect = option.rect;
    if (col.CustomDraw) {
        TGridCellDraw info;
        info.Rect = rect;
        info.Record = record;
        info.Position = row;
        info.Selected = selected;
        info.Font = option.font;
        info.DataSet = model->DataSet().get();
        info.Style = &style;
        // The handler draws between its own save and restore, so its changes to the painter never
        // reach the plain painting that may follow.
        painter->save();
        bool done = false;
        try {
            done = col.CustomDraw(*painter, info);
        } catch (...) {
            // A drawing handler that fails leaves the cell to the plain painting: an exception
            // must never leave a paint event, and a message box from painting would repeat at
            // every repaint.
            done = false;
        }
        painter->restore();
        // true means the handler painted the cell, so only the grid lines are added; false leaves
        // the cell to the plain painting, whose fill covers anything drawn.
        if (done) {
            PaintGridLines(painter, rect);
            painter->restore();
            return;
        }
    }

    // Alternation follows the displayed row, so group and footer rows count toward it.
    painter->fillRect(rect, selected ? style.Selection : (row % 2 == 0 ? style.EvenRow : style.OddRow));
    painter->setClipRect(rect);
    const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    const QRect inner = rect.adjusted(GridMetrics::CellPadding, 2, -GridMetrics::CellPadding, -2);
    switch (col.Kind) {
    case TColumnKind::Text: {
        // Figures on one line (their column is made wide enough for them); texts wrap within the
        // row. Both in the grid's font, whatever their length.
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->setPen(selected ? style.SelectionText : style.Text);
        // A non-negative figure width marks a column sized for its figures: one line, never
        // wrapped.
        if (FGrid->FigureWidth(column) >= 0)
            GridText::DrawLine(painter, inner, align, text);
        else
            GridText::DrawWrapped(painter, inner, align, text);
        break;
    }
    case TColumnKind::Picture: {
        if (const TPictureItem *item = model->PictureFor(record, column); item && !item->Icon.isNull()) {
            // At most 24 pixels, no larger than the inner rectangle, and 0 when that has no room.
            const int size = qMax(0, qMin(24, qMin(inner.height(), inner.width())));
            const QPixmap pm = item->Icon.pixmap(size, size);
            int x = inner.left();
            if (col.Alignment & Qt::AlignHCenter)
                x = inner.left() + (inner.width() - size) / 2;
            else if (col.Alignment & Qt::AlignRight)
                x = inner.right() - size + 1;
            painter->drawPixmap(QRect(x, inner.top() + (inner.height() - size) / 2, size, size), pm);
        }
        break;
    }
    case TColumnKind::CheckBox: {
        QStyleOptionButton box;
        // The widget's style when there is one, so the box matches that widget's look.
        const QStyle *qstyle = option.widget ? option.widget->style() : QApplication::style();
        const int w = qstyle->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget);
        const int h = qstyle->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget);
        // Centred in the whole cell rather than the padded one.
        box.rect = QRect(rect.left() + (rect.width() - w) / 2, rect.top() + (rect.height() - h) / 2, w, h);
        // Drawn as enabled, checked or unchecked from the model's value.
        box.state = QStyle::State_Enabled | (model->IsChecked(record, column) ? QStyle::State_On : QStyle::State_Off);
        qstyle->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
        break;
    }
    case TColumnKind::Image: {
        const QPixmap pm = model->ImageAt(record, column);
        if (!pm.isNull()) {
            // Scaled into the padded cell keeping its aspect ratio, then centred.
            const QSize size = pm.size().scaled(inner.size(), Qt::KeepAspectRatio);
            const QRect target(inner.left() + (inner.width() - size.width()) / 2,
                               inner.top() + (inner.height() - size.height()) / 2, size.width(), size.height());
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawPixmap(target, pm);
        }
        break;
    }
    // No content is drawn: a Custom cell gets only the background and grid lines.
    case TColumnKind::Custom:
        break;
    }
    painter->setClipping(false);
    PaintGridLines(painter, rect);
    painter->restore();
}

// ================================================================ TGridFilterPopup

TGridFilterPopup::TGridFilterPopup(TGridView *grid, int column)
    : QFrame(grid, Qt::Popup), FGrid(grid), FColumn(column), FList(new QListWidget(this))
{
    // Deleted when closed, including when a click outside closes the popup.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(FList);

    // Invalid data marks this item as "no filter" for Apply.
    auto *all = new QListWidgetItem(GridText::AllItem(), FList);
    all->setData(Qt::UserRole, QVariant());
    const QStringList current = grid->Model()->Filter(column);
    FList->setCurrentItem(all);
    for (const QString &value : grid->Model()->FilterValues(column)) {
        auto *item = new QListWidgetItem(value.isEmpty() ? GridText::BlankItem() : value, FList);
        // The item keeps the cell text itself, so "" selects blank cells while BlankItem() is only
        // the label.
        item->setData(Qt::UserRole, value);
        // The list marks the filtered value only when exactly one value is filtered; otherwise the
        // first item stays current.
        if (current.size() == 1 && current.first() == value)
            FList->setCurrentItem(item);
    }
    // Both a click and an activation apply; FApplied keeps one choice from being applied twice.
    connect(FList, &QListWidget::itemClicked, this, &TGridFilterPopup::Apply);
    connect(FList, &QListWidget::itemActivated, this, &TGridFilterPopup::Apply);

    // The list's own row height when positive, else the font's height plus 4.
    const int rowHeight = FList->sizeHintForRow(0) > 0 ? FList->sizeHintForRow(0) : fontMetrics().height() + 4;
    const int width = qMax(200, grid->Header()->sectionSize(column));
    // At least 200 wide, or the column's width; tall enough for every item plus 8, up to 320.
    // Example: 5 rows of 20 pixels give 108.
    resize(width, qMin(320, FList->count() * rowHeight + 8));
}

void TGridFilterPopup::Apply(QListWidgetItem *item)
{
    if (FApplied || !item)
        return;
    FApplied = true;
    const QVariant value = item->data(Qt::UserRole);
    // The first item's invalid data gives an empty list, which clears the column's filter; any
    // other item filters to its one value.
    FGrid->Model()->SetFilter(FColumn, value.isValid() ? QStringList{value.toString()} : QStringList{});
    // The header is repainted so the funnel's lit state follows the new filter.
    FGrid->Header()->viewport()->update();
    // Closing deletes the popup, so nothing of it is used after this.
    close();
}
