#pragma once
// The picture formats the program reads, by file extension. Pictures that come with a name (the
// HTML pictures of the news line and the announcements) choose their reader here.
//
// The registry starts with the formats Qt reads (bmp, jpg, jpeg, png, ico, tif, tiff, gif), and
// the program's own GIF registration ("GIF", "GIF Image Sarnivo", Qt's GIF reader) follows them,
// so it is the latest GIF entry. An extension resolves to its most recent registration.
#include <QList>
#include <QString>

struct TPictureFormat {
    QString Extension;     // lower case, without the dot
    QString Description;
    QString QtFormat;      // the QImageReader format name
};

// Registers a format for an extension (stored in lower case, a leading "." is dropped).
void RegisterPictureFormat(const QString &extension, const QString &description, const QString &qtFormat);
// Removes every registration that reads with the given Qt format.
void UnregisterPictureFormat(const QString &qtFormat);

// The Qt format name for an extension ("gif", ".GIF", "jpg"...), or empty when none is registered.
QString PictureFormatForExtension(const QString &extension);
// Every registration, oldest first.
QList<TPictureFormat> PictureFormats();
// The filter of picture file dialogs: one entry per registration, latest first
// ("GIF Image Sarnivo (*.gif);;...").
QString PictureFileFilter();
