// The one way a window waits for work it cannot go on without (a server call, the stock picture's
// decode): the event loop keeps turning, what the user types into the windows that were on screen
// is dropped instead of being handled after the wait, and a question that comes up during the wait
// takes what is typed into it.
#include "beklesinu.h"
#include "common/servercall.h"
#include "errors.h"
#include "picturedecode.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "utils.h"

#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

// A picture large enough that its decode takes a while (tens of milliseconds and more).
QByteArray SlowPicture()
{
    QImage image(3000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

}  // namespace

class TestServerCall : public QObject {
    Q_OBJECT
private slots:
    void decodeWaitKeepsTheLoopTurningAndDropsInput()
    {
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QString typedIntoQuestion;
        const QByteArray slow = SlowPicture();
        QElapsedTimer clock;
        qint64 last = 0, gap = 0;
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            gap = std::max(gap, now - last);
            last = now;
            if (++ticks == 2)
                QTest::keyClicks(&edit, QStringLiteral("abc"));
            if (ticks == 3) {
                QDialog question;
                question.setModal(true);
                auto *answer = new QLineEdit(&question);
                question.show();
                QTest::keyClicks(answer, QStringLiteral("evet"));
                typedIntoQuestion = answer->text();
            }
        });
        ticker.start(10);
        clock.start();
        QImage picture;
        RunWhileWaiting([&] { picture = DecodePicture(slow, "png"); });
        const qint64 waited = clock.elapsed();
        ticker.stop();
        gap = std::max(gap, waited - last);   // up to the end of the wait
        QCOMPARE(picture.size(), QSize(3000, 3000));
        QVERIFY2(ticks >= 3, qPrintable(QStringLiteral("the decode took %1 ms, too short to tell").arg(waited)));
        QVERIFY2(gap < 100, qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(gap)));
        QCOMPARE(edit.text(), QString());
        QCOMPARE(typedIntoQuestion, QStringLiteral("evet"));
        // Once the wait is over, typing reaches the window again.
        QTest::keyClicks(&edit, QStringLiteral("x"));
        QCOMPARE(edit.text(), QStringLiteral("x"));
    }

    // A background completion that comes due during a wait runs after it, not inside it (where it
    // could call the server on the connection that waits, or open a window over the call); it
    // does run once the wait is over.
    void aCompletionWaitsForTheEndOfTheWait()
    {
        bool waiting = false, ranDuringTheWait = false;
        int ran = 0;
        CreateAwait([] {})->Await([&] {
            ranDuringTheWait = waiting;
            ++ran;
        });
        waiting = true;
        RunWhileWaiting([] { QThread::msleep(400); });
        waiting = false;
        QCOMPARE(ran, 0);
        QTRY_COMPARE(ran, 1);
        QVERIFY(!ranDuringTheWait);
    }

    // A connection that waits for a call further down is not opened again from a handler that
    // runs during that wait: no retries, and the user reads that the connection is busy, not that
    // the server cannot be reached.
    void aBusyConnectionIsNotCalledUnreachable()
    {
        TRecordingUi ui;
        QTcpServer silent;   // takes the connection and never answers the handshake
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        TSQLConnection conn;
        conn.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        conn.SetParam(QStringLiteral("Port"), QString::number(silent.serverPort()));
        bool opened = true;
        qint64 took = -1;
        QTimer::singleShot(200, [&] {
            QElapsedTimer clock;
            clock.start();
            opened = OpenConnection(&conn, 1);
            took = clock.elapsed();
            if (QTcpSocket *s = silent.nextPendingConnection())
                s->abort();   // the first call fails now
        });
        QVERIFY_THROWS_EXCEPTION(EConnectionError, conn.Open());
        QVERIFY(!opened);
        QVERIFY2(took >= 0 && took < 400, qPrintable(QString::number(took)));
        QCOMPARE(ui.Texts(), QStringList{QStringLiteral("Sunucu bağlantısı şu anda başka bir işlemin yanıtını bekliyor. "
                                                        "Lütfen o işlem bitince tekrar deneyin.")});
    }

    // What the waited-for work raises reaches the caller once the wait is over.
    void failureComesBackToTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, RunWhileWaiting([] { throw std::runtime_error("kapalı"); }));
    }
};

QTEST_MAIN(TestServerCall)
#include "test_servercall.moc"
