// The marquee on its own thread: real-time steps, handler threads, no stalls of the
// user-interface thread and clean destruction of running marquees.
#include "TickerMarquee.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QtTest>

#include <future>
#include <thread>

namespace {

// Builds HTML with Count copies of a word followed by an empty <dur/> element, closed by a link.
// The tests use the copies as pauses, so the time to render the text grows with Count; where four
// copies are used they are noted as two seconds.
QString ManyPauses(int Count)
{
    return QStringLiteral("Bekleyin<dur/>").repeated(Count) + QStringLiteral("<a href=\"http://x.example/\">bitti</a>");
}

// Reports whether some thread holds the marquee's lock. TryLock runs on a fresh thread started by
// std::async with launch::async, so a lock held by the calling thread counts as held whatever the
// lock's recursion rules. get() blocks until that thread answers, and a successful try is undone
// at once so the lock is left as it was found.
bool HeldElsewhere(const TTickerMarquee *Marquee)
{
    return !std::async(std::launch::async, [Marquee] {
                const bool free = Marquee->TryLock();
                if (free)
                    Marquee->Unlock();
                return free;
            }).get();
}

} // namespace

class TestMarqueeThreads : public QObject {
    Q_OBJECT
private slots:
    void runsInRealTime();
    void handlersRunOnTheMarqueeThreadWithTheLock();
    void pausesNeverStallTheUserInterface();
    void createAndDestroyRunningMarquees();
};

void TestMarqueeThreads::runsInRealTime()
{
    TTickerMarquee m;
    m.resize(300, 30);
    m.Items()->Add()->SetText(QStringLiteral("Gerçek zamanlı haber"));
    m.SetActive(true);
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // The offset advances only while the marquee's own thread steps it, so reaching 20 pixels
    // within five seconds shows the steps really run; QTRY keeps the event loop turning while it
    // waits.
    QTRY_VERIFY_WITH_TIMEOUT(m.NewestOffset() >= 20, 5000);
    QVERIFY(m.Active());
    QTRY_VERIFY_WITH_TIMEOUT(!m.Frame().isNull(), 5000);
    // Stopping must disarm the step timer at once, before the frame checks below.
    m.SetActive(false);
    QVERIFY(!m.TimerArmed());
    // The widget presents the picture that the marquee's thread painted, and that picture holds
    // the text, not only the background.
    const QImage frame = m.Frame().convertToFormat(QImage::Format_RGB32);
    const QImage shown = m.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The thread's picture must cover the whole 300 by 30 widget, so the grabbed widget can be
    // cropped to it and compared pixel for pixel.
    QVERIFY(frame.rect().contains(QRect(0, 0, 300, 30)));
    QVERIFY(shown.copy(frame.rect()) == frame);
    // Pixels that differ from the marquee's background colour are counted; more than 20 means text
    // was painted and not just the fill.
    int textPixels = 0;
    const QRgb background = m.Color().rgb();
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            textPixels += frame.pixel(x, y) != background;
    QVERIFY2(textPixels > 20, qPrintable(QString::number(textPixels)));
    // One step may already be under way when the marquee is stopped, so the offset may grow by at
    // most 1 during the next 100 ms.
    const int stopped = m.NewestOffset();
    QTest::qWait(100);
    QVERIFY(m.NewestOffset() <= stopped + 1);
}

void TestMarqueeThreads::handlersRunOnTheMarqueeThreadWithTheLock()
{
    TTickerMarquee m;
    m.resize(300, 30);
    // The counters are atomic because the handlers run on the marquee's thread while the test
    // reads them on the user-interface thread. wrongThread counts calls made on the user-interface
    // thread, and unlocked counts calls made while no thread held the lock; both must stay zero.
    std::atomic<int> drawn{0}, images{0}, wrongThread{0}, unlocked{0};
    const auto ui = std::this_thread::get_id();
    m.SetOnDrawItem([&](TTickerMarquee *Sender, TMarqueeItem *, QImage &Bitmap) {
        wrongThread += std::this_thread::get_id() == ui;
        unlocked += !HeldElsewhere(Sender);
        // The owner-draw handler hands back its own 40 by 20 picture through the reference
        // argument.
        Bitmap = QImage(40, 20, QImage::Format_ARGB32_Premultiplied);
        Bitmap.fill(Qt::darkGreen);
        ++drawn;
    });
    m.SetOnImage([&](TTickerMarquee *Sender, const QString &URI, QImage &Image) {
        wrongThread += std::this_thread::get_id() == ui;
        unlocked += !HeldElsewhere(Sender);
        // Only the "logo" source named by the HTML item below gets a picture, but every request is
        // counted.
        if (URI == u"logo")
            Image = QImage(16, 16, QImage::Format_RGB32);
        ++images;
    });
    m.Items()->Add()->SetStyle(msOwnerDraw);
    TMarqueeItem *html = m.Items()->Add();
    html->SetText(QStringLiteral("<img src=logo /> haber"));
    html->SetStyle(msHTML);
    m.SetSpacing(0);
    m.SetActive(true);
    m.show();
    // Both handlers must have run at least once before the counters are judged.
    QTRY_VERIFY_WITH_TIMEOUT(drawn > 0 && images > 0, 5000);
    QCOMPARE(wrongThread.load(), 0);
    QCOMPARE(unlocked.load(), 0);
}

