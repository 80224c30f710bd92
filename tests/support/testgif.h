#pragma once
// A tiny GIF encoder for tests (Qt reads GIF but cannot write it). Header only, so that the test
// support library needs no Qt Gui.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QVector>

namespace testsupport {

namespace gifdetail {
inline void PutLe16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// LZW with 9-bit codes only: a clear code every 250 codes keeps the table from growing, which any
// decoder reads as plain indexes.
inline QByteArray Lzw(const QVector<uchar> &indexes)
{
    constexpr int kClear = 256, kEnd = 257, kWidth = 9;
    QByteArray bytes;
    quint32 acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += kWidth;
        while (bits >= 8) {
            bytes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    put(kClear);
    for (uchar i : indexes) {
        if (sinceClear == 250) {
            put(kClear);
            sinceClear = 0;
        }
        put(i);
        ++sinceClear;
    }
    put(kEnd);
    if (bits > 0)
        bytes.append(char(acc & 0xFF));
    return bytes;
}
}  // namespace gifdetail

// Encodes an image of at most 256 colours as a GIF89a file; pixels with alpha below 128 become
// transparent. qFatal on more than 256 colours.
inline QByteArray EncodeGif(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> palette;
    QVector<QRgb> colours;
    QVector<uchar> indexes;
    int transparent = -1;
    indexes.reserve(img.width() * img.height());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y);
            if (qAlpha(c) < 128)
                c = 0;
            auto it = palette.find(c);
            if (it == palette.end()) {
                if (colours.size() == 256)
                    qFatal("EncodeGif: more than 256 colours");
                it = palette.insert(c, int(colours.size()));
                if (c == 0)
                    transparent = int(colours.size());
                colours.append(c);
            }
            indexes.append(uchar(*it));
        }

    QByteArray out("GIF89a");
    gifdetail::PutLe16(out, img.width());
    gifdetail::PutLe16(out, img.height());
    out.append(char(0xF7));   // global colour table of 256 entries
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < colours.size() ? colours[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    if (transparent >= 0) {   // graphic control extension
        out.append("\x21\xF9\x04\x01\x00\x00", 6);
        out.append(char(transparent));
        out.append('\0');
    }
    out.append(char(0x2C));
    gifdetail::PutLe16(out, 0);
    gifdetail::PutLe16(out, 0);
    gifdetail::PutLe16(out, img.width());
    gifdetail::PutLe16(out, img.height());
    out.append('\0');
    out.append(char(8));   // minimum code size
    const QByteArray data = gifdetail::Lzw(indexes);
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(char(0x3B));
    return out;
}

// An endless GIF89a of frames, each a 2 x 2 square on a large screen, shown for delayCs hundredths
// of a second: little to send, a whole screen to decode and show for every frame.
inline QByteArray ManyFrameGif(QSize screen, int frames, int delayCs)
{
    QByteArray out("GIF89a");
    gifdetail::PutLe16(out, screen.width());
    gifdetail::PutLe16(out, screen.height());
    out.append(char(0x80));   // global colour table of 2 entries
    out.append('\0');
    out.append('\0');
    out.append("\xC8\x10\x20\x10\x80\x30", 6);
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    const QByteArray pixels = gifdetail::Lzw(QVector<uchar>(4, 1));
    for (int i = 0; i < frames; ++i) {
        out.append("\x21\xF9\x04\x00", 4);
        gifdetail::PutLe16(out, delayCs);
        out.append("\x00\x00", 2);
        out.append(char(0x2C));
        gifdetail::PutLe16(out, i % (screen.width() - 2));
        gifdetail::PutLe16(out, 0);
        gifdetail::PutLe16(out, 2);
        gifdetail::PutLe16(out, 2);
        out.append('\0');
        out.append(char(8));
        out.append(char(pixels.size()));
        out.append(pixels);
        out.append('\0');
    }
    out.append(char(0x3B));
    return out;
}
}  // namespace testsupport
