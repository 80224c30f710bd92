/*
 * Unit tests for TClientDataSet, an in-memory table with typed columns and a record cursor, run
 * under the Turkish locale that initTestCase sets up. Most tests build the three-row BasketTable,
 * then read and write cells by zero-based row and column through the Get/Set methods, or through
 * the TField that FieldByName returns for the cursor's current row. Errors surface as
 * EDatabaseError. FieldError turns that into its message, so a test can compare the text or just
 * check that it is non-empty. Later tests push the storage: cells past 16 MB, tables of 70000 and
 * 100000 rows, and the cache of storage left by dropped tables with its idle release.
 */
#include <QtTest>

#include "clientdataset.h"
#include "errors.h"
#include "testsupport.h"

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// A small basket-like table: SIRANO int32, STOKADI string, TUTAR float, TARIH date, RESIM blob.
TClientDataSet BasketTable()
{
    TClientDataSet ds;
    ds.AddColumn(QStringLiteral("SIRANO"), TFieldType::Int32);
    ds.AddColumn(QStringLiteral("STOKADI"), TFieldType::String);
    ds.AddColumn(QStringLiteral("TUTAR"), TFieldType::Float);
    ds.AddColumn(QStringLiteral("TARIH"), TFieldType::Date);
    ds.AddColumn(QStringLiteral("RESIM"), TFieldType::Blob);
    const QString names[] = {QStringLiteral("FREN BALATASI"), QStringLiteral("ŞANZIMAN YAĞI ığüşöçİ"),
                             QStringLiteral("SİLECEK")};
    // Row i gets SIRANO 10+i, TUTAR 100.25*(i+1) and TARIH 5+i March 2024. Row 2 therefore holds
    // SIRANO 12 and TUTAR 300.75, values that later tests search for. RESIM is left null in every
    // row.
    for (int i = 0; i < 3; ++i) {
        const int r = ds.AppendRow();
        ds.SetInt(r, 0, 10 + i);
        ds.SetString(r, 1, names[i]);
        ds.SetDouble(r, 2, 100.25 * (i + 1));
        // Dates are written as day numbers through SetDouble; dayNumbers checks that 5 March 2024
        // is day 45356.
        ds.SetDouble(r, 3, DateToDayNumber(QDate(2024, 3, 5 + i)));
    }
    ds.Open();
    return ds;
}

// Runs f and returns the message of an EDatabaseError it throws, or an empty QString if f returns
// normally; other exception types pass through. Tests that only need a call to fail check for a
// non-empty result.
QString FieldError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    return QString();
}

}  // namespace

