#include <QtTest>

#include "baglantiu.h"
#include "errors.h"
#include "mobilstokunit.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "standinprocess.h"

// The stand-in through the program's own connection and proxy: what the login and the request
// forms get, and how injected faults reach a caller.
class TestStandinClient : public QObject {
    Q_OBJECT

    StandinServer FServer;

    // Each test gets a fresh connection, opened against the environment exported in initTestCase.
    std::unique_ptr<TSQLConnection> Connect()
    {
        auto c = std::make_unique<TSQLConnection>();
        c->Open();
        return c;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FServer.ExportClientEnvironment();
    }
    void cleanup() { FServer.ClearFaults(); }

    void loginRecord()
    {
        auto con = Connect();
        TServerMethods1Client proxy(con->DBXConnection());
        const std::unique_ptr<TSonucBilgisi> b = proxy.BuyukGetir(QStringLiteral("DEMO-PC"));
        QVERIFY(b);
        QCOMPARE(b->Varmi(), true);
        QCOMPARE(b->Version(), 5);
        QCOMPARE(b->ADI(), QStringLiteral("BAYI"));
        QCOMPARE(b->SIFRE(), QStringLiteral("BAYI1"));
        QCOMPARE(b->AKTIF(), 1);
        QCOMPARE(b->MusteriTipi(), 0);
        QCOMPARE(b->CARINO(), 1001);
        QVERIFY(!b->CariAdi().isEmpty());
        QVERIFY(!b->SaticiAdi().isEmpty());

        // A computer id the server does not know still gets a record: Varmi is false and the
        // version is the same.
        const std::unique_ptr<TSonucBilgisi> unknown = proxy.BuyukGetir(QStringLiteral("BAŞKA-PC"));
        QVERIFY(unknown);
        QCOMPARE(unknown->Varmi(), false);
        QCOMPARE(unknown->Version(), 5);

        // The request form's customer record goes with the login record.
        const std::unique_ptr<TMobilCariBilgisi> cari = proxy.MobilCariBilgisiGetir(0, QStringLiteral("DEMO-PC"));
        QVERIFY(cari);
        QCOMPARE(cari->CARIADI(), b->CariAdi());
        QCOMPARE(cari->KULLANICIADI(), QStringLiteral("BAYI"));

        QCOMPARE(proxy.EchoString(QStringLiteral("Çağrı")), QStringLiteral("Çağrı"));
        // The reversal works on characters, not bytes, so the Turkish letters come back whole.
        QCOMPARE(proxy.ReverseString(QStringLiteral("Çağrı")), QStringLiteral("ırğaÇ"));
    }

    void errorsReachTheCaller()
    {
        auto con = Connect();
        {
            TServerMethods1Client proxy(con->DBXConnection());
            QVERIFY_THROWS_EXCEPTION(EServerError, proxy.VersiyonYaz(QStringLiteral("5")));
            // The check above proves that the call throws; this second call reads the message,
            // which the catch block alone would never check if nothing were thrown.
            try {
                proxy.VersiyonYaz(QStringLiteral("5"));
            } catch (const EServerError &e) {
                QCOMPARE(e.Message(), QStringLiteral("TServerMethods1.VersiyonYaz bu sunucuda desteklenmiyor"));
            }
        }
        // From here on BuyukGetir fails with this message until cleanup clears the fault.
        FServer.SetFault(QStringLiteral("BuyukGetir"), StandinFault::Error, QStringLiteral("Kayıt okunamadı"));
        TServerMethods1Client proxy(con->DBXConnection());
        try {
            proxy.BuyukGetir(QStringLiteral("DEMO-PC"));
            QFAIL("no error");
        } catch (const EServerError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Kayıt okunamadı"));
        }
    }

    void faultsAsTheCallerSeesThem()
    {
        auto con = Connect();
        FServer.SetFault(QStringLiteral("BuyukGetir"), StandinFault::NullResult);
        {
            TServerMethods1Client proxy(con->DBXConnection());
            // A null-result fault reaches the caller as an empty pointer, not as an exception.
            QVERIFY(!proxy.BuyukGetir(QStringLiteral("DEMO-PC")));
        }

        int stokno = 10001;
        int64_t size = 0;
        QByteArray picture;
        {
            TServerMethods1Client proxy(con->DBXConnection());
            // Searches upward for a stock with a picture. The loop's increment runs once more
            // after the hit, so stokno is stepped back: a size found at 10002 exits with 10003,
            // which becomes 10002 again.
            for (; size == 0; ++stokno)
                picture = proxy.ResimVer5(stokno, size);
            --stokno;
            QVERIFY(ReadServerStream(picture, size));
        }
        FServer.SetFault(QStringLiteral("ResimVer5"), StandinFault::WrongStreamSize);
        {
            TServerMethods1Client proxy(con->DBXConnection());
            const QByteArray again = proxy.ResimVer5(stokno, size);
            // The fault announces one byte more than the picture has, and ReadServerStream rejects
            // the pair.
            QCOMPARE(size, int64_t(picture.size()) + 1);
            QVERIFY(!ReadServerStream(again, size));
        }

        FServer.SetFault(QStringLiteral("EchoString"), StandinFault::Drop);
        TServerMethods1Client proxy(con->DBXConnection());
        // A dropped connection surfaces as a connection error, not a server error.
        QVERIFY_THROWS_EXCEPTION(EConnectionError, proxy.EchoString(QStringLiteral("a")));
    }

    void cleanupTestCase() { QVERIFY2(FServer.Stop(), qPrintable(FServer.LastError())); }
};

QTEST_GUILESS_MAIN(TestStandinClient)
#include "test_standin_client.moc"