void TestMarqueeThreads::pausesNeverStallTheUserInterface()
{
    // The marquee is held through a unique_ptr so the test can destroy it at a chosen moment and
    // time that destruction.
    auto m = std::make_unique<TTickerMarquee>();
    m->resize(400, 30);
    TMarqueeItem *slow = m->Items()->Add();
    slow->SetText(ManyPauses(4)); // two seconds of pauses each time it is rendered
    slow->SetStyle(msHTML);
    TMarqueeItem *other = m->Items()->Add();
    m->SetActive(true);
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m.get()));
    QTest::qWait(100); // the marquee's thread is now inside the pauses

    // Twenty rounds of user-interface work follow: changing another item's text, hit-testing a
    // link, repainting, handling events, and resizing between 400 and 401 pixels wide so layout is
    // redone each time. The slow item takes about two seconds per rendering, so finishing within
    // one second shows that none of these calls waited for the renderer.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i) {
        other->SetText(QStringLiteral("metin %1").arg(i));
        QString link;
        m->LinkAtPoint(QPoint(10, 10), link);
        m->repaint();
        QCoreApplication::processEvents();
        m->resize(400 + i % 2, 30);
    }
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    // Item state is read under the marquee's lock. The slow item must still be unprepared, which
    // proves the loop above ran while rendering went on.
    m->Lock();
    const bool rendered = slow->Prepared();
    m->Unlock();
    QVERIFY(!rendered);
    // The rendering finishes in the background.
    QTRY_VERIFY_WITH_TIMEOUT(m->VisibleCount() > 0 && m->NewestOffset() > 0, 10000);

    // Destroying the marquee while it renders does not wait the pauses out.
    slow->SetText(ManyPauses(10));
    // This gives the marquee's thread time to start rendering the ten pauses, about five seconds
    // of them, so the reset below lands mid-rendering and must still end within two seconds.
    QTest::qWait(100);
    timer.restart();
    m.reset();
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

void TestMarqueeThreads::createAndDestroyRunningMarquees()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    QElapsedTimer total;
    total.start();
    // Sixty marquees are built, run briefly and deleted in turn, and i varies every setting. For i
    // = 7: interval 2, step 3, vertical since 7 % 4 == 3, spacing 0, and a slow item of three
    // pauses since 7 is odd. That marquee gets three rounds of events, and its items are neither
    // cleared nor stopped before deletion.
    for (int i = 0; i < 60; ++i) {
        auto *m = new TTickerMarquee(&window);
        m->setGeometry(0, (i % 10) * 30, 600, 30);
        m->SetInterval(1 + i % 3);
        m->SetStep(quint8(1 + i % 5));
        m->SetOrientation(i % 4 == 3 ? moVertical : moHorizontal);
        m->SetOnDrawItem([](TTickerMarquee *, TMarqueeItem *, QImage &Bitmap) {
            Bitmap = QImage(50, 10, QImage::Format_RGB32);
            Bitmap.fill(Qt::blue);
        });
        m->Items()->LoadFromStrings({QStringLiteral("<b>bir</b> <a href=\"http://a.example\">iki</a>"),
                                     i % 2 ? ManyPauses(3) : QStringLiteral("<i>üç</i>")},
                                    msHTML);
        m->Items()->Add()->SetStyle(msOwnerDraw);
        m->Items()->Add()->SetText(QStringLiteral("düz metin"));
        m->SetSpacing(i % 7 * 10);
        m->SetActive(true);
        m->show();
        // Zero to three rounds of events with short sleeps, so deletion happens at different
        // points in the marquee's start-up.
        for (int k = 0; k < i % 4; ++k) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        // Clearing the items and stopping the marquee happen only for some values of i, so
        // deletion is tried on running marquees and on stopped or empty ones.
        if (i % 5 == 0)
            m->Items()->Clear();
        if (i % 3 == 0)
            m->SetActive(false);
        // The marquee is deleted explicitly although parented to the window, so it is destroyed
        // while its thread may still be running.
        delete m;
        QCoreApplication::processEvents(); // nothing posted by a freed marquee arrives
    }
    // Thirty of the marquees carry three pauses of about 1.5 seconds, more than 20 seconds in all
    // if each deletion waited them out.
    QVERIFY2(total.elapsed() < 20000, qPrintable(QString::number(total.elapsed())));
}

QTEST_MAIN(TestMarqueeThreads)
#include "test_marquee_threads.moc"
