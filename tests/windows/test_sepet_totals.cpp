// The totals of the basket's selected lines.
#include <QtTest>

#include "basket/basket.h"
#include "errors.h"
#include "testsupport.h"

#include <optional>

namespace {

// One basket row as the tests give it: the SEC cell, then the TUTAR, INDIRIMTUTAR and VERGITUTARI
// amounts in that order.
struct TLine {
    std::optional<int> Sec;   // nullopt: an empty cell
    double Tutar, Indirim, Vergi;
};

}  // namespace

Q_DECLARE_METATYPE(TLine)

namespace {

// Builds an opened dataset with the columns SIRANO, SEC, TUTAR, INDIRIMTUTAR, VERGITUTARI, which
// are columns 0 to 4 in the Set calls below. SIRANO numbers the rows from 1. secType lets a test
// make SEC a Float column.
TClientDataSet Basket(const QList<TLine> &lines, TFieldType secType = TFieldType::Int32)
{
    TClientDataSet ds;
    ds.AddColumn(QStringLiteral("SIRANO"), TFieldType::Int32);
    ds.AddColumn(QStringLiteral("SEC"), secType);
    ds.AddColumn(QStringLiteral("TUTAR"), TFieldType::Float);
    ds.AddColumn(QStringLiteral("INDIRIMTUTAR"), TFieldType::Float);
    ds.AddColumn(QStringLiteral("VERGITUTARI"), TFieldType::Float);
    for (int i = 0; i < lines.size(); ++i) {
        const int r = ds.AppendRow();
        ds.SetInt(r, 0, i + 1);
        // A nullopt Sec skips the write, so that row's SEC cell stays empty.
        if (lines[i].Sec)
            ds.SetInt(r, 1, *lines[i].Sec);
        ds.SetDouble(r, 2, lines[i].Tutar);
        ds.SetDouble(r, 3, lines[i].Indirim);
        ds.SetDouble(r, 4, lines[i].Vergi);
    }
    ds.Open();
    return ds;
}

// Formats the five totals in the same order as the expected lists in totals_data.
QStringList Texts(const TBasketTotals &t)
{
    return {BasketAmountText(t.Toplam), BasketAmountText(t.Indirim), BasketAmountText(t.AraToplam),
            BasketAmountText(t.Vergi), BasketAmountText(t.GenelToplam)};
}

}  // namespace

class TestSepetTotals : public QObject {
    Q_OBJECT
private slots:
    // The expected texts follow the Turkish locale: a comma before the decimals and dots between
    // thousands, so 1234567.5 is shown as "1.234.567,50".
    void initTestCase() { testsupport::UseTurkishLocale(); }

    void totals_data()
    {
        QTest::addColumn<QList<TLine>>("lines");
        QTest::addColumn<QStringList>("expected");   // Toplam, İndirim, Ara Toplam, Vergi, Genel Toplam
        // Only the SEC 1 rows count. Toplam is 100+20=120 and İndirim is 10+2=12. Ara Toplam is
        // 120−12=108, Vergi is 18+3.60=21.60, and Genel Toplam is 108+21.60=129.60.
        QTest::newRow("SEC 1, 0, 1") << QList<TLine>{{1, 100.00, 10.00, 18.00}, {0, 50.00, 0, 10.00}, {1, 20.00, 2.00, 3.60}}
                                     << QStringList{"120,00", "12,00", "108,00", "21,60", "129,60"};
        QTest::newRow("nothing selected") << QList<TLine>{{0, 100.00, 10.00, 18.00}, {0, 50.00, 0, 10.00}}
                                          << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
        QTest::newRow("empty basket") << QList<TLine>{} << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
        QTest::newRow("SEC 2 and empty SEC are not selected")
            << QList<TLine>{{2, 100.00, 10.00, 18.00}, {std::nullopt, 7.00, 0, 1.40}, {1, 5.00, 0.50, 0.90}}
            << QStringList{"5,00", "0,50", "4,50", "0,90", "5,40"};
        // Rounded after every step: 0.005 + 0.005 gives 0.01 then 0.02, not 0.01 at the end.
        QTest::newRow("rounded after every step") << QList<TLine>{{1, 0.005, 0.005, 0.005}, {1, 0.005, 0.005, 0.005}}
                                                  << QStringList{"0,02", "0,02", "0,00", "0,02", "0,02"};
        // 0.1+0.2+0.3 is not exactly 0.6 in binary doubles, yet the sums must still show "0,60"
        // and "0,12".
        QTest::newRow("no float drift") << QList<TLine>{{1, 0.1, 0, 0.02}, {1, 0.2, 0, 0.04}, {1, 0.3, 0, 0.06}}
                                        << QStringList{"0,60", "0,00", "0,60", "0,12", "0,72"};
        // Ara Toplam is 1234567.50−0.25=1234567.25, and Genel Toplam is
        // 1234567.25+246913.50=1481480.75.
        QTest::newRow("thousands grouped") << QList<TLine>{{1, 1234567.5, 0.25, 246913.5}}
                                           << QStringList{"1.234.567,50", "0,25", "1.234.567,25", "246.913,50", "1.481.480,75"};
    }
    void totals()
    {
        QFETCH(QList<TLine>, lines);
        QFETCH(QStringList, expected);
        QCOMPARE(Texts(BasketTotals(Basket(lines))), expected);
    }

    void aFloatSelectionColumnCountsOnlyOne()
    {
        TClientDataSet ds = Basket({{1, 10, 0, 2}, {0, 20, 0, 4}}, TFieldType::Float);
        // Column 1 is SEC, and row 1 is the second line, whose SEC was 0. Only the first line's
        // TUTAR of 10 may count.
        ds.SetDouble(1, 1, 1.5);   // a value that an integer read would truncate to 1
        QCOMPARE(BasketTotals(ds).Toplam, 10.0);
    }

    void theCursorStaysWhereItWas()
    {
        TClientDataSet ds = Basket({{1, 10, 0, 2}, {1, 20, 0, 4}, {1, 30, 0, 6}});
        ds.SetRecNo(2);
        // BasketTotals moves through the rows, and the record number set before the call must be
        // back afterwards.
        BasketTotals(ds);
        QCOMPARE(ds.RecNo(), 2);
    }

    // SIRANO and VERGITUTARI are missing as well, but the error must name INDIRIMTUTAR.
    void aMissingColumnIsReported()
    {
        TClientDataSet ds;
        ds.AddColumn(QStringLiteral("SEC"), TFieldType::Int32);
        ds.AddColumn(QStringLiteral("TUTAR"), TFieldType::Float);
        // Column 0 is SEC here, so the only row is selected.
        ds.SetInt(ds.AppendRow(), 0, 1);
        ds.Open();
        try {
            BasketTotals(ds);
            // Reached only if BasketTotals returns without throwing.
            QFAIL("no error");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.Message(), QStringLiteral("'INDIRIMTUTAR' alanı bulunamadı"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSepetTotals)
#include "test_sepet_totals.moc"
