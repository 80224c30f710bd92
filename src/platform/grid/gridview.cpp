#include "gridview.h"

#include "gridlayout.h"
#include "gridview_p.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QThreadPool>
#include <QSet>
#include <climits>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace {
// The lines of text a row holds in a cell of a text column (the cell keeps 2 px above and below).
int RowLines(const TGridStyle &style)
{
    return qMax(1, (style.RowHeight - 4) / qMax(1, QFontMetrics(style.Font).lineSpacing()));
}
}  // namespace


TGridView::TGridView(QWidget *parent) : QWidget(parent), d(new Private)
{
    d->Model = new TGridModel(this);
    d->Table = new TGridTableView(this);
    d->Header = new TGridHeader(this);
    d->Indicator = new TGridIndicator(this);
    d->Delegate = new TGridDelegate(this);
    d->Footer = new TGridFooter(this);

    d->Table->setHorizontalHeader(d->Header);
    d->Table->setVerticalHeader(d->Indicator);
    d->Table->setModel(d->Model);
    d->Table->setItemDelegate(d->Delegate);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->Table, 1);
    layout->addWidget(d->Footer);
    d->Footer->setVisible(false);

    connect(d->Model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        d->Resetting = true;
        d->KeepColumn = FocusedColumn();
        d->KeepRecord = d->FreshTable ? -1 : FocusedRecord();
        d->KeepRow = d->FreshTable ? 0 : FocusedRow();
    });
    connect(d->Model, &QAbstractItemModel::modelReset, this, [this] {
        d->Resetting = false;
        Rebuilt();
    });
    connect(d->Header, &QHeaderView::sectionClicked, this, &TGridView::OnSectionClicked);
    connect(d->Header, &QHeaderView::sectionResized, d->Footer, qOverload<>(&QWidget::update));
    // Remember each column's last width, for when it is hidden and shown again.
    // Widths that the automatic fit sets are not remembered: it always starts from the columns'
    // own widths, so a fit made while the view was still tiny cannot squeeze them for good.
    connect(d->Header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (size > 0 && !d->Fitting && logical < ColumnCount() && !d->Header->isSectionHidden(logical))
            d->Model->ColumnRef(logical).Width = size;
    });
    connect(d->Header, &QHeaderView::sectionMoved, d->Footer, qOverload<>(&QWidget::update));
    connect(d->Header, &QHeaderView::customContextMenuRequested, this, &TGridView::OnHeaderContextMenu);
    connect(d->Table->horizontalScrollBar(), &QScrollBar::valueChanged, d->Footer, qOverload<>(&QWidget::update));
    connect(d->Table, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const int record = d->Model->RecordAt(index.row());
        if (record >= 0)
            emit CellClicked(record, index.column());
    });
    ApplyStyle();
}

TGridView::~TGridView()
{
    // The parts call back into the view (size hints, painting) while Qt hides and deletes
    // children, so they go before the view itself is half destroyed.
    delete d->Table;
    delete d->Footer;
    delete d;
}

// ---------------------------------------------------------------- columns

void TGridView::SetColumns(const QVector<TGridColumn> &columns)
{
    d->Search.clear();
    d->Model->SetColumns(columns);
    for (int c = 0; c < columns.size(); ++c) {
        const int visual = d->Header->visualIndex(c);
        if (visual != c)
            d->Header->moveSection(visual, c);
        d->Header->resizeSection(c, columns[c].Width);
    }
    ApplyColumnVisibility();
}

int TGridView::ColumnCount() const
{
    return d->Model->columnCount();
}

const TGridColumn &TGridView::Column(int column) const
{
    return d->Model->Column(column);
}

int TGridView::FindColumn(QStringView name) const
{
    return d->Model->FindColumn(name);
}

bool TGridView::ColumnVisible(int column) const
{
    return column >= 0 && column < ColumnCount() && d->Model->Column(column).Visible;
}

void TGridView::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= ColumnCount() || d->Model->Column(column).Visible == visible)
        return;
    d->Model->ColumnRef(column).Visible = visible;
    ApplyColumnVisibility();
    emit ColumnVisibilityChanged(column, visible);
}

void TGridView::SetColumnVisible(QStringView field, bool visible)
{
    SetColumnVisible(FindColumn(field), visible);
}

bool TGridView::ColumnOffered(int column) const
{
    return column >= 0 && column < ColumnCount() && d->Model->Column(column).Offered;
}

void TGridView::SetColumnOffered(QStringView field, bool offered)
{
    const int c = FindColumn(field);
    if (c >= 0)
        d->Model->ColumnRef(c).Offered = offered;
}

int TGridView::ColumnWidth(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return 0;
    // A hidden column reports the width it will have when shown.
    return d->Header->isSectionHidden(column) ? d->Model->Column(column).Width : d->Header->sectionSize(column);
}

void TGridView::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    d->Rule = TWidthRule::Set;   // a width the window sets stays until its rule runs again
    d->Model->ColumnRef(column).Width = qMax(0, width);
    // A hidden section reports size 0; the width still applies when it is shown.
    if (d->Header->isSectionHidden(column))
        d->Header->resizeSection(column, qMax(0, width));
    else
        RefitWidths();
}

void TGridView::SetColumnWidth(QStringView field, int width)
{
    SetColumnWidth(FindColumn(field), width);
}

QVector<int> TGridView::VisibleColumns() const
{
    QVector<int> list;
    for (int v = 0; v < d->Header->count(); ++v) {
        const int logical = d->Header->logicalIndex(v);
        if (!d->Header->isSectionHidden(logical))
            list << logical;
    }
    return list;
}

void TGridView::SetCustomDraw(QStringView name, const TCustomDrawCell &draw)
{
    const int c = FindColumn(name);
    if (c >= 0) {
        d->Model->ColumnRef(c).CustomDraw = draw;
        d->Table->viewport()->update();
    }
}

void TGridView::ApplyColumnVisibility()
{
    const int group = d->Model->GroupColumn();
    for (int c = 0; c < ColumnCount(); ++c) {
        const bool hidden = !d->Model->Column(c).Visible || c == group;
        if (d->Header->isSectionHidden(c) != hidden) {
            d->Header->setSectionHidden(c, hidden);
            if (!hidden && d->Header->sectionSize(c) == 0 && d->Model->Column(c).Width > 0)
                d->Header->resizeSection(c, d->Model->Column(c).Width);
        }
    }
    d->Model->SetFirstVisibleColumn(FirstVisibleColumn());
    RefitWidths();
    d->Footer->updateGeometry();
    d->Footer->update();
    d->Table->viewport()->update();
}

