// Bounded decoding of outside pictures: what is refused (too many JPEG scans, too many pixels),
// and how animations are cut and paced.
#include "picturedecode.h"
#include "testgif.h"
#include "testjpeg.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QLabel>
#include <QtTest>

namespace {

// Writes the image into an in-memory buffer in the named format; with progressive set,
// QImageWriter is asked for a progressive scan layout, which the JPEG writer honours.
QByteArray Encode(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// Red rises with x, green with y, and blue wraps every 256 steps of x+y. For example, with w=64
// and x=32, red is 32*255/64 = 127 after integer division.
QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x * 255 / w, y * 255 / h, (x + y) & 255);
    }
    return image;
}

// The header of a BMP that announces a picture of w x h, without its pixels.
QByteArray BmpHeader(int w, int h)
{
    QByteArray out("BM");
    // Appends little-endian bytes, as BMP requires; 54 becomes 0x36 0x00 0x00 0x00.
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    // File size: the 54 header bytes plus the 100 filler bytes appended at the end.
    u32(54 + 100);
    u32(0);
    // Pixel data starts after the 14-byte file header and the 40-byte info header written next.
    u32(54);
    u32(40);
    // Width and height are taken only from the header. A 7000 x 7000 picture announces 49,000,000
    // pixels, far more than the 100 bytes that follow.
    u32(quint32(w));
    u32(quint32(h));
    u16(1);
    // One plane, 24 bits per pixel. A 30 x 1 row is 90 bytes, padded to 92, so it fits in the 100
    // bytes.
    u16(24);
    // Compression, image size, both resolutions and both colour counts are zero; zero compression
    // means uncompressed rows.
    for (int i = 0; i < 6; ++i)
        u32(0);
    out.append(QByteArray(100, '\x7f'));
    return out;
}

}  // namespace

