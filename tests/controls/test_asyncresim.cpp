// The URL picture control against a local HTTP responder: which answers become the picture, which
// are ignored, and that late, slow, oversized, endless or abandoned transfers never reach the
// control; the decoding leaves the window's thread free.
#include "asyncresimu.h"
#include "endlesshttp.h"
#include "testgif.h"
#include "testjpeg.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Encodes the image into memory in the named format; if saving fails, the result is empty.
QByteArray Encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage Filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// One canned answer per path. Hold: the answer never comes (the socket stays open).
struct TRoute {
    int Status = 200;
    QByteArray ContentType;   // no header when empty
    QByteArray Body;
    // DelayMs holds a complete or cut answer back for this long after its request has been read.
    int DelayMs = 0;
    bool Hold = false;
    int TrickleMs = 0;   // > 0: the body goes out one byte at a time, one every TrickleMs
    int CutAt = -1;      // >= 0: only this many bytes of the body go out (the full length is announced)
    bool CloseAfterCut = true;   // then the connection is closed, or else it stays silent
};

// A minimal HTTP server on a free loopback port. It answers each request by its path's route,
// records every requested path in order, and sends 404 with an HTML body for a path with no route.
class THttpResponder : public QObject {
public:
    THttpResponder()
    {
        QVERIFY(FServer.listen(QHostAddress::LocalHost));
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = FServer.nextPendingConnection()) {
                // The responder owns its sockets, so they are deleted with it at the end of each
                // test.
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(s); });
            }
        });
    }
    QString Url(const QString &path) const
    {
        // The path is appended as it is, query included, and it is the key the route table is
        // searched with.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path);
    }
    void Route(const QString &path, const TRoute &route) { FRoutes[path] = route; }
    const QStringList &Requests() const { return FRequests; }

private:
    void Read(QTcpSocket *s)
    {
        // Bytes gather per socket until a blank line ends the header; the buffer is then cleared,
        // so a second request on the same connection is read afresh.
        QByteArray &buf = FBuffers[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        buf.clear();
        // The request target, query included, is matched exactly against the routes; a request
        // line with no target gives an empty path.
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        FRequests << path;
        const TRoute route = FRoutes.value(path, TRoute{404, "text/html", "<html>yok</html>"});
        // A held request is recorded but never answered, and its socket stays open until the
        // responder is destroyed.
        if (route.Hold)
            return;
        // Every status carries the same reason phrase, X.
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(route.Status) + " X\r\n";
        if (!route.ContentType.isEmpty())
            answer += "Content-Type: " + route.ContentType + "\r\n";
        // Content-Length always announces the full body, even when CutAt sends only part of it, so
        // a cut body is visibly incomplete.
        answer += "Content-Length: " + QByteArray::number(route.Body.size()) + "\r\nConnection: close\r\n\r\n";
        QPointer<QTcpSocket> socket(s);
        // A trickled answer sends the head at once and then one body byte per tick; DelayMs and
        // CutAt are not applied on this path.
        if (route.TrickleMs > 0) {
            s->write(answer);
            auto *timer = new QTimer(s);
            auto sent = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, s, [socket, timer, sent, body = route.Body] {
                if (*sent < body.size())
                    socket->write(body.mid((*sent)++, 1));
                else
                    timer->stop();
            });
            timer->start(route.TrickleMs);
            return;
        }
        // With CutAt 10 and a 30-byte body, the head still announces 30, but only 10 body bytes
        // follow.
        answer += route.CutAt >= 0 ? route.Body.left(route.CutAt) : route.Body;
        // The connection is closed after a whole answer, or after a cut one when CloseAfterCut is
        // set; otherwise it stays open and silent.
        const bool close = route.CutAt < 0 || route.CloseAfterCut;
        // The write is deferred through the event loop even when DelayMs is 0, and it is skipped
        // if the socket has gone in the meantime.
        QTimer::singleShot(route.DelayMs, this, [socket, answer, close] {
            if (socket) {
                socket->write(answer);
                if (close)
                    socket->disconnectFromHost();
            }
        });
    }

    QTcpServer FServer;
    QHash<QString, TRoute> FRoutes;
    QHash<QTcpSocket *, QByteArray> FBuffers;
    QStringList FRequests;
};

// A 5×5 white picture set in the control before a load, so that an answer which must be ignored
// can be checked by comparing the result with it.
const QImage kStart = Filled(5, 5, Qt::white);

} // namespace

class TestAsyncResim : public QObject {
    Q_OBJECT

