/*
 * Helpers that give the program's dialogs a common frame, pixel-sized fonts and a shared button
 * pair, and that save a document fetched from the server through QSaveFile before handing its path
 * to the user's viewer. Each function stands alone and keeps no state between calls.
 */
#include "dialogparts.h"

#include "selvora.h"
#include "uiservices.h"

#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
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
    d->setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
        b->setAutoDefault(false);
        b->setMinimumHeight(36);
        row->addWidget(b);
    }
    return row;
}

bool SaveAndOpenDocument(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The chain stops at the first failing step. commit renames the temporary file onto path only
    // after open and a full-length write both succeeded, so a short write leaves any older file at
    // path as it was.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!saved) {
        LogErrorDetail(path + QStringLiteral(": ") + file.errorString());
        ShowErrorBox(QStringLiteral("Belge kaydedilemedi: ") + QDir::toNativeSeparators(path) + u'\n'
                     + FileSaveErrorText(path));
        return false;
    }
    return UrlOpener().OpenDocument(path);
}
