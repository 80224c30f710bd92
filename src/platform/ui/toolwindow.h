#pragma once
// The frame of a tool window: a title bar with the close button only, no minimise or maximise.
//
// Qt's window flags give the window manager the frame hints (_MOTIF_WM_HINTS without minimise
// and maximise), but a window manager such as openbox keeps both buttons on dialogs and utility
// windows whatever those hints say; it drops them for a window of the type toolbar. So on X11 the
// window also names that type (_NET_WM_WINDOW_TYPE: toolbar, then dialog for window managers
// that do not know it) before it is mapped. Such a window is not given the keyboard focus when
// it maps, so it asks for it each time it is shown. A window that the user may size keeps that.
class QWidget;

void SetToolWindowFrame(QWidget *w);
