/*
 * Builds the five-row stock table and the seven-column layout that the grid tests share. MakeTable
 * turns each Row into a dataset row under fixed field names, and StockColumns refers to the same
 * names, so renaming a field means changing both. The export tests' expected sums, sort order and
 * icon texts are worked out from these exact values.
 */
#pragma once
// A small stock table shared by the grid tests.
#include "clientdataset.h"
#include "gridcolumn.h"
#include "gridicons.h"

#include <QVariant>
#include <memory>

namespace gridfixture {

struct Row {
    int Stokno;
    QString Adi;
    QString Satici;
    QVariant Miktar;   // invalid = null
    // A status code shown through the DURUM picture column's icon items.
    int Durum;
    // 1 or 0 for the SEC check box column.
    int Sec;
    double Tarih;      // day number
};

// The four non-null quantities add up to 1234.5 + 100 + 0.25 + 50 = 1384.75, the footer sum the
// export test expects; the names contain Turkish letters such as Ş, İ and I.
inline QVector<Row> StockRows()
{
    return {
        {1, QStringLiteral("CIVATA M8"), QStringLiteral("AHMET"), 1234.5, 1, 1, 45000},
        {2, QStringLiteral("SOMUN M8"), QStringLiteral("MEHMET"), 100.0, 0, 0, 45001},
        {3, QStringLiteral("ŞAFT KAPAĞI"), QStringLiteral("AHMET"), 0.25, 3, 1, 45002},
        {4, QStringLiteral("IŞIK SENSÖRÜ"), QStringLiteral("AYŞE"), QVariant(), 5, 0, 45003},
        {5, QStringLiteral("CİVATA M10"), QStringLiteral("MEHMET"), 50.0, 2, 1, 45004},
    };
}

inline TClientDataSetPtr MakeTable(const QVector<Row> &rows = StockRows())
{
    auto ds = std::make_shared<TClientDataSet>();
    const int no = ds->AddColumn(QStringLiteral("STOKNO"), TFieldType::Int32);
    const int adi = ds->AddColumn(QStringLiteral("ADI"), TFieldType::String);
    const int satici = ds->AddColumn(QStringLiteral("SATICI"), TFieldType::String);
    const int miktar = ds->AddColumn(QStringLiteral("MIKTAR"), TFieldType::Float);
    const int durum = ds->AddColumn(QStringLiteral("DURUM"), TFieldType::Int32);
    const int sec = ds->AddColumn(QStringLiteral("SEC"), TFieldType::Int32);
    const int tarih = ds->AddColumn(QStringLiteral("TARIH"), TFieldType::Date);
    for (const Row &r : rows) {
        const int i = ds->AppendRow();
        ds->SetInt(i, no, r.Stokno);
        ds->SetString(i, adi, r.Adi);
        ds->SetString(i, satici, r.Satici);
        // A null quantity is never set, and the export test reads it back as an empty cell.
        if (r.Miktar.isValid())
            ds->SetDouble(i, miktar, r.Miktar.toDouble());
        ds->SetInt(i, durum, r.Durum);
        ds->SetInt(i, sec, r.Sec);
        ds->SetDouble(i, tarih, r.Tarih);
    }
    ds->SetDisplayFormat(miktar, QStringLiteral("#,###,##0.00"));
    ds->Open();
    return ds;
}

// SEC, STOKNO (hidden, not offered), ADI, SATICI, MIKTAR, DURUM (icons), TARIH (hidden, offered).
inline QVector<TGridColumn> StockColumns()
{
    // This order is the default display order, which is why exports start with Seç and Açıklama
    // when no column has been moved.
    return {
        TGridColumn::CheckBox(QStringLiteral("SEC"), QStringLiteral("Seç")),
        TGridColumn(QStringLiteral("STOKNO"), {}, 1).Hidden().NotOffered(),
        TGridColumn(QStringLiteral("ADI"), QStringLiteral("Açıklama"), 3).Wrap(),
        TGridColumn(QStringLiteral("SATICI"), QStringLiteral("Satıcı"), 2),
        TGridColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 2),
        TGridColumn::Picture(QStringLiteral("DURUM"), QStringLiteral("Durum"), 1, GridIcons::DurumItems()).Center(),
        TGridColumn(QStringLiteral("TARIH"), QStringLiteral("Tarih"), 2).Hidden(),
    };
}

}  // namespace gridfixture
