#pragma once
// The frame of a tool window: the ordinary dialog window type with a title bar and the close
// button only, no minimise or maximise (Qt's window hints, _MOTIF_WM_HINTS). The window managers
// of GNOME, KDE and XFCE follow those hints; openbox keeps minimise on every dialog (and maximise
// on one that can be sized) whatever they say, which is its own policy. The window asks for the keyboard focus each time
// it is shown. A window that the user may size keeps that.
class QWidget;

void SetToolWindowFrame(QWidget *w);
