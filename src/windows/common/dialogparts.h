#pragma once
// Small parts the program's dialogs share: fonts given in pixels, the frame of a small tool
// dialog, the "Değiştir" / "Vazgeç" button pair of the change dialogs, the "Gönder" / "Kapat" row of
// the forms, and the saving and opening of a document fetched from the server.
#include <QFont>
#include <QList>
#include <QString>

class QDialog;
class QGroupBox;
class QLabel;
class QWidget;
class QByteArray;
class QHBoxLayout;
class QPushButton;
class QString;

QFont TahomaPx(int px, bool bold = false);

// Name, caption, a tool-window frame (title and close button only) and the bold 13 px font.
void SetUpToolDialog(QDialog *d, const QString &name, const QString &caption);

// "Değiştir" (Button1) and "Vazgeç" (Button2) side by side, neither a default button.
QHBoxLayout *ChangeButtons(QDialog *d, QPushButton *&Button1, QPushButton *&Button2);

// "Gönder" (Button2) on the left and "Kapat" (Button1) on the right of a row, neither a default
// button.
QHBoxLayout *SendCloseButtons(QDialog *d, QPushButton *&Button2, QPushButton *&Button1);

// A footer block of the order windows ("Sipariş Bilgileri", "Tutar", "Evrak Bilgileri"): a titled
// box of caption and value rows, drawn alike in every window. Captions in regular and values in
// bold Tahoma 13 px, amounts right-aligned; every row keeps the font's full height and a pixel
// above and below, so that the dots of Turkish capitals (İ, Ö, Ü) keep their room however the
// window is sized. Values are plain text.
struct TFooterRow {
    QString Caption;    // "Sipariş Durumu:"
    QString Name;       // object name of the value label
    QLabel **Value;     // receives the value label
};
QGroupBox *FooterBlock(QWidget *parent, const QString &title, const QList<TFooterRow> &rows, bool amounts);
// The two blocks under an order's lines, in the balances and the order detail windows.
QGroupBox *OrderInfoBlock(QWidget *parent, QLabel *&_sipdurun, QLabel *&_teslimcinsi, QLabel *&_kargocinsi,
                          QLabel *&_kargo, QLabel *&_veren);
QGroupBox *TotalsBlock(QWidget *parent, QLabel *&aratoplaml, QLabel *&indiriml, QLabel *&nettutarl, QLabel *&vergil,
                       QLabel *&geneltoplaml);

// Writes a document fetched from the server to path and opens it with the user's viewer. The
// bytes go to a temporary file that is renamed into place, so the viewer never sees a half-written
// document, and only a file this call wrote whole is opened: whatever stayed at the path (an
// older file that could not be deleted) is never taken for the new document; a document that
// cannot be written is reported in the error box, with the reason in a sentence. Returns whether
// the document was opened.
bool SaveAndOpenDocument(const QString &path, const QByteArray &bytes);
