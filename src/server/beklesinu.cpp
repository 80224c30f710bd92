#include "beklesinu.h"

#include "errors.h"
#include "uiservices.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QList>
#include <QThread>

#include <unistd.h>
#include <utility>

namespace {
// Runs a completion on the user-interface thread, then shows the background procedure's error.
void Complete(const TProc &proc, const std::exception_ptr &failure)
{
    try {
        if (proc)
            proc();
    } catch (...) {
        ShowException(std::current_exception());
    }
    if (failure)
        ShowException(failure);
}
}  // namespace

TAwait::TAwait(TProc async) : FAsync(std::move(async)) {}

void TAwait::Await(TProc proc)
{
    TProc async = FAsync;
    BackgroundPool()->start([async = std::move(async), proc = std::move(proc)]() mutable {
        std::exception_ptr failure;
        try {
            if (async)
                async();
        } catch (...) {
            failure = std::current_exception();
        }
        // Release what the background procedure captured on this thread before handing over, so
        // the completion alone owns the shared data from now on.
        async = nullptr;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [proc = std::move(proc), failure] { WhenNoCallWaits([proc, failure] { Complete(proc, failure); }); },
                Qt::QueuedConnection);
    });
}

namespace {
int gCallWaits = 0;                 // the waits running now, nested
QList<TProc> gAfterCallWaits;       // what came due during them, in order
}  // namespace

void CallWaitBegins() { ++gCallWaits; }

void CallWaitEnds()
{
    if (--gCallWaits > 0 || gAfterCallWaits.isEmpty())
        return;
    // Each through the event loop of its own, as it would have come: the handler whose call has
    // ended goes on first, and one that opens a window does not hold back the others.
    const QList<TProc> due = std::exchange(gAfterCallWaits, {});
    QCoreApplication *app = QCoreApplication::instance();
    for (const TProc &step : due)
        if (app)
            QMetaObject::invokeMethod(app, [step] { WhenNoCallWaits(step); }, Qt::QueuedConnection);
}

bool CallWaiting() { return gCallWaits > 0; }

void WhenNoCallWaits(TProc step)
{
    if (gCallWaits > 0) {
        gAfterCallWaits.append(std::move(step));
        return;
    }
    try {
        step();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

std::shared_ptr<IAwait> CreateAwait(TProc async) { return std::make_shared<TAwait>(std::move(async)); }

QThreadPool *BackgroundPool()
{
    // Destroyed at the end of the process after waiting for running work; a completion that
    // would arrive after the application object has gone is dropped.
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(64);
        pool.setExpiryTimeout(60000);
        return true;
    }();
    (void)configured;
    return &pool;
}

namespace {
// The thread the process started on; without an application object it is the only thread that
// may do user-interface work.
bool OnProcessMainThread() { return ::gettid() == ::getpid(); }

[[noreturn]] void ThrowClosing()
{
    throw EInvalidOperation(QStringLiteral("Program kapanıyor; ekrana bir şey gösterilemez"));
}
}  // namespace

void Synchronize(const TProc &fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app ? IsUiThread() : OnProcessMainThread()) {
        fn();
        return;
    }
    // A worker that is still running while the program closes (the application object gone or
    // going) must not show anything from its own thread; it gets an error instead, which ends its
    // work, rather than waiting or acting as if the function had run.
    if (!app)
        ThrowClosing();
    bool ran = false;
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        app,
        [&] {
            ran = true;
            try {
                fn();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (!ran)
        ThrowClosing();  // the application object was destroyed with the call still queued
    if (failure)
        std::rethrow_exception(failure);
}