int TGridView::FirstVisibleColumn() const
{
    const QVector<int> visible = VisibleColumns();
    return visible.isEmpty() ? 0 : visible.first();
}

// ---------------------------------------------------------------- data

void TGridView::SetDataSet(const TClientDataSetPtr &dataSet)
{
    d->Search.clear();
    d->LastRecord = Private::kNoneAnnounced;
    d->FreshTable = true;
    d->Model->SetDataSet(dataSet);
    d->FreshTable = false;
    d->Ahead.reset();   // taken by the rebuild, or not for this table
}

void TGridView::DetachData()
{
    SetDataSet(nullptr);
}

const TClientDataSetPtr &TGridView::DataSet() const
{
    return d->Model->DataSet();
}

void TGridView::DataChanged()
{
    // Resolves the fields again too, in case the table was refilled with other columns.
    d->Model->SetDataSet(d->Model->DataSet());
}

void TGridView::RecordChanged(int record)
{
    d->Model->RecordChanged(record);
    // The record's new values may need more room than the measured ones.
    MeasureAgain();
    RefitWidths();
    d->Footer->update();
}

void TGridView::BeginUpdate()
{
    if (d->UpdateCount++ == 0) {
        d->Model->SetDeferred(true);
        setUpdatesEnabled(false);
    }
}

void TGridView::EndUpdate()
{
    if (d->UpdateCount == 0)
        return;
    if (--d->UpdateCount == 0) {
        d->Model->SetDeferred(false);
        if (std::exchange(d->RefitAfterUpdate, false))
            RefitWidths();   // for the viewport's width now (a scroll bar may have come or gone)
        setUpdatesEnabled(true);
        d->Footer->update();
        d->Table->viewport()->update();
    }
}

bool TGridView::IsUpdating() const
{
    return d->UpdateCount > 0;
}

void TGridView::Rebuilt()
{
    d->Model->SetFirstVisibleColumn(FirstVisibleColumn());
    // New rows may need more room for their values (and the footer for its figures) than the
    // last ones, unless they were measured ahead.
    MeasureAgain();
    TakeMeasuredAhead();
    RefitWidths();
    RestoreFocus(d->KeepRecord, d->KeepColumn, d->KeepRow);
    d->Footer->updateGeometry();
    d->Footer->update();
}

void TGridView::SettleLayout()
{
    // Qt lays out the rows and shows or hides the scroll bars on later turns of the event loop
    // (a timer, a queued call); each can change the viewport's width and so the widths. They are
    // run here until the viewport keeps its size (a scroll bar that comes and goes with the widths
    // settles within two rounds).
    for (int round = 0; round < 3; ++round) {
        const QSize before = d->Table->viewport()->size();
        d->Table->doItemsLayout();
        QCoreApplication::sendPostedEvents(d->Table, QEvent::MetaCall);
        RefitWidths();
        d->Table->doItemsLayout();
        QCoreApplication::sendPostedEvents(d->Table, QEvent::MetaCall);
        if (d->Table->viewport()->size() == before)
            break;
    }
}

void TGridView::RestoreFocus(int record, int column, int row)
{
    const int rows = RowCount();
    int target = record >= 0 ? d->Model->RowOfRecord(record) : -1;
    if (target < 0 && rows > 0)
        target = qBound(0, row, rows - 1);
    if (column < 0 || column >= ColumnCount() || d->Header->isSectionHidden(column))
        column = SearchColumn();
    if (target >= 0 && column >= 0) {
        const QModelIndex index = d->Model->index(target, column);
        d->Table->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        d->Table->scrollTo(index);
    } else {
        OnCurrentChanged(-1, -1);
    }
}

void TGridView::OnCurrentChanged(int row, int column)
{
    Q_UNUSED(column);
    if (d->Resetting)
        return;
    if (!d->Searching)
        d->Search.clear();
    const int record = d->Model->RecordAt(row);
    if (record == d->LastRecord)
        return;
    d->LastRecord = record;
    // Keep the table's cursor on the focused row, as windows read the current record.
    if (record >= 0 && DataSet() && record < DataSet()->RecordCount())
        DataSet()->SetRecNo(record + 1);
    emit FocusedRecordChanged(record);
}

// ---------------------------------------------------------------- options

void TGridView::SetStyle(const TGridStyle &style)
{
    d->Style = style;
    ApplyStyle();
}

const TGridStyle &TGridView::Style() const
{
    return d->Style;
}

void TGridView::ApplyStyle()
{
    TGridStyle &s = d->Style;
    if (s.HeaderFont == QFont()) {
        s.HeaderFont = s.Font;
        s.HeaderFont.setBold(true);
    }
    // Cells, footer and header draw in these fonts whatever their parent's font is (a grid
    // without a font of its own takes the application's).
    for (QFont *font : {&s.Font, &s.HeaderFont}) {
        *font = font->resolve(QApplication::font());
        font->setResolveMask(QFont::AllPropertiesResolved);
    }
    d->Table->setFont(s.Font);
    d->Footer->setFont(s.Font);
    d->Header->setFont(s.HeaderFont);
    QPalette pal = d->Table->palette();
    pal.setColor(QPalette::Base, s.Background);
    pal.setColor(QPalette::Window, s.Background);
    pal.setColor(QPalette::Text, s.Text);
    d->Table->setPalette(pal);
    d->Indicator->setMinimumSectionSize(0);
    d->Indicator->setDefaultSectionSize(s.RowHeight);
    d->Indicator->setVisible(s.IndicatorWidth > 0);
    d->Indicator->setFixedWidth(s.IndicatorWidth);
    d->Header->setMinimumHeight(0);
    d->Header->HeightChanged();
    d->CaptionWidths.clear();
    MeasureAgain();
    RefitWidths();
    d->Table->viewport()->update();
    d->Header->viewport()->update();
    d->Footer->updateGeometry();
    d->Footer->update();
}

void TGridView::SetRowHeight(int height)
{
    const int lines = RowLines(d->Style);
    d->Style.RowHeight = height;
    d->Indicator->setDefaultSectionSize(height);
    // Texts wrap onto the lines a row holds: more lines, less width for them to be whole.
    if (RowLines(d->Style) != lines)
        RefitWidths();
}

void TGridView::SetHeaderHeight(int height)
{
    d->Style.HeaderHeight = height;
    d->Header->HeightChanged();
    d->CaptionWidths.clear();
    RefitWidths();
}

