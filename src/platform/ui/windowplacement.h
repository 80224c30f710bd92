#pragma once
// Where a window opens: centred on the screen, on the program's main window or on its owner.
//
// A window manager puts its frame (title bar and borders) around a window only after the window
// has been mapped, so the first placement can only guess the frame's size. The placement is made
// when the window is shown and made again once the frame is known, so that the whole frame, title
// bar included, ends up centred; it stays inside the screen's available area.
class QWidget;

enum class TCentreOn { Screen, MainWindow, Owner };

// Centres w each time it is shown. The main window and the owner count only while they are
// visible; without them the window is centred on the screen.
void CentreWhenShown(QWidget *w, TCentreOn on);
