/*
 * Tests the data helpers over client datasets under a Turkish default locale: Round2 rounding,
 * FormatFloat patterns, SetFloatDisplayFormats, HasRecords and AnyLineSelected. Basket builds the
 * small SIRANO/SEC tables the cursor tests scan. The rounding and formatting tests switch the
 * default locale and set Turkish back before they end, because the expected texts of later checks
 * use '.' for thousands and ',' for decimals.
 */
#include <QtTest>

#include "datasetmodel.h"
#include "dsutils.h"
#include "errors.h"
#include "testsupport.h"

#include <cmath>

namespace {

// A basket of `count` lines: SIRANO 1..count and SEC from `sec` (-1 = null).
TClientDataSet Basket(const QList<int> &sec)
{
    TClientDataSet ds;
    ds.AddColumn(QStringLiteral("SIRANO"), TFieldType::Int32);
    ds.AddColumn(QStringLiteral("SEC"), TFieldType::Int32);
    for (int i = 0; i < sec.size(); ++i) {
        const int r = ds.AppendRow();
        ds.SetInt(r, 0, i + 1);
        // A negative entry leaves SEC unset, so the cell stays null, and the AnyLineSelected cases
        // count a null as not selected.
        if (sec[i] >= 0)
            ds.SetInt(r, 1, sec[i]);
    }
    ds.Open();
    return ds;
}

// Seventeen significant digits are enough to tell any two doubles apart, so a failure message
// shows the exact value that was rounded rather than a rounded-looking copy of it.
QString Hex(double v) { return QString::number(v, 'g', 17); }

}  // namespace

class TestDataUtils : public QObject {
    Q_OBJECT
private slots:
    // Every expected text below assumes this locale, e.g. 1234567.5 shown as "1.234.567,50".
    void initTestCase() { testsupport::UseTurkishLocale(); }

    void round2RoundsTheDecimalTextHalfAwayFromZero()
    {
        struct Case {
            double in, out;
        };
        // Values such as 1.005 and 2.675 sit just below their decimal text in binary, yet must
        // give 1.01 and 2.68. Rounding goes by the decimal text, half away from zero, so -2.675
        // gives -2.68. From 1e15 up, values must come back unchanged.
        const Case cases[] = {
            {1.005, 1.01},
            {2.675, 2.68},
            {-2.675, -2.68},
            {0.125, 0.13},
            {-0.125, -0.13},
            {1.115, 1.12},
            {0.285, 0.29},
            {8.345, 8.35},
            {1.0049999999, 1.0},
            {0.005, 0.01},
            {0.0049, 0.0},
            {99999999999.995, 100000000000.0},
            {1234567.5, 1234567.5},
            {12.3, 12.3},
            {0.0, 0.0},
            {-0.001, 0.0},
            {1e-320, 0.0},
            // Large amounts come back exactly: no cents lost to the 15-digit text.
            {1e15, 1e15},
            {-1e15, -1e15},
            {999999999999999.0, 999999999999999.0},
            {123456789012345.67, 123456789012345.67},
            {1e15 + 0.125, 1e15 + 0.125},
            {4503599627370495.5, 4503599627370495.5},
            {1e20, 1e20},
        };
        const QLocale c = QLocale::c();
        // Each case runs under the Turkish default and under the C locale, so Round2 must give the
        // same result whatever the decimal separator is.
        for (const QLocale &locale : {QLocale(), c}) {
            QLocale::setDefault(locale);
            for (const Case &t : cases) {
                const double got = Round2(t.in);
                QVERIFY2(got == t.out, qPrintable(Hex(t.in) + QStringLiteral(" -> ") + Hex(got)));
                // -0.001 rounds to 0 and must not come back as negative zero; a sign bit is
                // allowed only when the expected value is negative.
                QVERIFY2(!std::signbit(got) || t.out < 0, qPrintable(Hex(t.in)));
            }
        }
        // The loop left the C locale as the default, so Turkish is set back before the checks that
        // follow.
        testsupport::UseTurkishLocale();
        // NaN stays NaN and infinity passes through unchanged.
        QVERIFY(std::isnan(Round2(std::nan(""))));
        QCOMPARE(Round2(INFINITY), INFINITY);
    }