void TGridView::SetHeaderVisible(bool visible)
{
    d->Header->setVisible(visible);
    RefitWidths();
}

void TGridView::SetIndicatorWidth(int width)
{
    d->Style.IndicatorWidth = width;
    ApplyStyle();
}

void TGridView::SetFooterVisible(bool visible)
{
    d->FooterVisible = visible;
    d->Footer->setVisible(visible);
    RefitWidths();
}

bool TGridView::FooterVisible() const
{
    return d->FooterVisible;
}

void TGridView::SetSortingEnabled(bool enabled)
{
    d->SortingEnabled = enabled;
    if (!enabled && d->Model->SortColumn() >= 0)
        d->Model->SetSort(-1, Qt::AscendingOrder);
    d->Header->viewport()->update();
}

bool TGridView::SortingEnabled() const
{
    return d->SortingEnabled;
}

void TGridView::SetFilterButtons(bool enabled)
{
    d->FilterButtons = enabled;
    RefitWidths();
    d->Header->viewport()->update();
}

void TGridView::SetIncrementalSearch(bool enabled)
{
    d->IncrementalSearch = enabled;
    d->Search.clear();
}

void TGridView::SetScrollPerPixel(bool enabled)
{
    d->Table->setVerticalScrollMode(enabled ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
}

void TGridView::SetColumnAutoWidth(bool enabled)
{
    d->AutoWidth = enabled;
    RefitWidths();
}

void TGridView::SetPopupMenu(QMenu *menu)
{
    d->Popup = menu;
}

void TGridView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    RefitWidths();   // now within the view's width
}

void TGridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit Resized();
}

// ---------------------------------------------------------------- focus

int TGridView::FocusedRow() const
{
    const QModelIndex index = d->Table->currentIndex();
    return index.isValid() ? index.row() : -1;
}

int TGridView::FocusedRecord() const
{
    return d->Model->RecordAt(FocusedRow());
}

int TGridView::FocusedColumn() const
{
    const QModelIndex index = d->Table->currentIndex();
    return index.isValid() ? index.column() : -1;
}

QVariant TGridView::FocusedValue(QStringView field) const
{
    const int record = FocusedRecord();
    const TClientDataSetPtr &ds = DataSet();
    if (record < 0 || !ds || record >= ds->RecordCount())
        return {};
    const int f = ds->ColumnIndex(field);
    return f < 0 ? QVariant() : ds->GetValue(record, f);
}

void TGridView::SetFocusedRecord(int record)
{
    const int row = d->Model->RowOfRecord(record);
    if (row >= 0)
        RestoreFocus(record, FocusedColumn(), row);
}

