#pragma once
// TGridView: the read-only table view of the program's grids over a client dataset.
//
// A window declares its columns (gridcolumn.h), attaches a table and listens to the signals:
//
//   grid->SetColumns({...});
//   grid->SetFooterSummaries({{TSummaryKind::Count, "VERILISTARIHI"}, {TSummaryKind::Sum, "MIKTAR"}});
//   grid->DetachData(); grid->BeginUpdate();         // before a background load
//   grid->SetDataSet(newTable); grid->EndUpdate();    // in its completion
//   connect(grid, &TGridView::CellDoubleClicked, ...);
//   int row = grid->FocusedRecord();                  // row of the table, -1 when none
//
// Rows are selected whole; typing searches the focused column incrementally; header buttons
// filter by value; clicking a header sorts (when sorting is on); a column chooser offers the
// columns marked Offered; a footer and group footers show counts, sums and averages; grouping by
// a column shows collapsible group rows. Nothing here copies the table's rows.
#include "clientdataset.h"
#include "gridcolumn.h"

#include <QWidget>
#include <climits>
#include <vector>

class QHeaderView;
template <class Key, class T> class QHash;
class QFontMetrics;
class QMenu;
class QTableView;
class TGridModel;
class TGridTableView;
class TGridHeader;
class TGridFooter;
struct TMeasuredColumn;

enum class TExportResult { Saved, Cancelled, Failed };

class TGridView : public QWidget {
    Q_OBJECT
public:
    explicit TGridView(QWidget *parent = nullptr);
    ~TGridView() override;

    // --- columns
    void SetColumns(const QVector<TGridColumn> &columns);
    int ColumnCount() const;
    const TGridColumn &Column(int column) const;
    int FindColumn(QStringView fieldOrCaption) const;   // by field name, then caption; -1 none
    bool ColumnVisible(int column) const;
    void SetColumnVisible(int column, bool visible);
    void SetColumnVisible(QStringView field, bool visible);
    bool ColumnOffered(int column) const;
    void SetColumnOffered(QStringView field, bool offered);   // listed in the column chooser
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    void SetColumnWidth(QStringView field, int width);
    QVector<int> VisibleColumns() const;   // in display order
    void SetCustomDraw(QStringView fieldOrCaption, const TCustomDrawCell &draw);

    // --- data
    void SetDataSet(const TClientDataSetPtr &dataSet);   // attach; the first row gets the focus
    void DetachData();                                    // shows no rows, holds no table
    const TClientDataSetPtr &DataSet() const;
    // The attached table was changed in place (edited, emptied, filled): show it again, keeping
    // the focused row, sort, filters and groups.
    void DataChanged();
    // Lighter: one row's values changed (no re-filtering or re-sorting); summaries recomputed.
    void RecordChanged(int record);
    // Nested; the view neither rebuilds nor repaints until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const;

    // --- options
    void SetStyle(const TGridStyle &style);
    const TGridStyle &Style() const;
    void SetRowHeight(int height);
    void SetHeaderHeight(int height);
    void SetHeaderVisible(bool visible);
    void SetIndicatorWidth(int width);   // 0 hides the row indicator
    void SetFooterVisible(bool visible);
    bool FooterVisible() const;
    void SetSortingEnabled(bool enabled);
    bool SortingEnabled() const;
    void SetFilterButtons(bool enabled);
    void SetIncrementalSearch(bool enabled);
    void SetScrollPerPixel(bool enabled);
    void SetColumnAutoWidth(bool enabled);   // fit the visible columns to the view's width
    void SetPopupMenu(QMenu *menu);          // shown on a right click, after focusing the row

    // --- focus
    int FocusedRecord() const;     // table row of the focused data row; -1 when none
    int FocusedColumn() const;     // grid column; -1 when none
    int FocusedRow() const;        // displayed row (data, group or group-footer row); -1 none
    QVariant FocusedValue(QStringView field) const;   // invalid when no row or no such field
    void SetFocusedRecord(int record);
    void SetFocusedColumn(int column);
    int RowCount() const;          // displayed rows, group rows included
    int ShownRecordCount() const;  // table rows that pass the filters
    // Lays out the rows, the scroll bars and the widths now rather than on the event loop's next
    // turns, so that what follows is painted once in its final layout.
    void SettleLayout();

    // --- filters and sorting
    void SetColumnFilter(QStringView field, const QStringList &values);
    void ClearFilter();            // every column's
    bool IsFiltered() const;
    void ShowFilterPopup(int column);
    void SortBy(QStringView field, Qt::SortOrder order = Qt::AscendingOrder);
    void ClearSorting();
    QString IncrementalSearchText() const;

