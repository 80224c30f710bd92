#include "gridmodel.h"

#include "turkishcollator.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

bool IsNumericType(TFieldType t)
{
    switch (t) {
    case TFieldType::Int32:
    case TFieldType::Int64:
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::Bcd:
    case TFieldType::Date:
    case TFieldType::DateTime:
    case TFieldType::Boolean:
        return true;
    default:
        return false;
    }
}

bool IsWholeNumberType(TFieldType t)
{
    return t == TFieldType::Int32 || t == TFieldType::Int64 || t == TFieldType::Boolean;
}

constexpr int NoGroup = -1;

}  // namespace

TGridModel::TGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    FImages.setMaxCost(64 * 1024);   // kilobytes of decoded pictures
}

// ---------------------------------------------------------------- columns and data

void TGridModel::SetColumns(const QVector<TGridColumn> &columns)
{
    beginResetModel();
    FColumns = columns;
    FFilters.clear();
    FSortColumn = -1;
    FGroupColumn = -1;
    ResolveFields();
    ResolveSummaries(FFooter);
    ResolveSummaries(FGroupSum);
    endResetModel();
    Rebuild();
}

int TGridModel::FindColumn(QStringView name) const
{
    for (int c = 0; c < FColumns.size(); ++c)
        if (!FColumns[c].FieldName.isEmpty() && FColumns[c].FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    for (int c = 0; c < FColumns.size(); ++c)
        if (FColumns[c].Caption.compare(name, Qt::CaseSensitive) == 0 && !FColumns[c].Caption.isEmpty())
            return c;
    return -1;
}

int TGridModel::FieldOf(int column) const
{
    return column >= 0 && column < FFields.size() ? FFields[column] : -1;
}

void TGridModel::SetDataSet(const TClientDataSetPtr &dataSet)
{
    FDataSet = dataSet;
    FImages.clear();
    ResolveFields();
    ResolveSummaries(FFooter);
    ResolveSummaries(FGroupSum);
    Rebuild();
}

void TGridModel::ResolveFields()
{
    FFields.fill(-1, FColumns.size());
    if (!FDataSet)
        return;
    for (int c = 0; c < FColumns.size(); ++c)
        if (!FColumns[c].FieldName.isEmpty())
            FFields[c] = FDataSet->ColumnIndex(FColumns[c].FieldName);
}

void TGridModel::ResolveSummaries(TSummarySet &set) const
{
    set.Columns.clear();
    set.Fields.clear();
    for (const TGridSummary &s : set.Items) {
        const int column = s.Column.isEmpty() ? -1 : FindColumn(s.Column);
        set.Columns << column;
        int field = -1;
        if (FDataSet) {
            if (!s.Field.isEmpty())
                field = FDataSet->ColumnIndex(s.Field);
            else if (column >= 0)
                field = FieldOf(column);
        }
        set.Fields << field;
    }
}

bool TGridModel::IsNumeric(int column) const
{
    const int f = FieldOf(column);
    return f >= 0 && IsNumericType(FDataSet->ColumnType(f)) && FDataSet->ColumnType(f) != TFieldType::Boolean;
}

// ---------------------------------------------------------------- filter, sort, group

void TGridModel::SetFilter(int column, const QStringList &values)
{
    if (values.isEmpty())
        FFilters.remove(column);
    else
        FFilters.insert(column, QSet<QString>(values.begin(), values.end()));
    Changed();
}

QStringList TGridModel::Filter(int column) const
{
    const auto it = FFilters.find(column);
    if (it == FFilters.end())
        return {};
    QStringList list(it->begin(), it->end());
    list.sort();
    return list;
}

void TGridModel::ClearFilters()
{
    if (FFilters.isEmpty())
        return;
    FFilters.clear();
    Changed();
}

bool TGridModel::Passes(int record, int skipColumn) const
{
    for (auto it = FFilters.begin(); it != FFilters.end(); ++it)
        if (it.key() != skipColumn && !it->contains(CellText(record, it.key())))
            return false;
    return true;
}

QStringList TGridModel::FilterValues(int column) const
{
    QSet<QString> seen;
    if (FDataSet) {
        const int n = FDataSet->RecordCount();
        for (int r = 0; r < n; ++r)
            if (Passes(r, column))
                seen.insert(CellText(r, column));
    }
    QStringList values(seen.begin(), seen.end());
    const QCollator collator = TurkishCollator();
    std::sort(values.begin(), values.end(), [&](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    return values;
}

bool TGridModel::CanSort(int column) const
{
    const int f = FieldOf(column);
    return f >= 0 && FDataSet->ColumnType(f) != TFieldType::Blob;
}

void TGridModel::SetSort(int column, Qt::SortOrder order)
{
    FSortColumn = column;
    FSortOrder = order;
    Changed();
}

void TGridModel::SetGroupColumn(int column)
{
    if (column == FGroupColumn)
        return;
    FGroupColumn = column;
    FExpanded.clear();
    Changed();
}

void TGridModel::SetGroupFooterMode(TGroupFooterMode mode)
{
    FGroupFooterMode = mode;
    Changed();
}

QString TGridModel::GroupText(int group) const
{
    return FColumns[FGroupColumn].HeaderText() + QStringLiteral(" : ") + FGroups[group].Text;
}

bool TGridModel::GroupExpanded(int group) const
{
    return FExpanded.value(FGroups[group].Text, FDefaultExpanded);
}

void TGridModel::SetGroupExpanded(int group, bool expanded)
{
    if (group < 0 || group >= GroupCount() || GroupExpanded(group) == expanded)
        return;
    FExpanded.insert(FGroups[group].Text, expanded);
    beginResetModel();
    Flatten();
    endResetModel();
}

void TGridModel::SetAllExpanded(bool expanded)
{
    FDefaultExpanded = expanded;
    FExpanded.clear();
    beginResetModel();
    Flatten();
    endResetModel();
}

void TGridModel::SetDeferred(bool deferred)
{
    FDeferred = deferred;
    if (!deferred && FPending)
        Rebuild();
}

void TGridModel::Changed()
{
    if (FDeferred)
        FPending = true;
    else
        Rebuild();
}

void TGridModel::SortByField(std::vector<int> &records, int field, Qt::SortOrder order) const
{
    const size_t n = records.size();
    std::vector<size_t> idx(n);
    for (size_t i = 0; i < n; ++i)
        idx[i] = i;
    const bool desc = order == Qt::DescendingOrder;
    const TFieldType type = FDataSet->ColumnType(field);
    if (IsNumericType(type)) {
        // Nulls sort before every number.
        std::vector<double> keys(n);
        for (size_t i = 0; i < n; ++i)
            keys[i] = FDataSet->IsNull(records[i], field) ? -HUGE_VAL : FDataSet->GetDouble(records[i], field);
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            return desc ? keys[b] < keys[a] : keys[a] < keys[b];
        });
    } else {
        const QCollator collator = TurkishCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (size_t i = 0; i < n; ++i)
            keys.push_back(collator.sortKey(FDataSet->GetString(records[i], field)));
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            return desc ? keys[b].compare(keys[a]) < 0 : keys[a].compare(keys[b]) < 0;
        });
    }
    std::vector<int> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = records[idx[i]];
    records.swap(sorted);
}