void TGridView::SetFocusedColumn(int column)
{
    const int row = FocusedRow();
    if (row >= 0 && column >= 0 && column < ColumnCount())
        d->Table->selectionModel()->setCurrentIndex(d->Model->index(row, column),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TGridView::RowCount() const
{
    return d->Model->rowCount();
}

int TGridView::ShownRecordCount() const
{
    return int(d->Model->ShownRecords().size());
}

// ---------------------------------------------------------------- filters and sorting

void TGridView::SetColumnFilter(QStringView field, const QStringList &values)
{
    const int c = FindColumn(field);
    if (c >= 0) {
        d->Model->SetFilter(c, values);
        d->Header->viewport()->update();
    }
}

void TGridView::ClearFilter()
{
    d->Model->ClearFilters();
    d->Header->viewport()->update();
}

bool TGridView::IsFiltered() const
{
    return d->Model->IsFiltered();
}

void TGridView::ShowFilterPopup(int column)
{
    if (column < 0 || column >= ColumnCount())
        return;
    auto *popup = new TGridFilterPopup(this, column);
    const int x = d->Header->sectionViewportPosition(column);
    const QPoint below = d->Header->mapToGlobal(QPoint(x, d->Header->height()));
    popup->move(below);
    popup->show();
    popup->List()->setFocus();
}

void TGridView::OnSectionClicked(int logical)
{
    if (!d->SortingEnabled || !d->Model->CanSort(logical))
        return;
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        ClearSorting();
        return;
    }
    const bool again = d->Model->SortColumn() == logical && d->Model->SortOrder() == Qt::AscendingOrder;
    d->Model->SetSort(logical, again ? Qt::DescendingOrder : Qt::AscendingOrder);
    d->Header->viewport()->update();
}

void TGridView::SortBy(QStringView field, Qt::SortOrder order)
{
    const int c = FindColumn(field);
    if (c >= 0 && d->SortingEnabled) {
        d->Model->SetSort(c, order);
        d->Header->viewport()->update();
    }
}

void TGridView::ClearSorting()
{
    d->Model->SetSort(-1, Qt::AscendingOrder);
    d->Header->viewport()->update();
}

QString TGridView::IncrementalSearchText() const
{
    return d->Search;
}

int TGridView::SearchColumn() const
{
    const int focused = FocusedColumn();
    if (focused >= 0 && !d->Header->isSectionHidden(focused))
        return focused;
    const QVector<int> visible = VisibleColumns();
    for (int c : visible)
        if (d->Model->Column(c).Kind == TColumnKind::Text && d->Model->FieldOf(c) >= 0)
            return c;
    return visible.isEmpty() ? -1 : visible.first();
}

bool TGridView::SearchFrom(int startRow, int step, const QString &text)
{
    const int rows = RowCount();
    const int column = SearchColumn();
    if (rows == 0 || column < 0)
        return false;
    const QString wanted = GridText::Fold(text);
    for (int i = 0; i < rows; ++i) {
        const int row = ((startRow + i * step) % rows + rows) % rows;
        const int record = d->Model->RecordAt(row);
        if (record < 0)
            continue;
        if (GridText::Fold(d->Model->CellText(record, column)).startsWith(wanted)) {
            d->Searching = true;
            d->Table->selectionModel()->setCurrentIndex(d->Model->index(row, column),
                                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            d->Table->scrollTo(d->Model->index(row, column));
            d->Searching = false;
            return true;
        }
    }
    return false;
}

bool TGridView::HandleSearchKey(QKeyEvent *event)
{
    if (!d->IncrementalSearch)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const int current = qMax(0, FocusedRow());
    switch (event->key()) {
    case Qt::Key_Escape:
        if (d->Search.isEmpty())
            return false;
        d->Search.clear();
        return true;
    case Qt::Key_Backspace:
        if (d->Search.isEmpty())
            return false;
        d->Search.chop(1);
        if (!d->Search.isEmpty())
            SearchFrom(current, 1, d->Search);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (mods == Qt::ControlModifier && !d->Search.isEmpty()) {
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            SearchFrom(current + step, step, d->Search);
            return true;
        }
        return false;
    default:
        break;
    }
    const QString text = event->text();
    if (mods != Qt::NoModifier || text.isEmpty() || !text.at(0).isPrint())
        return false;
    const QString candidate = d->Search + text;
    // A key that matches no row is not taken into the search text.
    if (SearchFrom(current, 1, candidate))
        d->Search = candidate;
    return true;
}

// ---------------------------------------------------------------- grouping

void TGridView::SetGroupColumn(QStringView field)
{
    d->Model->SetGroupColumn(field.isEmpty() ? -1 : FindColumn(field));
    ApplyColumnVisibility();
}

void TGridView::SetGroupFooters(TGroupFooterMode mode)
{
    d->Model->SetGroupFooterMode(mode);
}

void TGridView::SetGroupSummaries(const QVector<TGridSummary> &summaries)
{
    d->Model->SetGroupSummaries(summaries);
}

int TGridView::GroupCount() const
{
    return d->Model->GroupCount();
}

bool TGridView::GroupExpanded(int group) const
{
    return group >= 0 && group < GroupCount() && d->Model->GroupExpanded(group);
}

void TGridView::SetGroupExpanded(int group, bool expanded)
{
    if (group < 0 || group >= GroupCount())
        return;
    d->Model->SetGroupExpanded(group, expanded);
    // The group keeps the focus.
    const int row = d->Model->RowOfGroup(group);
    if (row >= 0)
        RestoreFocus(-1, FocusedColumn(), row);
}

void TGridView::ToggleGroupAt(int row)
{
    if (d->Model->RowKind(row) == TGridModel::GroupRow) {
        const int group = d->Model->GroupAt(row);
        SetGroupExpanded(group, !GroupExpanded(group));
    }
}

void TGridView::FullCollapse()
{
    d->Model->SetAllExpanded(false);
}

void TGridView::FullExpand()
{
    d->Model->SetAllExpanded(true);
}

// ---------------------------------------------------------------- footer

void TGridView::SetFooterSummaries(const QVector<TGridSummary> &summaries)
{
    d->Model->SetFooterSummaries(summaries);
    MeasureAgain();
    RefitWidths();
    d->Footer->updateGeometry();
    d->Footer->update();
}

QString TGridView::FooterText(int index) const
{
    return d->Model->FooterText(index);
}

QVariant TGridView::FooterValue(int index) const
{
    return d->Model->FooterValue(index);
}

void TGridView::UpdateFooterGeometry()
{
    d->Footer->updateGeometry();
}

// ---------------------------------------------------------------- widths
//
// Every width comes in two steps. The rule gives each visible column its width: the widths the
// window or the user set, a best fit, the proportional rule (weight x unit) or the automatic fit
// (the view's width shared in proportion to the columns' own widths). MendWidths then makes sure
// that a column of figures (amounts, quantities, rates, dates) is never narrower than its widest
// shown value and its footer figures, and that the columns together are no wider than the view
// unless the figures alone are. The pixels come first from every column's width beyond its own
// content (its values, and its caption in the header's lines), then from the text columns with
// the largest share, each down to its longest word (its text wraps at spaces onto the row's
// lines). Where nothing has to give, the rule's widths stay; a text that its width would break
// inside a word or cut short takes the view's spare width and what columns have beyond their
// content, and a caption keeps its words whole only with what is left of those.

namespace {
constexpr int MaxMeasuredRows = 1000;
constexpr int MaxMeasuredLength = 1000;   // of a longer text, no more is shown in a cell
constexpr int FitPadding = 12;
constexpr int NarrowestText = 32;   // a text column squeezed past its longest word keeps this much

// A value as the grid shows an amount, a quantity, a rate or a date: digits with separators,
// signs and the time ("1.234,50", "-3", "10+5", "%18", "28.12.2025 14:05").
bool ReadsAsFigure(QStringView text)
{
    bool digit = false;
    for (QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!QStringView(u".,:/+-% ").contains(c))
            return false;
    }
    return digit;
}

// Lowers the widest of the given columns, level with one another, until excess pixels are taken
// or each is at its floor; returns the pixels taken.
int Squeeze(QHash<int, int> &widths, const QHash<int, int> &floors, int excess)
{
    const auto takenAt = [&](int level) {
        qint64 taken = 0;
        for (auto it = floors.constBegin(); it != floors.constEnd(); ++it)
            taken += qMax(0, widths.value(it.key()) - qMax(level, it.value()));
        return taken;
    };
    int high = 0;
    for (auto it = floors.constBegin(); it != floors.constEnd(); ++it)
        high = qMax(high, widths.value(it.key()));
    if (excess <= 0 || takenAt(0) == 0)
        return 0;
    // The highest level that yields the excess (or the floors, when nothing does).
    int low = 0;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (takenAt(mid) >= excess ? low : high) = mid;
    }
    qint64 over = takenAt(low) - excess;
    qint64 taken = 0;
    for (auto it = floors.constBegin(); it != floors.constEnd(); ++it) {
        int &w = widths[it.key()];
        const int to = qMin(w, qMax(low, it.value()));
        // What the level takes beyond the excess goes back, a pixel to each column at the level.
        const int back = over > 0 && to == low && to < w ? 1 : 0;
        over -= back;
        taken += w - to - back;
        w = to + back;
    }
    return int(taken);
}

// Takes up to amount pixels from the columns' widths beyond their floors, the largest surpluses
// first, level with one another; returns the pixels taken.
int GiveSurplus(QHash<int, int> &widths, const QHash<int, int> &floors, int amount)
{
    QHash<int, int> surplus, none;
    for (auto it = floors.constBegin(); it != floors.constEnd(); ++it)
        if (const int over = widths.value(it.key()) - it.value(); over > 0) {
            surplus.insert(it.key(), over);
            none.insert(it.key(), 0);
        }
    const int taken = Squeeze(surplus, none, amount);
    for (auto it = surplus.constBegin(); it != surplus.constEnd(); ++it)
        widths[it.key()] = floors.value(it.key()) + it.value();
    return taken;
}
}  // namespace

