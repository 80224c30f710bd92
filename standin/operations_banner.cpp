// The main window's decoration and counters: the news text, the three banner pictures, the
// number of opening adverts and the tab counters.
//
// The news text is the setting HABER. The banners are drawn at run time; the settings BANNER1
// (header), BANNER2 (strip under the search row) and BANNER3 (bottom) choose them: "YOK" sends
// no picture (size 0), "<format> <width>x<height>" with format GIF (animated), JPEG or BMP draws
// one of that kind and size; without the setting the demo pictures are drawn. The setting
// BALON, five numbers separated by commas, replaces the counters computed from the data.
#include "database.h"
#include "operations.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

namespace standin {

namespace {

// ---- a small GIF encoder: Qt reads GIF but cannot write it

void PutLe16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// LZW with 9-bit codes only: a clear code every 250 codes keeps the table from growing, which
// every decoder reads as plain colour indexes.
QByteArray Lzw(const QImage &indexed)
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
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            if (sinceClear == 250) {
                put(kClear);
                sinceClear = 0;
            }
            put(line[x]);
            ++sinceClear;
        }
    }
    put(kEnd);
    if (bits > 0)
        bytes.append(char(acc & 0xFF));
    return bytes;
}

// An animated GIF89a that loops for ever; every frame has its own colour table (Qt reduces each
// frame to at most 256 colours) and shows for delayMs.
QByteArray EncodeAnimatedGif(const QList<QImage> &frames, int delayMs)
{
    const QSize size = frames.isEmpty() ? QSize(1, 1) : frames.first().size();
    QByteArray out("GIF89a");
    PutLe16(out, size.width());
    PutLe16(out, size.height());
    out.append(char(0x00));   // no global colour table
    out.append('\0');
    out.append('\0');
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const QImage &frame : frames) {
        const QImage indexed = frame.convertToFormat(QImage::Format_RGB32)
                                   .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        out.append("\x21\xF9\x04\x00", 4);
        PutLe16(out, delayMs / 10);
        out.append('\0');
        out.append('\0');
        out.append(char(0x2C));
        PutLe16(out, 0);
        PutLe16(out, 0);
        PutLe16(out, indexed.width());
        PutLe16(out, indexed.height());
        out.append(char(0x87));   // local colour table of 256 entries
        const QList<QRgb> colours = indexed.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < colours.size() ? colours[i] : 0;
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
        out.append(char(8));   // minimum code size
        const QByteArray data = Lzw(indexed);
        for (qsizetype i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append('\0');
    }
    out.append(char(0x3B));
    return out;
}

// ---- the banner pictures

// One frame of a banner: a red band with the caption; phase (0..1) moves a light across it.
QImage DrawBannerFrame(const QSize &size, const QString &caption, double phase)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QLinearGradient band(0, 0, 0, size.height());
    band.setColorAt(0, QColor(190, 20, 30));
    band.setColorAt(1, QColor(120, 10, 20));
    p.fillRect(img.rect(), band);
    const int x = int(phase * (size.width() + size.height())) - size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawPolygon(QPolygon({{x, 0}, {x + size.height() / 2, 0}, {x + size.height(), size.height()}, {x + size.height() / 2, size.height()}}));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qMax(8, size.height() * 2 / 5));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(img.rect().adjusted(8, 0, -8, 0), Qt::AlignCenter, caption);
    p.end();
    return img;
}

struct BannerChoice {
    bool None = false;
    QByteArray Format;   // "GIF", "JPEG", "BMP"
    QSize Size;
};

