// The one way a window waits for work it cannot go on without (a server call, the stock picture's
// decode): the event loop keeps turning, what the user types into the windows that were on screen
// is dropped instead of being handled after the wait, and a question that comes up during the wait
// takes what is typed into it.
#include "common/servercall.h"
#include "picturedecode.h"

#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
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

    // What the waited-for work raises reaches the caller once the wait is over.
    void failureComesBackToTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, RunWhileWaiting([] { throw std::runtime_error("kapalı"); }));
    }
};

QTEST_MAIN(TestServerCall)
#include "test_servercall.moc"
