#pragma once
// Small parts the program's dialogs share: fonts given in pixels, the frame of a small tool
// dialog, the "Değiştir" / "Vazgeç" button pair of the change dialogs, and the saving and opening
// of a document fetched from the server.
#include <QFont>

class QDialog;
class QByteArray;
class QHBoxLayout;
class QPushButton;
class QString;

QFont TahomaPx(int px, bool bold = false);

// Name, caption, a tool-window frame (title and close button only) and the bold 13 px font.
void SetUpToolDialog(QDialog *d, const QString &name, const QString &caption);

// "Değiştir" (Button1) and "Vazgeç" (Button2) side by side, neither a default button.
QHBoxLayout *ChangeButtons(QDialog *d, QPushButton *&Button1, QPushButton *&Button2);

// Writes a document fetched from the server to path and opens it with the user's viewer. The
// bytes go to a temporary file that is renamed into place, so the viewer never sees a half-written
// document, and only a file this call wrote whole is opened: whatever stayed at the path (an
// older file that could not be deleted) is never taken for the new document; a document that
// cannot be written is reported in the error box, with the reason in a sentence. Returns whether
// the document was opened.
bool SaveAndOpenDocument(const QString &path, const QByteArray &bytes);
