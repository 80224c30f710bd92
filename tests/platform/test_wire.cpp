// The wire codec: frames, table and stream values, request parsing, and what it does with bad input.
#include "clientdataset.h"
#include "errors.h"
#include "jsontext.h"
#include "wireframe.h"

#include <QtTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Builds a 4-byte big-endian length, most significant byte first. For example, n = 7 gives 00 00
// 00 07, the prefix Frame is checked to put in front of a payload.
QByteArray Prefix(uint32_t n)
{
    QByteArray p(4, '\0');
    p[0] = char(n >> 24);
    p[1] = char(n >> 16);
    p[2] = char(n >> 8);
    p[3] = char(n);
    return p;
}

// Writing a table back out gives a single byte form, so tables from different reads can be
// compared as text.
QByteArray TableJson(const TClientDataSet &t)
{
    JsonWriter w;
    wire::WriteTable(w, t);
    return w.Take();
}

// Reads the text into a fresh table; rethrows what the codec throws.
std::unique_ptr<TClientDataSet> ReadTableText(const QByteArray &json)
{
    auto t = std::make_unique<TClientDataSet>();
    JsonReader r(json);
    wire::ReadTable(r, *t);
    // Expect(End) after ReadTable refuses any text after the table; the "garbage" row of
    // tableBadInput fails here.
    r.Expect(JsonReader::End);
    return t;
}

// Reads the text as it would arrive in pieces of the given sizes, in turn. The bytes that have
// not arrived yet hold filler that reads as JSON, so that a look beyond the arrived ones shows.
std::unique_ptr<TClientDataSet> ReadTableArriving(const QByteArray &json, const std::vector<qsizetype> &pieces,
                                                  char filler)
{
    // An empty text has no first piece to deliver, so it is read the plain way and gives the same
    // error.
    if (json.isEmpty())
        return ReadTableText(json);
    // The payload has the full size from the start and is filled with filler; arriving bytes
    // overwrite it from the front, so any read past `have` sees filler that still parses as JSON
    // instead of garbage.
    wire::Payload payload(json.size());
    std::memset(payload.Data(), filler, size_t(json.size()));
    qsizetype have = 0;
    size_t next = 0;
    // more copies pieces in turn until at least atLeast bytes, or the whole text, have arrived,
    // then returns the count. With pieces {3, 5} and a 20-byte text: more(1) gives 3, more(6)
    // gives 8, and the last piece is clipped to what remains. `next` keeps counting across calls,
    // so the piece sizes cycle.
    const auto more = [&](qsizetype atLeast) {
        while (have < std::min(atLeast, json.size())) {
            const qsizetype n = std::min(json.size() - have, pieces[next++ % pieces.size()]);
            std::memcpy(payload.Data() + have, json.constData() + have, size_t(n));
            have += n;
        }
        return have;
    };
    // The first piece must be there before the reader starts on the text.
    more(1);
    auto t = std::make_unique<TClientDataSet>();
    JsonReader r(payload.Data(), have);
    // The reader learns the total size and the callback it must call for more bytes; ReadTable
    // also receives the payload buffer itself.
    r.SetArriving(json.size(), more);
    wire::ReadTable(r, *t, &payload);
    r.Expect(JsonReader::End);
    return t;
}

// What reading gives: the table written out again, or the error's message.
QByteArray Outcome(const std::function<std::unique_ptr<TClientDataSet>()> &read)
{
    // Only EJsonError becomes an outcome string; any other exception escapes and fails the test.
    // Comparing "error: " plus the message means two reads must agree on the message itself, not
    // just on failing.
    try {
        return TableJson(*read());
    } catch (const EJsonError &e) {
        return "error: " + e.Message().toUtf8();
    }
}

}  // namespace

