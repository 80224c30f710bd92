#pragma once
// The X properties of windows, read and written through Qt's own connection to the X server. On
// any other platform (the offscreen one of the tests) there is no X server: X11Available() is
// false, reads return nothing and writes do nothing.
#include <QList>
#include <QString>
#include <QStringList>

bool X11Available();
quint32 X11RootWindow();
quint32 X11Atom(const char *name);
QString X11AtomName(quint32 atom);
// The 32-bit values of a property (CARDINAL, ATOM, WINDOW); empty when the window has none.
QList<quint32> X11Property32(quint32 window, const char *name);
// The names of the atoms a property lists (_NET_WM_STATE, _NET_WM_ALLOWED_ACTIONS...).
QStringList X11AtomList(quint32 window, const char *name);
// A text property (UTF8_STRING or STRING).
QString X11PropertyText(quint32 window, const char *name);

// The window's map state as the X server has it.
enum class TX11MapState { Unknown, Unmapped, Unviewable, Viewable };
TX11MapState X11MapState(quint32 window);
// Asks for the window to be mapped (the window manager gets the request when one runs).
void X11MapWindow(quint32 window);
