#include <QtTest>

#include "rawclient.h"
#include "standinprocess.h"

#include <QtEndian>

// Bad input on one connection ends only that connection: the others, opened at the same time,
// go on being served, and the server still stops cleanly.
class TestStandinRobustness : public QObject {
    Q_OBJECT

    StandinServer FServer;

    // Builds the length prefix that SendRaw needs because it sends bytes unchanged. For example, 7
    // becomes 00 00 00 07.
    static QByteArray Length(quint32 n)
    {
        QByteArray b(4, '\0');
        qToBigEndian(n, b.data());
        return b;
    }

private slots:
    // If Start fails, no test can run, so the server's last error is reported.
    void initTestCase() { QVERIFY2(FServer.Start(), qPrintable(FServer.LastError())); }

    // When clientLeaves is false, the server is expected to close the bad connection. When it is
    // true, the client aborts mid-frame itself.
    void badInputDropsOnlyItsConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("clientLeaves");
        const QByteArray notJson = "this is not json";
        QTest::newRow("not JSON") << Length(quint32(notJson.size())) + notJson << false;
        QTest::newRow("JSON but not an object") << Length(7) + QByteArray("[1,2,3]") << false;
        // The length covers both objects, so the second object is extra text after the first.
        QTest::newRow("text after the object") << Length(4) + QByteArray("{}{}") << false;
        QTest::newRow("zero length") << Length(0) << false;
        // The announced length is 268435457, but only a few bytes follow, so a close here must
        // come from the header alone.
        QTest::newRow("oversized announced length") << Length(256u * 1024 * 1024 + 1) + QByteArray("{\"execute\":") << false;
        // The frame announces 200 bytes, but far fewer are sent before the abort.
        QTest::newRow("client leaves mid-request") << Length(200) + QByteArray("{\"execute\":{\"TServerMethods1.Ec") << true;
    }
    void badInputDropsOnlyItsConnection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, clientLeaves);
        // Several connections open at once; each has a call in flight around the bad one.
        std::vector<std::unique_ptr<RawClient>> good;
        for (int i = 0; i < 5; ++i) {
            good.push_back(std::make_unique<RawClient>());
            QVERIFY(good.back()->Open(FServer.Port()));
        }
        RawClient bad;
        QVERIFY(bad.Open(FServer.Port()));
        // The good calls are sent before the bad bytes, so they are in flight while the bad
        // connection fails.
        for (size_t i = 0; i < good.size(); ++i)
            QVERIFY(good[i]->Send(RawClient::ExecutePayload(QStringLiteral("TServerMethods1.EchoString"),
                                                            {QStringLiteral("önce %1").arg(i)})));
        QVERIFY(bad.SendRaw(bytes));
        if (clientLeaves)
            bad.Socket.abort();
        else
            QVERIFY(bad.WaitClosed());
        // Each good connection first reads its pending answer and then makes a new call, which
        // proves the connection is still served.
        for (size_t i = 0; i < good.size(); ++i) {
            const auto answer = good[i]->Read();
            QVERIFY(answer);
            QCOMPARE(QJsonDocument::fromJson(*answer).object().value(QStringLiteral("result")).toArray(),
                     QJsonArray{QStringLiteral("önce %1").arg(i)});
            QCOMPARE(good[i]->Call(QStringLiteral("ReverseString"), {QStringLiteral("sonra")}).value(QStringLiteral("result")).toArray(),
                     QJsonArray{QStringLiteral("arnos")});
        }
        // A connection opened after the failure must also be accepted.
        RawClient fresh;
        QVERIFY(fresh.Open(FServer.Port()));
        QCOMPARE(fresh.Call(QStringLiteral("EchoString"), {QStringLiteral("yeni")}).value(QStringLiteral("result")).toArray(),
                 QJsonArray{QStringLiteral("yeni")});
    }

    void halfSentFrameDoesNotHoldOthers()
    {
        // A client that stops in the middle of a frame keeps its connection waiting, nobody else.
        RawClient stalled;
        QVERIFY(stalled.Open(FServer.Port()));
        // The frame announces 100 bytes, but only 11 are sent.
        QVERIFY(stalled.SendRaw(Length(100) + QByteArray("{\"execute\":")));
        RawClient other;
        QVERIFY(other.Open(FServer.Port()));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(other.Call(QStringLiteral("EchoString"), {QString::number(i)}).value(QStringLiteral("result")).toArray(),
                     QJsonArray{QString::number(i)});
        // The rest of the frame arrives later and is answered.
        const QByteArray rest = R"({"TServerMethods1.EchoString":["x"]}})";
        const QByteArray payload = "{\"execute\":" + rest;
        // The rest is padded with spaces so the frame totals exactly 100 bytes. The test expects
        // trailing whitespace to be accepted, unlike the second object in the earlier row.
        QVERIFY(stalled.SendRaw(QByteArray(rest).append(QByteArray(100 - payload.size(), ' '))));
        // value_or makes a missing answer compare as an empty array rather than crash.
        QCOMPARE(stalled.Read().value_or(""), QByteArray(R"({"result":["x"]})"));
    }

    void manyConnectionsAtOnce()
    {
        // Calls go out on every connection before any answer is read.
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < 24; ++i) {
            clients.push_back(std::make_unique<RawClient>());
            QVERIFY(clients.back()->Open(FServer.Port()));
        }
        for (int round = 0; round < 3; ++round) {
            for (size_t i = 0; i < clients.size(); ++i)
                QVERIFY(clients[i]->Send(RawClient::ExecutePayload(QStringLiteral("TServerMethods1.BuyukGetir"),
                                                                   {i % 2 ? QStringLiteral("DEMO-PC-1") : QStringLiteral("DEMO-PC")})));
            for (size_t i = 0; i < clients.size(); ++i) {
                const auto answer = clients[i]->Read();
                QVERIFY(answer);
                const QJsonObject f = QJsonDocument::fromJson(*answer).object().value(QStringLiteral("result")).toArray()[0]
                                          .toObject().value(QStringLiteral("fields")).toObject();
                // A swapped answer between connections would show the other FADI.
                QCOMPARE(f.value(QStringLiteral("FADI")).toString(), i % 2 ? QStringLiteral("TEMSILCI") : QStringLiteral("BAYI"));
            }
        }
    }

    // Stop must succeed after every bad connection.
    void cleanupTestCase() { QVERIFY2(FServer.Stop(), qPrintable(FServer.LastError())); }
};

QTEST_GUILESS_MAIN(TestStandinRobustness)
#include "test_standin_robustness.moc"