class TestPictureDecode : public QObject {
    Q_OBJECT

private slots:
    // The last row expects 11 with a limit of 10: counting goes one scan past the limit and then
    // stops. Data that is not JPEG gives 0.
    void jpegScansAreCounted_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<int>("scans");
        QTest::newRow("baseline") << Encode(Gradient(64, 48), "jpeg") << 1;
        QTest::newRow("written by hand") << testsupport::ManyScanJpeg(64, 7) << 7;
        QTest::newRow("not a jpeg") << Encode(Gradient(8, 8), "png") << 0;
        QTest::newRow("counting stops past the limit") << testsupport::ManyScanJpeg(64, 5000) << 11;
    }
    void jpegScansAreCounted()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(int, scans);
        QCOMPARE(JpegScanCount(jpeg, 10), scans);
    }

    void progressiveJpegOfTheUsualKindDecodes()
    {
        // The writer's own progressive output serves as the everyday case. A limit of 1000 lets
        // the real scan count through, and that count must stay within 2..12.
        const QByteArray jpeg = Encode(Gradient(120, 80), "jpeg", true);
        const int scans = JpegScanCount(jpeg, 1000);
        QVERIFY2(scans > 1 && scans <= 12, qPrintable(QString::number(scans)));
        QCOMPARE(DecodePicture(jpeg, "jpeg", true).size(), QSize(120, 80));
    }

    void boundsRefuse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("decodes");
        using picturedecode::kMaxJpegScans;
        QTest::newRow("jpeg at the scan bound") << testsupport::ManyScanJpeg(64, kMaxJpegScans) << QByteArray("jpeg") << true;
        QTest::newRow("jpeg one scan more") << testsupport::ManyScanJpeg(64, kMaxJpegScans + 1) << QByteArray("jpeg") << false;
        QTest::newRow("jpeg of 20000 scans") << testsupport::ManyScanJpeg(512, 20000) << QByteArray("jpeg") << false;
        // An empty or wrong format still refuses the many-scan JPEG, so the scan check goes by the
        // bytes themselves.
        QTest::newRow("the same, read by content") << testsupport::ManyScanJpeg(512, 20000) << QByteArray() << false;
        QTest::newRow("the same, named png") << testsupport::ManyScanJpeg(512, 20000) << QByteArray("png") << false;
        QTest::newRow("bitmap of 7000 x 7000") << BmpHeader(7000, 7000) << QByteArray() << false;
        QTest::newRow("small bitmap") << BmpHeader(30, 1) << QByteArray("bmp") << true;
    }
    void boundsRefuse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QFETCH(bool, decodes);
        // "Decodes" means DecodePicture returns a non-null image.
        QCOMPARE(!DecodePicture(bytes, format).isNull(), decodes);
    }

    // Within the bounds a picture decodes exactly as QImage::loadFromData decodes it.
    void readersAsLoadFromData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        const QByteArray png = Encode(Gradient(10, 6), "png");
        const QByteArray jpeg = Encode(Gradient(10, 6), "jpeg");
        QTest::newRow("png by content") << png << QByteArray();
        QTest::newRow("jpeg by content") << jpeg << QByteArray();
        QTest::newRow("JPEG named") << jpeg << QByteArray("JPEG");
        QTest::newRow("png named jpeg") << png << QByteArray("jpeg");
        QTest::newRow("jpeg named bmp") << jpeg << QByteArray("bmp");
        QTest::newRow("text") << QByteArray("resim yok") << QByteArray();
    }
    void readersAsLoadFromData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QImage reference;
        // An empty format becomes nullptr, so loadFromData detects the type from the content, as
        // DecodePicture does for an empty QByteArray.
        const bool loads = reference.loadFromData(bytes, format.isEmpty() ? nullptr : format.constData());
        QCOMPARE(DecodePicture(bytes, format), reference);
        // With the third argument set, only whether an image comes back is compared with
        // loadFromData.
        QCOMPARE(!DecodePicture(bytes, format, true).isNull(), loads);
    }

    // A GIF of very many frames at delay 0: a bounded number of frames is kept, at the size asked
    // for, and each is shown for the usual delay instead of none.
    void animationsAreBoundedAndPaced()
    {
        // 20000 frames of 1200 x 900, each with a delay of 0.
        const QByteArray gif = testsupport::ManyFrameGif(QSize(1200, 900), 20000, 0);
        QVERIFY(gif.size() < 8 * 1024 * 1024);
        QSize asked;
        // The callback receives the picture's own size and returns the size the frames are kept
        // at; asked records what it was given.
        const TAnimation a = DecodeAnimation(gif, [&asked](QSize picture) {
            asked = picture;
            return QSize(400, 300);
        });
        QCOMPARE(asked, QSize(1200, 900));
        QVERIFY(!a.IsEmpty());
        QVERIFY(a.Frames.size() <= picturedecode::kMaxFrames);
        QCOMPARE(a.DelaysMs.size(), a.Frames.size());
        QCOMPARE(a.FrameSize(), QSize(400, 300));
        qint64 bytes = 0;
        for (int i = 0; i < a.Frames.size(); ++i) {
            QCOMPARE(a.Frames[i].size(), QSize(400, 300));
            QCOMPARE(a.DelaysMs[i], picturedecode::kDefaultFrameDelayMs);
            bytes += a.Frames[i].sizeInBytes();
        }
        // At 4 bytes per pixel, each 400 x 300 frame would take 480,000 bytes toward
        // kMaxFrameBytes.
        QVERIFY(bytes <= picturedecode::kMaxFrameBytes);
        QCOMPARE(a.LoopCount, -1);

        // Delays the GIF asks for are kept from the bound on; refusals give nothing.
        const TAnimation slow = DecodeAnimation(testsupport::ManyFrameGif(QSize(40, 20), 3, 2), {});
        QCOMPARE(slow.DelaysMs, (QList<int>{20, 20, 20}));
        QCOMPARE(slow.FrameSize(), QSize(40, 20));
        // A callback that returns an invalid size refuses the animation.
        QVERIFY(DecodeAnimation(gif, [](QSize) { return QSize(); }).IsEmpty());
        // Two frames are enough to be refused when each is 9000 x 9000.
        QVERIFY(DecodeAnimation(testsupport::ManyFrameGif(QSize(9000, 9000), 2, 0), {}).IsEmpty());
        QVERIFY(DecodeAnimation(Encode(Gradient(20, 20), "png"), {}).IsEmpty());
    }

    void playerStepsThroughTheFrames()
    {
        TAnimation a;
        for (QColor c : {Qt::red, Qt::green, Qt::blue}) {
            QImage frame(6, 4, QImage::Format_ARGB32_Premultiplied);
            frame.fill(c);
            a.Frames << frame;
            a.DelaysMs << 60;
        }
        // Three frames of 60 ms; two rounds should give the sequence 0,1,2,0,1,2 in about 360 ms.
        a.LoopCount = 1;   // two rounds
        QLabel label;
        TAnimationPlayer player(a, &label);
        player.Start();
        QVERIFY(player.IsRunning());
        QCOMPARE(player.FrameCount(), 3);
        QCOMPARE(label.pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
        QList<int> seen{player.CurrentFrame()};
        QElapsedTimer clock;
        clock.start();
        // Polls every 5 ms, far below the 60 ms per frame, so no frame is missed. The 5 s cap ends
        // the loop if the player never stops.
        while (player.IsRunning() && clock.elapsed() < 5000) {
            QTest::qWait(5);
            if (seen.last() != player.CurrentFrame())
                seen << player.CurrentFrame();
        }
        QVERIFY(!player.IsRunning());
        QCOMPARE(seen, (QList<int>{0, 1, 2, 0, 1, 2}));
        // Once stopped, the label keeps the last frame shown, which is blue.
        QCOMPARE(label.pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
    }

};

QTEST_MAIN(TestPictureDecode)
#include "test_picturedecode.moc"
