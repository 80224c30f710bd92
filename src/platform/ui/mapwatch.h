#pragma once
// Every window the program shows reaches the screen, whatever the order in which the program and
// the window manager start, and when the window manager is replaced while the program runs.
//
// With a window manager running, a window's request to be shown (MapWindow) goes to the window
// manager, which frames and maps the window. A window manager that is still taking over the
// screen may lose that request: openbox drops the requests that arrive in the first moments after
// it took the screen until the end of its start (longer with a large menu), and the window stays
// unmapped while the program waits on it (a modal login that never shows). So a window that the
// program shows and the X server has not mapped after a while, and that no window manager has
// taken (no WM_STATE, or Withdrawn), asks again until it is mapped; so does every shown window
// when a window manager announces itself. A window that the user minimised (WM_STATE Iconic) or
// the program hid is left as it is. Nothing happens off X11.
class QObject;

void WatchWindowMapping(QObject *application);
