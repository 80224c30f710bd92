#include "gridview.h"

#include "gridlayout.h"
#include "gridview_p.h"

#include <QAction>
#include <QGuiApplication>
#include <QListWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>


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
    if (d->AutoWidth)
        AutoWidth();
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
    d->Proportional = false;   // a width the window sets stays until its rule runs again
    d->Model->ColumnRef(column).Width = qMax(0, width);
    // A hidden section reports size 0; the width still applies when it is shown.
    d->Header->resizeSection(column, qMax(0, width));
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
    // A column shown again may come back narrower than its caption; the automatic and the
    // proportional fit run on their own occasions.
    if (!d->AutoWidth && !d->Proportional)
        KeepMinimumWidths();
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
    d->ShortValueWidths.clear();
    if (d->FooterVisible)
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
    // last ones.
    d->ShortValueWidths.clear();
    RefitWidths();
    RestoreFocus(d->KeepRecord, d->KeepColumn, d->KeepRow);
    d->Footer->updateGeometry();
    d->Footer->update();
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
    d->ShortValueWidths.clear();
    RefitWidths();
    d->Table->viewport()->update();
    d->Header->viewport()->update();
    d->Footer->updateGeometry();
    d->Footer->update();
}

void TGridView::SetRowHeight(int height)
{
    d->Style.RowHeight = height;
    d->Indicator->setDefaultSectionSize(height);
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
    if (enabled)
        AutoWidth();
}

void TGridView::SetPopupMenu(QMenu *menu)
{
    d->Popup = menu;
}

void TGridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (d->AutoWidth)
        AutoWidth();
    emit Resized();
}