BannerChoice ChooseBanner(Database &db, const QString &key, const BannerChoice &demo)
{
    const QVariant v = db.Scalar(QStringLiteral("SELECT DEGER FROM ayar WHERE ANAHTAR = ?"), {key});
    if (!v.isValid() || v.isNull())
        return demo;
    const QString text = v.toString().trimmed().toUpper();
    if (text == QStringLiteral("YOK"))
        return {true, {}, {}};
    static const QRegularExpression form(QStringLiteral("^(GIF|JPEG|BMP)\\s+(\\d{1,4})X(\\d{1,4})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch() || m.captured(2).toInt() < 1 || m.captured(3).toInt() < 1)
        throw Failure(QStringLiteral("Geçersiz afiş ayarı %1: %2").arg(key, v.toString()));
    return {false, m.captured(1).toLatin1(), QSize(m.captured(2).toInt(), m.captured(3).toInt())};
}

Stream BannerStream(Database &db, const QString &key, const BannerChoice &demo, const QString &caption, qint64 &size)
{
    const BannerChoice choice = ChooseBanner(db, key, demo);
    Stream s;
    if (!choice.None) {
        if (choice.Format == "GIF") {
            QList<QImage> frames;
            for (int i = 0; i < 6; ++i)
                frames << DrawBannerFrame(choice.Size, caption, i / 6.0);
            s.Bytes = EncodeAnimatedGif(frames, 150);
        } else {
            QBuffer buffer(&s.Bytes);
            buffer.open(QIODevice::WriteOnly);
            DrawBannerFrame(choice.Size, caption, 0.3).save(&buffer, choice.Format.constData());
        }
    }
    size = s.Bytes.size();
    return s;
}

}  // namespace

void RegisterBannerOperations(Registry &r, Database &db)
{
    r.Add("KayanYaziGetir", [&db]() {
        return db.Scalar(QStringLiteral("SELECT DEGER FROM ayar WHERE ANAHTAR = 'HABER'")).toString();
    });
    r.Add("BannerResimVer", [&db](qint64 &size) {
        return BannerStream(db, QStringLiteral("BANNER1"), {false, "GIF", QSize(409, 92)},
                            QStringLiteral("Tolvar Otomotiv"), size);
    });
    r.Add("BannerResimVer2", [&db](qint64 &size) {
        return BannerStream(db, QStringLiteral("BANNER2"), {false, "GIF", QSize(800, 40)},
                            QStringLiteral("Yeni sezon fren balataları stoklarımızda"), size);
    });
    r.Add("BannerResimVer3", [&db](qint64 &size) {
        return BannerStream(db, QStringLiteral("BANNER3"), {false, "BMP", QSize(900, 50)},
                            QStringLiteral("Kampanyalı ürünlerde %15'e varan indirim"), size);
    });
    r.Add("AcilisReklamAdet", [&db]() {
        if (db.NoAdverts)
            return 0;
        return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM duyuru WHERE REKLAM = 1")).toInt();
    });
    // One row: basket lines of the customer, new stocks, campaign stocks, announcements and the
    // customer's open order balances.
    r.Add("BalonGetir", [&db](const RecordIn &bil) {
        Table t{{"SEPET", Col::Int32}, {"YENISTOK", Col::Int32}, {"KAMPANYALI", Col::Int32},
                {"DUYURU", Col::Int32}, {"BAKIYE", Col::Float}};
        const QVariant fixed = db.Scalar(QStringLiteral("SELECT DEGER FROM ayar WHERE ANAHTAR = 'BALON'"));
        if (fixed.isValid() && !fixed.isNull()) {
            const QStringList parts = fixed.toString().split(u',');
            if (parts.size() != 5)
                throw Failure(QStringLiteral("Geçersiz sayaç ayarı: %1").arg(fixed.toString()));
            t.Row({parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt(),
                   parts[3].trimmed().toInt(), parts[4].trimmed().toDouble()});
            return t;
        }
        const int carino = bil.Int("FCARINO");
        auto count = [&db](const char *sql, std::vector<QVariant> binds = {}) {
            return db.Scalar(QString::fromUtf8(sql), binds).toInt();
        };
        t.Row({count("SELECT COUNT(*) FROM sepet WHERE CARINO = ?", {carino}),
               count("SELECT COUNT(*) FROM stok WHERE YENI = 1"), count("SELECT COUNT(*) FROM stok WHERE KAMPANYA = 1"),
               count("SELECT COUNT(*) FROM duyuru"),
               double(count("SELECT COUNT(*) FROM siparis_satir ss JOIN siparis s ON s.SIRANO = ss.SIPARISNO"
                            " WHERE s.CARINO = ? AND ss.MIKTAR > COALESCE(ss.GELEN, 0)",
                            {carino}))});
        return t;
    });
}

}  // namespace standin