namespace {

// The measuring below reads a model and measures with the metrics it is given, so that it runs on
// helper threads too: over the view's own model, or over a copy of it that shows a table not yet
// attached (MeasureAhead).

// The texts of (at most 1000 of) the column's shown cells, in the displayed order, until visit
// returns false; false when it did. Of a very long text only its start counts.
bool EachMeasuredValue(const TGridModel &model, int column, const std::function<bool(const QString &)> &visit)
{
    const int rows = qMin(model.rowCount(), MaxMeasuredRows);
    for (int row = 0; row < rows; ++row) {
        const int record = model.RecordAt(row);
        if (record >= 0 && !visit(model.CellText(record, column).left(MaxMeasuredLength)))
            return false;
    }
    return true;
}

// A text column bound to a number or date field, or whose every shown value reads as a figure.
bool HoldsFigures(const TGridModel &model, int column)
{
    if (column < 0 || column >= model.columnCount() || model.Column(column).Kind != TColumnKind::Text
        || model.FieldOf(column) < 0)
        return false;
    if (model.IsNumeric(column))
        return true;
    // A text field holds figures when every value shown reads as one ("10+5" discounts).
    bool any = false;
    return EachMeasuredValue(model, column, [&any](const QString &text) {
               any = any || !text.isEmpty();
               return text.isEmpty() || ReadsAsFigure(text);
           })
           && any;
}

// The distinct shown values of a text column. Columns repeat their values (brands, groups,
// states), and a measured text costs about a microsecond.
QStringList MeasuredTexts(const TGridModel &model, int column)
{
    if (model.Column(column).Kind != TColumnKind::Text)
        return {};
    QSet<QString> distinct;
    distinct.reserve(qMin(model.rowCount(), MaxMeasuredRows));
    EachMeasuredValue(model, column, [&](const QString &text) {
        if (!text.isEmpty())
            distinct.insert(text);
        return true;
    });
    return QStringList(distinct.begin(), distinct.end());
}

// The widest footer figure under the column, -1 without one.
int FooterTextWidth(const TGridModel &model, int column, const QFontMetrics &metrics)
{
    int width = -1;
    for (int i = 0; i < model.FooterSummaries().size(); ++i)
        if (model.FooterColumn(i) == column)
            width = qMax(width, metrics.horizontalAdvance(model.FooterText(i)));
    return width;
}

// The widest shown value of a text column and room for the footer figures under it; 0 without
// either.
int ValuesWidthIn(const TGridModel &model, int column, const QFontMetrics &metrics)
{
    int width = 0;
    for (const QString &text : MeasuredTexts(model, column))
        width = qMax(width, metrics.horizontalAdvance(text) + FitPadding);
    const int footer = FooterTextWidth(model, column, metrics);
    return footer >= 0 ? qMax(width, footer + FitPadding) : width;
}

// The values of a text column as a cell lays them out: broken at spaces (and at their own line
// breaks) onto lines. Each value is kept as the advances of its words; a paragraph ends with
// EndOfParagraph, a value with EndOfValue.
struct TWrappedTexts {
    static constexpr qreal EndOfParagraph = -1;
    static constexpr qreal EndOfValue = -2;
    std::vector<qreal> Advances;
    qreal Space = 0;
    qreal Word = 0;   // the widest word
    qreal Line = 0;   // the widest paragraph on one line

    TWrappedTexts(const QStringList &values, const QFontMetricsF &metrics)
    {
        Space = metrics.horizontalAdvance(u' ');
        QHash<QString, qreal> measured;   // words repeat across the values
        for (const QString &value : values) {
            QString text = value;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(QChar::LineSeparator, u'\n');
            for (const QStringView paragraph : QStringView(text).split(u'\n')) {
                qreal line = -Space;
                for (const QStringView word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
                    const QString key = word.toString();
                    auto known = measured.constFind(key);
                    if (known == measured.constEnd())
                        known = measured.insert(key, metrics.horizontalAdvance(key));
                    Advances.push_back(*known);
                    Word = qMax(Word, *known);
                    line += Space + *known;
                }
                Line = qMax(Line, line);
                Advances.push_back(EndOfParagraph);
            }
            Advances.push_back(EndOfValue);
        }
    }

    // Whether every value fits lines of this width, that many, without a word broken.
    bool Fit(qreal width, int lines) const
    {
        int used = 0;
        qreal line = -1;   // the width of the current line; -1 before its first word
        for (const qreal advance : Advances) {
            if (advance == EndOfValue) {
                used = 0;
            } else if (advance == EndOfParagraph) {
                if (++used > lines)
                    return false;
                line = -1;
            } else if (line < 0) {
                line = advance;
            } else if (line + Space + advance <= width) {
                line += Space + advance;
            } else {
                if (++used >= lines)
                    return false;   // and the paragraph's end takes another
                line = advance;
            }
        }
        return true;
    }
};

// What a text column that wraps needs (see TMeasuredColumn), with room for the footer figures.
TMeasuredColumn MeasureWrappedTexts(const TGridModel &model, int column, int lines, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const TWrappedTexts texts(MeasuredTexts(model, column), metrics);
    int low = int(std::ceil(texts.Word)), high = qMax(low, int(std::ceil(texts.Line)));
    // The narrowest whole width at which the values fit: low does not fit (unless it is the
    // widest word, which any width must hold), high does (or nothing does: more paragraphs than
    // lines, where more width is no help).
    if (texts.Fit(low, lines))
        high = low;
    else
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            (texts.Fit(mid, lines) ? high : low) = mid;
        }
    TMeasuredColumn measured;
    measured.Column = column;
    measured.Lines = lines;
    const int footer = FooterTextWidth(model, column, QFontMetrics(font));
    const auto padded = [footer](int width) { return qMax(width > 0 ? width + FitPadding : 0, footer >= 0 ? footer + FitPadding : 0); };
    measured.Width = padded(int(std::ceil(texts.Line)));
    measured.Word = padded(int(std::ceil(texts.Word)));
    measured.Fit = qMax(measured.Word, padded(high));
    return measured;
}

// Text columns measured side by side (see MeasureColumns): whether each holds figures, and the
// width of its values as figures, or what its texts need on rows of that many lines.
std::vector<TMeasuredColumn> MeasureTextColumns(const TGridModel &model, const QVector<int> &columns,
                                                const QFont &font, int lines)
{
    // Each task writes its own element only.
    std::vector<TMeasuredColumn> measured(size_t(columns.size()));
    GridText::ShareOut(int(columns.size()), font, [&](int i, const QFont &own) {
        const int c = columns.at(i);
        if (HoldsFigures(model, c))
            measured[size_t(i)] = {c, true, ValuesWidthIn(model, c, QFontMetrics(own))};
        else
            measured[size_t(i)] = MeasureWrappedTexts(model, c, lines, own);
    });
    return measured;
}

}  // namespace