void TGridView::AutoWidth()
{
    // The visible columns share the viewport's width in proportion to their own widths.
    const QVector<int> visible = VisibleColumns();
    qint64 total = 0;
    for (int c : visible)
        total += qMax(0, d->Model->Column(c).Width);
    const int available = d->Table->viewport()->width();
    if (total <= 0 || available <= 0)
        return;
    QHash<int, int> widths;
    QVector<int> shown;   // a column of width 0 stays hidden
    int used = 0;
    for (int i = 0; i < visible.size(); ++i) {
        const int c = visible[i];
        const int w = i + 1 == visible.size() ? available - used
                                              : int(qMax(0, d->Model->Column(c).Width) * available / total);
        widths[c] = qMax(0, w);
        used += qMax(0, w);
        if (d->Model->Column(c).Width > 0)
            shown << c;
    }
    // Amounts, quantities and dates show whole: the grid scrolls rather than draw them smaller.
    RaiseToMinimums(shown, widths, true);
    d->Fitting = true;
    for (int c : visible)
        d->Header->resizeSection(c, widths[c]);
    d->Fitting = false;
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

namespace {
constexpr int MaxMeasuredRows = 1000;
constexpr int FitPadding = 12;
}

int TGridView::ValuesWidth(int column, bool words, int enough) const
{
    // The widest shown value of a text column (or, for values that wrap, their widest word), and
    // the footer values under it. Each distinct text is measured once, and measuring stops once
    // the width reaches `enough`: a measured text costs about a microsecond, and this runs on every
    // new table, for every column that may give up room.
    const TGridColumn &col = d->Model->Column(column);
    const QFontMetrics metrics(d->Style.Font);
    int width = 0;
    if (col.Kind == TColumnKind::Text) {
        const int rows = qMin(RowCount(), MaxMeasuredRows);
        QSet<QString> measured;
        const auto measure = [&](const QString &text) {
            if (!measured.contains(text)) {
                measured.insert(text);
                width = qMax(width, metrics.horizontalAdvance(text) + FitPadding);
            }
        };
        for (int row = 0; row < rows && width < enough; ++row) {
            const int record = d->Model->RecordAt(row);
            if (record < 0)
                continue;
            const QString text = d->Model->CellText(record, column);
            if (!words) {
                measure(text);
                continue;
            }
            for (const QStringView word : QStringView(text).split(u' ', Qt::SkipEmptyParts))
                measure(word.toString());
        }
    }
    const int footer = FooterTextWidth(column, metrics);
    return footer >= 0 ? qMax(width, footer + FitPadding) : width;
}

int TGridView::FooterTextWidth(int column, const QFontMetrics &metrics) const
{
    // The widest footer figure under the column, -1 without one.
    int width = -1;
    for (int i = 0; i < d->Model->FooterSummaries().size(); ++i)
        if (d->Model->FooterColumn(i) == column)
            width = qMax(width, metrics.horizontalAdvance(d->Model->FooterText(i)));
    return width;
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
    return std::max({width, ValuesWidth(column), ColumnMinimumWidth(column)});
}

void TGridView::BestFit()
{
    d->Proportional = false;
    for (int c : VisibleColumns())
        d->Header->resizeSection(c, BestFitWidth(c));
}

bool TGridView::ApplyProportionalWidths()
{
    d->Weight = nullptr;
    d->ShortValues = true;
    return ProportionalWidths();
}

bool TGridView::ApplyWeightedWidths(const std::function<int(const TGridColumn &)> &weight)
{
    d->Weight = weight;
    d->ShortValues = false;
    return ProportionalWidths();
}

bool TGridView::ProportionalWidths()
{
    const QVector<int> visible = VisibleColumns();
    QHash<int, int> weight;
    int weights = 0;
    for (int c : visible) {
        const TGridColumn &column = d->Model->Column(c);
        weight[c] = d->Weight ? d->Weight(column) : column.Tag;
        weights += weight[c];
    }
    const std::optional<int> unit = ProportionalUnit(width(), weights);
    if (!unit) {
        BestFit();
        return false;
    }
    QHash<int, int> widths;
    QVector<int> shown;   // a column without weight gets width 0 and stays hidden
    for (int c : visible) {
        widths[c] = qMax(0, weight[c] * *unit);
        if (weight[c] > 0)
            shown << c;
    }
    RaiseToMinimums(shown, widths);
    if (d->ShortValues)
        GiveRoomToShortValues(widths);
    for (int c : visible)
        d->Header->resizeSection(c, widths[c]);
    d->Proportional = true;
    return true;
}

void TGridView::GiveRoomToShortValues(QHash<int, int> &widths) const
{
    // A narrow one-line column (weight 1: dates, amounts, quantities) whose values are up to
    // three times as wide as its share gets their width, so they show whole; the columns of
    // weight 2 and more give it up in proportion, none below half its share nor below its own
    // values' width.
    int deficit = 0;
    QSet<int> grown;
    for (auto it = widths.begin(); it != widths.end(); ++it) {
        const TGridColumn &col = d->Model->Column(it.key());
        if (col.Kind != TColumnKind::Text || col.WordWrap || col.Tag != 1 || it.value() <= 0)
            continue;
        const int need = ValuesWidth(it.key());
        if (need > it.value() && need <= 3 * it.value()) {
            deficit += need - it.value();
            it.value() = need;
            grown.insert(it.key());
        }
    }
    int room = 0;
    QHash<int, int> spare;
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it) {
        if (grown.contains(it.key()) || d->Model->Column(it.key()).Tag < 2)
            continue;
        const int keep = std::max({it.value() / 2, d->Model->Column(it.key()).WordWrap ? 0 : ValuesWidth(it.key()),
                               ColumnMinimumWidth(it.key())});
        if (it.value() > keep) {
            spare[it.key()] = it.value() - keep;
            room += it.value() - keep;
        }
    }
    if (deficit <= 0 || room <= 0)
        return;
    const int taken = qMin(deficit, room);
    for (auto it = spare.constBegin(); it != spare.constEnd(); ++it)
        widths[it.key()] -= int(qint64(it.value()) * taken / room);
}

int TGridView::CaptionWidth(const QString &caption) const
{
    // The narrowest text width at which the caption, wrapped at words, fits into the header's
    // lines; a header too low for one line gets the caption's one-line width.
    const auto known = d->CaptionWidths.constFind(caption);
    if (known != d->CaptionWidths.constEnd())
        return *known;
    const QFontMetrics metrics(d->Style.HeaderFont);
    const int height = d->Style.HeaderHeight - 2 * GridMetrics::CaptionVertical;
    const auto fits = [&](int w) {
        const QRect need = metrics.boundingRect(QRect(0, 0, w, 100000), Qt::AlignLeft | Qt::TextWordWrap, caption);
        return need.width() <= w && need.height() <= height;
    };
    int high = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, caption).width();
    if (fits(high)) {
        int low = 0;   // does not fit
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            (fits(mid) ? high : low) = mid;
        }
    }
    d->CaptionWidths.insert(caption, high);
    return high;
}

