#include <QtTest>

#include "rawclient.h"
#include "standinprocess.h"
#include "standintest.h"

using namespace standintest;

// Fault injection: each kind, from the faults file (the test helper) and from the control
// operation, for calls and for the opening handshake.
class TestStandinFaults : public QObject {
    Q_OBJECT

    StandinServer FServer;

    // Sets a fault through the faults file (viaControl false) or the control operation.
    void Set(bool viaControl, const QString &op, StandinFault::Kind kind, const QString &message = {}, int delay = 0,
             int times = 0, qint64 size = -1)
    {
        StandinFault f;
        f.Operation = op;
        f.FaultKind = kind;
        // An empty message leaves Message as StandinFault sets it.
        if (!message.isEmpty())
            f.Message = message;
        f.DelayMs = delay;
        f.Times = times;
        f.AnnouncedSize = size;
        if (!viaControl) {
            FServer.SetFault(f);
            return;
        }
        // The control call goes over a separate connection with its own handshake, so no test
        // connection sees it. An empty result array means the fault was accepted; value_or turns a
        // missing answer into empty text, which fails the comparison.
        RawClient control;
        QVERIFY(control.Open(FServer.Port()));
        QCOMPARE(control.Ask(RawClient::ExecutePayload(QStringLiteral("TStandinControl.SetFault"), {f.ToJson()})).value_or(""),
                 QByteArray(R"({"result":[]})"));
    }

    // Clears through both routes, since a test may have used either.
    void ClearAll()
    {
        FServer.ClearFaults();
        RawClient control;
        QVERIFY(control.Open(FServer.Port()));
        QCOMPARE(control.Ask(RawClient::ExecutePayload(QStringLiteral("TStandinControl.ClearFaults"), {})).value_or(""),
                 QByteArray(R"({"result":[]})"));
    }

    static void Sources()
    {
        // Every test whose _data function calls Sources runs twice, once for each row.
        QTest::addColumn<bool>("viaControl");
        QTest::newRow("faults file") << false;
        QTest::newRow("control operation") << true;
    }

private slots:
    void initTestCase() { QVERIFY2(FServer.Start({QStringLiteral("--test-control")}), qPrintable(FServer.LastError())); }
    void cleanup() { ClearAll(); }

    void error_data() { Sources(); }
    void error()
    {
        QFETCH(bool, viaControl);
        Set(viaControl, QStringLiteral("BuyukGetir"), StandinFault::Error, QStringLiteral("Veritabanı meşgul"));
        RawClient c;
        QVERIFY(c.Open(FServer.Port()));
        // An Error fault turns the answer into an error object holding exactly the message.
        QCOMPARE(c.Call(QStringLiteral("BuyukGetir"), {QStringLiteral("DEMO-PC")}),
                 (QJsonObject{{QStringLiteral("error"), QStringLiteral("Veritabanı meşgul")}}));
        // Other operations are untouched; the failed call is logged all the same.
        QCOMPARE(c.Call(QStringLiteral("EchoString"), {QStringLiteral("a")}).value(QStringLiteral("result")).toArray(),
                 QJsonArray{QStringLiteral("a")});
        // The call log still holds BuyukGetir even though the call answered with an error.
        QVERIFY(!FServer.Calls(QStringLiteral("BuyukGetir")).isEmpty());
    }

    void delayKeepsOtherConnectionsGoing_data() { Sources(); }
    void delayKeepsOtherConnectionsGoing()
    {
        QFETCH(bool, viaControl);
        Set(viaControl, QStringLiteral("BuyukGetir"), StandinFault::Delay, {}, 2000);
        RawClient slow, quick;
        QVERIFY(slow.Open(FServer.Port()));
        QVERIFY(quick.Open(FServer.Port()));
        QElapsedTimer t;
        t.start();
        // Only sent: the slow answer is left unread while the quick connection makes its call.
        QVERIFY(slow.Send(RawClient::ExecutePayload(QStringLiteral("TServerMethods1.BuyukGetir"), {QStringLiteral("DEMO-PC")})));
        // While the slow call waits, another connection is served at once.
        QCOMPARE(quick.Call(QStringLiteral("ReverseString"), {QStringLiteral("ab")}).value(QStringLiteral("result")).toArray(),
                 QJsonArray{QStringLiteral("ba")});
        // The quick answer came within the two-second delay, and the slow connection still had
        // nothing to read.
        QVERIFY(t.elapsed() < 2000);
        QVERIFY(!slow.Socket.bytesAvailable());
        const auto late = slow.Read();
        QVERIFY(late);
        // Read waits up to its 20-second default. The answer must not arrive before the delay has
        // run out, and it is still the full login record.
        QVERIFY(t.elapsed() >= 2000);
        QCOMPARE(Shape(ResultRaw(*late, 0)).Type, QStringLiteral("baglantiu.TSonucBilgisi"));
    }

