#pragma once
// Parts of TGridView that only the grid's own sources see.
#include "gridmodel.h"
#include "gridview.h"

#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QThreadPool;
class TGridIndicator;
class TGridDelegate;

// Where the widths come from before they are mended (see TGridView::RefitWidths).
enum class TWidthRule : uint8_t {
    Set,            // the columns' own widths: declared, set by the window or by the user
    BestFit,        // fitted to the content
    Proportional,   // weight x unit
};

// A text column as measured, each width with room for its footer figures: whether it holds
// figures and the width of its widest value; for other texts, which wrap at spaces onto the row's
// lines, the width of their longest word and the narrowest width at which every value fits the
// lines that many (Lines) hold.
struct TMeasuredColumn {
    int Column = -1;
    bool Figure = false;
    int Width = 0;   // figures: the widest value; texts: the widest value on one line
    int Word = 0;
    int Fit = 0;
    int Lines = 1;
};

struct TGridView::Private {
    TGridModel *Model = nullptr;
    TGridTableView *Table = nullptr;
    TGridHeader *Header = nullptr;
    TGridIndicator *Indicator = nullptr;
    TGridFooter *Footer = nullptr;
    TGridDelegate *Delegate = nullptr;
    QMenu *Chooser = nullptr;
    QMenu *Popup = nullptr;
    TGridStyle Style;
    bool SortingEnabled = true;
    bool FilterButtons = true;
    bool IncrementalSearch = true;
    bool FooterVisible = false;
    bool AutoWidth = false;     // the columns share the view's width (SetColumnAutoWidth)
    bool Fitting = false;       // a width rule is setting widths, which are not the columns' own
    TWidthRule Rule = TWidthRule::Set;
    // The proportional rule's weights (the columns' Tags when empty) and unit, kept for when its
    // widths are mended again.
    std::function<int(const TGridColumn &)> Weight;
    int Unit = 0;
    // Measured per column until the rows, the footer or the fonts change: the width a figure
    // column needs (-1 for others), and what the values of a text column need (their longest
    // word, and the narrowest width at which each fits the row's lines).
    mutable QHash<int, int> FigureWidths;
    mutable QHash<int, TMeasuredColumn> TextWidths;
    // Widths measured for a table before it was attached (MeasureAhead), and what they were
    // measured under; the next attaching takes them if they still hold.
    struct TMeasuredAhead {
        std::weak_ptr<TClientDataSet> Table;
        int Records = 0;
        quint64 Settings = 0;
        QString Font;   // QFont::key()
        int Lines = 1;  // the lines a row holds
        bool Measured = false;
        std::vector<TMeasuredColumn> Widths;
    };
    std::optional<TMeasuredAhead> Ahead;
    // The width each caption needs in the header's lines, by caption (with its short words whole
    // or not); cleared when the header's font or height changes.
    mutable QHash<QString, int> CaptionWidths;
    int UpdateCount = 0;
    bool RefitAfterUpdate = false;   // the viewport was resized while the view was held in an update
    QString Search;
    bool Searching = false;     // the focus moves because of the incremental search
    bool Resetting = false;     // the model is being rebuilt; focus signals wait
    bool FreshTable = false;    // the rebuild shows another table: focus its first row
    // The record last announced by FocusedRecordChanged; kNoneAnnounced after another table came,
    // whose focus is announced whatever its number (record 0 of a new table is another row).
    static constexpr int kNoneAnnounced = -2;
    int LastRecord = -1;
    // Focus kept across a rebuild.
    int KeepRecord = -1;
    int KeepColumn = -1;
    int KeepRow = -1;
};

// The table inside the view: routes keys and mouse events to the grid.
class TGridTableView : public QTableView {
    Q_OBJECT
public:
    explicit TGridTableView(TGridView *grid);
    // The grid's own incremental search replaces the item view's keyboard search.
    void keyboardSearch(const QString &) override {}

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool OnGroupGlyph(const QModelIndex &index, const QPoint &pos) const;
    TGridView *FGrid;
};