int TGridView::ColumnMinimumWidth(int column) const
{
    using namespace GridMetrics;
    if (column < 0 || column >= ColumnCount())
        return 0;
    int width = 0;
    const QString caption = d->Model->Column(column).HeaderText();
    if (!d->Header->isHidden() && !caption.isEmpty()) {
        width = CaptionWidth(caption) + CaptionLeft + CaptionRight;
        if (d->Header->HasFilterButton(column))
            width = qMax(width + FilterButtonRoom, FilterButtonMinSection);
        if (d->SortingEnabled && d->Model->SortColumn() == column)
            width += SortMarkRoom;
    }
    if (d->FooterVisible) {
        const int footer = FooterTextWidth(column, QFontMetrics(d->Footer->font()));
        if (footer >= 0)
            width = qMax(width, footer + FooterTextPadding);
    }
    return width;
}

int TGridView::ShortValuesWidth(int column) const
{
    // The widest shown value of a one-line column of numbers or dates.
    const TGridColumn &col = d->Model->Column(column);
    const int field = d->Model->FieldOf(column);
    if (col.Kind != TColumnKind::Text || col.WordWrap || field < 0 || !DataSet())
        return 0;
    const TFieldType type = DataSet()->ColumnType(field);
    if (type == TFieldType::String || type == TFieldType::Boolean || type == TFieldType::Blob)
        return 0;
    const auto known = d->ShortValueWidths.constFind(column);
    if (known != d->ShortValueWidths.constEnd())
        return *known;
    const int width = ValuesWidth(column);
    d->ShortValueWidths.insert(column, width);
    return width;
}

void TGridView::RaiseToMinimums(const QVector<int> &columns, QHash<int, int> &widths, bool wholeShortValues) const
{
    // A column below its minimum is raised to it. The columns above theirs give the rise up in
    // proportion to what they can spare: down to their minimum, but neither below half their
    // width nor below its values' width (of values that wrap, their widest word), so that room
    // for a caption cuts no value. What they cannot spare widens the columns beyond the view,
    // which then scrolls.
    QHash<int, int> minimum;
    qint64 deficit = 0;
    for (int c : columns) {
        minimum[c] = wholeShortValues ? qMax(ColumnMinimumWidth(c), ShortValuesWidth(c)) : ColumnMinimumWidth(c);
        deficit += qMax(0, minimum[c] - widths.value(c));
    }
    if (deficit == 0)
        return;   // the common case: the values are not measured
    QHash<int, int> keep;
    qint64 spare = 0;
    for (int c : columns) {
        const int w = widths.value(c);
        if (w < minimum[c]) {
            widths[c] = minimum[c];
            continue;
        }
        keep[c] = qMin(w, std::max({minimum[c], w / 2, ValuesWidth(c, d->Model->Column(c).WordWrap, w)}));
        spare += w - keep[c];
    }
    const qint64 taken = qMin(deficit, spare);
    if (taken == 0)
        return;
    // The rounding's remainder comes one pixel at a time from the first that still have some.
    qint64 given = 0;
    for (int c : columns) {
        if (keep.contains(c)) {
            const int part = int(qint64(widths[c] - keep[c]) * taken / spare);
            widths[c] -= part;
            given += part;
        }
    }
    for (int c : columns) {
        if (given >= taken)
            break;
        if (keep.contains(c) && widths[c] > keep[c]) {
            --widths[c];
            ++given;
        }
    }
}

void TGridView::KeepMinimumWidths()
{
    // Widths that a window or the user set: a shown column below its minimum is raised.
    d->Fitting = true;
    for (int c : VisibleColumns()) {
        const int w = d->Header->sectionSize(c);
        const int minimum = w > 0 ? ColumnMinimumWidth(c) : 0;
        if (w < minimum)
            d->Header->resizeSection(c, minimum);
    }
    d->Fitting = false;
}

void TGridView::RefitWidths()
{
    // The rule that set the widths runs again: captions, fonts or footer figures changed.
    if (d->AutoWidth)
        AutoWidth();
    else if (d->Proportional)
        ProportionalWidths();
    else
        KeepMinimumWidths();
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
    // The viewport has its final width only now (the view's own resize comes first).
    if (FGrid->d->AutoWidth)
        FGrid->AutoWidth();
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
