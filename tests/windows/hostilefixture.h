#pragma once
// The main window against a hostile server: the stand-in answers one call with its real answer
// bent by a "mutate" fault (standin/mutate.h), and the test checks what that did to the client.
//
// For each case the same call is made once more from the test's own connection with the same
// fault, so that the test knows whether the answer was one the proxy must refuse. Then:
//  - a refused answer shows the path's message (the paths that show nothing by design, such as
//    the banners, show nothing and keep what they showed); so does a table that lacks half its
//    columns, since every window reads the columns it needs by name;
//  - the event loop kept running while the path ran, and runs afterwards;
//  - the basket and the orders the server stores are as they were (the server keeps nothing of a
//    mutated call, so any change would have come from the client acting on a bad answer);
//  - the server is still running (it ends cleanly when the test stops it).
#include "basketfixture.h"
#include "catalogue.h"
#include "proxim.h"
#include "sqlconnection.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSqlRecord>
#include <functional>

namespace hostile {

// The mutations of the stand-in's "mutate" fault, and the seeds each runs with: a seed that is a
// multiple of 3 bends every value it can, the others one value chosen by the seed.
inline const QStringList &Mutations()
{
    static const QStringList all{"swap", "extreme", "null",    "shortrow", "half", "base64",
                                 "long", "deep",    "control", "count",    "kind"};
    return all;
}
inline constexpr quint32 kSeeds[] = {0, 1, 2};

// The basket lines and the orders with their lines, as text: what a failed call must not change.
// The demo history holds thousands of order lines, too many to read whole for every case: each
// table gives its row count, the sums of its columns and its newest 300 rows in full, which shows
// any row added, deleted or changed in an amount, and every change to the test's own orders.
inline QString StoredState(basket::TServerData &data)
{
    QString text;
    for (const char *table : {"sepet", "siparis", "siparis_satir"}) {
        QStringList cells, sums{QStringLiteral("count(*)")};
        QSqlQuery info = data.Exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)));
        while (info.next()) {
            cells << QStringLiteral("quote(\"%1\")").arg(info.value(1).toString());
            sums << QStringLiteral("total(\"%1\")").arg(info.value(1).toString());
        }
        QSqlQuery q = data.Exec(
            QStringLiteral("SELECT %1, (SELECT group_concat(row, char(10)) FROM (SELECT %2 AS row FROM %3 "
                           "ORDER BY rowid DESC LIMIT 300)) FROM %3")
                .arg(sums.join(u','), cells.join(QStringLiteral(" || '|' || ")), QLatin1String(table)));
        if (q.next())
            for (int i = 0; i <= sums.size(); ++i)
                text += q.value(i).toString() + u'|';
        text += QStringLiteral("\n--\n");
    }
    return text;
}

// Watches the event loop of the user-interface thread: a timer that notes the longest time
// between two of its ticks.
class TLoopWatch {
public:
    TLoopWatch()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            FMaxGap = std::max(FMaxGap, FLast.restart());
            ++FTicks;
        });
        FLast.start();
        FTimer.start();
    }
    // Stops watching; the gap up to now counts too.
    void Stop()
    {
        FMaxGap = std::max(FMaxGap, FLast.elapsed());
        FTimer.stop();
    }
    qint64 MaxGap() const { return FMaxGap; }
    int Ticks() const { return FTicks; }

private:
    QTimer FTimer;
    QElapsedTimer FLast;
    qint64 FMaxGap = 0;
    int FTicks = 0;
};

// A timer started now fires (the event loop is not stuck).
inline bool LoopRuns()
{
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    return QTest::qWaitFor([&] { return fired; }, 5000);
}

struct TOutcome {
    QStringList Messages;   // what the client showed, in order
    bool Refused = false;   // the proxy refuses this answer
    bool MustReport = false;  // refused, or a table without columns the window reads
    bool Called = false;    // the client made the call under test
    bool Unchanged = true;  // stored basket and orders as before
    qint64 MaxGapMs = 0;    // longest pause of the event loop while the path ran
    QList<StandinCall> Calls;
};

// The longest pause of the event loop a path may take: the answers may be large (strings 2000
// times longer), and the sanitizers make everything several times slower.
inline constexpr qint64 kMaxPauseMs = 8000;

class TRunner {
public:
    TRunner(basket::TServerData &data, TRecordingUi &ui) : FData(data), FUi(ui) {}

    // Runs the path with the operation's answer mutated; probe makes the same call (with the
    // inputs the client sent) on the test's own proxy.
    TOutcome Run(const QString &operation, const QString &mutation, quint32 seed, const std::function<void()> &path,
                 const std::function<void(TServerMethods1Client &, const QJsonArray &inputs)> &probe)
    {
        TOutcome o;
        const QString before = StoredState(FData);
        FData.Server.ClearFaults();
        FData.Server.ClearCallLog();
        FUi.ClearMessages();
        FData.Server.SetFault(Fault(operation, mutation, seed));
        {
            TLoopWatch watch;
            path();
            watch.Stop();
            o.MaxGapMs = watch.MaxGap();
        }
        o.Messages = FUi.Texts();
        o.Calls = FData.Server.CallLog();
        FData.Server.ClearFaults();
        o.Unchanged = StoredState(FData) == before;
        QJsonArray inputs;
        for (const StandinCall &c : o.Calls)
            if (c.Operation == operation) {
                o.Called = true;
                inputs = c.Inputs;
                break;
            }
        if (o.Called) {
            // The same call, the same fault: does the proxy take the answer?
            FData.Server.SetFault(Fault(operation, mutation, seed));
            TSQLConnection conn;
            try {
                conn.Open();
                TServerMethods1Client proxy(conn.DBXConnection());
                probe(proxy, inputs);
            } catch (const std::exception &) {
                o.Refused = true;
            }
            FData.Server.ClearFaults();
        }
        const TOperationDecl *op = FindOperation(operation);
        const bool table = op && (op->Result == TResultType::Reader || op->Result == TResultType::DataPacket);
        o.MustReport = o.Refused || (table && mutation == QLatin1StringView("half"));
        return o;
    }