    void nullRecord_data() { Sources(); }
    void nullRecord()
    {
        QFETCH(bool, viaControl);
        Set(viaControl, QStringLiteral("BuyukGetir"), StandinFault::NullResult);
        RawClient c;
        QVERIFY(c.Open(FServer.Port()));
        QByteArray raw;
        c.Call(QStringLiteral("BuyukGetir"), {QStringLiteral("DEMO-PC")}, &raw);
        // The exact bytes: one null entry in the result array.
        QCOMPARE(raw, QByteArray(R"({"result":[null]})"));
    }

    void wrongStreamSize_data()
    {
        Sources();
    }
    void wrongStreamSize()
    {
        QFETCH(bool, viaControl);
        RawClient c;
        QVERIFY(c.Open(FServer.Port()));
        // A stock with a picture.
        int stokno = 10001;
        qint64 trueSize = 0;
        // Searches stocks 10001 to 10049 at most; result[0] holds the picture's size. The step
        // back undoes the increment that follows the hit.
        for (; stokno < 10050 && trueSize == 0; ++stokno)
            trueSize = qint64(c.Call(QStringLiteral("ResimVer5"), {stokno}).value(QStringLiteral("result")).toArray()[0].toDouble());
        --stokno;
        QVERIFY(trueSize > 0);

        Set(viaControl, QStringLiteral("ResimVer5"), StandinFault::WrongStreamSize);
        QJsonArray result = c.Call(QStringLiteral("ResimVer5"), {stokno}).value(QStringLiteral("result")).toArray();
        // With AnnouncedSize left at -1, the announced size is one more than the picture, while
        // the base64 stream in result[1] still decodes to the true size.
        QCOMPARE(qint64(result[0].toDouble()), trueSize + 1);
        QCOMPARE(qint64(QByteArray::fromBase64(result[1].toObject().value(QStringLiteral("stream")).toString().toLatin1()).size()),
                 trueSize);

        // AnnouncedSize 10 sets the announced size directly.
        Set(viaControl, QStringLiteral("ResimVer5"), StandinFault::WrongStreamSize, {}, 0, 0, 10);
        result = c.Call(QStringLiteral("ResimVer5"), {stokno}).value(QStringLiteral("result")).toArray();
        QCOMPARE(result[0].toInt(), 10);
    }

    void dropMidAnswer_data() { Sources(); }
    void dropMidAnswer()
    {
        QFETCH(bool, viaControl);
        Set(viaControl, QStringLiteral("BuyukGetir"), StandinFault::Drop);
        RawClient c;
        QVERIFY(c.Open(FServer.Port()));
        QVERIFY(c.Send(RawClient::ExecutePayload(QStringLiteral("TServerMethods1.BuyukGetir"), {QStringLiteral("DEMO-PC")})));
        // No complete frame arrives within three seconds, and then the server must close the
        // connection.
        QVERIFY(!c.Read(3000));   // never a whole answer
        QVERIFY(c.WaitClosed());
        // More than four bytes reached the reader, so something was sent before the close.
        QVERIFY(c.Reader.Buffered() > 4);  // part of it did come
        // The server carries on.
        RawClient next;
        QVERIFY(next.Open(FServer.Port()));
        QCOMPARE(next.Call(QStringLiteral("EchoString"), {QStringLiteral("a")}).value(QStringLiteral("result")).toArray(),
                 QJsonArray{QStringLiteral("a")});
    }

