#include <QtTest>

#include <QImage>
#include <QTcpSocket>

#include "standinprocess.h"

// The web host: the site root, the picture page with its Content-Types, the request form and the
// set-up download, and its answers to requests it does not serve.
class TestStandinWeb : public QObject {
    Q_OBJECT

    StandinServer FServer;

    struct Reply {
        int Status = 0;
        QMap<QByteArray, QByteArray> Headers;  // lower-case names
        QByteArray Body;
    };

    // One HTTP exchange over a plain socket; the server closes the connection after its answer.
    Reply Fetch(const QByteArray &request)
    {
        Reply r;
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), FServer.WebPort());
        if (!s.waitForConnected(10000))
            return r;
        s.write(request);
        QByteArray all;
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(20000))
            all += s.readAll();
        all += s.readAll();
        const qsizetype end = all.indexOf("\r\n\r\n");
        if (end < 0)
            return r;
        const QList<QByteArray> lines = all.left(end).split('\n');
        r.Status = lines[0].split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            r.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        r.Body = all.mid(end + 4);
        return r;
    }

    Reply Get(const QByteArray &target) { return Fetch("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); }

private slots:
    void initTestCase() { QVERIFY2(FServer.Start(), qPrintable(FServer.LastError())); }

    void siteRoot()
    {
        const Reply r = Get("/");
        QCOMPARE(r.Status, 200);
        QCOMPARE(r.Headers.value("content-type"), QByteArray("text/html; charset=utf-8"));
        QCOMPARE(r.Headers.value("content-length").toInt(), r.Body.size());
        QVERIFY(QString::fromUtf8(r.Body).contains(QStringLiteral("Tolvar Otomotiv")));
    }

    void pictures()
    {
        // Every kind of answer the picture control knows is served for some stock.
        QMap<QByteArray, const char *> formats{{"image/jpeg", "JPEG"}, {"image/jpg", "JPEG"}, {"image/png", "PNG"}, {"image/bmp", "BMP"}};
        QSet<QByteArray> seen;
        int missing = 0;
        for (int stokno = 10001; stokno <= 10060; ++stokno) {
            const Reply r = Get("/resimgoster.ashx?id=" + QByteArray::number(stokno));
            if (r.Status == 404) {
                ++missing;  // a stock without a picture
                continue;
            }
            QCOMPARE(r.Status, 200);
            const QByteArray type = r.Headers.value("content-type");
            QVERIFY2(formats.contains(type), type.constData());
            QCOMPARE(r.Headers.value("content-length").toInt(), r.Body.size());
            QImage image;
            QVERIFY(image.loadFromData(r.Body, formats.value(type)));
            QCOMPARE(image.size(), QSize(480, 360));
            seen.insert(type);
        }
        QCOMPARE(seen.size(), 4);
        QVERIFY(missing > 0);
        // Something else than a stock with a picture is no picture.
        QCOMPARE(Get("/resimgoster.ashx?id=1").Status, 404);
        QCOMPARE(Get("/resimgoster.ashx?id=abc").Status, 400);
        QCOMPARE(Get("/resimgoster.ashx").Status, 400);
        // Page names are not case-sensitive, as on the original host.
        QCOMPARE(Get("/ResimGoster.ashx?id=1").Status, 404);
    }

    void requestForm()
    {
        Reply r = Get("/formmailgonder.aspx?carino=0&kullanici=%20&id=DEMO-PC-9");
        QCOMPARE(r.Status, 200);
        QCOMPARE(r.Headers.value("content-type"), QByteArray("text/html; charset=utf-8"));
        QVERIFY(r.Body.contains("Bilgisayar ID: <b>DEMO-PC-9</b>"));
        QVERIFY(r.Body.contains("<form"));
        // What comes in the address is shown as text, never as markup.
        r = Get("/formmailgonder.aspx?carino=0&kullanici=%20&id=%3Cscript%3Ealert(1)%3C/script%3E");
        QCOMPARE(r.Status, 200);
        QVERIFY(!r.Body.contains("<script>"));
        QVERIFY(r.Body.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
        // The form's own answer.
        r = Get("/formmailgonder.aspx?carino=0&kullanici=%20&id=X&gonder=1&firma=%C3%87EL%C4%B0K+OTO");
        QCOMPARE(r.Status, 200);
        QVERIFY(QString::fromUtf8(r.Body).contains(QStringLiteral("ÇELİK OTO için isteğiniz alındı")));
    }

    void setupDownload()
    {
        const Reply r = Get("/exe/TolvarSetup.exe");
        QCOMPARE(r.Status, 200);
        QCOMPARE(r.Headers.value("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(r.Headers.value("content-length").toInt(), 512 * 1024);
        QCOMPARE(r.Body.size(), 512 * 1024);
        QVERIFY(r.Body.startsWith("MZ"));
        QCOMPARE(Get("/exe/TolvarSetup.exe").Body, r.Body);  // the same file every time
        // HEAD: the headers only.
        const Reply head = Fetch("HEAD /exe/TolvarSetup.exe HTTP/1.1\r\n\r\n");
        QCOMPARE(head.Status, 200);
        QCOMPARE(head.Headers.value("content-length").toInt(), 512 * 1024);
        QVERIFY(head.Body.isEmpty());
    }

    void requestsNotServed_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown page") << QByteArray("GET /yok.aspx HTTP/1.1\r\n\r\n") << 404;
        QTest::newRow("post") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n") << 405;
        QTest::newRow("garbage") << QByteArray("hello\r\n\r\n") << 400;
        QTest::newRow("header too large") << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(20000, 'a') << 431;
    }
    void requestsNotServed()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QCOMPARE(Fetch(request).Status, status);
        QCOMPARE(Get("/").Status, 200);  // the host goes on
    }

    void cleanupTestCase() { QVERIFY2(FServer.Stop(), qPrintable(FServer.LastError())); }
};

QTEST_GUILESS_MAIN(TestStandinWeb)
#include "test_standin_web.moc"