// Where a header's caption and a footer's figure sit inside their column.
namespace GridMetrics {
inline constexpr int CaptionLeft = 6;         // caption's margin from the section's left edge
inline constexpr int CaptionRight = 4;        // ... and from its right edge
inline constexpr int CaptionVertical = 2;     // ... and from its top and bottom
inline constexpr int FilterButtonRoom = 15;   // the filter button and its gap, right of the caption
inline constexpr int SortMarkRoom = 12;       // the sort mark, right of the caption
inline constexpr int FilterButtonMinSection = 30;   // narrower sections show no filter button
inline constexpr int FooterTextPadding = 10;  // footer box's border and inner margins, both sides
inline constexpr int CellPadding = 4;         // a cell's text from its left and right edges
}

// Column headers in the view's colours, with the sort mark and the filter button.
class TGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TGridHeader(TGridView *grid);
    QRect FilterButtonRect(int logical) const;   // in header coordinates; empty when none
    bool HasFilterButton(int logical) const;     // the column offers filtering from its header
    QSize sizeHint() const override;
    void HeightChanged();   // the table lays out its header again

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect ButtonRectIn(int logical, const QRect &section) const;
    TGridView *FGrid;
    int FHovered = -1;   // the column whose header the mouse is over
};

// The row indicator strip at the left of the rows.
class TGridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit TGridIndicator(TGridView *grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;

private:
    TGridView *FGrid;
};

// The footer band under the rows: summaries under their columns.
class TGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit TGridFooter(TGridView *grid);
    QSize sizeHint() const override;
    int Lines() const;
    // Column cell in footer coordinates (x follows the header, scrolled).
    QRect CellRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TGridView *FGrid;
};

// Paints every cell: alternating rows, selection, text, icons, check boxes, pictures, group rows
// and group footers, and hands custom-drawn columns to their handlers.
class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGridDelegate(TGridView *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void PaintGroupRow(QPainter *painter, const QStyleOptionViewItem &option, int row, bool selected) const;
    void PaintGroupFooter(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void PaintGridLines(QPainter *painter, const QRect &rect) const;
    TGridView *FGrid;
};

// The value list that a header's filter button opens.
class TGridFilterPopup : public QFrame {
    Q_OBJECT
public:
    TGridFilterPopup(TGridView *grid, int column);
    QListWidget *List() const { return FList; }

private:
    void Apply(QListWidgetItem *item);
    TGridView *FGrid;
    int FColumn;
    QListWidget *FList;
    bool FApplied = false;
};

// Shared by the delegate, the footer and the export.
namespace GridText {
QString AllItem();     // "(Tümü)"
QString BlankItem();   // "(Boş)"
QString Fold(const QString &text);   // case-folded, Turkish i/ı/I/İ alike
// Text in rect, in the painter's font, broken at spaces (inside a word only where the word alone
// is wider than rect) onto the lines rect holds; a text with more lines shows the first ones, the
// last of them elided.
void DrawWrapped(QPainter *painter, const QRect &rect, Qt::Alignment align, const QString &text);
// A copy of font that shares nothing with it, for another thread (a font's engines serve one
// thread); made on the thread that owns font.
QFont DetachedFont(const QFont &font);
// The threads the grids measure texts on. Not the global pool: the raster paint engine fills
// large areas on that one and waits for it, and a paint must not wait for the measuring.
QThreadPool *MeasuringPool();
// Runs work(0) to work(count - 1) on this thread and up to three threads of the measuring pool
// and returns when all have run; this thread measures with font, each helper with its own copy of
// it (a font's engines serve one thread). The tasks may only read what the calling thread holds
// still meanwhile.
void ShareOut(int count, const QFont &font, const std::function<void(int, const QFont &)> &work);
// The number of lines DrawWrapped breaks text into at that width.
int LineCount(const QFont &font, int width, const QString &text);
// One line of text in rect, in the painter's font; a text wider than rect is elided.
void DrawLine(QPainter *painter, const QRect &rect, Qt::Alignment align, const QString &text);
}
