#pragma once
// Small parts the program's dialogs share: fonts given in pixels, the frame of a small tool
// dialog, and the "Değiştir" / "Vazgeç" button pair of the change dialogs.
#include <QFont>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QString;

QFont TahomaPx(int px, bool bold = false);

// Name, caption, a tool-window frame (title and close button only) and the bold 13 px font.
void SetUpToolDialog(QDialog *d, const QString &name, const QString &caption);

// "Değiştir" (Button1) and "Vazgeç" (Button2) side by side, neither a default button.
QHBoxLayout *ChangeButtons(QDialog *d, QPushButton *&Button1, QPushButton *&Button2);
