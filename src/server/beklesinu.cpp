#include "beklesinu.h"

#include "uiservices.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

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
                app, [proc = std::move(proc), failure] { Complete(proc, failure); }, Qt::QueuedConnection);
    });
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

void Synchronize(const TProc &fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (IsUiThread() || !app) {
        fn();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                fn();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}
