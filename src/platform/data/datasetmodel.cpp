/*
 * Presents a shared client dataset to Qt views and keeps a cached copy of its shape: the row and
 * column counts, a right-alignment flag per column and the header text per column. TakeShape
 * rebuilds that cache, and UpdateHeaders takes each header from the caption map or, without a
 * caption, from the column name. SetDataSet and Refresh compare the table's live counts with the
 * cached ones to choose between a model reset and change signals. data() checks both sets of
 * counts before reading a cell.
 */
#include "datasetmodel.h"

#include <QThread>

TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

TDataSetModel::TDataSetModel(TClientDataSetPtr dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    // No views can be attached yet, so the cache is filled without reset signals.
    FDataSet = std::move(dataSet);
    TakeShape();
}

void TDataSetModel::SetDataSet(TClientDataSetPtr dataSet)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "TDataSetModel::SetDataSet",
               "a table is swapped in on the model's own thread");
    // The reset covers both the swap and the rebuild of the cache, so views drop every index into
    // the old table before the counts change.
    beginResetModel();
    FDataSet = std::move(dataSet);
    TakeShape();
    endResetModel();
}

void TDataSetModel::Refresh()
{
    const int rows = FDataSet ? FDataSet->RecordCount() : 0;
    const int columns = FDataSet ? FDataSet->ColumnCount() : 0;
    // A change in row or column count needs a reset, because views hold the old counts and a data
    // change signal cannot grow or shrink them.
    if (rows != FRows || columns != FColumns) {
        beginResetModel();
        TakeShape();
        endResetModel();
        return;
    }
    // With the same shape the column names may still differ, so headers are rebuilt before every
    // cell and header is reported as changed.
    UpdateHeaders();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    if (columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

void TDataSetModel::SetCaption(const QString &fieldName, const QString &caption)
{
    // Folded the same way UpdateHeaders folds column names, so "Amount" and "AMOUNT" share one
    // caption.
    const QString key = fieldName.toCaseFolded();
    if (caption.isEmpty())
        FCaptions.remove(key);
    else
        FCaptions.insert(key, caption);
    UpdateHeaders();
    if (FColumns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, FColumns - 1);
}

QString TDataSetModel::Caption(int column) const
{
    return column >= 0 && column < FHeaders.size() ? FHeaders[column] : QString();
}

void TDataSetModel::TakeShape()
{
    FRows = FDataSet ? FDataSet->RecordCount() : 0;
    FColumns = FDataSet ? FDataSet->ColumnCount() : 0;
    // Only integer and decimal types are right-aligned; dates, strings, booleans and blobs stay
    // left.
    FNumeric.resize(FColumns);
    for (int c = 0; c < FColumns; ++c) {
        switch (FDataSet->ColumnType(c)) {
        case TFieldType::Int32:
        case TFieldType::Int64:
        case TFieldType::Float:
        case TFieldType::Currency:
        case TFieldType::Bcd:
            FNumeric[c] = true;
            break;
        default:
            FNumeric[c] = false;
        }
    }
    UpdateHeaders();
}

void TDataSetModel::UpdateHeaders()
{
    FHeaders.resize(FColumns);
    for (int c = 0; c < FColumns; ++c) {
        const QString &name = FDataSet->ColumnName(c);
        FHeaders[c] = FCaptions.value(name.toCaseFolded(), name);
    }
}

int TDataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FRows; }
int TDataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FColumns; }

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    const int col = index.column();
    // The table may have shrunk since the views last heard of it: never read outside it.
    if (!FDataSet || row < 0 || row >= FRows || col < 0 || col >= FColumns || row >= FDataSet->RecordCount() ||
        col >= FDataSet->ColumnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return FDataSet->DisplayText(row, col);
    case Qt::EditRole:
        return FDataSet->GetValue(row, col);
    case Qt::TextAlignmentRole:
        return int((FNumeric[col] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Caption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
