#pragma once
// The item model behind a grid view: the view's declared columns over a client dataset, with
// header filters, sorting, grouping and summaries computed over an index list of the table's
// rows (the table itself is never copied or reordered).
//
// Displayed rows are data rows, group rows and group-footer rows. The model holds no pointer into
// the table between calls other than its shared_ptr; a view detached from its data holds none.
#include "clientdataset.h"
#include "gridcolumn.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <vector>

class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TRowKind { DataRow, GroupRow, GroupFooterRow };
    enum Roles {
        RowKindRole = Qt::UserRole + 1,  // TRowKind
        RecordRole,                      // table row of a data row, -1 otherwise
        GroupRole,                       // group index of a group or group-footer row, -1 otherwise
        PositionRole,                    // the displayed position (for alternating rows)
        ValueTextRole,                   // CellText(): the text filters, search and export use
    };

    explicit TGridModel(QObject *parent = nullptr);

    // --- columns
    void SetColumns(const QVector<TGridColumn> &columns);
    const QVector<TGridColumn> &Columns() const { return FColumns; }
    const TGridColumn &Column(int column) const { return FColumns[column]; }
    TGridColumn &ColumnRef(int column)
    {
        ++FSettings;
        return FColumns[column];
    }
    // Column by field name (case-insensitive), else by caption; -1 when none.
    int FindColumn(QStringView fieldOrCaption) const;
    int FieldOf(int column) const;   // the table column bound to a grid column; -1 when none

    // The columns, filters, sort, groups and summaries of other, for a model that shows another
    // table as other would. The pictures' icons are left out: the copy is for reading texts,
    // possibly on another thread.
    void CopySettings(const TGridModel &other);
    // Changes whenever something that decides the shown rows or their texts may have changed
    // (columns, filters, sort, groups, summaries); the table aside.
    quint64 Settings() const { return FSettings; }

    // --- data
    void SetDataSet(const TClientDataSetPtr &dataSet);  // null detaches
    const TClientDataSetPtr &DataSet() const { return FDataSet; }

    // --- filter, sort, group: each change rebuilds the displayed rows (unless deferred)
    void SetFilter(int column, const QStringList &values);  // the cell texts let through; empty: none
    QStringList Filter(int column) const;
    bool HasFilter(int column) const { return FFilters.contains(column); }
    bool IsFiltered() const { return !FFilters.isEmpty(); }
    void ClearFilters();
    // Distinct cell texts of a column over the rows the other columns' filters let through,
    // sorted; a blank cell gives "".
    QStringList FilterValues(int column) const;

    bool CanSort(int column) const;
    void SetSort(int column, Qt::SortOrder order);  // column -1: the table's own order
    int SortColumn() const { return FSortColumn; }
    Qt::SortOrder SortOrder() const { return FSortOrder; }

    void SetGroupColumn(int column);   // -1: no grouping
    int GroupColumn() const { return FGroupColumn; }
    void SetGroupFooterMode(TGroupFooterMode mode);
    TGroupFooterMode GroupFooterMode() const { return FGroupFooterMode; }
    int GroupCount() const { return int(FGroups.size()); }
    QString GroupText(int group) const;     // "Caption : value"
    int GroupRecordCount(int group) const { return FGroups[group].Count; }
    bool GroupExpanded(int group) const;
    void SetGroupExpanded(int group, bool expanded);
    void SetAllExpanded(bool expanded);

    // Rows are rebuilt at once unless deferred; ending the deferral rebuilds when needed.
    void SetDeferred(bool deferred);
    void Rebuild();
    // One record's values changed in place: summaries recomputed and its row repainted.
    void RecordChanged(int record);

    // --- displayed rows
    TRowKind RowKind(int row) const;
    int RecordAt(int row) const;      // -1 for group and footer rows
    int GroupAt(int row) const;       // -1 for data rows outside groups
    int RowOfRecord(int record) const;  // -1 when filtered out or in a collapsed group
    int RowOfGroup(int group) const;
    // Every record that passes the filters, in displayed order with every group expanded.
    const std::vector<int> &ShownRecords() const { return FShown; }
    int GroupFirst(int group) const { return FGroups[group].First; }  // index into ShownRecords()

    // --- cell values
    QString CellText(int record, int column) const;
    const TPictureItem *PictureFor(int record, int column) const;
    bool IsChecked(int record, int column) const;
    QPixmap ImageAt(int record, int column) const;   // decoded once, cached
    bool IsNumeric(int column) const;

    // --- summaries
    void SetFooterSummaries(const QVector<TGridSummary> &summaries);
    void SetGroupSummaries(const QVector<TGridSummary> &summaries);
    const QVector<TGridSummary> &FooterSummaries() const { return FFooter.Items; }
    const QVector<TGridSummary> &GroupSummaries() const { return FGroupSum.Items; }
    // The grid column a summary stands under (a summary without one goes under the first visible
    // column, which the view keeps up to date).
    int FooterColumn(int index) const { return EffectiveColumn(FFooter, index); }
    int GroupSummaryColumn(int index) const { return EffectiveColumn(FGroupSum, index); }
    void SetFirstVisibleColumn(int column)
    {
        if (column != FFirstVisible)
            ++FSettings;
        FFirstVisible = column;
    }
    QVariant FooterValue(int index) const;               // invalid when there is nothing to average
    QString FooterText(int index) const;
    QVariant GroupSummaryValue(int group, int index) const;
    QString GroupSummaryText(int group, int index) const;

    // --- QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct TGroup {
        QString Text;   // display text of the group value
        int First = 0;  // into FShown
        int Count = 0;
    };
    struct TSummarySet {
        QVector<TGridSummary> Items;
        QVector<int> Columns;  // resolved grid columns
        QVector<int> Fields;   // resolved table columns of the values; -1 when none
    };

    bool ValidCell(int record, int field) const
    {
        return FDataSet && field >= 0 && field < FDataSet->ColumnCount() && record >= 0
            && record < FDataSet->RecordCount();
    }
    void ResolveFields();
    void ResolveSummaries(TSummarySet &set) const;
    bool Passes(int record, int skipColumn) const;
    void SortByField(std::vector<int> &records, int field, Qt::SortOrder order) const;
    // Each record's collation rank in a text field (0 .. Count - 1; alike texts share one).
    struct TTextRanks {
        std::vector<int> Rank;
        int Count = 0;
    };
    const TTextRanks &TextRanks(int field) const;
    void Flatten();
    void ComputeSummaries();
    QVariant Summarize(const TSummarySet &set, int index, int first, int count) const;
    QString SummaryText(const TSummarySet &set, int index, const QVariant &value) const;
    void Changed();
    int EffectiveColumn(const TSummarySet &set, int index) const
    {
        return set.Columns[index] >= 0 ? set.Columns[index] : FFirstVisible;
    }

    QVector<TGridColumn> FColumns;
    QVector<int> FFields;
    TClientDataSetPtr FDataSet;
    QHash<int, QSet<QString>> FFilters;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    int FGroupColumn = -1;
    TGroupFooterMode FGroupFooterMode = TGroupFooterMode::None;
    bool FDefaultExpanded = true;
    QHash<QString, bool> FExpanded;   // by group text, overriding the default
    int FFirstVisible = 0;
    bool FDeferred = false;
    bool FPending = false;
    quint64 FSettings = 0;

    std::vector<int> FShown;
    std::vector<TGroup> FGroups;
    std::vector<int> FRows;   // >= 0 record; -(2g+1) group row g; -(2g+2) group footer g
    TSummarySet FFooter;
    TSummarySet FGroupSum;
    QVector<QVariant> FFooterValues;
    std::vector<QVector<QVariant>> FGroupValues;
    mutable QCache<qint64, QPixmap> FImages;
    // Per text field: each record's collation rank, computed at the first sort or grouping by the
    // field and kept until the data change.
    mutable QHash<int, TTextRanks> FTextRanks;
};
