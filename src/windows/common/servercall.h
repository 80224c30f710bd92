#pragma once
// Server calls of the windows.
//
// A call made on the user-interface thread waits for its answer, as the windows' workflows expect,
// without freezing the program: every blocking step of a connection (connecting, a call with the
// reading of its answer, the pause between opening attempts) runs on a helper thread while the
// event loop of the user-interface thread keeps turning (RunWhileWaiting, installed into the
// connection layer with the application object). Meanwhile the windows repaint and timers run,
// the mouse shows the busy cursor once the wait lasts, and the user's input is held back: keys,
// clicks and wheel turns meant for the windows that were open when the wait began are dropped, so
// they never act after the call nor answer a question that was not on screen when they were typed,
// and a close request for one of those windows is carried out once the handler that waited has
// returned to its event loop (after the box that tells how the call went). A window that opens
// during the wait (a message box) takes input as usual. Background completions that come due
// during the wait run after it (WhenNoCallWaits, beklesinu.h), so that none calls the server or
// opens a window while a call holds its connection.
//
// CallServer: one synchronous call on a lent connection: opens it, makes a proxy on it, runs the
// call and closes the connection again, also when the call fails (the failure then passes on).
//
//   const int n = CallServer(bag, [&](TServerMethods1Client &p) { return p.SepetSayisi(&copy); });
//
// CallOnConnection: the same on a connection of the caller's own (the window's, or a clone it
// made), opened by the connection opener with its attempts and its report (0: silent, 1: its
// closing error dialog). False when the connection did not open (the opener has reported it as
// asked; call has not run). What call raises passes on to the caller, who reports it as its
// workflow says; the connection is closed before it does.
//
//   if (!CallOnConnection(bagc, 1, [&](TServerMethods1Client &p) { table = p.KargolarVer(gn); }))
//       return false;
#include "connectionguard.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "utils.h"

#include <functional>
#include <utility>

// Runs step on a helper thread and returns when it has ended, raising what it raised; on the
// user-interface thread the program goes on as told above meanwhile. Waits may nest (a completion
// that runs during a wait may wait in its turn).
void RunWhileWaiting(const std::function<void()> &step);

template <class F>
decltype(auto) CallServer(TSQLConnection *connection, F &&call)
{
    connection->Open();
    TConnectionGuard closer(connection);
    TServerMethods1Client proxy(connection->DBXConnection());
    return std::forward<F>(call)(proxy);
}

template <class F>
bool CallOnConnection(TSQLConnection *connection, int report, F &&call)
{
    if (!OpenConnection(connection, report))
        return false;
    TConnectionGuard closer(connection);
    TServerMethods1Client proxy(connection->DBXConnection());
    std::forward<F>(call)(proxy);
    return true;
}