void TGridModel::Rebuild()
{
    FPending = false;
    beginResetModel();
    FShown.clear();
    FGroups.clear();
    if (FDataSet) {
        const int n = FDataSet->RecordCount();
        FShown.reserve(n);
        for (int r = 0; r < n; ++r)
            if (FFilters.isEmpty() || Passes(r, -1))
                FShown.push_back(r);
        if (CanSort(FSortColumn))
            SortByField(FShown, FieldOf(FSortColumn), FSortOrder);
        if (FGroupColumn >= 0 && FGroupColumn < FColumns.size()) {
            const int gf = FieldOf(FGroupColumn);
            if (gf >= 0 && FDataSet->ColumnType(gf) != TFieldType::Blob)
                SortByField(FShown, gf, Qt::AscendingOrder);   // stable: keeps the sort inside a group
            for (int i = 0; i < int(FShown.size()); ++i) {
                const QString text = gf >= 0 ? FDataSet->DisplayText(FShown[i], gf) : QString();
                if (FGroups.empty() || FGroups.back().Text != text)
                    FGroups.push_back({text, i, 0});
                ++FGroups.back().Count;
            }
        }
    }
    Flatten();
    ComputeSummaries();
    endResetModel();
}

void TGridModel::RecordChanged(int record)
{
    FImages.clear();
    ComputeSummaries();
    if (FGroupColumn >= 0) {
        if (!FRows.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    } else if (const int row = RowOfRecord(record); row >= 0) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

void TGridModel::Flatten()
{
    FRows.clear();
    if (FGroupColumn < 0) {
        FRows = FShown;
        return;
    }
    FRows.reserve(FShown.size() + 2 * FGroups.size());
    for (int g = 0; g < GroupCount(); ++g) {
        FRows.push_back(-(2 * g + 1));
        const bool expanded = GroupExpanded(g);
        if (expanded)
            FRows.insert(FRows.end(), FShown.begin() + FGroups[g].First,
                         FShown.begin() + FGroups[g].First + FGroups[g].Count);
        if (FGroupFooterMode == TGroupFooterMode::Always
            || (FGroupFooterMode == TGroupFooterMode::WhenExpanded && expanded))
            FRows.push_back(-(2 * g + 2));
    }
}

// ---------------------------------------------------------------- rows

TGridModel::TRowKind TGridModel::RowKind(int row) const
{
    const int v = FRows[row];
    if (v >= 0)
        return DataRow;
    return (-v) % 2 ? GroupRow : GroupFooterRow;
}

int TGridModel::RecordAt(int row) const
{
    return row >= 0 && row < int(FRows.size()) && FRows[row] >= 0 ? FRows[row] : -1;
}

int TGridModel::GroupAt(int row) const
{
    if (row < 0 || row >= int(FRows.size()))
        return NoGroup;
    const int v = FRows[row];
    if (v < 0)
        return (-v - 1) / 2;
    if (FGroupColumn < 0)
        return NoGroup;
    // A data row belongs to the nearest group row above it.
    for (int r = row - 1; r >= 0; --r)
        if (FRows[r] < 0 && (-FRows[r]) % 2)
            return (-FRows[r] - 1) / 2;
    return NoGroup;
}

int TGridModel::RowOfRecord(int record) const
{
    if (record < 0)
        return -1;
    const auto it = std::find(FRows.begin(), FRows.end(), record);
    return it == FRows.end() ? -1 : int(it - FRows.begin());
}

int TGridModel::RowOfGroup(int group) const
{
    const auto it = std::find(FRows.begin(), FRows.end(), -(2 * group + 1));
    return it == FRows.end() ? -1 : int(it - FRows.begin());
}

// ---------------------------------------------------------------- cell values

const TPictureItem *TGridModel::PictureFor(int record, int column) const
{
    const int f = FieldOf(column);
    if (!ValidCell(record, f) || FDataSet->IsNull(record, f))
        return nullptr;
    const int value = int(FDataSet->GetInt(record, f));
    for (const TPictureItem &item : FColumns[column].Pictures)
        if (item.Value == value)
            return &item;
    return nullptr;
}

bool TGridModel::IsChecked(int record, int column) const
{
    const int f = FieldOf(column);
    return ValidCell(record, f) && !FDataSet->IsNull(record, f) && FDataSet->GetInt(record, f) == 1;
}

QString TGridModel::CellText(int record, int column) const
{
    const int f = FieldOf(column);
    if (!ValidCell(record, f))
        return {};
    switch (FColumns[column].Kind) {
    case TColumnKind::Picture:
        if (const TPictureItem *item = PictureFor(record, column); item && !item->Description.isEmpty())
            return item->Description;
        return FDataSet->DisplayText(record, f);
    case TColumnKind::Image:
        return {};
    default:
        return FDataSet->DisplayText(record, f);
    }
}

QPixmap TGridModel::ImageAt(int record, int column) const
{
    const int f = FieldOf(column);
    if (!ValidCell(record, f) || FDataSet->IsNull(record, f))
        return {};
    const qint64 key = (qint64(record) << 16) | column;
    if (QPixmap *cached = FImages.object(key))
        return *cached;
    QPixmap pm;
    pm.loadFromData(FDataSet->GetBlob(record, f));
    const int cost = qMax(1, int(qint64(pm.width()) * pm.height() * 4 / 1024));
    FImages.insert(key, new QPixmap(pm), cost);
    return pm;
}

// ---------------------------------------------------------------- summaries

void TGridModel::SetFooterSummaries(const QVector<TGridSummary> &summaries)
{
    FFooter.Items = summaries;
    ResolveSummaries(FFooter);
    ComputeSummaries();
}

void TGridModel::SetGroupSummaries(const QVector<TGridSummary> &summaries)
{
    FGroupSum.Items = summaries;
    ResolveSummaries(FGroupSum);
    ComputeSummaries();
    if (FGroupColumn >= 0 && !FGroups.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant TGridModel::Summarize(const TSummarySet &set, int index, int first, int count) const
{
    const TGridSummary &s = set.Items[index];
    if (s.Kind == TSummaryKind::Count)
        return qlonglong(count);
    const int f = set.Fields[index];
    double sum = 0;
    qlonglong values = 0;
    if (f >= 0) {
        for (int i = first; i < first + count; ++i) {
            const int r = FShown[i];
            if (ValidCell(r, f) && !FDataSet->IsNull(r, f)) {
                sum += FDataSet->GetDouble(r, f);
                ++values;
            }
        }
    }
    if (s.Kind == TSummaryKind::Sum)
        return sum;
    return values ? QVariant(sum / double(values)) : QVariant();
}

void TGridModel::ComputeSummaries()
{
    FFooterValues.clear();
    for (int i = 0; i < FFooter.Items.size(); ++i)
        FFooterValues << Summarize(FFooter, i, 0, int(FShown.size()));
    FGroupValues.assign(FGroups.size(), {});
    for (size_t g = 0; g < FGroups.size(); ++g)
        for (int i = 0; i < FGroupSum.Items.size(); ++i)
            FGroupValues[g] << Summarize(FGroupSum, i, FGroups[g].First, FGroups[g].Count);
}

QString TGridModel::SummaryText(const TSummarySet &set, int index, const QVariant &value) const
{
    if (!value.isValid())
        return {};
    const TGridSummary &s = set.Items[index];
    if (s.Kind == TSummaryKind::Count)
        return QLocale().toString(value.toLongLong());
    const int f = set.Fields[index];
    QString format = s.Format;
    if (format.isEmpty() && f >= 0)
        format = FDataSet->DisplayFormat(f);
    if (format.isEmpty() && s.Kind == TSummaryKind::Sum && f >= 0 && IsWholeNumberType(FDataSet->ColumnType(f)))
        return QLocale().toString(qlonglong(std::llround(value.toDouble())));
    if (format.isEmpty())
        format = QStringLiteral("#,###,##0.00");
    return FormatFloat(format, value.toDouble());
}

QVariant TGridModel::FooterValue(int index) const
{
    return index >= 0 && index < FFooterValues.size() ? FFooterValues[index] : QVariant();
}

QString TGridModel::FooterText(int index) const
{
    return SummaryText(FFooter, index, FooterValue(index));
}

QVariant TGridModel::GroupSummaryValue(int group, int index) const
{
    if (group < 0 || group >= int(FGroupValues.size()) || index < 0 || index >= FGroupValues[group].size())
        return {};
    return FGroupValues[group][index];
}

QString TGridModel::GroupSummaryText(int group, int index) const
{
    return SummaryText(FGroupSum, index, GroupSummaryValue(group, index));
}

// ---------------------------------------------------------------- QAbstractTableModel

int TGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const int row = index.row();
    const int column = index.column();
    const TRowKind kind = RowKind(row);
    switch (role) {
    case RowKindRole:
        return int(kind);
    case RecordRole:
        return RecordAt(row);
    case GroupRole:
        return kind == DataRow ? -1 : GroupAt(row);
    case PositionRole:
        return row;
    default:
        break;
    }
    if (kind == GroupRow) {
        if (role == Qt::DisplayRole || role == ValueTextRole)
            return GroupText(GroupAt(row));
        return {};
    }
    if (kind == GroupFooterRow) {
        if (role != Qt::DisplayRole && role != ValueTextRole)
            return {};
        QStringList lines;
        for (int i = 0; i < FGroupSum.Items.size(); ++i)
            if (EffectiveColumn(FGroupSum, i) == column)
                lines << GroupSummaryText(GroupAt(row), i);
        return lines.join(QLatin1Char('\n'));
    }
    const int record = FRows[row];
    const TGridColumn &col = FColumns[column];
    switch (role) {
    case Qt::DisplayRole:
        return col.Kind == TColumnKind::Text ? CellText(record, column) : QString();
    case ValueTextRole:
        return CellText(record, column);
    case Qt::DecorationRole:
        if (col.Kind == TColumnKind::Picture)
            if (const TPictureItem *item = PictureFor(record, column))
                return item->Icon;
        return {};
    case Qt::CheckStateRole:
        if (col.Kind == TColumnKind::CheckBox)
            return IsChecked(record, column) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: {
        Qt::Alignment h = col.Alignment;
        if (!h)
            h = IsNumeric(column) ? Qt::AlignRight : Qt::AlignLeft;
        return int(h | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FColumns[section].HeaderText();
    return {};
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