class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    // The locale fixes the decimal comma, the dot as thousands separator, dd.MM.yyyy dates and the
    // month names that the display tests compare against.
    void initTestCase() { testsupport::UseTurkishLocale(); }

    void cursorWalksRowsAndStopsPastTheEnd()
    {
        TClientDataSet ds = BasketTable();
        QVERIFY(ds.Active());
        QCOMPARE(ds.RecordCount(), 3);
        QCOMPARE(ds.RecNo(), 1);
        QVERIFY(ds.Bof());
        QVERIFY(!ds.Eof());
        QList<int> seen;
        for (ds.First(); !ds.Eof(); ds.Next())
            seen << ds.FieldByName(u"SIRANO").AsInteger();
        QCOMPARE(seen, (QList<int>{10, 11, 12}));
        QVERIFY(ds.Eof());
        // RecNo is one-based and CurrentRow zero-based; Next past the last row sets Eof and
        // CurrentRow to -1.
        QCOMPARE(ds.CurrentRow(), -1);
        // Past the end the fields still read the last row, and RecNo stays on it.
        QCOMPARE(ds.RecNo(), 3);
        QCOMPARE(ds.FieldByName(u"SIRANO").AsInteger(), 12);
        // Next at Eof stays at Eof, and the following Prior still lands on the last row, index 2.
        ds.Next();
        QVERIFY(ds.Eof());
        ds.Prior();
        QCOMPARE(ds.CurrentRow(), 2);
        // SetRecNo takes the one-based number, so 2 selects row index 1.
        ds.SetRecNo(2);
        QCOMPARE(ds.CurrentRow(), 1);
        QVERIFY(!ds.Bof());
        // The first Prior reaches row 0; the second is already at the first row, so Bof holds and
        // RecNo stays 1.
        ds.Prior();
        ds.Prior();
        QVERIFY(ds.Bof());
        QCOMPARE(ds.RecNo(), 1);
        // Last moves onto the final row without setting Eof, unlike the Next loop.
        ds.Last();
        QCOMPARE(ds.RecNo(), 3);
        QVERIFY(!ds.Eof());
    }

    void emptyTableHasNoCurrentRecord()
    {
        TClientDataSet ds;
        ds.AddColumn(QStringLiteral("SEC"), TFieldType::Int32);
        ds.Open();
        // An open table with no rows is at both Bof and Eof, with RecNo 0 and CurrentRow -1.
        QVERIFY(ds.Eof());
        QVERIFY(ds.Bof());
        QCOMPARE(ds.RecNo(), 0);
        QCOMPARE(ds.CurrentRow(), -1);
        // FieldByName still returns a field when there is no current record, and the lowercase
        // name finds SEC. Reads give null, 0 and an invalid QVariant, while a write throws.
        TField sec = ds.FieldByName(u"sec");
        QVERIFY(sec.IsNull());
        QCOMPARE(sec.AsInteger(), 0);
        QVERIFY(!sec.Value().isValid());
        QCOMPARE(FieldError([&] { sec.SetAsInteger(1); }), QStringLiteral("Veri kümesinde kayıt yok"));
    }

    void fieldByNameIsCaseInsensitiveAndReportsMissingFields()
    {
        TClientDataSet ds = BasketTable();
        QCOMPARE(ds.FieldByName(u"stokadi").FieldName(), QStringLiteral("STOKADI"));
        QCOMPARE(ds.ColumnIndex(u"Tutar"), 2);
        QCOMPARE(ds.ColumnIndex(u"SEC"), -1);
        // A missing name throws from both FieldByName and Locate with the same message, whereas
        // ColumnIndex returns -1.
        QCOMPARE(FieldError([&] { ds.FieldByName(u"SEC"); }), QStringLiteral("'SEC' alanı bulunamadı"));
        QCOMPARE(FieldError([&] { ds.Locate(u"SEC", 1); }), QStringLiteral("'SEC' alanı bulunamadı"));
        // Row 3 of a three-row table and column 5 of five columns are past the end; both throw
        // rather than read outside the table.
        QVERIFY(!FieldError([&] { ds.GetInt(3, 0); }).isEmpty());
        QVERIFY(!FieldError([&] { ds.GetInt(0, 5); }).isEmpty());
    }

    void locateMovesToTheFirstMatchOnly()
    {
        TClientDataSet ds = BasketTable();
        // TUTAR in row 1 is made null, so the search for an invalid QVariant has exactly one
        // match.
        ds.SetNull(1, 2);
        struct Case {
            const char16_t *field;
            QVariant value;
            int row;  // -1: not found
        };
        // Locate accepts values of other types than the column's. The string 12, 11.0 and
        // qlonglong 10 match the int column, and 11.5 matches nothing. Strings compare exactly,
        // and an invalid QVariant finds the null cell.
        const Case cases[] = {
            {u"SIRANO", 11, 1},
            {u"SIRANO", QStringLiteral("12"), 2},
            {u"SIRANO", 11.0, 1},
            {u"SIRANO", 11.5, -1},
            {u"SIRANO", qlonglong(10), 0},
            {u"STOKADI", QStringLiteral("SİLECEK"), 2},
            {u"STOKADI", QStringLiteral("silecek"), -1},  // exact, case-sensitive
            {u"TUTAR", 300.75, 2},
            {u"TUTAR", QVariant(), 1},  // null cell
            {u"TARIH", QDate(2024, 3, 6), 1},
            {u"TARIH", QDate(2023, 3, 6), -1},
        };
        // Each case starts with the cursor past the end, at CurrentRow -1. A found case must
        // therefore move it to its row.
        for (const Case &c : cases) {
            ds.First();
            ds.Next();
            ds.Next();
            ds.Next();  // past the end: a failed Locate must leave it there
            const bool found = ds.Locate(c.field, c.value);
            QVERIFY2(found == (c.row >= 0), qPrintable(QStringView(c.field).toString()));
            QCOMPARE(ds.CurrentRow(), c.row);
        }
    }

    void nullCellsReadAsEmptyValues()
    {
        TClientDataSet ds = BasketTable();
        const int r = ds.AppendRow();  // every cell starts null
        for (int c = 0; c < ds.ColumnCount(); ++c) {
            QVERIFY(ds.IsNull(r, c));
            QVERIFY(!ds.GetValue(r, c).isValid());
            QCOMPARE(ds.DisplayText(r, c), QString());
            QCOMPARE(ds.GetInt(r, c), 0);
        }
        ds.SetInt(r, 0, 7);
        QVERIFY(!ds.IsNull(r, 0));
        // Writing an invalid QVariant makes the cell null again.
        ds.SetValue(r, 0, QVariant());
        QVERIFY(ds.IsNull(r, 0));
        // A null string and an empty string differ.
        ds.SetString(r, 1, u"");
        QVERIFY(!ds.IsNull(r, 1));
        // The empty string reads back as a valid QVariant that holds an empty QString.
        QCOMPARE(ds.GetValue(r, 1), QVariant(QString()));
        // RecNo 4 is the appended row r, so the field's Clear works on the same row as the cells
        // above.
        ds.SetRecNo(4);
        ds.FieldByName(u"STOKADI").Clear();
        QVERIFY(ds.FieldByName(u"STOKADI").IsNull());
    }

    void stringsKeepTurkishLettersAndSurviveRewrites()
    {
        TClientDataSet ds = BasketTable();
        QCOMPARE(ds.GetString(1, 1), QStringLiteral("ŞANZIMAN YAĞI ığüşöçİ"));
        const QByteArray utf8 = QStringLiteral("ÇAMURLUK İÇ ĞÖÜŞ").toUtf8();
        // SetStringUtf8 takes a byte pointer and a length, for callers that hold UTF-8 bytes
        // rather than a QString.
        ds.SetStringUtf8(0, 1, utf8.constData(), utf8.size());
        QCOMPARE(ds.GetString(0, 1), QStringLiteral("ÇAMURLUK İÇ ĞÖÜŞ"));
        QCOMPARE(ds.DisplayText(0, 1), QStringLiteral("ÇAMURLUK İÇ ĞÖÜŞ"));
        // Shorter, longer and repeated rewrites of one cell never disturb its neighbours, also
        // once the unused pool space is compacted away.
        const QString big(3000, QChar(u'ş'));
        // Odd i store KISA and even i a 3000-character string, so row 1's cell shrinks and grows
        // in turn while row 0 changes beside it. The last pass, i = 599, leaves KISA and 599.
        for (int i = 0; i < 600; ++i) {
            ds.SetString(1, 1, i % 2 ? QStringView(u"KISA") : QStringView(big));
            ds.SetString(0, 1, QString::number(i));
        }
        QCOMPARE(ds.GetString(1, 1), QStringLiteral("KISA"));
        QCOMPARE(ds.GetString(0, 1), QStringLiteral("599"));
        QCOMPARE(ds.GetString(2, 1), QStringLiteral("SİLECEK"));
        // Writes through a TField go to the current row, here row index 2.
        ds.SetRecNo(3);
        ds.FieldByName(u"STOKADI").SetAsString(QStringLiteral("İĞNE"));
        QCOMPARE(ds.FieldByName(u"STOKADI").AsString(), QStringLiteral("İĞNE"));
    }

    void blobsHoldBinaryBytes()
    {
        TClientDataSet ds = BasketTable();
        // The zero bytes inside the value and a total length of 70012 bytes check that the blob is
        // read back by its full length.
        QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01", 12);
        jpeg.append(QByteArray(70000, '\0'));
        ds.SetBlob(0, 4, jpeg);
        // An empty QByteArray stores a non-null empty blob. Row 2 was never set and stays null.
        ds.SetBlob(1, 4, QByteArray());
        QCOMPARE(ds.GetBlob(0, 4), jpeg);
        QCOMPARE(ds.GetValue(0, 4).toByteArray(), jpeg);
        QVERIFY(!ds.IsNull(1, 4));
        QCOMPARE(ds.GetBlob(1, 4), QByteArray());
        QVERIFY(ds.IsNull(2, 4));
        QCOMPARE(ds.FieldByName(u"RESIM").AsBytes(), jpeg);
        // Blob cells show the fixed text (BLOB) instead of their bytes.
        QCOMPARE(ds.DisplayText(0, 4), QStringLiteral("(BLOB)"));
        // Locate compares blobs by content; only row 0 holds these bytes.
        QVERIFY(ds.Locate(u"RESIM", jpeg));
        QCOMPARE(ds.CurrentRow(), 0);
    }

    // Cells of every length from 0 to 70 bytes, one after another in one pool (short ones are
    // copied in pieces that overlap): each reads back whole and leaves its neighbours alone.
    void blobsOfEveryShortLengthReadBack()
    {
        TClientDataSet ds;
        ds.AddColumn(QStringLiteral("B"), TFieldType::Blob);
        ds.Open();
        QList<QByteArray> values;
        // Byte i of the n-byte value is 'A' + (n*7+i) % 60, so neighbouring values differ and a
        // cell that read a neighbour's bytes would fail. For example, n = 2 gives O and P.
        for (int n = 0; n <= 70; ++n) {
            QByteArray v(n, '\0');
            for (int i = 0; i < n; ++i)
                v[i] = char('A' + (n * 7 + i) % 60);
            values.append(v);
            // AppendRow returns n here, so row n holds value n for the read loop below.
            ds.SetBlob(ds.AppendRow(), 0, v);
        }
        for (int n = 0; n <= 70; ++n)
            QCOMPARE(ds.GetBlob(n, 0), values[n]);
    }

    void typedValuesAndConversions()
    {
        TClientDataSet ds;
        const int i32 = ds.AddColumn(QStringLiteral("I"), TFieldType::Int32);
        const int i64 = ds.AddColumn(QStringLiteral("L"), TFieldType::Int64);
        const int f = ds.AddColumn(QStringLiteral("F"), TFieldType::Float);
        const int cur = ds.AddColumn(QStringLiteral("C"), TFieldType::Currency);
        const int b = ds.AddColumn(QStringLiteral("B"), TFieldType::Boolean);
        const int dt = ds.AddColumn(QStringLiteral("D"), TFieldType::DateTime);
        const int s = ds.AddColumn(QStringLiteral("S"), TFieldType::String);
        const int r = ds.AppendRow();
        ds.SetInt(r, i32, -5);
        // This is 2^53 + 1, which a double cannot hold exactly. Reading it back unchanged shows
        // the int64 column did not round it through a double.
        ds.SetInt(r, i64, 9007199254740993LL);
        ds.SetDouble(r, f, -2.75);
        // An integer written to a currency column reads back as the double 12.0.
        ds.SetInt(r, cur, 12);
        ds.SetBool(r, b, true);
        // 45356.75 is day 45356, 5 March 2024, plus three quarters of a day, which is 18:00.
        ds.SetDouble(r, dt, 45356.75);
        ds.SetString(r, s, u" 42 ");
        ds.Open();

        QCOMPARE(ds.GetValue(r, i32).metaType().id(), int(QMetaType::Int));
        QCOMPARE(ds.GetValue(r, i64), QVariant(qlonglong(9007199254740993LL)));
        QCOMPARE(ds.GetValue(r, f), QVariant(-2.75));
        QCOMPARE(ds.GetValue(r, cur), QVariant(12.0));
        QCOMPARE(ds.GetValue(r, b), QVariant(true));
        QCOMPARE(ds.GetValue(r, dt), QVariant(QDateTime(QDate(2024, 3, 5), QTime(18, 0))));
        // A date and time without a display format shows its time too, unless it is midnight.
        QCOMPARE(ds.DisplayText(r, dt), QStringLiteral("05.03.2024 18:00:00"));
        QCOMPARE(ds.FieldByName(u"F").AsInteger(), -2);  // toward zero
        QCOMPARE(ds.FieldByName(u"S").AsInteger(), 42);
        QCOMPARE(ds.FieldByName(u"F").AsString(), QStringLiteral("-2.75"));
        // AsString gives True for a boolean and the ISO form with a T for a date-time, not the
        // Turkish display format.
        QCOMPARE(ds.FieldByName(u"B").AsString(), QStringLiteral("True"));
        QCOMPARE(ds.FieldByName(u"D").AsString(), QStringLiteral("2024-03-05T18:00:00"));
        QCOMPARE(ds.FieldByName(u"D").AsFloat(), 45356.75);
        QCOMPARE(ds.FieldByName(u"L").AsLargeInt(), 9007199254740993LL);
        // AsInteger throws on the int64 column because 2^53 + 1 does not fit in 32 bits.
        QVERIFY(!FieldError([&] { ds.FieldByName(u"L").AsInteger(); }).isEmpty());

        // Bad values for a column raise instead of storing something else.
        QVERIFY(!FieldError([&] { ds.SetInt(r, i32, 1LL << 40); }).isEmpty());
        // A double with a fraction is rejected by the int column and a non-number string by the
        // float column. The failed writes leave the cell at -5.
        QVERIFY(!FieldError([&] { ds.SetDouble(r, i32, 1.5); }).isEmpty());
        QVERIFY(!FieldError([&] { ds.SetString(r, f, u"on iki"); }).isEmpty());
        QCOMPARE(ds.GetInt(r, i32), -5);
        // A whole-valued double is accepted by the int column.
        ds.SetDouble(r, i32, 7.0);
        ds.SetString(r, f, u"1.234,5");  // the user's locale
        ds.SetString(r, cur, u"1234.5");  // plain form
        ds.SetString(r, b, u"false");
        // A QDate is stored at midnight. 29 December 1899 is one day before day 0, so it is stored
        // as -1.
        ds.SetValue(r, dt, QDate(1899, 12, 29));
        QCOMPARE(ds.GetInt(r, i32), 7);
        QCOMPARE(ds.GetDouble(r, f), 1234.5);
        QCOMPARE(ds.GetDouble(r, cur), 1234.5);
        QCOMPARE(ds.GetBool(r, b), false);
        QCOMPARE(ds.GetDouble(r, dt), -1.0);
        QCOMPARE(ds.DisplayText(r, dt), QStringLiteral("29.12.1899"));   // midnight: the date alone
        ds.SetString(r, s, u"x");
        // Reading a non-numeric string as an int throws, with a message that quotes the text.
        QCOMPARE(FieldError([&] { ds.GetInt(r, s); }), QStringLiteral("'x' geçerli bir tam sayı değil"));
    }

    void dayNumbers()
    {
        // Day 0 is 30 December 1899, and 1 January 1900 is day 2.
        QCOMPARE(DateToDayNumber(QDate(1899, 12, 30)), 0.0);
        QCOMPARE(DateToDayNumber(QDate(1900, 1, 1)), 2.0);
        QCOMPARE(DateToDayNumber(QDate(2024, 3, 5)), 45356.0);
        // For a negative number, the integer part picks the day and the fraction's magnitude gives
        // the time. So -1.25 is 06:00 on 29 December, and the reverse conversion gives -1.25 back.
        QCOMPARE(DayNumberToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
        QCOMPARE(DateTimeToDayNumber(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
        QCOMPARE(DayNumberToDateTime(45356.5), QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
        // A fraction that rounds up to a whole day moves to the next day.
        QCOMPARE(DayNumberToDateTime(45356.9999999999), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
        // Day numbers beyond QDate's range, and NaN, give an invalid date.
        QVERIFY(!DayNumberToDate(1e300).isValid());
        QVERIFY(!DayNumberToDate(std::nan("")).isValid());
    }

    void displayTextFollowsTheColumnFormat()
    {
        TClientDataSet ds = BasketTable();
        QCOMPARE(ds.DisplayText(0, 0), QStringLiteral("10"));
        QCOMPARE(ds.DisplayText(0, 2), QStringLiteral("100,25"));  // plain, user's decimal comma
        ds.SetDouble(0, 2, 1234567.5);
        // Without a format no thousands separator is shown.
        QCOMPARE(ds.DisplayText(0, 2), QStringLiteral("1234567,5"));
        // With the format, grouping and the two decimals come from the pattern while the
        // separators follow the locale, so 1234567.5 shows as 1.234.567,50.
        ds.SetDisplayFormat(2, QStringLiteral("#,###,##0.00"));
        QCOMPARE(ds.DisplayFormat(2), QStringLiteral("#,###,##0.00"));
        QCOMPARE(ds.DisplayText(0, 2), QStringLiteral("1.234.567,50"));
        QCOMPARE(ds.FieldByName(u"TUTAR").DisplayText(), QStringLiteral("1.234.567,50"));
        // A 000 pattern pads an integer with zeros to three digits, so 10 shows as 010.
        ds.SetDisplayFormat(0, QStringLiteral("000"));
        QCOMPARE(ds.DisplayText(0, 0), QStringLiteral("010"));
        // Dates in two-digit days and months, the short date of Turkish desktops.
        QCOMPARE(ds.DisplayText(0, 3), QStringLiteral("05.03.2024"));
        // The format can also be set through the field; MMMM gives the month name in the locale.
        ds.FieldByName(u"TARIH").SetDisplayFormat(QStringLiteral("dd MMMM yyyy"));
        QCOMPARE(ds.DisplayText(0, 3), QStringLiteral("05 Mart 2024"));
    }

    void structureAndState()
    {
        TClientDataSet ds = BasketTable();
        // A closed table keeps its rows and still accepts a new column, whose cell starts null in
        // each existing row.
        ds.Close();
        QVERIFY(!ds.Active());
        QCOMPARE(ds.RecordCount(), 3);  // rows are kept
        const int extra = ds.AddColumn(QStringLiteral("SEC"), TFieldType::Int32);
        QVERIFY(ds.IsNull(2, extra));
        ds.SetInt(2, extra, 1);
        // Reopening puts the cursor back on the first record.
        ds.Open();
        QCOMPARE(ds.RecNo(), 1);
        // Type names are lowercase in both directions, and an unknown name throws.
        QCOMPARE(QString::fromLatin1(FieldTypeName(TFieldType::DateTime)), QStringLiteral("datetime"));
        QCOMPARE(FieldTypeFromName(u"currency"), TFieldType::Currency);
        QVERIFY(!FieldError([] { FieldTypeFromName(u"money"); }).isEmpty());

        TClientDataSet moved(std::move(ds));
        QCOMPARE(moved.RecordCount(), 3);
        QCOMPARE(moved.GetInt(2, extra), 1);
        QCOMPARE(ds.ColumnCount(), 0);  // the moved-from table is empty and usable
        ds.AddColumn(QStringLiteral("X"), TFieldType::String);

        // EmptyDataSet drops the rows but keeps all six columns, the five basket ones plus SEC.
        moved.EmptyDataSet();
        QCOMPARE(moved.RecordCount(), 0);
        QCOMPARE(moved.ColumnCount(), 6);
        QVERIFY(moved.Eof());
        // After AppendRow on the empty table, the cursor is on the new row 0.
        const int r = moved.AppendRow();
        QVERIFY(moved.IsNull(r, 1));
        QCOMPARE(moved.CurrentRow(), 0);
        // Clear drops the columns as well as the rows and closes the table.
        moved.Clear();
        QVERIFY(!moved.Active());
        QCOMPARE(moved.ColumnCount(), 0);
    }

    // Rows go into room made ahead (reserved, or grown in large steps): every new row starts
    // null, also in a column added later and once the table has been emptied and filled again.
    void appendedRowsStartNullWhateverRoomWasMade()
    {
        TClientDataSet ds;
        ds.AddColumn(QStringLiteral("N"), TFieldType::Int64);
        ds.AddColumn(QStringLiteral("S"), TFieldType::String);
        ds.AddColumn(QStringLiteral("F"), TFieldType::Float);
        // A reserve of 10 rows is far below the 70000 appended, so growth past the reservation is
        // exercised too.
        ds.Reserve(10);
        const int rows = 70000;  // past the size at which column storage leaves the heap
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < rows; ++i) {
                const int r = ds.AppendRow();
                QCOMPARE(r, i);
                // Round 0 fills the rows with i % 3 == 0 and round 1 those with i % 3 == 1. After
                // EmptyDataSet, row 0, which was filled in round 0, must read null in round 1.
                if (i % 3 == round) {
                    ds.SetInt(r, 0, i);
                    ds.SetString(r, 1, QStringLiteral("ŞUBE %1").arg(i));
                    ds.SetDouble(r, 2, i + 0.5);
                }
            }
            // Adding a column after 70000 rows must give every existing row a null cell.
            const int late = ds.AddColumn(QStringLiteral("L%1").arg(round), TFieldType::Int32);
            // The rows checked cover both ends of the table and one in the middle.
            for (int r : {0, 1, 2, 3, 40000, rows - 2, rows - 1}) {
                const bool set = r % 3 == round;
                QCOMPARE(ds.IsNull(r, 0), !set);
                QCOMPARE(ds.IsNull(r, 1), !set);
                QCOMPARE(ds.IsNull(r, 2), !set);
                QVERIFY(ds.IsNull(r, late));
                if (set) {
                    QCOMPARE(ds.GetInt(r, 0), r);
                    QCOMPARE(ds.GetString(r, 1), QStringLiteral("ŞUBE %1").arg(r));
                    QCOMPARE(ds.GetDouble(r, 2), r + 0.5);
                }
            }
            ds.SetInt(rows - 1, late, 5);
            QCOMPARE(ds.GetInt(rows - 1, late), 5);
            // EmptyDataSet keeps the columns, including the late one, so round 1 starts with one
            // more column.
            ds.EmptyDataSet();
            QCOMPARE(ds.RecordCount(), 0);
        }
    }

    // A value of 16 MB or more keeps its length apart from the cell's place; it can be read,
    // rewritten shorter or longer and cleared like any other, without touching its neighbours.
    void valuesOfSixteenMegabytesAndMore()
    {
        TClientDataSet ds = BasketTable();
        // This is five bytes more than 16 MiB.
        const QByteArray huge(16 * 1024 * 1024 + 5, 'x');
        const QByteArray edge(0xFFFFFF, 'y');  // the first length kept apart
        for (const QByteArray &big : {huge, edge}) {
            ds.SetBlob(0, 4, big);
            ds.SetBlob(1, 4, QByteArray("kısa"));
            // BytesView must report the full length as well.
            QCOMPARE(ds.BytesView(0, 4).size(), big.size());
            QCOMPARE(ds.GetBlob(0, 4), big);
            ds.SetBlob(0, 4, big.left(big.size() - 1));  // shorter, still long: in place
            QCOMPARE(ds.GetBlob(0, 4), big.left(big.size() - 1));
            ds.SetBlob(0, 4, QByteArray("az"));           // long to short
            QCOMPARE(ds.GetBlob(0, 4), QByteArray("az"));
            ds.SetBlob(1, 4, big);                        // short to long
            QCOMPARE(ds.GetBlob(1, 4), big);
            QCOMPARE(ds.GetBlob(0, 4), QByteArray("az"));
            QVERIFY(ds.Locate(u"RESIM", big));
            QCOMPARE(ds.CurrentRow(), 1);
            ds.SetNull(1, 4);
            QVERIFY(ds.IsNull(1, 4));
        }
        // A text cell also takes a value of 0x1000000 characters, and row 1's string beside it
        // stays unchanged.
        const QString text(0x1000000, QChar(u'a'));
        ds.SetString(2, 1, text);
        QCOMPARE(ds.GetString(2, 1), text);
        QCOMPARE(ds.GetString(1, 1), QStringLiteral("ŞANZIMAN YAĞI ığüşöçİ"));
    }

    // Each type keeps its exact values at its storage width: int32 and boolean columns take less
    // room than int64 ones, and take only what fits.
    void valuesKeepTheirRangeAtEachStorageWidth()
    {
        TClientDataSet ds;
        ds.AddColumn(QStringLiteral("I"), TFieldType::Int32);
        ds.AddColumn(QStringLiteral("L"), TFieldType::Int64);
        ds.AddColumn(QStringLiteral("B"), TFieldType::Boolean);
        // Each column gets its type's extremes. Row 1 of the int64 column holds INT32_MAX + 1, the
        // smallest value above what an int32 column can take.
        const int64_t ints[] = {INT32_MIN, -1, 0, INT32_MAX};
        const int64_t longs[] = {INT64_MIN, int64_t(INT32_MAX) + 1, -5, INT64_MAX};
        for (int i = 0; i < 4; ++i) {
            const int r = ds.AppendRow();
            ds.SetInt(r, 0, ints[i]);
            ds.SetInt(r, 1, longs[i]);
            ds.SetInt(r, 2, i - 1);  // any non-zero number is true
        }
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(ds.GetInt(r, 0), ints[r]);
            // An int32 column returns a QVariant holding an int, not a qlonglong.
            QCOMPARE(ds.GetValue(r, 0), QVariant(int(ints[r])));
            QCOMPARE(ds.GetInt(r, 1), longs[r]);
            // Booleans written as -1, 0, 1 and 2 read back as true, false, true and true, and as 1
            // or 0 through GetInt.
            QCOMPARE(ds.GetBool(r, 2), r != 1);
            QCOMPARE(ds.GetInt(r, 2), r != 1 ? 1 : 0);
            QCOMPARE(ds.GetString(r, 2), r != 1 ? QStringLiteral("True") : QStringLiteral("False"));
        }
        // One past each int32 bound throws and leaves row 0 at INT32_MIN.
        for (int64_t bad : {int64_t(INT32_MAX) + 1, int64_t(INT32_MIN) - 1})
            QVERIFY(!FieldError([&] { ds.SetInt(0, 0, bad); }).isEmpty());
        QCOMPARE(ds.GetInt(0, 0), INT32_MIN);
        // Locate finds the int32 maximum in row 3 and the only false boolean in row 1.
        QVERIFY(ds.Locate(u"I", INT32_MAX));
        QCOMPARE(ds.CurrentRow(), 3);
        QVERIFY(ds.Locate(u"B", false));
        QCOMPARE(ds.CurrentRow(), 1);
    }

    // Search after search the program fills a new table while the last one is shown and then
    // drops the old one; a new table built in the storage of dropped ones starts with every
    // cell null and shows only its own values.
    void tablesBuiltOneAfterAnotherKeepTheirOwnValues()
    {
        const int rows = 20000;  // columns well past the heap
        // fill(seed) leaves the rows with (i + seed) % 3 == 0 entirely null, so each seed's null
        // rows differ from those of the table before it. A cell that kept a dropped table's value
        // would show up in the checks.
        auto fill = [&](int seed) {
            auto ds = std::make_unique<TClientDataSet>();
            ds->AddColumn(QStringLiteral("I"), TFieldType::Int32);
            ds->AddColumn(QStringLiteral("F"), TFieldType::Float);
            ds->AddColumn(QStringLiteral("S"), TFieldType::String);
            ds->AddColumn(QStringLiteral("B"), TFieldType::Boolean);
            for (int i = 0; i < rows; ++i) {
                const int r = ds->AppendRow();
                if ((i + seed) % 3 == 0)
                    continue;  // a null row
                ds->SetInt(r, 0, i * seed);
                ds->SetDouble(r, 1, i + seed * 0.5);
                ds->SetString(r, 2, QStringLiteral("ŞUBE %1-%2").arg(seed).arg(i));
                ds->SetBool(r, 3, true);
            }
            ds->Open();
            return ds;
        };
        std::unique_ptr<TClientDataSet> shown = fill(1);
        for (int seed = 2; seed < 6; ++seed) {
            // The next table is built while the shown one is still alive, and the checks run only
            // after the old one is dropped.
            std::unique_ptr<TClientDataSet> next = fill(seed);
            shown.reset();
            // Rows 63 and 64 lie on either side of 64, and 4097 is one past 4096.
            for (int r : {0, 1, 2, 63, 64, 4097, rows / 2, rows - 1}) {
                const bool null = (r + seed) % 3 == 0;
                for (int c = 0; c < 4; ++c)
                    QCOMPARE(next->IsNull(r, c), null);
                if (null)
                    continue;
                QCOMPARE(next->GetInt(r, 0), r * seed);
                QCOMPARE(next->GetDouble(r, 1), r + seed * 0.5);
                QCOMPARE(next->GetString(r, 2), QStringLiteral("ŞUBE %1-%2").arg(seed).arg(r));
                QVERIFY(next->GetBool(r, 3));
            }
            shown = std::move(next);
        }
    }

    // The storage of dropped tables is a cache: given back at once on request, and by itself once
    // no table has used it for the idle time; a table built afterwards starts afresh.
    void keptStorageIsGivenBackWhenIdle()
    {
        // Builds a 20000-row table and drops it at the end of the scope. The assertions below show
        // that its storage then counts in KeptTableBytes.
        auto dropTable = [] {
            TClientDataSet ds;
            ds.AddColumn(QStringLiteral("F"), TFieldType::Float);
            ds.AddColumn(QStringLiteral("S"), TFieldType::String);
            for (int i = 0; i < 20000; ++i) {
                const int r = ds.AppendRow();
                ds.SetDouble(r, 0, i);
                ds.SetString(r, 1, QStringLiteral("DEPO %1").arg(i));
            }
        };
        // With an hour of idle time, the cache is not released on its own while
        // ReleaseKeptTableMemory is being tested.
        SetKeptTableIdleRelease(std::chrono::hours(1));
        dropTable();
        QVERIFY(KeptTableBytes() > 0);
        ReleaseKeptTableMemory();
        QCOMPARE(KeptTableBytes(), size_t(0));

        dropTable();
        QVERIFY(KeptTableBytes() > 0);
        // With 20 ms of idle time, the cache must empty without any call; QTRY polls for up to 10
        // seconds.
        SetKeptTableIdleRelease(std::chrono::milliseconds(20));
        QTRY_COMPARE_WITH_TIMEOUT(KeptTableBytes(), size_t(0), 10000);
        // The idle time is set to 10 seconds before the last part of the test.
        SetKeptTableIdleRelease(std::chrono::seconds(10));

        // A table built after the release must still read back its own values.
        TClientDataSet after;
        after.AddColumn(QStringLiteral("S"), TFieldType::String);
        for (int i = 0; i < 20000; ++i)
            after.SetString(after.AppendRow(), 0, QStringLiteral("RAF %1").arg(i));
        QCOMPARE(after.GetString(19999, 0), QStringLiteral("RAF 19999"));
        QVERIFY(!after.IsNull(0, 0));
    }

    // The wire layer fills packets of this size cell by cell.
    void holdsAHundredThousandRowsByFortyColumns()
    {
        const int rows = 100000;
        TClientDataSet ds;
        // Column types cycle through int32, float, string and int64 by c % 4, giving ten columns
        // of each.
        for (int c = 0; c < 40; ++c)
            ds.AddColumn(QStringLiteral("C%1").arg(c), c % 4 == 0   ? TFieldType::Int32
                                                        : c % 4 == 1 ? TFieldType::Float
                                                        : c % 4 == 2 ? TFieldType::String
                                                                     : TFieldType::Int64);
        // Room for all 100000 rows is reserved up front.
        ds.Reserve(rows);
        const char name[] = "FREN BALATASI ÖN SAĞ";
        for (int i = 0; i < rows; ++i) {
            const int r = ds.AppendRow();
            for (int c = 0; c < 40; c += 4) {
                ds.SetInt(r, c, i);
                ds.SetDouble(r, c + 1, i * 0.5);
                if (i % 10 != 0)
                    ds.SetStringUtf8(r, c + 2, name, qsizetype(sizeof name - 1));
                ds.SetInt(r, c + 3, int64_t(i) * 1000000000LL);
            }
        }
        ds.Open();
        QCOMPARE(ds.RecordCount(), rows);
        QCOMPARE(ds.GetInt(rows - 1, 36), rows - 1);
        QCOMPARE(ds.GetDouble(77777, 37), 77777 * 0.5);
        QCOMPARE(ds.GetString(99999, 38), QString::fromUtf8(name));
        QVERIFY(ds.IsNull(99990, 38));
        // Row 99999 times 10^9 does not fit in 32 bits.
        QCOMPARE(ds.GetInt(99999, 39), 99999000000000LL);
        QVERIFY(ds.Locate(u"C0", 65432));
        // The value 65432 is in row index 65432, and RecNo is one-based.
        QCOMPARE(ds.RecNo(), 65433);
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "test_dataset.moc"