    void timesCountsCalls_data() { Sources(); }
    void timesCountsCalls()
    {
        QFETCH(bool, viaControl);
        // Times 2: the first two calls get the error, and the third is served normally.
        Set(viaControl, QStringLiteral("EchoString"), StandinFault::Error, QStringLiteral("bir kez"), 0, 2);
        RawClient c;
        QVERIFY(c.Open(FServer.Port()));
        QCOMPARE(c.Call(QStringLiteral("EchoString"), {QStringLiteral("a")}).value(QStringLiteral("error")).toString(), QStringLiteral("bir kez"));
        QCOMPARE(c.Call(QStringLiteral("EchoString"), {QStringLiteral("a")}).value(QStringLiteral("error")).toString(), QStringLiteral("bir kez"));
        QCOMPARE(c.Call(QStringLiteral("EchoString"), {QStringLiteral("a")}).value(QStringLiteral("result")).toArray(),
                 QJsonArray{QStringLiteral("a")});
    }

    void connectFaults()
    {
        // A refused handshake.
        FServer.SetFault(QStringLiteral("connect"), StandinFault::Error, QStringLiteral("Sunucu bakımda"));
        // Only the TCP connect, so the handshake can be sent by hand and its refusal read as an
        // error object.
        RawClient refused;
        QVERIFY(refused.Connect(FServer.Port()));
        QCOMPARE(refused.Ask(R"({"connect":{"context":"datasnap/","class":"TServerMethods1","protocol":1}})").value_or(""),
                 QByteArray(R"({"error":"Sunucu bakımda"})"));
        // A slow handshake.
        FServer.SetFault(QStringLiteral("connect"), StandinFault::Delay, QString(), 800);
        RawClient slow;
        QElapsedTimer t;
        t.start();
        // Open succeeding shows that the Delay fault replaced the refusal set on the same
        // operation; the handshake must take at least the 800 ms.
        QVERIFY(slow.Open(FServer.Port()));
        QVERIFY(t.elapsed() >= 800);
        // A handshake cut off.
        FServer.SetFault(QStringLiteral("connect"), StandinFault::Drop);
        RawClient dropped;
        QVERIFY(dropped.Connect(FServer.Port()));
        // The handshake goes out, the server closes without answering, and afterwards nothing is
        // left to read.
        QVERIFY(dropped.Send(R"({"connect":{"context":"datasnap/","class":"TServerMethods1","protocol":1}})"));
        QVERIFY(dropped.WaitClosed());
        QVERIFY(!dropped.Read(100));
    }

    void badFaultDefinitions()
    {
        RawClient control;
        QVERIFY(control.Open(FServer.Port()));
        // An unknown kind is refused, and its name appears in the message.
        QCOMPARE(control.Ask(RawClient::ExecutePayload(QStringLiteral("TStandinControl.SetFault"), {QJsonObject{{"operation", "EchoString"}, {"kind", "explode"}}}))
                     .value_or(""),
                 QByteArray(R"({"error":"Bilinmeyen hata türü: explode"})"));
        // A fault without an operation is refused; the expected text is that JSON, with the quotes
        // around operation escaped.
        QCOMPARE(control.Ask(RawClient::ExecutePayload(QStringLiteral("TStandinControl.SetFault"), {QJsonObject{{"kind", "error"}}}))
                     .value_or(""),
                 QByteArray("{\"error\":\"Hata tanımında \\\"operation\\\" yok\"}"));
        // A broken faults file is reported and ignored.
        QFile file(FServer.FaultsPath());
        // Overwrites the faults file with text that is not JSON. The next call must still be
        // served, and the server's output must report the unreadable file.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{not json");
        file.close();
        QCOMPARE(control.Call(QStringLiteral("EchoString"), {QStringLiteral("a")}).value(QStringLiteral("result")).toArray(),
                 QJsonArray{QStringLiteral("a")});
        QVERIFY(FServer.Output().contains(QStringLiteral("hata dosyası okunamadı")));
    }

    void cleanupTestCase() { QVERIFY2(FServer.Stop(), qPrintable(FServer.LastError())); }
};

QTEST_GUILESS_MAIN(TestStandinFaults)
#include "test_standin_faults.moc"
