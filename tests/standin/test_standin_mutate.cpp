// The "mutate" fault: each mutation bends the answer as it says, a seed that is a multiple of 3
// reaches every value and another seed one, the same seed gives the same answer, and a mutation
// with nothing to bend becomes "count".
#include "jsontext.h"
#include "mutate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace standin;

namespace {

// An answer with an out parameter (a stream's size), then a table result.
const std::vector<QByteArray> kTableAnswer = {
    "12",
    R"({"table":{"columns":[{"name":"NO","type":"int32"},{"name":"AD","type":"string"},{"name":"RESIM","type":"blob"}],)"
    R"("rows":[[1,"FREN","QUJD"],[2,"YAĞ","REVG"],[3,"BUJİ","R0hJ"]]}})"};
const std::vector<QByteArray> kRecordAnswer = {
    R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":1001,"FADI":"BAYI","FVarmi":true,"FSirano":4}})"};
const std::vector<QByteArray> kStreamAnswer = {"3", R"({"stream":"QUJD"})"};

QJsonArray Parsed(const std::vector<QByteArray> &values)
{
    QByteArray text = "[";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + values[i];
    text += "]";
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(text, &e);
    return d.array();
}

QJsonArray Rows(const QJsonArray &answer) { return answer[1].toObject()["table"].toObject()["rows"].toArray(); }

}  // namespace

class TestStandinMutate : public QObject {
    Q_OBJECT

private slots:
    void everyValueOrOne()
    {
        // swap with seed 0: every number a string, every string a number.
        const QJsonArray all = Parsed(Mutate(kTableAnswer, 1, Mutation::Swap, 0));
        QCOMPARE(all[0], QJsonValue(QStringLiteral("12")));
        QCOMPARE(Rows(all)[0].toArray(), (QJsonArray{QStringLiteral("1"), 4, 4}));   // "FREN" -> its length
        // seed 1: exactly one value differs.
        const QJsonArray before = Parsed(kTableAnswer);
        const QJsonArray one = Parsed(Mutate(kTableAnswer, 1, Mutation::Swap, 1));
        int changed = one[0] != before[0];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                changed += Rows(one)[r].toArray()[c] != Rows(before)[r].toArray()[c];
        QCOMPARE(changed, 1);
        // The same seed, the same answer.
        QCOMPARE(Mutate(kTableAnswer, 1, Mutation::Swap, 7), Mutate(kTableAnswer, 1, Mutation::Swap, 7));
    }

    void structure()
    {
        const QJsonArray shortRows = Parsed(Mutate(kTableAnswer, 1, Mutation::ShortRow, 3));
        for (const QJsonValue &row : Rows(shortRows))
            QCOMPARE(row.toArray().size(), 2);

        const QJsonArray half = Parsed(Mutate(kTableAnswer, 1, Mutation::Half, 0));
        QCOMPARE(half[1].toObject()["table"].toObject()["columns"].toArray().size(), 1);
        QCOMPARE(Rows(half)[0].toArray().size(), 1);
        const QJsonArray halfRecord = Parsed(Mutate(kRecordAnswer, 0, Mutation::Half, 0));
        QCOMPARE(halfRecord[0].toObject()["fields"].toObject().size(), 2);
        QCOMPARE(halfRecord[0].toObject()["type"].toString(), QStringLiteral("baglantiu.TSonucBilgisi"));

        QCOMPARE(Mutate(kTableAnswer, 1, Mutation::Count, 0).size(), 3u);
        QCOMPARE(Mutate(kTableAnswer, 1, Mutation::Count, 1).size(), 1u);

        // A record where the table was, a table where the record was.
        QVERIFY(Parsed(Mutate(kTableAnswer, 1, Mutation::Kind, 0))[1].toObject().contains("fields"));
        QVERIFY(Parsed(Mutate(kRecordAnswer, 0, Mutation::Kind, 0))[0].toObject().contains("table"));

        const QByteArray deep = Mutate(kRecordAnswer, 0, Mutation::Deep, 0)[0];
        QCOMPARE(deep.count('['), 100000);
        QVERIFY(deep.startsWith(QByteArray(100000, '[')));
    }

    void values()
    {
        const QJsonArray extreme = Parsed(Mutate(kTableAnswer, 1, Mutation::Extreme, 0));
        const QList<QByteArray> allowed{"1e308", "9223372036854775808", "-1", "-1e308", "-9223372036854775809"};
        const QByteArray text = Mutate(kTableAnswer, 1, Mutation::Extreme, 0)[0];
        QVERIFY2(allowed.contains(text), text.constData());
        for (const QJsonValue &row : Rows(extreme))
            QCOMPARE(row.toArray()[0].toDouble(), -1.0);   // an int32 column: the extreme that fits
        const std::vector<QByteArray> amounts = {R"({"table":{"columns":[{"name":"TUTAR","type":"float"}],"rows":[[5],[6]]}})"};
        const QJsonArray big = Parsed(Mutate(amounts, 0, Mutation::Extreme, 3));
        for (const QJsonValue &row : big[0].toObject()["table"].toObject()["rows"].toArray())
            QCOMPARE(std::abs(row.toArray()[0].toDouble()), 1e308);

        const QJsonArray nulls = Parsed(Mutate(kRecordAnswer, 0, Mutation::Null, 0));
        for (const QJsonValue &v : nulls[0].toObject()["fields"].toObject())
            QVERIFY(v.isNull());

        const QJsonArray lengthened = Parsed(Mutate(kTableAnswer, 1, Mutation::Long, 0));
        QCOMPARE(Rows(lengthened)[1].toArray()[1].toString(), QStringLiteral("YAĞ").repeated(2000));

        const QJsonArray control = Parsed(Mutate(kTableAnswer, 1, Mutation::Control, 0));
        const QString s = Rows(control)[0].toArray()[1].toString();
        QVERIFY(s.startsWith(QChar(0x202E)) && s.contains(QChar(0)) && s.contains(u'\x1b') && s.contains(u"FR"));
        QCOMPARE(Rows(control)[0].toArray()[2].toString(), QStringLiteral("QUJD"));   // base64 left alone

        const QJsonArray notBase64 = Parsed(Mutate(kStreamAnswer, 1, Mutation::NotBase64, 0));
        QVERIFY(QByteArray::fromBase64Encoding(notBase64[1].toObject()["stream"].toString().toLatin1(),
                                               QByteArray::AbortOnBase64DecodingErrors)
                    .decodingStatus != QByteArray::Base64DecodingStatus::Ok);
    }

    // Nothing to bend: "count" instead, so the answer is never the real one.
    void fallsBackToCount()
    {
        const std::vector<QByteArray> plain = {"true"};
        for (Mutation m : {Mutation::ShortRow, Mutation::Half, Mutation::NotBase64, Mutation::Long, Mutation::Control,
                           Mutation::Extreme})
            QCOMPARE(Mutate(plain, 0, m, 0).size(), 2u);
        QCOMPARE(Mutate({}, -1, Mutation::Swap, 1).size(), 1u);
        for (const auto &[m, name] : Mutations())
            QCOMPARE(MutationByName(QString::fromLatin1(name)), std::optional<Mutation>(m));
        QVERIFY(!MutationByName(u"bogus"));
    }
};

QTEST_MAIN(TestStandinMutate)
#include "test_standin_mutate.moc"