int TGridView::ValuesWidth(int column) const
{
    return ValuesWidthIn(*d->Model, column, QFontMetrics(d->Style.Font));
}

void TGridView::MeasureColumns(const QVector<int> &columns) const
{
    // The columns not yet measured are measured side by side on helper threads (the figure
    // columns' values, the text columns' words and lines), the rows and the fonts held still meanwhile:
    // the first paint of new rows waits for their widths, and a thousand cells of each column
    // take several milliseconds to read and measure.
    QVector<int> todo;
    for (int c : columns) {
        if (d->FigureWidths.contains(c))
            continue;
        if (d->Model->Column(c).Kind == TColumnKind::Text)
            todo << c;
        else
            d->FigureWidths.insert(c, -1);
    }
    if (!todo.isEmpty())
        KeepMeasured(MeasureTextColumns(*d->Model, todo, d->Style.Font, RowLines(d->Style)));
}

void TGridView::KeepMeasured(const std::vector<TMeasuredColumn> &measured) const
{
    for (const TMeasuredColumn &m : measured) {
        d->FigureWidths.insert(m.Column, m.Figure ? m.Width : -1);
        if (!m.Figure)
            d->TextWidths.insert(m.Column, m);
    }
}

void TGridView::MeasureAhead(const TClientDataSetPtr &table, std::function<void()> ready)
{
    // A copy of the model shows the table on a measuring thread as this view would, and its text
    // columns are measured there (and on up to three more) with a font of their own; the widths
    // come back with the settings they were measured under. The copy holds the table meanwhile,
    // and is freed on this thread.
    struct TJob {
        TGridModel Model;
        TClientDataSetPtr Table;
        QVector<int> Columns;
    };
    auto job = std::make_shared<TJob>();
    job->Model.CopySettings(*d->Model);
    job->Table = table;
    for (int c : VisibleColumns())
        if (d->Model->Column(c).Kind == TColumnKind::Text)
            job->Columns << c;
    auto ahead = std::make_shared<Private::TMeasuredAhead>();
    ahead->Table = table;
    ahead->Records = table ? table->RecordCount() : 0;
    ahead->Settings = d->Model->Settings();
    ahead->Font = d->Style.Font.key();
    ahead->Lines = RowLines(d->Style);
    QPointer<TGridView> view(this);
    GridText::MeasuringPool()->start(
        [job, ahead, view, ready = std::move(ready), font = GridText::DetachedFont(d->Style.Font)]() mutable {
            try {
                job->Model.SetDataSet(job->Table);
                ahead->Widths = MeasureTextColumns(job->Model, job->Columns, font, ahead->Lines);
                ahead->Measured = true;
            } catch (...) {
                // Measured again on attaching, as without this step.
            }
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app,
                    [job = std::move(job), ahead = std::move(ahead), view, ready = std::move(ready)] {
                        if (!view)
                            return;
                        view->d->Ahead = std::move(*ahead);
                        ready();
                    },
                    Qt::QueuedConnection);
        });
}

void TGridView::TakeMeasuredAhead()
{
    // The widths measured ahead for the table now shown serve while nothing they depend on has
    // changed since (the table's rows, the columns, filters, sort, groups, footer, font and the
    // lines a row holds).
    if (!d->Ahead || !d->Ahead->Measured)
        return;
    const TClientDataSetPtr table = d->Ahead->Table.lock();
    if (table && table == DataSet() && table->RecordCount() == d->Ahead->Records
        && d->Ahead->Settings == d->Model->Settings() && d->Ahead->Font == d->Style.Font.key()
        && d->Ahead->Lines == RowLines(d->Style))
        KeepMeasured(d->Ahead->Widths);
}

bool TGridView::IsFigureColumn(int column) const
{
    return HoldsFigures(*d->Model, column);
}

int TGridView::FigureWidth(int column) const
{
    const auto known = d->FigureWidths.constFind(column);
    if (known != d->FigureWidths.constEnd())
        return *known;
    const int width = IsFigureColumn(column) ? ValuesWidth(column) : -1;
    d->FigureWidths.insert(column, width);
    return width;
}

const TMeasuredColumn &TGridView::TextWidths(int column) const
{
    // What the values of a text column need on rows of the lines a row holds now.
    const int lines = RowLines(d->Style);
    auto known = d->TextWidths.constFind(column);
    if (known == d->TextWidths.constEnd() || known->Lines != lines)
        known = d->TextWidths.insert(column, MeasureWrappedTexts(*d->Model, column, lines, d->Style.Font));
    return *known;
}

int TGridView::BestFitWidth(int column) const
{
    const TGridColumn &col = d->Model->Column(column);
    const QFontMetrics headerMetrics(d->Style.HeaderFont);
    int width = headerMetrics.horizontalAdvance(col.HeaderText()) + FitPadding;
    if (d->FilterButtons)
        width += 18;
    if (d->Model->SortColumn() == column)
        width += GridMetrics::SortMarkRoom;
    switch (col.Kind) {
    case TColumnKind::Picture:
        width = qMax(width, qMin(24, d->Style.RowHeight - 4) + FitPadding);
        break;
    case TColumnKind::CheckBox:
        width = qMax(width, 16 + FitPadding);
        break;
    case TColumnKind::Text:
    case TColumnKind::Image:
    case TColumnKind::Custom:
        break;
    }
    return qMax(width, ValuesWidth(column));
}

void TGridView::BestFit()
{
    d->Rule = TWidthRule::BestFit;
    // The fitted widths become the columns' own (the automatic fit shares the view by them).
    for (int c : VisibleColumns())
        d->Header->resizeSection(c, BestFitWidth(c));
    RefitWidths();
}

bool TGridView::ApplyProportionalWidths()
{
    d->Weight = nullptr;
    return ProportionalWidths();
}

bool TGridView::ApplyWeightedWidths(const std::function<int(const TGridColumn &)> &weight)
{
    d->Weight = weight;
    return ProportionalWidths();
}

int TGridView::WeightOf(int column) const
{
    const TGridColumn &col = d->Model->Column(column);
    return d->Weight ? d->Weight(col) : col.Tag;
}