    // Sets the address and waits until its answer has been handled.
    static void Load(TAsyncResim &control, const QString &url)
    {
        // The spy is attached before SetUrl, so a Finished emitted during the call is not missed;
        // each answer has five seconds.
        QSignalSpy finished(&control, &TAsyncResim::Finished);
        control.SetUrl(url);
        QVERIFY(finished.wait(5000));
    }

private slots:
    void startsSettled()
    {
        TAsyncResim control;
        // A new control starts stretched, proportional, centred and transparent, and with no
        // picture.
        QVERIFY(control.Stretch() && control.Proportional() && control.Center() && control.Transparent());
        QVERIFY(!control.HasPicture());
    }

    void emptyOrRepeatedUrlSendsNoRequest()
    {
        THttpResponder http;
        http.Route("/a.png", {200, "image/png", Encode(Filled(8, 6, Qt::red), "png")});
        TAsyncResim control;
        control.SetPicture(kStart);
        // An empty address starts no load.
        control.SetUrl(QString());
        QVERIFY(!control.IsLoading());
        Load(control, http.Url("/a.png"));
        QCOMPARE(control.Picture().size(), QSize(8, 6));
        // Setting the address already shown starts no load; the request list confirms that only
        // one request reached the server.
        control.SetUrl(http.Url("/a.png"));
        QVERIFY(!control.IsLoading());
        QTest::qWait(100);
        QCOMPARE(http.Requests(), QStringList{"/a.png"});
        // An empty address afterwards keeps the picture and asks nothing.
        control.SetUrl(QString());
        QTest::qWait(100);
        QCOMPARE(http.Requests().size(), 1);
        QCOMPARE(control.Picture().size(), QSize(8, 6));
    }

    void answers_data()
    {
        // The rows cover accepted types in any letter case, bodies whose real format differs from
        // the declared type, and error statuses. The status alone does not decide the outcome: a
        // 404 carrying a real PNG is still shown.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        const QImage red = Filled(12, 7, Qt::red);
        const QByteArray png = Encode(red, "png");
        const QByteArray jpeg = Encode(red, "jpeg");
        QTest::newRow("png") << 200 << QByteArray("image/png") << png << true;
        QTest::newRow("IMAGE/JPEG") << 200 << QByteArray("IMAGE/JPEG") << jpeg << true;
        QTest::newRow("jpg") << 200 << QByteArray("image/jpg") << jpeg << true;
        QTest::newRow("bmp") << 200 << QByteArray("image/bmp") << Encode(red, "bmp") << true;
        QTest::newRow("404 carrying a png") << 404 << QByteArray("image/png") << png << true;
        QTest::newRow("gif") << 200 << QByteArray("image/gif") << testsupport::EncodeGif(red) << false;
        QTest::newRow("gif body named png") << 200 << QByteArray("image/png") << testsupport::EncodeGif(red) << false;
        QTest::newRow("jpeg body named png") << 200 << QByteArray("image/png") << jpeg << false;
        QTest::newRow("broken body") << 200 << QByteArray("image/png") << QByteArray("not a picture") << false;
        QTest::newRow("empty body") << 200 << QByteArray("image/png") << QByteArray() << false;
        // A parameter after the type gets the answer refused, so the content type is compared as a
        // whole.
        QTest::newRow("parameter after type") << 200 << QByteArray("image/png; charset=x") << png << false;
        QTest::newRow("html page") << 500 << QByteArray("text/html") << QByteArray("<html/>") << false;
        QTest::newRow("no content type") << 200 << QByteArray() << png << false;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        THttpResponder http;
        // The route key includes the query, matching the target the control sends.
        http.Route("/resimgoster.ashx?id=7", {status, contentType, body});
        TAsyncResim control;
        control.SetPicture(kStart);
        QSignalSpy changed(&control, &TImage::Changed);
        Load(control, http.Url("/resimgoster.ashx?id=7"));
        QCOMPARE(http.Requests().size(), 1);
        if (shown) {
            QCOMPARE(control.Picture().size(), QSize(12, 7));
            // The pixel check confirms that the decoded picture is the red one, not just a picture
            // of the right size.
            QCOMPARE(QColor(control.Picture().pixel(6, 3)).red() > 200, true);
            // Changed fires once for an accepted picture and not at all for a refused one.
            QCOMPARE(changed.count(), 1);
        } else {
            QCOMPARE(control.Picture(), kStart);
            QCOMPARE(changed.count(), 0);
        }
    }