    // --- grouping
    void SetGroupColumn(QStringView field);   // empty: no grouping; the grouping column is hidden
    void SetGroupFooters(TGroupFooterMode mode);
    void SetGroupSummaries(const QVector<TGridSummary> &summaries);
    int GroupCount() const;
    bool GroupExpanded(int group) const;
    void SetGroupExpanded(int group, bool expanded);
    void FullCollapse();
    void FullExpand();

    // --- footer
    void SetFooterSummaries(const QVector<TGridSummary> &summaries);
    QString FooterText(int index) const;
    QVariant FooterValue(int index) const;

    // --- widths
    // Each rule gives the visible columns their widths; the view then mends them: a column of
    // figures (amounts, quantities, rates, dates) is never narrower than its widest shown value
    // and its footer figures, and the columns together are no wider than the view unless the
    // figures alone are. The pixels come first from every column's width beyond its content (its
    // values, its caption in the header's lines), then from the text columns with the largest
    // share, each keeping its longest word (texts wrap at spaces within the row). A text cut short
    // or broken inside a word takes the view's spare width and the other columns' width beyond
    // their content; a caption keeps its words whole only with what is left, and where the rule's
    // widths cut nothing only with the spare width. A column of width 0 stays hidden. The widths
    // follow the rows, the fonts, the row height and the view's width; a best fit alone may run
    // past the view, as fitted to the content.
    void BestFit();   // every column fitted to its header and (at most 1000 of) its shown cells
    // Each visible column gets Tag x Trunc((width() - 30) / sum of visible Tags); without weights
    // or below 30 px a best fit instead. Returns false when it fell back to the best fit.
    bool ApplyProportionalWidths();
    // The same rule with the weights that weight gives each column (the main window's grids).
    bool ApplyWeightedWidths(const std::function<int(const TGridColumn &)> &weight);
    // A text column bound to a number or date field, or whose every shown value reads as a figure.
    bool IsFigureColumn(int column) const;
    // The width a figure column needs for its widest shown value and footer figures; -1 for
    // other columns.
    int FigureWidth(int column) const;
    // Measures what the rows of table need in the visible columns (their figures, their words)
    // on helper threads, with the columns, filters, sort, groups, footer and font as they are
    // now, and then runs ready on this thread (not once the view is gone). Attaching the table
    // by SetDataSet next takes those widths instead of measuring them on this thread, unless
    // one of those has changed meanwhile. The table must not change until it is attached.
    void MeasureAhead(const TClientDataSetPtr &table, std::function<void()> ready);

    // --- Excel
    // Writes the visible columns in display order, captions as headers, every shown row with the
    // groups expanded, group footers and the footer, numbers as numbers.
    bool ExportToExcel(const QString &fileName, QString *error = nullptr) const;
    // "Excel Kaydet": asks for the file name through the file-dialog service with the filter
    // "Excel|*.xls*" and exports (see ExcelFileName); a failure shows its message in the
    // program's error box.
    TExportResult SaveToExcel();

    // --- parts, for windows that need more and for tests
    QTableView *TableView() const;
    QHeaderView *Header() const;
    QWidget *FooterWidget() const;
    TGridModel *Model() const;
    QMenu *ColumnChooserMenu();    // built for the current columns; owned by the view

signals:
    void FocusedRecordChanged(int record);           // -1 when no data row is focused
    void CellClicked(int record, int column);
    void CellDoubleClicked(int record, int column);  // data rows only
    void PopupRequested(const QPoint &globalPos);
    void ColumnVisibilityChanged(int column, bool visible);
    void Resized();   // after every resize of the view (windows run their width rules here)

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class TGridTableView;
    friend class TGridDelegate;
    friend class TGridFooter;
    friend class TGridHeader;

    void Rebuilt();
    void SaveHeaderState();
    void RestoreHeaderState();
    void ApplyStyle();
    void ApplyColumnVisibility();
    void RestoreFocus(int record, int column, int row);
    void OnCurrentChanged(int row, int column);
    void OnSectionClicked(int logical);
    void OnHeaderContextMenu(const QPoint &pos);
    bool ProportionalWidths();
    int WeightOf(int column) const;
    QHash<int, int> RuleWidths(const QVector<int> &visible) const;
    void MendWidths(const QVector<int> &visible, QHash<int, int> &widths, int room) const;
    void RefitWidths();
    void MeasureAgain();
    const TMeasuredColumn &TextWidths(int column) const;
    int CaptionWidth(int column, bool wholeWords) const;
    int FirstVisibleColumn() const;
    int SearchColumn() const;
    bool SearchFrom(int startRow, int step, const QString &text);
    bool HandleSearchKey(QKeyEvent *event);
    void UpdateFooterGeometry();
    int BestFitWidth(int column) const;
    int ValuesWidth(int column) const;
    void MeasureColumns(const QVector<int> &columns) const;
    void KeepMeasured(const std::vector<TMeasuredColumn> &measured) const;
    void TakeMeasuredAhead();
    void ToggleGroupAt(int row);

    struct Private;
    Private *d;
};