bool TGridView::ProportionalWidths()
{
    int weights = 0;
    for (int c : VisibleColumns())
        weights += WeightOf(c);
    const std::optional<int> unit = ProportionalUnit(width(), weights);
    if (!unit) {
        BestFit();
        return false;
    }
    d->Unit = *unit;
    d->Rule = TWidthRule::Proportional;
    // The rule's widths are the columns' own, for when a window sets some of them afterwards.
    for (int c : VisibleColumns())
        d->Model->ColumnRef(c).Width = qMax(0, WeightOf(c) * d->Unit);
    RefitWidths();
    return true;
}

QHash<int, int> TGridView::RuleWidths(const QVector<int> &visible) const
{
    QHash<int, int> widths;
    if (d->AutoWidth) {
        // The visible columns share the viewport's width in proportion to their own widths; the
        // last one takes what the rounding leaves. Columns best fitted to a view too narrow for
        // them keep their fitted widths, and the mending takes the pixels where the content
        // leaves them (a best fit comes first).
        qint64 total = 0;
        for (int c : visible)
            total += qMax(0, d->Model->Column(c).Width);
        const int available = d->Table->viewport()->width();
        const bool fitted = d->Rule == TWidthRule::BestFit && total > available;
        int used = 0;
        for (int i = 0; i < visible.size(); ++i) {
            const int own = qMax(0, d->Model->Column(visible[i]).Width);
            const int w = total <= 0 || available <= 0 || fitted ? own
                          : i + 1 == visible.size()  ? qMax(0, available - used)
                                                     : int(own * available / total);
            widths[visible[i]] = own > 0 ? w : 0;   // a column of width 0 stays hidden
            used += w;
        }
        return widths;
    }
    for (int c : visible) {
        switch (d->Rule) {
        case TWidthRule::Proportional:
            widths[c] = qMax(0, WeightOf(c) * d->Unit);
            break;
        case TWidthRule::BestFit:
        case TWidthRule::Set:
            widths[c] = qMax(0, d->Model->Column(c).Width);
            break;
        }
    }
    return widths;
}

void TGridView::MendWidths(const QVector<int> &visible, QHash<int, int> &widths, int room) const
{
    const QHash<int, int> rule = widths;
    MeasureColumns(visible);
    // What each shown column needs: for its data at the least (a figure whole, the longest word
    // of a text), for its data whole (every text fitting the row's lines), and for its caption in
    // the header's lines, broken where it has to be or with its words whole. Pictures and
    // drawn columns neither give nor take.
    QHash<int, int> captionsWhole;   // the content with the captions' words whole
    QHash<int, int> dataWhole;       // the content, the captions broken where they have to be
    QHash<int, int> textLeast;       // the texts' longest words
    QVector<int> texts;
    for (int c : visible) {
        if (widths[c] <= 0)
            continue;
        int least = 0, whole = 0;
        switch (d->Model->Column(c).Kind) {
        case TColumnKind::Text:
            if (FigureWidth(c) >= 0) {
                least = whole = FigureWidth(c);
                widths[c] = qMax(widths[c], whole);   // figures whole
            } else {
                least = TextWidths(c).Word;
                whole = TextWidths(c).Fit;
                texts << c;
            }
            break;
        case TColumnKind::Picture:
            least = whole = qMin(24, d->Style.RowHeight - 4) + FitPadding;
            break;
        case TColumnKind::CheckBox:
            least = whole = 16 + FitPadding;
            break;
        case TColumnKind::Image:
        case TColumnKind::Custom:
            continue;
        }
        const int caption = CaptionWidth(c, false);
        captionsWhole[c] = qMax(whole, CaptionWidth(c, true));
        dataWhole[c] = qMax(whole, caption);
        if (d->Model->Column(c).Kind == TColumnKind::Text && FigureWidth(c) < 0)
            textLeast[c] = qMax(least, caption);
    }
    const auto total = [&] {
        qint64 sum = 0;
        for (int c : visible)
            sum += widths[c];
        return sum;
    };
    const auto spare = [&] { return int(qBound(qint64(0), room - total(), qint64(INT_MAX))); };

    // No wider than the view: first what the columns have beyond their content, then the text
    // columns with the largest share down to their longest word, then below it.
    int excess = int(qBound(qint64(-INT_MAX), total() - room, qint64(INT_MAX)));
    if (excess > 0) {
        excess -= GiveSurplus(widths, captionsWhole, excess);
        excess -= GiveSurplus(widths, dataWhole, excess);
        excess -= Squeeze(widths, textLeast, excess);
        QHash<int, int> narrowest = textLeast;
        for (int &floor : narrowest)
            floor = qMin(floor, NarrowestText);
        Squeeze(widths, narrowest, excess);
    }

    // A column short of what it needs takes the view's spare width, then the width columns have
    // beyond their content with their captions' words whole (a caption's words only where the
    // rule's widths have been mended), then (for data and for a caption that does not fit at all)
    // beyond their content with captions broken; a word, last, from the text columns with the
    // largest share, which keep their own longest words.
    enum class TNeed { Word, Data, Caption };
    bool mended = false;
    const auto raise = [&](int c, int to, TNeed need) {
        int want = to - widths[c];
        if (want <= 0)
            return;
        const int free = qMin(want, spare());
        widths[c] += free;
        want -= free;
        if (want > 0 && (need != TNeed::Caption || mended)) {
            const int taken = GiveSurplus(widths, captionsWhole, want);
            widths[c] += taken;
            want -= taken;
        }
        if (want > 0 && need != TNeed::Caption) {
            const int taken = GiveSurplus(widths, dataWhole, want);
            widths[c] += taken;
            want -= taken;
        }
        if (want > 0 && need == TNeed::Word)
            widths[c] += Squeeze(widths, textLeast, want);   // c itself is below its floor
    };
    // The smallest shortfalls first, so that the most columns are mended.
    const auto raiseAll = [&](const QVector<int> &columns, const QHash<int, int> &to, TNeed need) {
        QVector<QPair<int, int>> shortBy;   // (pixels, column)
        for (int c : columns)
            if (to.contains(c) && widths[c] < to[c])
                shortBy.append({to[c] - widths[c], c});
        std::sort(shortBy.begin(), shortBy.end());
        for (const auto &[pixels, c] : shortBy)
            raise(c, to[c], need);
    };
    QVector<int> shown;
    for (int c : visible)
        if (dataWhole.contains(c))
            shown << c;
    QHash<int, int> captions;
    for (int c : shown)
        captions[c] = CaptionWidth(c, false);
    raiseAll(texts, textLeast, TNeed::Word);            // no word broken inside
    raiseAll(shown, captions, TNeed::Data);             // every caption inside the header's lines
    raiseAll(texts, dataWhole, TNeed::Data);            // every text whole in its row's lines
    // Where nothing was cut, the rule's widths stay: a caption's words take only the spare width.
    for (int c : visible)
        mended = mended || widths[c] != rule.value(c);
    raiseAll(shown, captionsWhole, TNeed::Caption);     // the captions' words whole
}

