#include "common/servercall.h"

#include "beklesinu.h"
#include "dbxconnection.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <thread>

namespace {

// Carries out the close requests that came during a wait once the handler that waited has
// returned to the event loop that called it: after whatever it shows about the call (its result
// box), never on top of it, where an Enter meant for that box would answer the close question.
// It is deleted later: Qt delivers a deferred delete only when control is back in the event loop
// that was running when it was asked for, not in a loop the handler opens afterwards (a dialog's).
// Made where the wait ends, that loop is the handler's.
class TCloseAfterHandler final : public QObject {
public:
    explicit TCloseAfterHandler(QList<QPointer<QWidget>> windows) : QObject(qApp), FWindows(std::move(windows)) {}

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::DeferredDelete && !QCoreApplication::closingDown())
            for (const QPointer<QWidget> &w : std::as_const(FWindows))
                if (w)
                    w->close();
        return QObject::event(e);
    }

private:
    QList<QPointer<QWidget>> FWindows;
};

// Holds the user's input back while a call waits; installed on the application object for the
// outermost wait.
class TInputHold final : public QObject {
public:
    TInputHold() : FHeldButtons(QGuiApplication::mouseButtons())
    {
        HoldOpenWindows();
        qApp->installEventFilter(this);
        // The busy cursor comes once the wait is noticeable: most calls end within a few
        // milliseconds, and the cursor would only flicker.
        FBusyCursor.setSingleShot(true);
        QObject::connect(&FBusyCursor, &QTimer::timeout, [this] {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            FCursorShown = true;
        });
        FBusyCursor.start(150);
    }

    // Holds the input of every window on screen now; returns those that were not held yet (a
    // wait inside a window that opened during an earlier wait adds that window for its own span).
    QList<QPointer<QWidget>> HoldOpenWindows()
    {
        QList<QPointer<QWidget>> added;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !FWindows.contains(w)) {
                FWindows.append(w);
                added.append(w);
            }
        return added;
    }
    void Release(const QList<QPointer<QWidget>> &windows)
    {
        for (const QPointer<QWidget> &w : windows)
            FWindows.removeAll(w);
    }

    ~TInputHold() override
    {
        qApp->removeEventFilter(this);
        if (FCursorShown)
            QGuiApplication::restoreOverrideCursor();
        if (!FCloseRequests.isEmpty())
            (new TCloseAfterHandler(FCloseRequests))->deleteLater();
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::InputMethod:
            return HeldWindow(receiver);
        case QEvent::ShortcutOverride:
            // Accepted here, the key is taken for typing: no shortcut fires, and the key itself
            // is then dropped above.
            if (!HeldWindow(receiver))
                return false;
            event->accept();
            return true;
        case QEvent::Shortcut:
            return HeldWindow(QApplication::activeWindow());
        case QEvent::MouseButtonRelease: {
            // A release that ends a press made before the wait passes, so that the press does
            // not stay half done.
            const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
            if (FHeldButtons & button) {
                FHeldButtons &= ~button;
                return false;
            }
            return HeldWindow(receiver);
        }
        case QEvent::Close:
            if (receiver->isWidgetType() && static_cast<QWidget *>(receiver)->isWindow() && HeldWindow(receiver)) {
                if (!FCloseRequests.contains(static_cast<QWidget *>(receiver)))
                    FCloseRequests.append(static_cast<QWidget *>(receiver));
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    // True for a widget of a window that was open when the wait began.
    bool HeldWindow(QObject *receiver) const
    {
        if (!receiver || !receiver->isWidgetType())
            return false;
        const QWidget *window = static_cast<QWidget *>(receiver)->window();
        for (const QPointer<QWidget> &w : FWindows)
            if (w == window)
                return true;
        return false;
    }

    QList<QPointer<QWidget>> FWindows;
    QList<QPointer<QWidget>> FCloseRequests;
    Qt::MouseButtons FHeldButtons;
    QTimer FBusyCursor;
    bool FCursorShown = false;
};

TInputHold *gHold = nullptr;   // the hold of the outermost wait that runs

void InstallServerCallWait()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        SetBlockingStepRunner(&RunWhileWaiting);
}

}  // namespace

// Every program with windows waits this way: the linker keeps this file through this symbol
// (src/windows/CMakeLists.txt), and the runner is installed when the application object is made.
extern "C" const int tolvar_server_call_wait = 1;
Q_COREAPP_STARTUP_FUNCTION(InstallServerCallWait)

void RunWhileWaiting(const std::function<void()> &step)
{
    // Completions that come due meanwhile wait for the end of the call (beklesinu.h).
    CallWaitBegins();
    struct TWaitEnds {
        ~TWaitEnds() { CallWaitEnds(); }
    } waitEnds;
    std::unique_ptr<TInputHold> hold;
    QList<QPointer<QWidget>> added;
    if (gHold)
        added = gHold->HoldOpenWindows();
    else
        gHold = (hold = std::make_unique<TInputHold>()).get();
    std::exception_ptr failure;
    {
        QEventLoop loop;
        std::thread helper([&] {
            try {
                step();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        // The loop also ends when the program quits; the step is bounded by its time-outs.
        helper.join();
    }
    // Input that the window system delivered while the step ended is still the wait's: dropped.
    QCoreApplication::processEvents();
    if (hold)
        gHold = nullptr;
    else
        gHold->Release(added);
    hold.reset();
    if (failure)
        std::rethrow_exception(failure);
}
