// Background pairs: the work runs on a worker, the completion afterwards on the user-interface
// thread (also inside a modal dialog); errors are shown, never thrown through the event loop.
#include "beklesinu.h"
#include "errors.h"
#include "recordingui.h"
#include "utils.h"

#include <QApplication>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {
// Run as a child process (TOLVAR_TEST_CLOSING set): workers that hand work to the user-interface
// thread while the program closes. One waits in Synchronize when the application object is
// destroyed, another calls it afterwards. Neither may run the function (least of all on its own
// thread) nor return as if it had run. The exit code counts the faults.
void RunClosingScenario()
{
    int argc = 1;
    char name[] = "closing";
    char *argv[] = {name, nullptr};
    auto *app = new QCoreApplication(argc, argv);
    std::atomic<int> faults{0};
    std::atomic<bool> waiting{false};
    auto worker = [&] {
        waiting = true;
        bool ran = false;
        try {
            Synchronize([&] { ran = true; });
            ++faults;  // returned as if the function had run
        } catch (const Exception &) {
        }
        if (ran)
            ++faults;
    };
    std::thread during(worker);
    while (!waiting)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the worker now waits in the queue
    delete app;
    during.join();
    std::thread after(worker);
    after.join();
    ::_exit(faults.load());
}

void ClosingScenarioHook()
{
    if (std::getenv("TOLVAR_TEST_CLOSING"))
        RunClosingScenario();
}
Q_CONSTRUCTOR_FUNCTION(ClosingScenarioHook)
}  // namespace

class TestBeklesinu : public QObject {
    Q_OBJECT

    // Starts a pair from a handler that returns at once, as the windows do.
    static void StartPair(std::shared_ptr<QStringList> log, QThread **workThread, QThread **doneThread, int *value)
    {
        auto shared = std::make_shared<int>(0);
        CreateAwait([=] {
            *workThread = QThread::currentThread();
            QThread::msleep(30);
            *shared = 42;
            log->append(QStringLiteral("work"));
        })->Await([=] {
            *doneThread = QThread::currentThread();
            *value = *shared;
            log->append(QStringLiteral("done"));
        });
    }

private slots:
    void init() { QVERIFY(BackgroundPool()->waitForDone(5000)); }

    void workOnWorkerThenCompletionOnUiThread()
    {
        auto log = std::make_shared<QStringList>();
        QThread *work = nullptr, *done = nullptr;
        int value = 0;
        StartPair(log, &work, &done, &value);
        QVERIFY(log->isEmpty() || log->first() == QStringLiteral("work"));   // returned before the completion
        QTRY_COMPARE(log->size(), 2);
        QCOMPARE(*log, QStringList({"work", "done"}));
        QVERIFY(work != QThread::currentThread());
        QCOMPARE(done, QThread::currentThread());
        QCOMPARE(value, 42);   // what the work wrote, read by the completion after the handler returned
    }

    void failingWorkStillCompletesThenShowsTheError()
    {
        TRecordingUi ui;
        bool completed = false;
        bool completedBeforeBox = false;
        ui.SetOnMessage([&](const TRecordedMessage &) { completedBeforeBox = completed; });
        CreateAwait([] { throw EConnectionError(QStringLiteral("Sunucuya ulaşılamadı")); })->Await([&] {
            completed = true;
        });
        QTRY_COMPARE(ui.Messages().size(), 1);
        QVERIFY(completed);
        QVERIFY(completedBeforeBox);
        const TRecordedMessage m = ui.Messages().first();
        QCOMPARE(m.What, TRecordedMessage::Error);
        QCOMPARE(m.Text, QStringLiteral("Sunucuya ulaşılamadı"));
        QVERIFY(m.OnUiThread);
    }

    void errorsOfAnyKindAreShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("standard") << 0 << "bad_alloc-like failure";
        QTest::newRow("other") << 1 << "Beklenmeyen bir hata oluştu";
    }
    void errorsOfAnyKindAreShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        TRecordingUi ui;
        CreateAwait([kind] {
            if (kind == 0)
                throw std::runtime_error("bad_alloc-like failure");
            throw 7;
        })->Await(nullptr);
        QTRY_COMPARE(ui.Texts(), QStringList{text});
    }

    void failingCompletionIsShown()
    {
        TRecordingUi ui;
        CreateAwait([] {})->Await([] { throw EDatabaseError(QStringLiteral("SEC alanı bulunamadı")); });
        QTRY_COMPARE(ui.Texts(), QStringList{"SEC alanı bulunamadı"});
        QCOMPARE(ui.Messages().first().What, TRecordedMessage::Error);
    }

    void laterPairCanFinishFirst()
    {
        QStringList order;
        QSemaphore releaseFirst;
        CreateAwait([&] { releaseFirst.acquire(); })->Await([&] { order << QStringLiteral("first"); });
        CreateAwait([] {})->Await([&] { order << QStringLiteral("second"); });
        QTRY_COMPARE(order, QStringList{"second"});
        releaseFirst.release();
        QTRY_COMPARE(order, QStringList({"second", "first"}));
    }

    void manyBlockingPairsRunAtOnce()
    {
        // Work that waits on the network must not queue behind other waiting work.
        constexpr int kPairs = 24;
        QSemaphore started, release;
        std::atomic<int> done{0};
        for (int i = 0; i < kPairs; ++i)
            CreateAwait([&] {
                started.release();
                release.acquire();
            })->Await([&] { ++done; });
        QVERIFY(started.tryAcquire(kPairs, 5000));
        release.release(kPairs);
        QTRY_COMPARE(done.load(), kPairs);
    }

    void completionRunsWhileAModalDialogIsOpen()
    {
        // The real dialog: the completion arrives inside its event loop and closes it.
        bool sawModal = false;
        QSemaphore go;
        CreateAwait([&] { go.acquire(); })->Await([&] {
            QWidget *modal = QApplication::activeModalWidget();
            sawModal = modal != nullptr;
            if (modal)
                modal->close();
        });
        QTimer::singleShot(50, [&] { go.release(); });
        const int result = ShowMessageDialog(QStringLiteral("Bekleyin"), mtInformation, {mbOK}, mbOK, 0);
        QVERIFY(sawModal);
        QCOMPARE(result, int(mrOk));
    }

    void synchronizeRunsOnUiThreadAndWaits()
    {
        QThread *ranOn = nullptr;
        QString caught;
        std::atomic<bool> finished{false};
        int step = 0;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            Synchronize([&] {
                ranOn = QThread::currentThread();
                step = 1;
            });
            const int seen = step;   // written on the UI thread before Synchronize returned
            try {
                Synchronize([] { throw EInvalidOperation(QStringLiteral("olmaz")); });
            } catch (const Exception &e) {
                caught = e.Message() + QString::number(seen);
            }
            finished = true;
        }));
        worker->start();
        QTRY_VERIFY(finished.load());
        worker->wait();
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(caught, QStringLiteral("olmaz1"));

        // On the user-interface thread it simply runs.
        bool ran = false;
        Synchronize([&] { ran = true; });
        QVERIFY(ran);
    }

    void synchronizeFromAWorkerWhileTheProgramClosesRunsNothing()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVAR_TEST_CLOSING"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

QTEST_MAIN(TestBeklesinu)
#include "test_beklesinu.moc"