int TGridView::CaptionWidth(int column, bool wholeWords) const
{
    // The narrowest width at which the caption, broken as the header breaks it, fits into the
    // header's lines, with its margins and the sort mark; 0 without a header or a caption. With
    // wholeWords no word of it is broken ("Miktar", "ALINANSIPARIS"). The filter button shows only
    // while the mouse is over the header or the column is filtered.
    const QString caption = d->Model->Column(column).HeaderText();
    if (d->Header->isHidden() || caption.isEmpty())
        return 0;
    const QString key = (wholeWords ? u'1' : u'0') + caption;
    auto known = d->CaptionWidths.constFind(key);
    if (known == d->CaptionWidths.constEnd()) {
        const QFontMetrics metrics(d->Style.HeaderFont);
        const int lines = qMax(1, (d->Style.HeaderHeight - 2 * GridMetrics::CaptionVertical) / metrics.lineSpacing());
        // The layout measures in fractions of a pixel: a word keeps one pixel more than its advance.
        int low = 0, high = metrics.horizontalAdvance(caption) + 2;   // low does not fit, high does
        for (const QStringView word : QStringView(caption).split(u' ', Qt::SkipEmptyParts))
            if (wholeWords)
                low = qMax(low, metrics.horizontalAdvance(word.toString()));
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            (GridText::LineCount(d->Style.HeaderFont, mid, caption) <= lines ? high : low) = mid;
        }
        known = d->CaptionWidths.insert(key, high);
    }
    int width = *known + GridMetrics::CaptionLeft + GridMetrics::CaptionRight;
    if (d->SortingEnabled && d->Model->SortColumn() == column)
        width += GridMetrics::SortMarkRoom;
    return width;
}

void TGridView::RefitWidths()
{
    // The rule that set the widths runs again on what changed (rows, fonts, the view's width),
    // and its widths are mended. A best fit may run past the view, as its rule says.
    const QVector<int> visible = VisibleColumns();
    QHash<int, int> widths = RuleWidths(visible);
    // The view's width counts once it is shown (a hidden view has not been laid out yet).
    const bool fitsView = (d->AutoWidth || d->Rule != TWidthRule::BestFit) && d->Table->isVisible();
    MendWidths(visible, widths, fitsView ? d->Table->viewport()->width() : INT_MAX);
    d->Fitting = true;
    for (int c : visible)
        if (d->Header->sectionSize(c) != widths[c])
            d->Header->resizeSection(c, widths[c]);
    d->Fitting = false;
}

void TGridView::MeasureAgain()
{
    d->FigureWidths.clear();
    d->TextWidths.clear();
}

// ---------------------------------------------------------------- column chooser and popup

QMenu *TGridView::ColumnChooserMenu()
{
    if (!d->Chooser)
        d->Chooser = new QMenu(this);
    d->Chooser->clear();
    for (int v = 0; v < d->Header->count(); ++v) {
        const int c = d->Header->logicalIndex(v);
        const TGridColumn &col = d->Model->Column(c);
        if (!col.Offered || c == d->Model->GroupColumn())
            continue;
        QAction *action = d->Chooser->addAction(col.HeaderText());
        action->setCheckable(true);
        action->setChecked(col.Visible);
        connect(action, &QAction::toggled, this, [this, c](bool on) { SetColumnVisible(c, on); });
    }
    return d->Chooser;
}

void TGridView::OnHeaderContextMenu(const QPoint &pos)
{
    ColumnChooserMenu()->popup(d->Header->mapToGlobal(pos));
}

// ---------------------------------------------------------------- parts

QTableView *TGridView::TableView() const
{
    return d->Table;
}

QHeaderView *TGridView::Header() const
{
    return d->Header;
}

QWidget *TGridView::FooterWidget() const
{
    return d->Footer;
}

TGridModel *TGridView::Model() const
{
    return d->Model;
}

// ================================================================ TGridTableView

TGridTableView::TGridTableView(TGridView *grid) : QTableView(grid), FGrid(grid)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(false);
    setWordWrap(true);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    setSortingEnabled(false);
}

void TGridTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The viewport has its final width only now (the view's own resize comes first). While the
    // view is held in an update (a load) the widths wait for its end.
    if (!FGrid->IsUpdating())
        FGrid->RefitWidths();
    else
        FGrid->d->RefitAfterUpdate = true;
}

void TGridTableView::keyPressEvent(QKeyEvent *event)
{
    if (FGrid->HandleSearchKey(event))
        return;
    const int row = FGrid->FocusedRow();
    if (row >= 0 && FGrid->Model()->RowKind(row) == TGridModel::GroupRow) {
        const int group = FGrid->Model()->GroupAt(row);
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Minus:
            FGrid->SetGroupExpanded(group, false);
            return;
        case Qt::Key_Right:
        case Qt::Key_Plus:
            FGrid->SetGroupExpanded(group, true);
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

bool TGridTableView::OnGroupGlyph(const QModelIndex &index, const QPoint &pos) const
{
    if (!index.isValid() || FGrid->Model()->RowKind(index.row()) != TGridModel::GroupRow)
        return false;
    const int first = FGrid->FirstVisibleColumn();
    const int left = horizontalHeader()->sectionViewportPosition(first);
    return pos.x() >= left && pos.x() < left + 22;
}

void TGridTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && OnGroupGlyph(index, event->position().toPoint())) {
        FGrid->ToggleGroupAt(index.row());
        return;
    }
    QTableView::mousePressEvent(event);
}

void TGridTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    if (FGrid->Model()->RowKind(index.row()) == TGridModel::GroupRow) {
        FGrid->ToggleGroupAt(index.row());
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
    const int record = FGrid->Model()->RecordAt(index.row());
    if (record >= 0)
        emit FGrid->CellDoubleClicked(record, index.column());
}

void TGridTableView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit FGrid->PopupRequested(event->globalPos());
    if (FGrid->d->Popup)
        FGrid->d->Popup->popup(event->globalPos());
    event->accept();
}

void TGridTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    FGrid->OnCurrentChanged(current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1);
}