class TestWire : public QObject {
    Q_OBJECT

private slots:
    void frameRoundTripByteByByte()
    {
        const QByteArray a = "{\"a\":1}";
        const QByteArray b = QStringLiteral("{\"b\":\"Şöför ığdır\"}").toUtf8();
        const QByteArray bytes = wire::Frame(a) + wire::Frame(b) + wire::Frame(a);
        QCOMPARE(bytes.left(4), Prefix(uint32_t(a.size())));

        wire::FrameReader reader;
        QList<QByteArray> got;
        QByteArray payload;
        // The stream is fed one byte at a time, and Next is drained after each byte, so every
        // frame is taken as soon as its last byte arrives. Buffered() being 0 at the end means
        // nothing is left over.
        for (char c : bytes) {
            reader.Feed(&c, 1);
            while (reader.Next(payload))
                got.append(payload);
        }
        QCOMPARE(got, (QList<QByteArray>{a, b, a}));
        QCOMPARE(reader.Buffered(), 0);

        // Several frames in one piece, the last one incomplete.
        wire::FrameReader whole;
        const QByteArray two = wire::Frame(a) + wire::Frame(b);
        // Everything except the final byte is fed: the first frame is complete, the second still
        // waits for its last byte.
        whole.Feed(two.constData(), two.size() - 1);
        QVERIFY(whole.Next(payload));
        QCOMPARE(payload, a);
        QVERIFY(!whole.Next(payload));
        whole.Feed(two.constData() + two.size() - 1, 1);
        QVERIFY(whole.Next(payload));
        QCOMPARE(payload, b);
    }

    void frameLimits()
    {
        // Framing an empty payload throws, which matches the reader refusing a length of 0.
        QVERIFY_THROWS_EXCEPTION(EConnectionError, wire::Frame(QByteArray()));

        // A zero length and a length over the limit are refused as soon as the prefix is there,
        // before any payload byte arrives (nothing is allocated for it).
        for (uint32_t n : {0u, wire::MaxFrameSize + 1, 0xFFFFFFFFu}) {
            wire::FrameReader reader;
            const QByteArray p = Prefix(n);
            reader.Feed(p.constData(), p.size());
            QByteArray payload;
            QVERIFY_THROWS_EXCEPTION(EConnectionError, reader.Next(payload));
        }
        // The largest allowed length only waits for its bytes.
        wire::FrameReader reader;
        const QByteArray p = Prefix(wire::MaxFrameSize);
        reader.Feed(p.constData(), p.size());
        QByteArray payload;
        // The limit itself is allowed: Next returns false because the payload has not arrived, and
        // does not throw.
        QVERIFY(!reader.Next(payload));
    }

    // Handing pages back behind a reader never touches a byte at or after the offset, for small
    // payloads (4 KB pages) and large ones (on 2 MB boundaries, released in whole 2 MB units where
    // huge pages are offered); what is released reads as zeros, and the whole payload is writable.
    void payloadReleaseKeepsWhatIsAhead()
    {
        // 100000 bytes is under one 2 MB unit, 4 MB is a whole number of units, and 9 MB + 12345
        // ends part-way through one.
        const qsizetype mb = 1 << 20;
        for (qsizetype size : {qsizetype(100000), 4 * mb, 9 * mb + 12345}) {
            wire::Payload payload(size);
            QCOMPARE(payload.Size(), size);
            std::memset(payload.Data(), 'x', size_t(size));
            qsizetype released = 0;
            // The offsets rise and are clamped to the size, so for 100000 bytes every offset after
            // 5000 becomes 100000; the released run may therefore only grow.
            for (qsizetype offset : {qsizetype(5000), mb + 17, 2 * mb, 3 * mb - 1, 7 * mb + 1, size}) {
                offset = std::min(offset, size);
                payload.ReleaseBefore(offset);
                const char *d = payload.Data();
                // Everything from the offset on is as written.
                QVERIFY2(std::all_of(d + offset, d + size, [](char c) { return c == 'x'; }),
                         qPrintable(QStringLiteral("size %1, offset %2").arg(size).arg(offset)));
                // What was handed back is a run of zeros from the start, then the bytes as written.
                const qsizetype zeros = std::find(d, d + offset, 'x') - d;
                QVERIFY(zeros >= released);
                QVERIFY(std::all_of(d, d + zeros, [](char c) { return c == 0; }));
                QVERIFY(std::all_of(d + zeros, d + offset, [](char c) { return c == 'x'; }));
                released = zeros;
            }
        }
    }

