/*
 * Checks JsonFormatDouble, JsonWriter and JsonReader against fixed texts. The double table runs
 * twice, once as it stands and once under the Turkish locale. Reader tests step through tokens one
 * Next at a time and mix in RawValue; every malformed or too deep input must end in EJsonError.
 * The split-input test requires the same fingerprint of tokens, values and errors whether the text
 * is read whole or arrives through SetArriving.
 */
#include <QtTest>
#include <cstring>

#include "errors.h"
#include "jsontext.h"
#include "testsupport.h"

// The JSON text layer: the number form of records and wire values, string escaping, member order,
// and the pull reader's handling of good and bad input.
class TestJsonText : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the notation: plain digits from 1e-5 up to 999999999999999, exponent form
    // outside that range with no plus sign or padding, at most 15 significant digits, and negative
    // zero written as 0.
    void doubles_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("half") << 0.5 << QByteArray("0.5");
        QTest::newRow("tenth") << 0.1 << QByteArray("0.1");
        QTest::newRow("small") << 1e-7 << QByteArray("1e-7");
        QTest::newRow("huge") << 1e21 << QByteArray("1e21");
        QTest::newRow("negative") << -3.0 << QByteArray("-3");
        QTest::newRow("twenty") << 20.0 << QByteArray("20");
        QTest::newRow("date") << 45292.0 << QByteArray("45292");
        QTest::newRow("plain low edge") << 1e-5 << QByteArray("0.00001");
        QTest::newRow("below plain") << 9e-6 << QByteArray("9e-6");
        QTest::newRow("plain high edge") << 999999999999999.0 << QByteArray("999999999999999");
        QTest::newRow("exponent at 1e15") << 1e15 << QByteArray("1e15");
        // 0.1 + 0.2 is 0.30000000000000004 in binary floating point; at 15 significant digits it
        // prints as 0.3.
        QTest::newRow("15 digits") << 0.1 + 0.2 << QByteArray("0.3");
        QTest::newRow("mantissa") << -1.5e-7 << QByteArray("-1.5e-7");
        QTest::newRow("negative zero") << -0.0 << QByteArray("0");
        QTest::newRow("fraction") << 1234.5678 << QByteArray("1234.5678");
    }
    void doubles()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(JsonFormatDouble(value), text);
        testsupport::UseTurkishLocale();  // the locale's decimal comma never leaks in
        QCOMPARE(JsonFormatDouble(value), text);
        QLocale::setDefault(QLocale::c());
    }

    void nonFiniteRaises()
    {
        QVERIFY_THROWS_EXCEPTION(EJsonError, JsonFormatDouble(qQNaN()));
        QVERIFY_THROWS_EXCEPTION(EJsonError, JsonFormatDouble(qInf()));
    }

    void writerKeepsOrderAndEscapes()
    {
        JsonWriter w;
        w.BeginObject().Key("z").Int(1).Key("a").String(u"ş\"\\\n\x01").Key("l").BeginArray().Bool(true).Null().Double(2.5).EndArray().EndObject();
        QCOMPARE(w.Text(), QByteArray("{\"z\":1,\"a\":\"\xc5\x9f\\\"\\\\\\n\\u0001\",\"l\":[true,null,2.5]}"));
    }

    void readerTokens()
    {
        const QByteArray text = " {\"a\" : [1, -2.5e3, \"x\\u011fy\\ud83d\\ude00\", true, false, null], \"b\":{}} ";
        JsonReader r(text);
        QCOMPARE(r.Next(), JsonReader::BeginObject);
        QCOMPARE(r.Next(), JsonReader::Key);
        QCOMPARE(r.Text(), QStringLiteral("a"));
        QCOMPARE(r.Next(), JsonReader::BeginArray);
        QCOMPARE(r.Next(), JsonReader::Number);
        QVERIFY(r.IsIntegral());
        QCOMPARE(r.Int64(), 1);
        QCOMPARE(r.Next(), JsonReader::Number);
        // IsIntegral follows the written form: -2.5e3 is whole in value but is not reported as
        // integral.
        QVERIFY(!r.IsIntegral());
        QCOMPARE(r.Double(), -2500.0);
        QCOMPARE(r.Next(), JsonReader::String);
        QCOMPARE(r.Text(), QStringLiteral("xğy😀"));
        QCOMPARE(r.Next(), JsonReader::True);
        QCOMPARE(r.Next(), JsonReader::False);
        QCOMPARE(r.Next(), JsonReader::Null);
        QCOMPARE(r.Next(), JsonReader::EndArray);
        QCOMPARE(r.Next(), JsonReader::Key);
        // RawValue returns the next value's text and consumes it, so the object's end comes next.
        QCOMPARE(r.RawValue(), QByteArray("{}"));
        QCOMPARE(r.Next(), JsonReader::EndObject);
        QCOMPARE(r.Next(), JsonReader::End);
    }

    // Called straight after BeginArray, each RawValue skips the commas and whitespace between
    // elements and returns a nested value as one span.
    void rawValueSpan()
    {
        JsonReader r(QByteArray("[1, {\"x\":[2,3]} ,\"s\"]"));
        QCOMPARE(r.Next(), JsonReader::BeginArray);
        QCOMPARE(r.RawValue(), QByteArray("1"));
        QCOMPARE(r.RawValue(), QByteArray("{\"x\":[2,3]}"));
        QCOMPARE(r.RawValue(), QByteArray("\"s\""));
        QCOMPARE(r.Next(), JsonReader::EndArray);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Each text breaks one rule, such as a leading zero, a trailing comma, a raw control
        // character or text after the value.
        for (const char *t : {"", "{", "[1,]", "{\"a\" 1}", "{\"a\":1,}", "[01]", "[1.]", "\"abc", "[tru]", "{} x",
                              "[\"\x01\"]", "{1:2}", "[\"\\q\"]", "[\"\\u12\"]", "-", "[1 2]"})
            QTest::newRow(t) << QByteArray(t);
    }
    void malformed()
    {
        QFETCH(QByteArray, text);
        JsonReader r(text);
        bool raised = false;
        try {
            // The 100-step cap ends the loop if the reader keeps returning tokens without an
            // error, so the test fails instead of hanging.
            for (int i = 0; i < 100 && r.Next() != JsonReader::End; ++i) {}
        } catch (const EJsonError &) {
            raised = true;
        }
        QVERIFY(raised);
    }

    void deepNestingIsRefused()
    {
        const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
        JsonReader r(deep);
        QVERIFY_THROWS_EXCEPTION(EJsonError, [&] { while (r.Next() != JsonReader::End) {} }());
    }

    // Text that arrives in two pieces, cut at every byte (the bytes not there yet read as JSON
    // that would fit): the same tokens, values, raw values and errors as the whole text read at
    // once. The malformed texts above are included.
    void arrivingTextReadsAsWhole()
    {
        QList<QByteArray> texts = {
            "{\"result\":[12345,-2.5e3,\"a\\\"b\\u00e7 ÇŞ\",true,false,null,"
            "{\"type\":\"X\",\"id\":1,\"fields\":{\"a\":[1,2]}},[],{}]}",
            "{\"error\":\"Cari bulunamadı\"}",
            "[1,2] x", "{\"a\":12", "[1e5, 0.25, -0]  ",
        };
        for (const char *t : {"", "{", "[1,]", "{\"a\" 1}", "{\"a\":1,}", "[01]", "[1.]", "\"abc", "[tru]", "{} x",
                              "[\"\x01\"]", "{1:2}", "[\"\\q\"]", "[\"\\u12\"]", "-", "[1 2]"})
            texts.append(t);
        // The fingerprint holds token numbers, string and key texts, numbers and any error
        // message; step 6 takes RawValue instead of Next, so raw reads are also checked across the
        // cut.
        const auto tokens = [](JsonReader &r) {
            QByteArray out;
            try {
                for (int i = 0; i < 100; ++i) {
                    if (i == 6) {  // one value taken as raw text
                        out += "raw " + r.RawValue() + '|';
                        continue;
                    }
                    const JsonReader::Token t = r.Next();
                    out += QByteArray::number(int(t));
                    if (t == JsonReader::String || t == JsonReader::Key)
                        out += ' ' + QByteArray(r.Utf8().data(), qsizetype(r.Utf8().size()));
                    if (t == JsonReader::Number)
                        out += ' ' + QByteArray::number(r.Double(), 'g', 17);
                    out += '|';
                    if (t == JsonReader::End)
                        break;
                }
            } catch (const EJsonError &e) {
                out += "error: " + e.Message().toUtf8();
            }
            return out;
        };
        for (const QByteArray &text : texts) {
            JsonReader whole(text);
            const QByteArray want = tokens(whole);
            for (qsizetype cut = 1; cut < text.size(); ++cut) {
                // Bytes past the cut are filled with '1', so they would parse as digits if the
                // reader read past its known end; "{\"a\":12" cut at 5 holds "{\"a\":11".
                QByteArray buffer = text.left(cut) + QByteArray(text.size() - cut, '1');
                qsizetype have = cut;
                JsonReader r(buffer.constData(), cut);
                // The callback is asked for at least a given byte count; when that is more than
                // has arrived, it copies the whole rest at once and returns the new count.
                r.SetArriving(text.size(), [&](qsizetype atLeast) {
                    if (atLeast > have) {  // the rest arrives at once
                        std::memcpy(buffer.data() + have, text.constData() + have, size_t(text.size() - have));
                        have = text.size();
                    }
                    return have;
                });
                QCOMPARE(tokens(r), want);
            }
        }
    }

    void integers()
    {
        // The largest int64 fits and one past it overflows and throws; 2.0 is accepted as 2, while
        // 2.5 throws.
        JsonReader r(QByteArray("[9223372036854775807, 9223372036854775808, 2.0, 2.5]"));
        r.Next();
        r.Next();
        QCOMPARE(r.Int64(), Q_INT64_C(9223372036854775807));
        r.Next();
        QVERIFY_THROWS_EXCEPTION(EJsonError, r.Int64());
        r.Next();
        QCOMPARE(r.Int64(), 2);
        r.Next();
        QVERIFY_THROWS_EXCEPTION(EJsonError, r.Int64());
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "test_jsontext.moc"
