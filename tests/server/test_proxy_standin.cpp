// The proxy against the stand-in server: record arguments as the server logs them, a call that
// outlives its time-out followed by a fresh connection, and clones calling at the same time from
// worker threads.
#include "baglantiu.h"
#include "clientdataset.h"
#include "errors.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "standinprocess.h"

#include <QElapsedTimer>
#include <QtTest>
#include <thread>

namespace {

// A connection opened to the server that the environment names.
std::unique_ptr<TSQLConnection> Connect()
{
    auto c = std::make_unique<TSQLConnection>();
    c->Open();
    return c;
}

// The login record that the server keeps for the demo dealer's computer.
std::unique_ptr<TSonucBilgisi> Login()
{
    // The connection is dropped when Login returns; only the record that BuyukGetir gave back is
    // kept, owned by the caller.
    auto c = Connect();
    return TServerMethods1Client(c->DBXConnection()).BuyukGetir(QStringLiteral("DEMO-PC"));
}

}  // namespace

// One StandinServer serves every test: initTestCase starts it and exports the client environment,
// cleanup wipes the faults and the time-out variable after each test so neither leaks into the
// next, and cleanupTestCase stops it.
class TestProxyStandin : public QObject {
    Q_OBJECT

    StandinServer FServer;

private slots:
    void initTestCase()
    {
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        // Must run before any Connect, because Connect opens whatever server the environment
        // names.
        FServer.ExportClientEnvironment();
    }
    void cleanup()
    {
        FServer.ClearFaults();
        // lateAnswerIsNeverTakenForTheNextOne sets this to 300 ms; removing it keeps later tests
        // from running under that time-out.
        qunsetenv("TOLVAR_CALL_TIMEOUT_MS");
    }
    void cleanupTestCase() { QVERIFY2(FServer.Stop(), qPrintable(FServer.LastError())); }

    void recordArgumentsAsTheServerReadsThem()
    {
        const std::unique_ptr<TSonucBilgisi> login = Login();
        QVERIFY(login);
        TSonucBilgisi bilgi;
        // bilgi starts as a copy of the login record, so the CARINO comparison after the failed
        // call has a known value to match.
        bilgi.Kopyala(*login);
        // Cleared after the login so the log inspected below holds only the calls this test makes.
        FServer.ClearCallLog();
        // The search fails on purpose: what matters here is what arrived.
        FServer.SetFault(QStringLiteral("Tolvar"), StandinFault::Error, QStringLiteral("Arama kapalı"));

        auto c = Connect();
        TServerMethods1Client proxy(c->DBXConnection());
        try {
            proxy.Tolvar(QStringLiteral("FREN"), &bilgi);
            QFAIL("no error");
        } catch (const EServerError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Arama kapalı"));
        }
        QCOMPARE(bilgi.CARINO(), login->CARINO());  // the caller's copy is untouched

        FServer.SetFault(QStringLiteral("TusSonuclariVer"), StandinFault::Error, QStringLiteral("Kapalı"));
        // A null pointer sends the record argument as nil; its logged form is checked at the end
        // of the test.
        QVERIFY_THROWS_EXCEPTION(EServerError, proxy.TusSonuclariVer(nullptr));
        QVERIFY(c->Connected());  // server errors leave the connection usable
        QCOMPARE(proxy.EchoString(QStringLiteral("açık")), QStringLiteral("açık"));

        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("Tolvar"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].Inputs.size(), 2);
        QCOMPARE(calls[0].Inputs[0].toString(), QStringLiteral("FREN"));
        const QJsonObject record = calls[0].Inputs[1].toObject();
        QCOMPARE(record[QLatin1String("type")].toString(), QStringLiteral("baglantiu.TSonucBilgisi"));
        const QJsonObject fields = record[QLatin1String("fields")].toObject();
        // Every member of the record goes out, 20 in all, the same set that the fresh
        // TSonucBilgisi text lists in the record JSON test.
        QCOMPARE(fields.size(), 20);
        QCOMPARE(fields[QLatin1String("FCARINO")].toInt(), login->CARINO());
        QCOMPARE(fields[QLatin1String("FSIFRE")].toString(), login->SIFRE());

