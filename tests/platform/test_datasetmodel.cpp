/*
 * Tests TDataSetModel, a Qt item model over a shared TClientDataSet, under the Turkish locale.
 * StockTable builds the source table: STOKNO, STOKADI and FIYAT with a grouped two-decimal format,
 * while TARIH is left null. The tests check that the display role gives the table's display text
 * and the edit role its typed value, and that captions set by column name survive SetDataSet. They
 * also check that a table built on a worker thread is swapped in with one reset that frees the old
 * table, and that Refresh turns changes in the table into dataChanged or a reset.
 */
#include <QtTest>

#include "datasetmodel.h"
#include "testsupport.h"

#include <QThread>

namespace {

TClientDataSetPtr StockTable(int rows)
{
    auto ds = std::make_shared<TClientDataSet>();
    ds->AddColumn(QStringLiteral("STOKNO"), TFieldType::Int32);
    ds->AddColumn(QStringLiteral("STOKADI"), TFieldType::String);
    ds->AddColumn(QStringLiteral("FIYAT"), TFieldType::Float);
    ds->AddColumn(QStringLiteral("TARIH"), TFieldType::Date);
    // With this format, row 1's price of 1235.5 shows as 1.235,50.
    ds->SetDisplayFormat(2, QStringLiteral("#,###,##0.00"));
    for (int i = 0; i < rows; ++i) {
        const int r = ds->AppendRow();
        ds->SetInt(r, 0, 1000 + i);
        ds->SetString(r, 1, QStringLiteral("YAĞ FİLTRESİ %1").arg(i));
        ds->SetDouble(r, 2, 1234.5 + i);
    }
    ds->Open();
    return ds;
}

}  // namespace

class TestDataSetModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::UseTurkishLocale(); }

    void rolesGiveTextTypedValueAndAlignment()
    {
        TDataSetModel model(StockTable(2));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 4);
        const QModelIndex no = model.index(1, 0), name = model.index(1, 1), price = model.index(1, 2),
                          date = model.index(1, 3);
        QCOMPARE(model.data(no).toString(), QStringLiteral("1001"));
        // EditRole returns the stored typed value rather than the formatted text.
        QCOMPARE(model.data(no, Qt::EditRole), QVariant(1001));
        QCOMPARE(model.data(name).toString(), QStringLiteral("YAĞ FİLTRESİ 1"));
        QCOMPARE(model.data(price).toString(), QStringLiteral("1.235,50"));
        QCOMPARE(model.data(price, Qt::EditRole), QVariant(1235.5));
        QCOMPARE(model.data(date).toString(), QString());  // null
        QVERIFY(!model.data(date, Qt::EditRole).isValid());
        const auto align = [&](const QModelIndex &i) { return model.data(i, Qt::TextAlignmentRole).toInt(); };
        // Numbers align right and text and dates left, all centred vertically.
        QCOMPARE(align(no), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(align(price), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(align(name), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(align(date), int(Qt::AlignLeft | Qt::AlignVCenter));
        // Cells are read-only.
        QVERIFY(!(model.flags(price) & Qt::ItemIsEditable));
        // Row 5 of a two-row model gives an invalid QVariant.
        QVERIFY(!model.data(model.index(5, 0)).isValid());
    }

    void captionsOverrideNamesAndSurviveANewTable()
    {
        TDataSetModel model(StockTable(1));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("STOKADI"));
        QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
        // The column name is matched case-insensitively, and setting a caption emits one
        // headerDataChanged.
        model.SetCaption(QStringLiteral("stokadi"), QStringLiteral("Stok Adı"));
        QCOMPARE(headers.count(), 1);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Stok Adı"));
        // Captions are kept by name, so a new table with a STOKADI column shows the caption again.
        // Vertical headers are one-based row numbers, so row 2 shows 3.
        model.SetDataSet(StockTable(3));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Stok Adı"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("STOKNO"));
        QCOMPARE(model.headerData(2, Qt::Vertical).toInt(), 3);
        // An empty caption removes the override, and the column name shows again.
        model.SetCaption(QStringLiteral("STOKADI"), QString());
        QCOMPARE(model.Caption(1), QStringLiteral("STOKADI"));
    }

    // A background load builds its table on a worker; the completion swaps it in on the model's
    // thread with one reset, and the old table is let go.
    void tableBuiltOnAWorkerIsSwappedInWithAReset()
    {
        TClientDataSetPtr first = StockTable(2);
        // The weak pointer shows whether the model let go of the first table.
        std::weak_ptr<TClientDataSet> old = first;
        TDataSetModel model(std::move(first));
        QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // Only the SetDataSet call is queued to the model's thread; the lambda holds its own copy
        // of the shared pointer until it runs there.
        QThread *worker = QThread::create([&model] {
            TClientDataSetPtr table = StockTable(500);
            QMetaObject::invokeMethod(&model, [&model, table] { model.SetDataSet(table); }, Qt::QueuedConnection);
        });
        worker->start();
        QTRY_COMPARE(reset.count(), 1);
        worker->wait();
        delete worker;

        QCOMPARE(aboutToReset.count(), 1);
        QCOMPARE(model.rowCount(), 500);
        QCOMPARE(model.data(model.index(499, 0)).toString(), QStringLiteral("1499"));
        // The model held the only remaining reference to the first table, so the swap freed it.
        QVERIFY(old.expired());

        // A null table gives an empty model with no rows or columns.
        model.SetDataSet(nullptr);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
    }

    void refreshSignalsChangesInPlace()
    {
        TClientDataSetPtr ds = StockTable(3);
        // The format is cleared first, so that Refresh has a visible change to report.
        ds->SetDisplayFormat(2, QString());
        TDataSetModel model(ds);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        ds->SetDisplayFormat(2, QStringLiteral("#,###,##0.00"));
        // With the same row and column counts, Refresh emits one dataChanged whose range ends at
        // (2, 3), and no reset.
        model.Refresh();
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][1].value<QModelIndex>(), model.index(2, 3));
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("1.234,50"));

        // A change in the row count makes Refresh reset the model.
        ds->AppendRow();
        QCOMPARE(model.rowCount(), 3);  // the view learns of new rows only through Refresh
        model.Refresh();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 4);

        // Emptied or cleared behind the model's back: the views read nothing, and nothing throws.
        ds->Clear();
        QVERIFY(!model.data(model.index(0, 0)).isValid());
        QVERIFY(!model.data(model.index(0, 3), Qt::EditRole).isValid());
        model.Refresh();
        QCOMPARE(model.columnCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDataSetModel)
#include "test_datasetmodel.moc"