    void formatFloatPatterns()
    {
        struct Case {
            const char *pattern;
            double value;
            const char *text;
        };
        // A pattern may hold up to three sections split by ';': positive, negative and zero. The
        // zero section wins when the value rounds to zero, so 0.001 gives "sıfır". An empty
        // negative section falls back to the positive one with a minus sign. An empty pattern
        // gives the shortest text, 1e20 as "1E20".
        const Case cases[] = {
            {"#,###,##0.00", 1234567.5, "1.234.567,50"},
            {"#,###,##0.00", 0, "0,00"},
            {"#,###,##0.00", 0.5, "0,50"},
            {"#,###,##0.00", -1234.5, "-1.234,50"},
            {"#,###,##0.00", 1.005, "1,01"},
            {"#,###,##0.00", -1.005, "-1,01"},
            {"#,###,##0.00", -0.001, "0,00"},
            {"#,###,##0.00", 999.995, "1.000,00"},
            {"#,###,##0.00", 123, "123,00"},
            {"#,###,##0.00", 1e15, "1.000.000.000.000.000,00"},
            {"#,###,##0.00", 123456789012345.67, "123.456.789.012.345,67"},
            {"#,###,##00.00", 5.5, "05,50"},
            {"#,###,##00.00", 0, "00,00"},
            {"#,###,##00.00", 1234.5, "1.234,50"},
            {"#,###,##.00", 0.5, ",50"},
            {"#,###,##.00", 1234.567, "1.234,57"},
            {"0.00", 1234567.5, "1234567,50"},
            {"0.00", 2.675, "2,68"},
            {"0.##", 2.5, "2,5"},
            {"0.##", 2, "2"},
            {"#,##0", 1234567.5, "1.234.568"},
            {"000", 7, "007"},
            {",0.00 TL;-,0.00 TL", 1500, "1.500,00 TL"},
            {",0.00 TL;-,0.00 TL", -1500, "-1.500,00 TL"},
            {"0.00;(0.00);'sıfır'", -3, "(3,00)"},
            {"0.00;(0.00);'sıfır'", 0.001, "sıfır"},
            {"0.00;;\"yok\"", -3, "-3,00"},
            {"", 1234567.5, "1234567,5"},
            {"", 0.1 + 0.2, "0,3"},
            {"", 1e20, "1E20"},
            {"#,###,##0.00", std::nan(""), "NAN"},
        };
        for (const Case &t : cases)
            QCOMPARE(FormatFloat(QString::fromUtf8(t.pattern), t.value), QString::fromUtf8(t.text));
        // The separators are the user's.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Under an English default the same value uses ',' for groups and '.' for decimals, so the
        // separators come from the default locale and not from the pattern.
        QCOMPARE(FormatFloat(FloatDisplayFormat, 1234567.5), QStringLiteral("1,234,567.50"));
        testsupport::UseTurkishLocale();
        QCOMPARE(FormatFloat(TotalDisplayFormat, 1234567.5), QStringLiteral("1.234.567,50"));
    }

    // Two float columns and a currency one: only the float columns get the money format, also
    // as the grid's model shows them.
    void setFloatDisplayFormatsTouchesFloatColumnsOnly()
    {
        // Held in a shared pointer because TDataSetModel below is built from one.
        auto ds = std::make_shared<TClientDataSet>();
        const int fiyat = ds->AddColumn(QStringLiteral("FIYAT"), TFieldType::Float);
        const int tutar = ds->AddColumn(QStringLiteral("TUTAR"), TFieldType::Float);
        const int bakiye = ds->AddColumn(QStringLiteral("BAKIYE"), TFieldType::Currency);
        const int bcd = ds->AddColumn(QStringLiteral("KUR"), TFieldType::Bcd);
        const int miktar = ds->AddColumn(QStringLiteral("MIKTAR"), TFieldType::Int32);
        // KUR already has its own format, so the check at 155 shows that SetFloatDisplayFormats
        // does not overwrite it.
        ds->SetDisplayFormat(bcd, QStringLiteral("0.0000"));
        const int r = ds->AppendRow();
        for (int c : {fiyat, tutar, bakiye, bcd})
            ds->SetDouble(r, c, 1234567.5);
        ds->SetInt(r, miktar, 1234567);
        ds->Open();

        SetFloatDisplayFormats(*ds);

        QCOMPARE(ds->DisplayFormat(fiyat), QStringLiteral("#,###,##0.00"));
        QCOMPARE(ds->DisplayFormat(tutar), QStringLiteral("#,###,##0.00"));
        // The Currency column gets no format, so the model shows plain "1234567,5" for it.
        QCOMPARE(ds->DisplayFormat(bakiye), QString());
        QCOMPARE(ds->DisplayFormat(bcd), QStringLiteral("0.0000"));
        QCOMPARE(ds->DisplayFormat(miktar), QString());
        TDataSetModel model(ds);
        // Expected grid texts follow column order FIYAT, TUTAR, BAKIYE, KUR, MIKTAR, so model
        // column c matches the dataset column added c-th.
        const QStringList shown = {QStringLiteral("1.234.567,50"), QStringLiteral("1.234.567,50"),
                                   QStringLiteral("1234567,5"), QStringLiteral("1234567,5000"),
                                   QStringLiteral("1234567")};
        for (int c = 0; c < shown.size(); ++c)
            QCOMPARE(model.data(model.index(0, c)).toString(), shown[c]);
    }

