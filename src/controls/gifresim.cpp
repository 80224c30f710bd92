/*
 * Holds one process-wide list of picture formats, each pairing an extension and a description with
 * a Qt reader name. The list is built on first use and guarded by a mutex. Lookups walk it from
 * the newest entry, so a later registration of an extension overrides an earlier one. The
 * file-dialog filter lists entries newest first.
 */
#include "gifresim.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
struct TRegistry {
    QMutex Lock;
    QList<TPictureFormat> Formats;

    // This runs inside the function-local static's one-time initialisation, before any caller can
    // take the lock.
    TRegistry()
    {
        // The formats Qt's own readers handle.
        Add(QStringLiteral("bmp"), QStringLiteral("Bitmaps"), QStringLiteral("bmp"));
        Add(QStringLiteral("ico"), QStringLiteral("Icons"), QStringLiteral("ico"));
        Add(QStringLiteral("png"), QStringLiteral("Portable Network Graphics"), QStringLiteral("png"));
        Add(QStringLiteral("jpg"), QStringLiteral("JPEG Image File"), QStringLiteral("jpeg"));
        Add(QStringLiteral("jpeg"), QStringLiteral("JPEG Image File"), QStringLiteral("jpeg"));
        Add(QStringLiteral("tif"), QStringLiteral("TIFF Image"), QStringLiteral("tiff"));
        Add(QStringLiteral("tiff"), QStringLiteral("TIFF Image"), QStringLiteral("tiff"));
        Add(QStringLiteral("gif"), QStringLiteral("GIF Image"), QStringLiteral("gif"));
        // The program's GIF registration.
        Add(QStringLiteral("GIF"), QStringLiteral("GIF Image Sarnivo"), QStringLiteral("gif"));
    }

    // Duplicates are appended, not merged. Extension and Qt format are lowered; the description
    // keeps its case.
    void Add(const QString &extension, const QString &description, const QString &qtFormat)
    {
        QString ext = extension.toLower();
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        Formats.append({ext, description, qtFormat.toLower()});
    }
};

TRegistry &Registry()
{
    static TRegistry registry;
    return registry;
}
}  // namespace

void RegisterPictureFormat(const QString &extension, const QString &description, const QString &qtFormat)
{
    TRegistry &r = Registry();
    QMutexLocker l(&r.Lock);
    r.Add(extension, description, qtFormat);
}

void UnregisterPictureFormat(const QString &qtFormat)
{
    TRegistry &r = Registry();
    QMutexLocker l(&r.Lock);
    // The comparison is on the lowered name, so "GIF" removes both the "gif" and the program's
    // entries, and ".gif" then resolves to nothing.
    r.Formats.removeIf([&](const TPictureFormat &f) { return f.QtFormat == qtFormat.toLower(); });
}

QString PictureFormatForExtension(const QString &extension)
{
    QString ext = extension.toLower();
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    TRegistry &r = Registry();
    QMutexLocker l(&r.Lock);
    // Newest first: for "gif" the program's entry, added last, is found before Qt's own.
    for (auto it = r.Formats.crbegin(); it != r.Formats.crend(); ++it)
        if (it->Extension == ext)
            return it->QtFormat;
    return {};
}

QList<TPictureFormat> PictureFormats()
{
    TRegistry &r = Registry();
    QMutexLocker l(&r.Lock);
    return r.Formats;
}

QString PictureFileFilter()
{
    QStringList entries;
    // The list is copied under the lock, and the text is built from the copy.
    const QList<TPictureFormat> formats = PictureFormats();
    // Example start: "GIF Image Sarnivo (*.gif);;GIF Image (*.gif);;TIFF Image (*.tiff)".
    for (auto it = formats.crbegin(); it != formats.crend(); ++it)
        entries << it->Description + QStringLiteral(" (*.") + it->Extension + QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}