    // The expected text shows columns as name/type objects and rows as arrays in column order.
    // Quotes inside strings are escaped, non-ASCII letters are written as raw UTF-8, and the
    // second row's unset cells are written as null.
    void tableTextForm()
    {
        TClientDataSet t;
        t.AddColumn(QStringLiteral("STOKNO"), TFieldType::Int32);
        t.AddColumn(QStringLiteral("STOKADI"), TFieldType::String);
        t.AddColumn(QStringLiteral("FIYAT"), TFieldType::Currency);
        t.AddColumn(QStringLiteral("VAR"), TFieldType::Boolean);
        t.Open();
        int r = t.AppendRow();
        t.SetInt(r, 0, 17);
        t.SetString(r, 1, QStringLiteral("Fren balatası \"ön\""));
        t.SetDouble(r, 2, 1234.5);
        t.SetBool(r, 3, true);
        r = t.AppendRow();
        t.SetInt(r, 0, -3);
        QCOMPARE(TableJson(t),
                 QStringLiteral("{\"table\":{\"columns\":[{\"name\":\"STOKNO\",\"type\":\"int32\"},"
                                "{\"name\":\"STOKADI\",\"type\":\"string\"},{\"name\":\"FIYAT\",\"type\":\"currency\"},"
                                "{\"name\":\"VAR\",\"type\":\"boolean\"}],"
                                "\"rows\":[[17,\"Fren balatası \\\"ön\\\"\",1234.5,true],[-3,null,null,null]]}}")
                     .toUtf8());
    }

    void tableRoundTripEveryType()
    {
        TClientDataSet t;
        const TFieldType types[] = {TFieldType::Int32, TFieldType::Int64, TFieldType::Float, TFieldType::Currency,
                                    TFieldType::Bcd, TFieldType::String, TFieldType::Boolean, TFieldType::Date,
                                    TFieldType::DateTime, TFieldType::Blob};
        for (TFieldType ty : types)
            t.AddColumn(QString::fromLatin1(FieldTypeName(ty)).toUpper(), ty);
        t.Open();
        int r = t.AppendRow();
        // Extremes of each kind: int32 minimum, int64 maximum, 0.1 (not exact in binary), a string
        // with a control character, a backslash and a character outside the BMP, and a blob with
        // an embedded NUL, which is why its length of 10 is given explicitly.
        t.SetInt(r, 0, std::numeric_limits<int32_t>::min());
        t.SetInt(r, 1, std::numeric_limits<int64_t>::max());
        t.SetDouble(r, 2, 0.1);
        t.SetDouble(r, 3, -99999.99);
        t.SetDouble(r, 4, 12.3456);
        t.SetString(r, 5, QStringLiteral("İĞÜŞÖÇ ığüşöç\n\t\\ \u0001 😀"));
        t.SetBool(r, 6, false);
        t.SetDouble(r, 7, 45000);
        t.SetDouble(r, 8, 45000.75);
        t.SetBlob(r, 9, QByteArray("\x00\xff\x10 GIF89a", 10));
        t.AppendRow();  // all null

        const auto back = ReadTableText(TableJson(t));
        QVERIFY(back->Active());
        // A table that has been read comes back open and positioned on record 1.
        QCOMPARE(back->RecNo(), 1);
        QCOMPARE(back->ColumnCount(), t.ColumnCount());
        QCOMPARE(back->RecordCount(), 2);
        for (int c = 0; c < t.ColumnCount(); ++c) {
            QCOMPARE(back->ColumnName(c), t.ColumnName(c));
            QCOMPARE(back->ColumnType(c), t.ColumnType(c));
            QCOMPARE(back->GetValue(0, c), t.GetValue(0, c));
            QVERIFY(back->IsNull(1, c));
        }
    }