    void hasRecords()
    {
        TClientDataSet ds = Basket({0, 0});
        QVERIFY(HasRecords(ds));
        ds.Close();
        // After Close the rows are still held, yet a closed table counts as having none.
        QVERIFY(!HasRecords(ds));
        TClientDataSet empty = Basket({});
        QVERIFY(!HasRecords(empty));
    }

    void anyLineSelectedStopsOnTheFirstSelectedLine()
    {
        struct Case {
            QList<int> sec;  // -1 = null
            bool result;
            int recNo;       // where the cursor stands afterwards
            bool eof;
        };
        // Each table starts with its cursor on the last row. The scan still finds the first SEC =
        // 1 from the top, e.g. {0,0,1,0,1} stops at record 3. When no line is selected the cursor
        // ends on the last record with Eof set.
        const Case cases[] = {
            {{0, 0, 0, 0}, false, 4, true},
            {{0, 0, 1, 0, 1}, true, 3, false},
            {{1}, true, 1, false},
            {{-1, 2, 1}, true, 3, false},  // null and 2 are not "selected"
            {{-1, -1}, false, 2, true},
        };
        for (const Case &t : cases) {
            TClientDataSet ds = Basket(t.sec);
            ds.Last();
            QCOMPARE(AnyLineSelected(ds), t.result);
            QCOMPARE(ds.RecNo(), t.recNo);
            QCOMPARE(ds.Eof(), t.eof);
            if (t.result)
                QCOMPARE(ds.FieldByName(u"SIRANO").AsInteger(), t.recNo);
        }
    }

    void anyLineSelectedOnClosedEmptyOrSecLessTables()
    {
        TClientDataSet closed = Basket({0, 1, 0});
        closed.SetRecNo(3);
        closed.Close();
        // On a closed table AnyLineSelected gives false and leaves the cursor where it was.
        QVERIFY(!AnyLineSelected(closed));
        QCOMPARE(closed.RecNo(), 3);  // not moved

        TClientDataSet empty = Basket({});
        QVERIFY(!AnyLineSelected(empty));
        QVERIFY(empty.Eof());

        TClientDataSet noSec;
        noSec.AddColumn(QStringLiteral("SIRANO"), TFieldType::Int32);
        noSec.Open();
        // With no rows the SEC field is never looked up, so the missing column raises nothing.
        QVERIFY(!AnyLineSelected(noSec));  // no rows: nothing is read
        noSec.SetInt(noSec.AppendRow(), 0, 1);
        noSec.SetInt(noSec.AppendRow(), 0, 2);
        noSec.SetRecNo(2);
        try {
            AnyLineSelected(noSec);
            QFAIL("no error for a table without SEC");
        } catch (const EDatabaseError &e) {
            // Once there is a row to read, the missing SEC field raises EDatabaseError with this
            // Turkish message, and afterwards the cursor stands at record 2 again.
            QCOMPARE(e.Message(), QStringLiteral("'SEC' alanı bulunamadı"));
        }
        QCOMPARE(noSec.RecNo(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDataUtils)
#include "test_datautils.moc"
