// The background load every main-window tab runs through: only the newest load reaches its
// completion, a load for a customer chosen away is told so, and the clone is closed however the
// call ends. Against a scripted server on loopback, with a real grid and busy sign.
#include "../platform/test_wire_server.h"
#include "common/busyanimation.h"
#include "common/tabload.h"
#include "errors.h"
#include "gridview.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "testsupport.h"

#include <QtTest>
#include <thread>

using testwire::Reply;

namespace {

// A load's answer and how long its call takes on the worker.
struct TNumberJob : TTabLoadJob {
    int DelayMs = 0;
    int Answer = 0;
};

class TFixture {
public:
    TFixture()
        : FServer(testwire::Calls([](const wire::Request &) { return Reply::Error(QStringLiteral("unused")); })),
          Grid(new TGridView(&Sheet)),
          Busy(new TBusyAnimation(&Sheet)),
          Load(Busy, Grid, [this] { return Customer; })
    {
        Connection.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        Connection.SetParam(QStringLiteral("Port"), QString::number(FServer.Port()));
    }

    // Starts a load whose call answers after delayMs; its completion records what it saw.
    void Start(int answer, int delayMs, std::function<void(TNumberJob &)> call = nullptr)
    {
        auto job = std::make_shared<TNumberJob>();
        job->Answer = answer;
        job->DelayMs = delayMs;
        Load.Start<TNumberJob>(
            &Sheet, Connection, 0,
            [call](TServerMethods1Client &, TNumberJob &job) {
                std::this_thread::sleep_for(std::chrono::milliseconds(job.DelayMs));
                if (call)
                    call(job);
            },
            [this](TNumberJob &job) {
                Completed << job.Answer;
                ChosenAway << job.ChosenAway;
                Failed << job.Failed();
                ClosedAtCompletion = FServer.ClosedByClient();
                Load.Finish();
            },
            job);
    }
    bool WaitIdle() { return QTest::qWaitFor([this] { return !Load.Running(); }, 10000); }
    int Connections() const { return FServer.Connections(); }

private:
    testwire::Server FServer;

public:
    QWidget Sheet;
    TSQLConnection Connection;
    TGridView *Grid;
    TBusyAnimation *Busy;
    int Customer = 1001;
    TTabLoad Load;
    QList<int> Completed;
    QList<bool> ChosenAway;
    QList<bool> Failed;
    int ClosedAtCompletion = -1;
};

}  // namespace

class TestTabLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::UseTurkishLocale(); }

    void theNewestLoadWins()
    {
        TRecordingUi ui;
        TFixture f;
        f.Start(1, 400);
        QVERIFY(f.Load.Running());
        QVERIFY(f.Busy->Running());
        QVERIFY(!f.Grid->isEnabled());
        QVERIFY(f.Grid->IsUpdating());
        f.Start(2, 0);
        QVERIFY(f.WaitIdle());
        QTest::qWait(600);   // the first, slow load ends now and is dropped
        QCOMPARE(f.Completed, QList<int>{2});
        QCOMPARE(f.Failed, QList<bool>{false});
        QVERIFY(!f.Busy->Running());
        QVERIFY(f.Grid->isEnabled());
        QVERIFY(!f.Grid->IsUpdating());
        QCOMPARE(f.Connections(), 2);   // each load on a clone of its own
        QVERIFY(ui.Messages().isEmpty());
    }

    void aLoadForACustomerChosenAwayIsToldSo()
    {
        TRecordingUi ui;
        TFixture f;
        f.Start(1, 200);
        QCOMPARE(f.Load.Carino(), 1001);
        f.Customer = 1002;   // chosen while the load runs
        QVERIFY(f.WaitIdle());
        f.Start(2, 0);       // the next load is for the customer now chosen
        QCOMPARE(f.Load.Carino(), 1002);
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Completed, (QList<int>{1, 2}));
        QCOMPARE(f.ChosenAway, (QList<bool>{true, false}));
    }

    void theCloneIsClosedWhenTheCallThrows()
    {
        TRecordingUi ui;
        TFixture f;
        f.Start(1, 0, [](TNumberJob &) { throw EServerError(QStringLiteral("Sunucu hatası")); });
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Failed, QList<bool>{true});
        // Closed on the worker, before the completion runs.
        QCOMPARE(f.Connections(), 1);
        QCOMPARE(f.ClosedAtCompletion, 1);
        QVERIFY(f.Grid->isEnabled());
        QVERIFY(!f.Busy->Running());
        // The error is the completion's to report; nothing was shown on the way.
        QVERIFY(ui.Messages().isEmpty());
    }
};

QTEST_MAIN(TestTabLoad)
#include "test_tabload.moc"