    void tableBadInput_data()
    {
        QTest::addColumn<QByteArray>("json");
        const QByteArray cols = "{\"table\":{\"columns\":[{\"name\":\"A\",\"type\":\"int32\"},{\"name\":\"B\",\"type\":\"string\"}],";
        QTest::newRow("unknown type") << QByteArray("{\"table\":{\"columns\":[{\"name\":\"A\",\"type\":\"money\"}],\"rows\":[]}}");
        QTest::newRow("column without type") << QByteArray("{\"table\":{\"columns\":[{\"name\":\"A\"}],\"rows\":[]}}");
        // "A" and "a" count as the same column name, so names are compared without regard to case.
        QTest::newRow("duplicate column") << QByteArray("{\"table\":{\"columns\":[{\"name\":\"A\",\"type\":\"int32\"},{\"name\":\"a\",\"type\":\"int32\"}],\"rows\":[]}}");
        QTest::newRow("rows before columns") << QByteArray("{\"table\":{\"rows\":[],\"columns\":[]}}");
        QTest::newRow("no rows") << QByteArray("{\"table\":{\"columns\":[]}}");
        QTest::newRow("not a table") << QByteArray("{\"tablo\":{\"columns\":[],\"rows\":[]}}");
        QTest::newRow("array instead of object") << QByteArray("[1,2]");
        QTest::newRow("row too short") << cols + "\"rows\":[[1]]}}";
        QTest::newRow("row too long") << cols + "\"rows\":[[1,\"x\",2]]}}";
        QTest::newRow("row not an array") << cols + "\"rows\":[{\"A\":1}]}}";
        QTest::newRow("text in int column") << cols + "\"rows\":[[\"1\",\"x\"]]}}";
        // 1.5 is refused in an int32 column, yet "1.0", "1e3" and "120E-1" are accepted in
        // tableCellsInEveryJsonForm: whole values in any number form are accepted, fractions are
        // not.
        QTest::newRow("fraction in int column") << cols + "\"rows\":[[1.5,\"x\"]]}}";
        // 2147483648 is one more than the int32 maximum, and the int64 row further down uses one
        // more than the int64 maximum.
        QTest::newRow("int32 overflow") << cols + "\"rows\":[[2147483648,\"x\"]]}}";
        QTest::newRow("number in string column") << cols + "\"rows\":[[1,2]]}}";
        QTest::newRow("bad base64") << QByteArray("{\"table\":{\"columns\":[{\"name\":\"R\",\"type\":\"blob\"}],\"rows\":[[\"@@@\"]]}}");
        QTest::newRow("infinite number") << QByteArray("{\"table\":{\"columns\":[{\"name\":\"F\",\"type\":\"float\"}],\"rows\":[[1e999]]}}");
        QTest::newRow("truncated") << cols + "\"rows\":[[1,\"x\"]";
        QTest::newRow("truncated in a string") << cols + "\"rows\":[[1,\"x";
        QTest::newRow("truncated in a number") << cols + "\"rows\":[[1";
        QTest::newRow("leading zero") << cols + "\"rows\":[[01,\"x\"]]}}";
        QTest::newRow("bare minus") << cols + "\"rows\":[[-,\"x\"]]}}";
        QTest::newRow("number then letters") << cols + "\"rows\":[[1x,\"x\"]]}}";
        QTest::newRow("misspelt null") << cols + "\"rows\":[[nul,\"x\"]]}}";
        QTest::newRow("null with a tail") << cols + "\"rows\":[[nullx,\"x\"]]}}";
        QTest::newRow("missing comma") << cols + "\"rows\":[[1 \"x\"]]}}";
        QTest::newRow("comma before the row's end") << cols + "\"rows\":[[1,\"x\",]]}}";
        QTest::newRow("comma before the rows' end") << cols + "\"rows\":[[1,\"x\"],]}}";
        QTest::newRow("control character in a string") << cols + "\"rows\":[[1,\"a\x01b\"]]}}";
        QTest::newRow("bad escape") << cols + "\"rows\":[[1,\"a\\qb\"]]}}";
        QTest::newRow("int64 overflow") << QByteArray("{\"table\":{\"columns\":[{\"name\":\"I\",\"type\":\"int64\"}],\"rows\":[[9223372036854775808]]}}");
        QTest::newRow("bare decimal point") << QByteArray("{\"table\":{\"columns\":[{\"name\":\"F\",\"type\":\"float\"}],\"rows\":[[1.]]}}");
        QTest::newRow("bare exponent") << QByteArray("{\"table\":{\"columns\":[{\"name\":\"F\",\"type\":\"float\"}],\"rows\":[[1e]]}}");
        QTest::newRow("boolean with a tail") << QByteArray("{\"table\":{\"columns\":[{\"name\":\"B\",\"type\":\"boolean\"}],\"rows\":[[truex]]}}");
        QTest::newRow("number in boolean column") << QByteArray("{\"table\":{\"columns\":[{\"name\":\"B\",\"type\":\"boolean\"}],\"rows\":[[1]]}}");
        QTest::newRow("garbage") << QByteArray("{\"table\":{\"columns\":[],\"rows\":[]}}x");
    }