    // Checks what holds for every case; the path's own checks follow in the test.
    static bool Common(const TOutcome &o, basket::TServerData &data, QString &why)
    {
        if (!o.Called)
            why = QStringLiteral("the operation was not called");
        else if (!o.Unchanged)
            why = QStringLiteral("the stored basket or orders changed");
        else if (o.MaxGapMs > kMaxPauseMs)
            why = QStringLiteral("the event loop stood still for %1 ms").arg(o.MaxGapMs);
        else if (!LoopRuns())
            why = QStringLiteral("the event loop does not run");
        else if (!data.Server.IsRunning())
            why = QStringLiteral("the server has gone");
        return why.isEmpty();
    }

    // One line for the log of the run: operation, mutation, seed, refused, messages.
    static QString Describe(const QString &operation, const QString &mutation, quint32 seed, const TOutcome &o)
    {
        QString m = o.Messages.join(QStringLiteral(" / ")).left(160);
        m.replace(u'\n', u' ');
        return QStringLiteral("%1 %2 %3: %4; %5 ms; %6")
            .arg(operation, mutation)
            .arg(seed)
            .arg(o.Refused ? QStringLiteral("refused") : o.MustReport ? QStringLiteral("columns missing") : QStringLiteral("accepted"))
            .arg(o.MaxGapMs)
            .arg(m.isEmpty() ? QStringLiteral("no message") : m);
    }

private:
    StandinFault Fault(const QString &operation, const QString &mutation, quint32 seed)
    {
        StandinFault f;
        f.Operation = operation;
        f.FaultKind = StandinFault::Mutate;
        f.Mutation = mutation;
        f.Seed = seed;
        f.Times = 1;
        // A text of its own, so that the server sees a changed faults file and counts afresh.
        f.Message = QString::number(++FCase);
        return f;
    }

    basket::TServerData &FData;
    TRecordingUi &FUi;
    int FCase = 0;
};

// What every hostile-server test holds: the stand-in on a data file of its own, the recorded
// user-interface services, the runner and the main window against that stand-in. Each case
// prints one line: what the mutation did.
class TStandinAndWindow {
public:
    bool Start()
    {
        testsupport::UseTurkishLocale();
        if (!Data.Start()) {
            qWarning("%s", qPrintable(Data.Server.LastError()));
            return false;
        }
        Ui = std::make_unique<TRecordingUi>();
        Runner = std::make_unique<TRunner>(Data, *Ui);
        return true;
    }
    // Closes the window and stops the server: false when it did not end cleanly.
    bool Finish()
    {
        Form.reset();
        Runner.reset();
        Ui.reset();
        return Data.Server.Stop();
    }
    // The dealer's main window, logged in, shown and with its start-up loads done.
    bool OpenWindow()
    {
        Form = std::make_unique<TTestForm1>();
        Form->resize(1300, 800);
        return basket::LogInAndShow(*Form);
    }
    // Runs a case and prints what happened.
    TOutcome Run(const QString &operation, const QString &mutation, quint32 seed, const std::function<void()> &path,
                 const std::function<void(TServerMethods1Client &, const QJsonArray &inputs)> &probe)
    {
        TOutcome o = Runner->Run(operation, mutation, seed, path, probe);
        qInfo().noquote() << TRunner::Describe(operation, mutation, seed, o);
        return o;
    }

    // What holds after every case (TRunner::Common), and the main window still the size it was
    // given: a long text from the server must not stretch it beyond any screen. Empty when
    // all is well, else the fault.
    QString Check(const TOutcome &o)
    {
        QString why;
        if (!TRunner::Common(o, Data, why))
            return why;
        if (Form && (Form->width() > 1300 || Form->height() > 800))
            return QStringLiteral("the window grew to %1 x %2").arg(Form->width()).arg(Form->height());
        return QString();
    }

    basket::TServerData Data;
    std::unique_ptr<TRecordingUi> Ui;
    std::unique_ptr<TRunner> Runner;
    std::unique_ptr<TTestForm1> Form;
};

// Runs every mutation with every seed through check, which returns an empty text or the fault it
// saw. Stops at the first fault: a window a bad answer has broken would fail (or stall) every case
// after it.
inline QStringList EveryCase(const std::function<QString(const QString &mutation, quint32 seed)> &check)
{
    for (const QString &m : Mutations())
        for (quint32 seed : kSeeds)
            if (QString why = check(m, seed); !why.isEmpty())
                return {QStringLiteral("%1 seed %2: %3").arg(m).arg(seed).arg(why)};
    return {};
}

}  // namespace hostile
