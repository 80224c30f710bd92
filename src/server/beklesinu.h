#pragma once
// Background work in pairs: the first procedure runs on a worker, the second (the completion) on
// the user-interface thread once the first has ended.
//
//   CreateAwait([=] { ...open a connection, call the server, fill a new table... })
//       ->Await([=] { ...swap the table into the view, enable the controls... });
//
// The two procedures share what they capture; every write of the background procedure is done
// before the completion starts. The completion is delivered through the event loop of the
// user-interface thread, so it also runs while a modal dialog is open.
//
// No exception crosses the event loop: an exception that escapes the background procedure is
// kept; the completion runs anyway, and then the program's error box shows the exception's text.
// An exception that escapes the completion is shown the same way.
//
// The background procedure must not touch widgets. What it needs to show or change on the way goes
// through Synchronize, which runs a function on the user-interface thread and waits for it.
#include <QThreadPool>
#include <functional>
#include <memory>

using TProc = std::function<void()>;

class IAwait {
public:
    virtual ~IAwait() = default;
    // Starts the background procedure and returns at once; proc runs on the user-interface thread
    // after the background procedure has ended. Use each IAwait for one Await.
    virtual void Await(TProc proc) = 0;
};

class TAwait final : public IAwait {
public:
    explicit TAwait(TProc async);
    void Await(TProc proc) override;

private:
    TProc FAsync;
};

std::shared_ptr<IAwait> CreateAwait(TProc async);

// The pool the background procedures run on. Its threads mostly wait on the network, so it has
// far more threads than the machine has cores.
QThreadPool *BackgroundPool();

// Waits of the user-interface thread for a server call (see RunWhileWaiting in the windows) keep
// the event loop turning. A completion that comes due meanwhile does not run inside such a wait:
// it would call the server or open a window while the call that waits holds its connection (and
// the connection would seem unreachable). It runs once no call waits any more, through the event
// loop, after the handler whose call has ended has gone on.
//
// The waits mark their span with CallWaitBegins and CallWaitEnds (nested waits count);
// WhenNoCallWaits runs step at once when no call waits, else keeps it for then. User-interface
// thread only.
void CallWaitBegins();
void CallWaitEnds();
bool CallWaiting();
void WhenNoCallWaits(TProc step);

// Runs fn on the user-interface thread and waits until it has run; on the user-interface thread it
// simply runs fn. An exception from fn is raised again in the caller. The user-interface thread
// must keep dispatching events while a worker waits here (it does in the program). A worker that
// calls it while the program is closing (no application object, or the object destroyed while the
// call waited) gets EInvalidOperation and fn does not run.
void Synchronize(const TProc &fn);