        // A nil record argument arrives as null.
        const QList<StandinCall> counters = FServer.Calls(QStringLiteral("TusSonuclariVer"));
        QCOMPARE(counters.size(), 1);
        QCOMPARE(counters[0].Inputs.size(), 1);
        QVERIFY(counters[0].Inputs[0].isNull());
    }

    void lateAnswerIsNeverTakenForTheNextOne()
    {
        // The 300 ms time-out is far below the 1500 ms delay, so the call must give up, and the
        // elapsed < 1400 check shows it did not simply wait for the late answer. Times = 1 delays
        // only the first ReverseString, so the one after reconnecting answers at once.
        qputenv("TOLVAR_CALL_TIMEOUT_MS", "300");
        StandinFault late;
        late.Operation = QStringLiteral("ReverseString");
        late.FaultKind = StandinFault::Delay;
        late.DelayMs = 1500;
        late.Times = 1;
        FServer.SetFault(late);

        auto c = Connect();
        {
            TServerMethods1Client proxy(c->DBXConnection());
            QElapsedTimer t;
            t.start();
            QVERIFY_THROWS_EXCEPTION(EConnectionError, proxy.ReverseString(QStringLiteral("geç")));
            QVERIFY(t.elapsed() < 1400);
        }
        // The timed-out connection is closed rather than reused, so the late reply to the first
        // ReverseString can never be read as the answer to a later call; on the reopened
        // connection Echo and Reverse each return their own answer.
        QVERIFY(!c->Connected());
        c->Open();
        TServerMethods1Client proxy(c->DBXConnection());
        QCOMPARE(proxy.EchoString(QStringLiteral("sıradaki")), QStringLiteral("sıradaki"));
        QCOMPARE(proxy.ReverseString(QStringLiteral("abc")), QStringLiteral("cba"));
    }

    void clonesOnWorkerThreads()
    {
        // bagc itself is never opened; only its clones are, each on its own thread.
        TSQLConnection bagc;
        constexpr int workers = 4;
        // Each worker writes only index i of these vectors, so sharing them by reference needs no
        // lock; they are read only after every join.
        std::vector<QString> answers(workers), errors(workers);
        std::vector<int64_t> sizes(workers, -1);
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i) {
            // The clone is made here and handed to the worker, which opens and uses it alone.
            std::shared_ptr<TSQLConnection> clone = bagc.CloneConnection();
            // The clone is captured by value, so its shared_ptr keeps the connection alive for the
            // worker after this loop iteration ends.
            threads.emplace_back([&, i, clone] {
                try {
                    clone->Open();
                    TServerMethods1Client proxy(clone->DBXConnection());
                    for (int k = 0; k < 20; ++k) {
                        answers[size_t(i)] = proxy.EchoString(QStringLiteral("iş parçacığı %1").arg(i));
                        int64_t boy = 0;
                        // 1 + k % 5 cycles the argument through 1 to 5 (k = 7 asks for 3); an
                        // empty picture skips the ReadServerStream check against boy.
                        const QByteArray picture = proxy.ResimVer5(1 + k % 5, boy);
                        if (!picture.isEmpty() && !ReadServerStream(picture, boy))
                            throw EConnectionError(QStringLiteral("resim boyu tutmuyor"));
                        sizes[size_t(i)] = boy;
                    }
                    clone->Close();
                } catch (const Exception &e) {
                    errors[size_t(i)] = e.Message();
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < workers; ++i) {
            QCOMPARE(errors[size_t(i)], QString());
            QCOMPARE(answers[size_t(i)], QStringLiteral("iş parçacığı %1").arg(i));
            QVERIFY(sizes[size_t(i)] >= 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestProxyStandin)
#include "test_proxy_standin.moc"