    void brokenTransfersAreNotShown_data()
    {
        // A body that stopped on the way may still decode (a JPEG decoder fills in what is
        // missing): only a transfer that completed is shown.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("shown");
        // A varying pixel pattern keeps the encoded files from being trivially small, so a cut at
        // two thirds or at half falls inside the image data.
        QImage noisy(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                noisy.setPixel(x, y, qRgb(200 + (x * 7 + y) % 56, (x * y) & 63, (x ^ y) & 63));
        const QByteArray jpeg = Encode(noisy, "jpeg");
        const QByteArray png = Encode(noisy, "png");
        QTest::newRow("jpeg, connection closed mid-body") << 200 << QByteArray("image/jpeg") << jpeg
                                                          << int(jpeg.size() * 2 / 3) << true << false;
        QTest::newRow("jpeg, silent mid-body past the time-out") << 200 << QByteArray("image/jpeg") << jpeg
                                                                 << int(jpeg.size() * 2 / 3) << false << false;
        QTest::newRow("404 jpeg, connection closed mid-body") << 404 << QByteArray("image/jpeg") << jpeg
                                                              << int(jpeg.size() * 2 / 3) << true << false;
        QTest::newRow("png, connection closed mid-body") << 200 << QByteArray("image/png") << png
                                                         << int(png.size() / 2) << true << false;
        // The complete answers, for comparison: an error status with a whole body still shows.
        QTest::newRow("whole jpeg") << 200 << QByteArray("image/jpeg") << jpeg << -1 << true << true;
        QTest::newRow("404 whole jpeg") << 404 << QByteArray("image/jpeg") << jpeg << -1 << true << true;
        QTest::newRow("500 whole png") << 500 << QByteArray("image/png") << png << -1 << true << true;
    }
    void brokenTransfersAreNotShown()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, cutAt);
        QFETCH(bool, closed);
        QFETCH(bool, shown);
        THttpResponder http;
        TRoute route{status, contentType, body};
        route.CutAt = cutAt;
        route.CloseAfterCut = closed;
        http.Route("/resimgoster.ashx?id=9", route);
        TAsyncResim control;
        control.SetPicture(kStart);
        // 500 ms bounds the silent row; the rows whose connection is closed end sooner.
        control.SetTransferTimeout(500);
        QSignalSpy changed(&control, &TImage::Changed);
        Load(control, http.Url("/resimgoster.ashx?id=9"));
        // Whether the transfer completed, was cut or timed out, the control must be idle once
        // Finished has fired.
        QVERIFY(!control.IsLoading());
        if (shown) {
            QCOMPARE(control.Picture().size(), QSize(64, 64));
            QCOMPARE(changed.count(), 1);
        } else {
            QCOMPARE(control.Picture(), kStart);
            QCOMPARE(changed.count(), 0);
        }
    }

    void slowEarlierAnswerDoesNotReplaceNewerPicture()
    {
        THttpResponder http;
        // The slow route answers after 400 ms; the fast one answers at once.
        http.Route("/slow", {200, "image/png", Encode(Filled(20, 10, Qt::red), "png"), 400});
        http.Route("/fast", {200, "image/png", Encode(Filled(30, 30, Qt::blue), "png")});
        TAsyncResim control;
        control.SetUrl(http.Url("/slow"));
        // Waits until the slow request has reached the server, so the fast request is really the
        // newer one.
        QTRY_COMPARE(http.Requests().size(), 1);
        Load(control, http.Url("/fast"));
        QCOMPARE(control.Picture().size(), QSize(30, 30));
        // 700 ms lets the 400 ms answer arrive; the picture must still be the fast answer's 30×30.
        QTest::qWait(700);   // well past the slow answer
        QCOMPARE(control.Picture().size(), QSize(30, 30));
        // The slow request is not repeated, and no other request is made.
        QCOMPARE(http.Requests(), (QStringList{"/slow", "/fast"}));
    }

    void transferTimesOut()
    {
        THttpResponder http;
        TRoute hold;
        hold.Hold = true;
        http.Route("/hang", hold);
        TAsyncResim control;
        control.SetPicture(kStart);
        // The answer is held, so Load's five-second wait succeeds only because the 200 ms time-out
        // ends the transfer.
        control.SetTransferTimeout(200);
        Load(control, http.Url("/hang"));
        QVERIFY(!control.IsLoading());
        QCOMPARE(control.Picture(), kStart);
    }

    void tricklingTransferStillTimesOut()
    {
        // Bytes that keep coming, slowly, do not keep a transfer alive past its time-out.
        THttpResponder http;
        // At 100 ms per byte, a body of more than 50 bytes takes over five seconds; the 400 ms
        // time-out must end the transfer long before that.
        TRoute trickle{200, "image/png", Encode(Filled(12, 7, Qt::red), "png")};
        trickle.TrickleMs = 100;
        QVERIFY(trickle.Body.size() > 50);
        http.Route("/trickle.png", trickle);
        TAsyncResim control;
        control.SetPicture(kStart);
        control.SetTransferTimeout(400);
        QElapsedTimer clock;
        clock.start();
        Load(control, http.Url("/trickle.png"));
        // The three-second bound shows that the time-out runs from the start of the transfer, not
        // from the last byte received.
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(!control.IsLoading());
        QCOMPARE(control.Picture(), kStart);
    }

    void oversizedBodyIsAbandoned()
    {
        THttpResponder http;
        // The varying pixels keep the PNG above 4000 bytes, as the check below confirms.
        QImage noisy(200, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                noisy.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * y) & 255, (x ^ y) & 255));
        const QByteArray png = Encode(noisy, "png");
        QVERIFY(png.size() > 4000);
        http.Route("/big.png", {200, "image/png", png});
        TAsyncResim control;
        control.SetPicture(kStart);
        // A body larger than 4000 bytes must be given up, leaving the start picture in place.
        control.SetMaxBodySize(4000);
        Load(control, http.Url("/big.png"));
        QCOMPARE(control.Picture(), kStart);
    }

    // A body that never ends is cut where its bytes arrive: while the window's thread is busy
    // elsewhere, the network thread does not read on without limit.
    void endlessBodyIsCutWhereItArrives()
    {
        // The cap is 1 MiB of body.
        constexpr qint64 cap = 1024 * 1024;
        testsupport::TEndlessHttp http;
        TAsyncResim control;
        control.SetPicture(kStart);
        control.SetMaxBodySize(cap);
        QSignalSpy finished(&control, &TAsyncResim::Finished);
        control.SetUrl(http.Url());
        // Waits for the first bytes, so the transfer is under way before the window's thread is
        // blocked.
        QTRY_VERIFY(http.Written() > 0);
        QThread::msleep(1500);   // a long piece of work on the window's thread
        // The cap may already have been reached while the loop turned above, on a fast machine.
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
        QVERIFY(!control.IsLoading());
        // The endless server must see the connection end once the control has given up.
        QTRY_VERIFY(http.Gone());
        qInfo("%lld KB sent for a cap of %lld KB", http.Written() >> 10, cap >> 10);
        // What the connection's buffers hold comes on top of the cap, and nothing more.
        QVERIFY2(http.Written() < cap + 32 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MB sent").arg(http.Written() >> 20)));
        QCOMPARE(control.Picture(), kStart);
    }

    // The body is decoded off the window's thread: a picture that takes long to decode, or one
    // refused by the decoding bounds, never holds the window's event loop still.
    void decodingLeavesTheWindowFree_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QSize>("shown");
        // A 4000×4000 picture that is slow to decode; this row expects it to be shown at full
        // size.
        QImage large(4000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x)
                large.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
        QTest::newRow("large png") << QByteArray("image/png") << Encode(large, "png") << QSize(4000, 4000);
        // A JPEG with 20000 scans is expected to be refused; the invalid QSize makes the check
        // below expect the start picture's size.
        QTest::newRow("jpeg of 20000 scans") << QByteArray("image/jpeg") << testsupport::ManyScanJpeg(2048, 20000)
                                             << QSize();
    }
    void decodingLeavesTheWindowFree()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QSize, shown);
        THttpResponder http;
        http.Route("/resim", {200, contentType, body});
        TAsyncResim control;
        control.SetPicture(kStart);
        QElapsedTimer clock;
        qint64 last = 0, gap = 0;
        QTimer ticker;
        // The 10 ms ticker records the longest gap between its ticks; decoding on the window's
        // thread would show up as one long gap.
        connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        ticker.start(10);
        Load(control, http.Url("/resim"));
        ticker.stop();
        gap = std::max(gap, clock.elapsed() - last);   // up to the end of the load
        // A gap of 100 ms or more fails the row.
        QVERIFY2(gap < 100, qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(gap)));
        QCOMPARE(control.Picture().size(), shown.isValid() ? shown : kStart.size());
    }

    void unreachableHostLeavesPicture()
    {
        // Takes a port that was free a moment ago and closes it again, so the connection attempt
        // is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        TAsyncResim control;
        control.SetPicture(kStart);
        Load(control, QStringLiteral("http://127.0.0.1:%1/x.png").arg(port));
        QCOMPARE(control.Picture(), kStart);
    }

    void destroyedMidTransfer()
    {
        THttpResponder http;
        http.Route("/slow", {200, "image/png", Encode(Filled(20, 10, Qt::red), "png"), 200});
        TRoute hold;
        hold.Hold = true;
        http.Route("/hang", hold);
        // One control is deleted while its answer is due after 200 ms, the other while its answer
        // never comes; neither case may crash or send another request.
        for (const char *path : {"/slow", "/hang"}) {
            QWidget parent;
            auto *control = new TAsyncResim(&parent);
            control->SetUrl(http.Url(QString::fromLatin1(path)));
            QTRY_VERIFY(http.Requests().contains(QString::fromLatin1(path)));
            delete control;
            QTest::qWait(400);   // the slow answer arrives after the control is gone
        }
        // Two requests in all show that nothing was retried after a control was deleted.
        QCOMPARE(http.Requests().size(), 2);
    }
};

QTEST_MAIN(TestAsyncResim)
#include "test_asyncresim.moc"
