/*
 * Builds the dialogs' shared pieces: pixel-sized Tahoma fonts, the tool-dialog frame, two button
 * rows, the footer blocks of caption and value labels, and the saving and opening of a fetched
 * document. The builders hand their widgets back through reference or pointer parameters, so the
 * caller's members are set before the layout or box is returned. Buttons and labels are parented
 * to the dialog or box, but a returned row layout still has to be placed in one of the caller's
 * layouts.
 */
#include "common/dialogparts.h"

#include "common/selvora.h"
#include "toolwindow.h"
#include "uiservices.h"

#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>

QFont TahomaPx(int px, bool bold)
{
    return selvora::PixelFont(QStringLiteral("Tahoma"), px, bold);
}

void SetUpToolDialog(QDialog *d, const QString &name, const QString &caption)
{
    d->setObjectName(name);
    d->setWindowTitle(caption);
    SetToolWindowFrame(d);
    // Children inherit this bold 13 px font unless they set their own.
    d->setFont(TahomaPx(13, true));
}

QHBoxLayout *ChangeButtons(QDialog *d, QPushButton *&Button1, QPushButton *&Button2)
{
    auto *row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Değiştir"), d);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Vazgeç"), d);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        // With auto-default off, Enter in one of the dialog's fields presses neither button.
        b->setAutoDefault(false);
        b->setMinimumHeight(36);
        row->addWidget(b);
    }
    return row;
}

// Button2 comes first in the parameters as it does on screen, from left to right.
QHBoxLayout *SendCloseButtons(QDialog *d, QPushButton *&Button2, QPushButton *&Button1)
{
    auto *row = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Gönder"), d);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Kapat"), d);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    row->addWidget(Button2);
    // The stretch pushes "Kapat" to the right edge however wide the dialog is.
    row->addStretch();
    row->addWidget(Button1);
    return row;
}

QGroupBox *FooterBlock(QWidget *parent, const QString &title, const QList<TFooterRow> &rows, bool amounts)
{
    auto *box = new QGroupBox(title, parent);
    box->setFont(TahomaPx(13, true));   // the title
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    const QFont captionFont = TahomaPx(13), valueFont = TahomaPx(13, true);
    // Never below the font's full height (the dots of İ and Ö), with a pixel above and below.
    const int rowHeight = QFontMetrics(valueFont).height() + 2;
    // Row i puts the caption in column 0 and the value in column 1; the value label takes the
    // row's Name as its object name.
    for (int i = 0; i < rows.size(); ++i) {
        auto *caption = new QLabel(rows[i].Caption, box);
        caption->setFont(captionFont);
        auto *value = new QLabel(box);
        value->setObjectName(rows[i].Name);
        value->setFont(valueFont);
        value->setTextFormat(Qt::PlainText);   // the server's texts are shown literally
        value->setAlignment((amounts ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        for (QLabel *l : {caption, value})
            l->setMinimumHeight(rowHeight);
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        *rows[i].Value = value;
    }
    // Column 1 takes all spare width, so right-aligned amounts line up along the box's right edge.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(int(rows.size()), 1);   // the rows at the top of a taller box
    return box;
}

QGroupBox *OrderInfoBlock(QWidget *parent, QLabel *&_sipdurun, QLabel *&_teslimcinsi, QLabel *&_kargocinsi,
                          QLabel *&_kargo, QLabel *&_veren)
{
    // The five rows run top to bottom in this order; false aligns their values left.
    return FooterBlock(parent, QStringLiteral("Sipariş Bilgileri"),
                       {{QStringLiteral("Sipariş Durumu:"), QStringLiteral("_sipdurun"), &_sipdurun},
                        {QStringLiteral("Teslim Cinsi:"), QStringLiteral("_teslimcinsi"), &_teslimcinsi},
                        {QStringLiteral("Kargo Cinsi:"), QStringLiteral("_kargocinsi"), &_kargocinsi},
                        {QStringLiteral("Kargo:"), QStringLiteral("_kargo"), &_kargo},
                        {QStringLiteral("Veren:"), QStringLiteral("_veren"), &_veren}},
                       false);
}

QGroupBox *TotalsBlock(QWidget *parent, QLabel *&aratoplaml, QLabel *&indiriml, QLabel *&nettutarl, QLabel *&vergil,
                       QLabel *&geneltoplaml)
{
    // True aligns the five amounts right.
    return FooterBlock(parent, QStringLiteral("Tutar"),
                       {{QStringLiteral("Toplam:"), QStringLiteral("aratoplaml"), &aratoplaml},
                        {QStringLiteral("İndirim Toplam:"), QStringLiteral("indiriml"), &indiriml},
                        {QStringLiteral("Ara Toplam:"), QStringLiteral("nettutarl"), &nettutarl},
                        {QStringLiteral("Vergi:"), QStringLiteral("vergil"), &vergil},
                        {QStringLiteral("Genel Toplam:"), QStringLiteral("geneltoplaml"), &geneltoplaml}},
                       true);
}

bool SaveAndOpenDocument(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The steps short-circuit: a failed open skips the write, and a short write skips the commit.
    // A QSaveFile that is not committed discards its temporary file, so an older file at path
    // stays as it was.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!saved) {
        // The system's error text goes to the log, while the user sees the native path and
        // FileSaveErrorText's sentence.
        LogErrorDetail(path + QStringLiteral(": ") + file.errorString());
        ShowErrorBox(QStringLiteral("Belge kaydedilemedi: ") + QDir::toNativeSeparators(path) + u'\n'
                     + FileSaveErrorText(path));
        return false;
    }
    // The result is what the opener reports, so a saved document that could not be opened still
    // returns false.
    return UrlOpener().OpenDocument(path);
}
