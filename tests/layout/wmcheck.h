#pragma once
// What the window manager makes of a window: the frame it draws, the actions it offers on a tool
// window, whether it keeps the window in the taskbar and whether it gives the window the keyboard
// focus. Read from the properties the window manager publishes (_NET_FRAME_EXTENTS,
// _NET_WM_ALLOWED_ACTIONS, _NET_WM_STATE, _NET_ACTIVE_WINDOW), as a panel or a user would see them.
#include <QString>

class QWidget;
class TLayoutChecker;
struct TExpectedWindow;

// The running window manager as it names itself (_NET_SUPPORTING_WM_CHECK, _NET_WM_NAME).
QString WindowManagerName();

void CheckWindowManager(TLayoutChecker &checker, QWidget *w, const TExpectedWindow &expected);
