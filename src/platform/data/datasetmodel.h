#pragma once
// A Qt table model over a client dataset, for the grids.
//
// DisplayRole gives the cell's display text (the column's display format under the user's
// locale), EditRole the typed value (null cells: an invalid QVariant), TextAlignmentRole puts
// numbers on the right. The header shows the column's caption, or its name when none is set;
// captions are kept by field name, so they survive a new table with the same fields.
//
// Background loads build a new table on a worker; the completion hands it to SetDataSet on the
// user-interface thread, which resets the model. The model keeps the table alive (shared_ptr).
#include "clientdataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject *parent = nullptr);
    explicit TDataSetModel(TClientDataSetPtr dataSet, QObject *parent = nullptr);

    // Shows `dataSet` (nullptr: nothing) with a model reset. User-interface thread only.
    void SetDataSet(TClientDataSetPtr dataSet);
    const TClientDataSetPtr &DataSet() const { return FDataSet; }

    // Tells the views that the shown table changed in place (values, display formats, rows or
    // columns): a data change when its shape is the same, otherwise a model reset.
    void Refresh();

    // Header caption of a field, by name (case-insensitive); an empty caption restores the name.
    void SetCaption(const QString &fieldName, const QString &caption);
    QString Caption(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void TakeShape();
    void UpdateHeaders();

    TClientDataSetPtr FDataSet;
    int FRows = 0;
    int FColumns = 0;
    QHash<QString, QString> FCaptions;  // case-folded field name -> caption
    QVector<QString> FHeaders;          // per column: caption or name
    QVector<bool> FNumeric;             // per column: right-aligned
};