    void tableBadInput()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(EJsonError, ReadTableText(json));
    }

    // Rows are read by a scanner of their own, with a fast path for the forms the server writes;
    // a cell in any other valid JSON form (escapes, exponents, long digit runs, white space) reads
    // exactly as the general reader reads it.
    void tableCellsInEveryJsonForm_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("cell");
        const QList<QPair<QByteArray, QList<QByteArray>>> cases = {
            {"int32", {"0", "-0", "7", "-2147483648", "2147483647", "1.0", "1e3", "-2.5e1", "120E-1"}},
            {"int64", {"9223372036854775807", "-9223372036854775808", "123456789012345678", "1234567890123456789"}},
            {"float", {"0", "-0", "0.1", "1234.56", "-99999.99", "123456789012345", "1234567890123456",
                       "0.30000000000000004", "0.000000000000000000000001", "1e-7", "1E+21", "-12.5e-3",
                       "5e-324", "1.7976931348623157e308", "100000000000000000000000", "45000.041666666664"}},
            {"date", {"45000", "-1.25"}},
            {"string", {"\"\"", "\"İĞÜŞÖÇ ığüşöç\"", "\"FREN BALATASI ÖN SAĞ 1.5 DCİ K9K, ORİJİNAL\"",
                        "\"a\\\"b\\\\c\\/\\n\\t\\u0041\\u00e7\\ud83d\\ude00 sonu\"",
                        "\"tırnak sonda\\\"\"", "\"\\u0130\""}},
            {"boolean", {"true", "false"}},
            {"blob", {"\"\"", "\"R0lGODlhAQABAAAAACw=\""}},
        };
        // One row per type and cell, named after both, so a failure names the exact form.
        for (const auto &[type, cells] : cases)
            for (const QByteArray &cell : cells)
                QTest::newRow(type + " " + cell) << type << cell;
    }

    void tableCellsInEveryJsonForm()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, cell);
        // The cell appears in three rows: plain, wrapped in spaces, newlines and a tab, and plain
        // again, with a null row between. Column B's values 1 to 4 tell the rows apart.
        const QByteArray json = "{\"table\":{\"columns\":[{\"name\":\"A\",\"type\":\"" + type +
                                "\"},{\"name\":\"B\",\"type\":\"int32\"}],\"rows\":[[" + cell +
                                ",1],[null,2], [ \n" + cell + " ,\t3\r\n] ,[" + cell + ",4]]}}";
        const auto t = ReadTableText(json);
        QCOMPARE(t->RecordCount(), 4);
        QVERIFY(t->IsNull(1, 0));

        JsonReader general(cell);
        const JsonReader::Token token = general.Next();
        QVariant want;
        // The expected value comes from the general JsonReader on the bare cell. Date and every
        // other numeric type fall to Double.
        switch (t->ColumnType(0)) {
        case TFieldType::Int32:
        case TFieldType::Int64:
            // Both integer types are read through Int64, so "1e3" must give 1000 from the row
            // scanner as it does from the general reader.
            want = qlonglong(general.Int64());
            break;
        case TFieldType::String:
            want = general.Text();
            break;
        case TFieldType::Boolean:
            want = token == JsonReader::True;
            break;
        case TFieldType::Blob:
            // A blob's expected bytes are the base64 decoding of the cell's UTF-8 string.
            want = QByteArray::fromBase64(QByteArray::fromStdString(std::string(general.Utf8())));
            break;
        default:
            want = general.Double();
        }
        for (int r : {0, 2, 3}) {
            QCOMPARE(t->GetInt(r, 1), r + 1);
            switch (t->ColumnType(0)) {
            case TFieldType::Int32:
            case TFieldType::Int64:
                QCOMPARE(t->GetInt(r, 0), want.toLongLong());
                break;
            case TFieldType::String:
                QCOMPARE(t->GetString(r, 0), want.toString());
                break;
            case TFieldType::Boolean:
                QCOMPARE(t->GetBool(r, 0), want.toBool());
                break;
            case TFieldType::Blob:
                QCOMPARE(t->GetBlob(r, 0), want.toByteArray());
                break;
            default: {
                const double got = t->GetDouble(r, 0), expected = want.toDouble();
                // Doubles are compared bit for bit with memcmp, because QCOMPARE on doubles is
                // fuzzy and would not catch -0 against 0 or a last-bit difference.
                QVERIFY2(std::memcmp(&got, &expected, sizeof got) == 0, qPrintable(QString::number(got, 'g', 17)));
            }
            }
        }
    }

    // Damaged answers: seeds of every column type and cell form, each cut, patched with JSON's
    // own characters or spliced with a piece of itself, many thousand times over (the same ones
    // every run). Every text either reads into a table whose cells all read back, or is refused
    // with EJsonError; nothing else escapes and nothing faults (the suite runs under the
    // sanitizers).
    void damagedTablesAreReadOrRefused()
    {
        // Seven columns cover each type family; the seeds add nulls, extremes, escapes and spaces
        // around cells.
        const QByteArray cols = "{\"table\":{\"columns\":[{\"name\":\"I\",\"type\":\"int32\"},"
                                "{\"name\":\"L\",\"type\":\"int64\"},{\"name\":\"F\",\"type\":\"float\"},"
                                "{\"name\":\"S\",\"type\":\"string\"},{\"name\":\"B\",\"type\":\"boolean\"},"
                                "{\"name\":\"D\",\"type\":\"date\"},{\"name\":\"X\",\"type\":\"blob\"}],\"rows\":[";
        const QList<QByteArray> seeds = {
            cols + "[1,2,3.5,\"FREN\",true,45000,\"R0lG\"],[null,null,null,null,null,null,null],"
                   "[-2147483648,9223372036854775807,1e-7,\"a\\\"b\\\\c\\u00e7\\ud83d\\ude00\",false,-1.25,\"\"]]}}",
            cols + "[ 7 , -0 , -0.0 , \"İĞÜŞÖÇ ığüşöç\" , true , 45000.041666666664 , \"QUJD\" ]]}}",
            cols + "[0,123456789012345678,1234567890123456,\"\",false,0,null],[1.0,1e3,5e-324,\"x\",true,1.5,\"AA==\"]]}}",
        };
        // The characters used for overwrites and inserts; subtracting 1 from sizeof leaves out the
        // terminating NUL.
        const char pieces[] = "\"\\,[]{}:0123456789.eE+- ntfrua\x01\xc3";
        // A fixed seed and a fixed update give the same sequence on every run, so a failing text
        // can be reproduced.
        quint64 seed = 15;
        const auto next = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return seed >> 33;
        };
        int read = 0;
        const char fillers[] = "]0\" ,";
        for (int i = 0; i < 20000; ++i) {
            QByteArray text = seeds[int(next() % quint64(seeds.size()))];
            // m starts at 0 to 2, so each text takes 1 to 3 damages, stopping early if a cut has
            // left it empty.
            for (int m = int(next() % 3); m >= 0 && !text.isEmpty(); --m) {
                const qsizetype at = qsizetype(next() % quint64(text.size()));
                switch (next() % 4) {
                // The four kinds of damage are: overwrite one byte, insert one byte, cut the text
                // at `at`, or splice in a copy of 1 to 12 bytes from a random place (mid clips at
                // the end).
                case 0: text[at] = pieces[next() % (sizeof pieces - 1)]; break;
                case 1: text.insert(at, pieces[next() % (sizeof pieces - 1)]); break;
                case 2: text.truncate(at); break;
                default: text.insert(at, text.mid(qsizetype(next() % quint64(text.size())), 1 + qsizetype(next() % 12)));
                }
            }
            // The same text arriving in pieces (of 1 to 16 bytes) reads to the same table or the
            // same error, offset included.
            if (i % 4 == 0) {
                std::vector<qsizetype> pieces(1 + next() % 5);
                for (qsizetype &p : pieces)
                    p = 1 + qsizetype(next() % 16);
                const char filler = fillers[next() % (sizeof fillers - 1)];
                QCOMPARE(Outcome([&] { return ReadTableArriving(text, pieces, filler); }),
                         Outcome([&] { return ReadTableText(text); }));
            }
            // A text that reads has every cell shown and fetched, so a table built from damaged
            // input cannot hold a cell that fails later.
            std::unique_ptr<TClientDataSet> t;
            try {
                t = ReadTableText(text);
            } catch (const EJsonError &) {
                continue;
            }
            ++read;
            for (int r = 0; r < t->RecordCount(); ++r)
                for (int c = 0; c < t->ColumnCount(); ++c)
                    (void)t->DisplayText(r, c), (void)t->GetValue(r, c);
        }
        // Requiring more than 100 readable texts keeps the damage from being so heavy that only
        // the refusal path gets tried.
        QVERIFY(read > 100);  // the damage leaves some texts readable, so both outcomes are tried
    }

    // A table text that arrives in two pieces, cut at every byte, and byte by byte: the same
    // table as read at once.
    void tableArrivingCutAnywhere()
    {
        // The text mixes an exponent, escapes, a quoted quote, nulls and spaces between cells, so
        // a cut can fall inside each of these forms.
        const QByteArray json = "{\"table\":{\"columns\":[{\"name\":\"I\",\"type\":\"int32\"},"
                                "{\"name\":\"F\",\"type\":\"float\"},{\"name\":\"S\",\"type\":\"string\"},"
                                "{\"name\":\"B\",\"type\":\"boolean\"},{\"name\":\"X\",\"type\":\"blob\"}],"
                                "\"rows\":[[12345,-1234.5e-1,\"Çİ\\u011e \\\"ş\\\"\",true,\"QUJD\"], [ null , 0.125 ,"
                                "\"\",false,null],[-7,1e21,\"son\",null,\"\"]]}}";
        const QByteArray whole = Outcome([&] { return ReadTableText(json); });
        // The whole-text read must succeed, or every cut below would only compare two errors.
        QVERIFY2(!whole.startsWith("error"), whole.constData());
        for (qsizetype cut = 1; cut < json.size(); ++cut)
            QCOMPARE(Outcome([&] { return ReadTableArriving(json, {cut, json.size()}, ']'); }), whole);
        // Piece size 1 delivers one byte at a time; the filler '1' would extend a number if the
        // reader looked ahead.
        QCOMPARE(Outcome([&] { return ReadTableArriving(json, {1}, '1'); }), whole);
    }

    // Reading into a table that already has a column throws EInvalidOperation, not EJsonError,
    // before any text is looked at.
    void tableIntoTableWithColumns()
    {
        TClientDataSet t;
        t.AddColumn(QStringLiteral("A"), TFieldType::Int32);
        JsonReader r(QByteArray("{\"table\":{\"columns\":[],\"rows\":[]}}"));
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, wire::ReadTable(r, t));
    }

    void streams()
    {
        const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\x01", 10);
        JsonWriter w;
        w.BeginArray();
        // A stream is written as an object holding its bytes in base64, and an empty stream as an
        // empty string, so empty and absent stay distinct from the null that follows.
        wire::WriteStream(w, bytes);
        wire::WriteStream(w, QByteArray());
        w.Null();
        w.EndArray();
        QCOMPARE(w.Text(), QByteArray("[{\"stream\":\"iVBORw0KGgoAAQ==\"},{\"stream\":\"\"},null]"));

        JsonReader r(w.Text());
        r.Expect(JsonReader::BeginArray);
        // The three values read back in order: the bytes, an empty array (not nullopt), and
        // nullopt for null.
        QCOMPARE(wire::ReadStream(r), std::optional<QByteArray>(bytes));
        QCOMPARE(wire::ReadStream(r), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(wire::ReadStream(r), std::nullopt);

        // Refused, in turn: a character outside base64, the wrong key, a bare string instead of an
        // object, and a number instead of a string.
        for (const char *bad : {"{\"stream\":\"a*b\"}", "{\"data\":\"\"}", "\"AAAA\"", "{\"stream\":12}"}) {
            JsonReader br{QByteArray(bad)};
            QVERIFY_THROWS_EXCEPTION(EJsonError, wire::ReadStream(br));
        }
    }

    void messagesAndRequests()
    {
        QCOMPARE(wire::ConnectMessage(),
                 QByteArray("{\"connect\":{\"context\":\"datasnap/\",\"class\":\"TServerMethods1\",\"protocol\":1}}"));
        QCOMPARE(wire::ConnectedMessage(), QByteArray("{\"connected\":{\"protocol\":1}}"));
        QCOMPARE(wire::ErrorMessage(QStringLiteral("Stok bulunamadı")), QStringLiteral("{\"error\":\"Stok bulunamadı\"}").toUtf8());

        const wire::Request c = wire::ParseRequest(wire::ConnectMessage());
        QCOMPARE(c.kind, wire::Request::Connect);
        QCOMPARE(c.protocol, 1);
        QCOMPARE(c.context, QStringLiteral("datasnap/"));
        QCOMPARE(c.className, QStringLiteral("TServerMethods1"));

        // The key is split at the dot: the part before it must be the expected class and the part
        // after it is the method. The arguments come back as the array's raw text, space included,
        // unparsed.
        const wire::Request e = wire::ParseRequest("{\"execute\":{\"TServerMethods1.Tolvar\":[\"FREN\", null]}}");
        QCOMPARE(e.kind, wire::Request::Execute);
        QCOMPARE(e.method, QStringLiteral("Tolvar"));
        QCOMPARE(e.arguments, QByteArray("[\"FREN\", null]"));

        // Refused, in turn: another class, arguments that are not an array, an unknown verb, a
        // missing closing brace, an array at the top level, and a second value after the request.
        for (const char *bad : {"{\"execute\":{\"Other.Tolvar\":[]}}", "{\"execute\":{\"TServerMethods1.Tolvar\":{}}}",
                                "{\"call\":{}}", "{\"execute\":{\"TServerMethods1.X\":[]}", "[]",
                                "{\"execute\":{\"TServerMethods1.X\":[]}} {}"}) {
            QVERIFY_THROWS_EXCEPTION(EJsonError, wire::ParseRequest(QByteArray(bad)));
        }
    }
};

// QTEST_GUILESS_MAIN starts without a GUI application; these tests use no widgets.
QTEST_GUILESS_MAIN(TestWire)
#include "test_wire.moc"
