// The picture-format registry: GIF pictures chosen by extension are read by Qt's GIF reader, and
// the program's registration is the latest GIF entry.
#include "gifresim.h"
#include "testgif.h"

#include <QBuffer>
#include <QImageReader>
#include <QtTest>

// The registry these tests read and change is shared by the whole run, and Qt runs the slots in
// the order they are declared, so unregisterRemovesEveryGifEntry comes last and puts the GIF entry
// back before it ends.
class TestGifResim : public QObject {
    Q_OBJECT

private slots:
    // The rows show that lookup ignores case and a leading dot: "gif", "GIF" and ".Gif" all give
    // "gif", and "jpg" and "JPEG" both give "jpeg". An unknown or empty extension gives an empty
    // format name.
    void formatByExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("format");
        QTest::newRow("gif") << "gif" << "gif";
        QTest::newRow("GIF") << "GIF" << "gif";
        QTest::newRow(".Gif") << ".Gif" << "gif";
        QTest::newRow("jpg") << "jpg" << "jpeg";
        QTest::newRow("JPEG") << "JPEG" << "jpeg";
        QTest::newRow("bmp") << "bmp" << "bmp";
        QTest::newRow("png") << "png" << "png";
        QTest::newRow("unknown") << "xyz" << "";
        QTest::newRow("empty") << "" << "";
    }
    void formatByExtension()
    {
        QFETCH(QString, extension);
        QFETCH(QString, format);
        QCOMPARE(PictureFormatForExtension(extension), format);
        // Each mapped name must also be one that Qt's installed image readers list, so a missing
        // plugin fails here and not later when a picture is read.
        if (!format.isEmpty())
            QVERIFY(QImageReader::supportedImageFormats().contains(format.toLatin1()));
    }

    // The filter string begins with the entry that the list ends with, so the newest registration
    // is offered first in the filter.
    void latestGifEntryIsOurs()
    {
        const QList<TPictureFormat> formats = PictureFormats();
        QCOMPARE(formats.last().Extension, QStringLiteral("gif"));
        QCOMPARE(formats.last().Description, QStringLiteral("GIF Image Sarnivo"));
        QVERIFY(PictureFileFilter().startsWith(QStringLiteral("GIF Image Sarnivo (*.gif)")));
    }

    void readsAGeneratedGif()
    {
        QImage picture(300, 40, QImage::Format_ARGB32);   // more than 250 pixels: several clear codes
        // Only rows 0 to 19 are painted below, so rows 20 to 39 stay transparent, and pixel (5,
        // 35) checks that.
        picture.fill(Qt::transparent);
        for (int x = 0; x < 300; ++x)
            for (int y = 0; y < 20; ++y)
                picture.setPixel(x, y, x < 150 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        QByteArray data = testsupport::EncodeGif(picture);
        QBuffer buffer(&data);
        // The reader gets the name the registry returns for upper-case "GIF", so that lookup must
        // give a name Qt's reader accepts.
        QImageReader reader(&buffer, PictureFormatForExtension(QStringLiteral("GIF")).toLatin1());
        const QImage read = reader.read();
        QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(read.size(), QSize(300, 40));
        QCOMPARE(read.pixel(10, 10), qRgb(255, 0, 0));
        QCOMPARE(read.pixel(299, 19), qRgb(0, 0, 255));
        // Pixel (10, 10) lies in the red left half, (299, 19) is the last blue pixel, and (5, 35)
        // is in the transparent bottom band.
        QCOMPARE(qAlpha(read.pixel(5, 35)), 0);
    }

    void unregisterRemovesEveryGifEntry()
    {
        // After this, "gif" must map to nothing while other formats such as "png" keep their
        // mapping.
        UnregisterPictureFormat(QStringLiteral("gif"));
        QCOMPARE(PictureFormatForExtension(QStringLiteral("gif")), QString());
        QCOMPARE(PictureFormatForExtension(QStringLiteral("png")), QStringLiteral("png"));
        // Puts the registration back so the registry is as it was, and also shows that a dotted
        // upper-case extension is stored under "gif".
        RegisterPictureFormat(QStringLiteral(".GIF"), QStringLiteral("GIF Image Sarnivo"), QStringLiteral("gif"));
        QCOMPARE(PictureFormatForExtension(QStringLiteral("gif")), QStringLiteral("gif"));
    }
};

QTEST_GUILESS_MAIN(TestGifResim)
#include "test_gifresim.moc"
