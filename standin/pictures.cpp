/*
 * Draws a picture for a stock and encodes it in the requested format. The background is a vertical
 * gradient whose hue follows the stock number. A simple figure is chosen by the start of the group
 * name, and the name and brand are written below it. Each figure helper draws around a centre with
 * size r, starting from the outline pen DrawStockPicture sets. WebPictureFormat picks a format
 * from the stock number's last digit, and SetupProgram builds a fixed 512 KiB byte block once.
 */
#include "pictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace standin {

namespace {

// A grey disc with a darker hub of 0.38 r, and five white holes spaced 72 degrees apart on a
// circle of 0.22 r.
void DrawDisc(QPainter &p, QPointF c, double r)
{
    p.setBrush(QColor(190, 194, 200));
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(120, 126, 134));
    p.drawEllipse(c, r * 0.38, r * 0.38);
    p.setBrush(Qt::white);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * r * 0.22, r * 0.06, r * 0.06);
    }
}

void DrawGear(QPainter &p, QPointF c, double r)
{
    QPainterPath path;
    const int teeth = 12;
    // The outline walks 24 steps of 15 degrees, alternating between radius r and 0.82 r, so each
    // pair of steps makes one of 12 teeth. The radial edges come from the lineTo to each step's
    // start point.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = i * M_PI / teeth, a1 = (i + 1) * M_PI / teeth;
        const double rr = (i % 2) ? r * 0.82 : r;
        const QPointF p0 = c + QPointF(std::cos(a0), std::sin(a0)) * rr;
        const QPointF p1 = c + QPointF(std::cos(a1), std::sin(a1)) * rr;
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    // The 0.3 r circle is added to the same path, so the path's default odd-even fill rule leaves
    // it unfilled as a hole.
    path.addEllipse(c, r * 0.3, r * 0.3);
    p.setBrush(QColor(150, 156, 166));
    p.drawPath(path);
}

void DrawCylinder(QPainter &p, QPointF c, double r)
{
    const QRectF body(c.x() - r * 0.6, c.y() - r * 0.8, r * 1.2, r * 1.6);
    p.setBrush(QColor(70, 110, 170));
    p.drawRoundedRect(body, 10, 10);
    // This pen stays on the painter after the figure; DrawStockPicture sets its text pen again
    // afterwards.
    p.setPen(QPen(QColor(230, 230, 235), 3));
    for (int i = 1; i < 6; ++i)
        p.drawLine(QPointF(body.left() + 6, body.top() + i * body.height() / 6),
                   QPointF(body.right() - 6, body.top() + i * body.height() / 6));
}

void DrawSpring(QPainter &p, QPointF c, double r)
{
    p.setPen(QPen(QColor(180, 40, 40), 7, Qt::SolidLine, Qt::RoundCap));
    QPainterPath path(c + QPointF(-r * 0.4, -r));
    // Eight segments run from y = -r down to +r in steps of r/4, with x alternating between +0.4 r
    // and -0.4 r, which makes the zigzag.
    for (int i = 1; i <= 8; ++i)
        path.lineTo(c + QPointF((i % 2) ? r * 0.4 : -r * 0.4, -r + i * r / 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void DrawBolt(QPainter &p, QPointF c, double r)
{
    const QPointF pts[] = {c + QPointF(r * 0.15, -r), c + QPointF(-r * 0.45, r * 0.1), c + QPointF(-r * 0.02, r * 0.1),
                           c + QPointF(-r * 0.2, r), c + QPointF(r * 0.45, -r * 0.15), c + QPointF(r * 0.02, -r * 0.15)};
    p.setBrush(QColor(245, 190, 30));
    p.drawPolygon(pts, int(std::size(pts)));
}

void DrawGrid(QPainter &p, QPointF c, double r)
{
    const QRectF body(c.x() - r, c.y() - r * 0.7, r * 2, r * 1.4);
    p.setBrush(QColor(170, 175, 185));
    p.drawRect(body);
    p.setPen(QPen(QColor(90, 95, 105), 2));
    for (int i = 1; i < 12; ++i)
        p.drawLine(QPointF(body.left() + i * body.width() / 12, body.top() + 4),
                   QPointF(body.left() + i * body.width() / 12, body.bottom() - 4));
}

void DrawCar(QPainter &p, QPointF c, double r)
{
    // The bottom edge lies at y = 0.3 r, where the two wheels of radius 0.2 r are centred at ±0.55
    // r.
    QPainterPath body;
    body.moveTo(c + QPointF(-r, r * 0.3));
    body.lineTo(c + QPointF(-r, -r * 0.05));
    body.lineTo(c + QPointF(-r * 0.55, -r * 0.12));
    body.lineTo(c + QPointF(-r * 0.3, -r * 0.5));
    body.lineTo(c + QPointF(r * 0.35, -r * 0.5));
    body.lineTo(c + QPointF(r * 0.65, -r * 0.1));
    body.lineTo(c + QPointF(r, -r * 0.02));
    body.lineTo(c + QPointF(r, r * 0.3));
    body.closeSubpath();
    p.setBrush(QColor(200, 30, 40));
    p.drawPath(body);
    p.setBrush(QColor(40, 40, 45));
    p.drawEllipse(c + QPointF(-r * 0.55, r * 0.3), r * 0.2, r * 0.2);
    p.drawEllipse(c + QPointF(r * 0.55, r * 0.3), r * 0.2, r * 0.2);
}

void DrawPipe(QPainter &p, QPointF c, double r)
{
    p.setBrush(QColor(140, 140, 150));
    p.drawRoundedRect(QRectF(c.x() - r, c.y() - r * 0.35, r * 1.3, r * 0.7), 20, 20);
    // A narrower bar from 0.3 r to r right of the centre sticks out of the rounded body, which
    // ends at 0.3 r.
    p.drawRect(QRectF(c.x() + r * 0.3, c.y() - r * 0.1, r * 0.7, r * 0.2));
}

}  // namespace

QByteArray DrawStockPicture(const StockLook &stock, const char *format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // StokNo 10 gives 370 % 360 = 10; each next number moves the hue by 37 degrees.
    const int hue = (stock.StokNo * 37) % 360;
    QLinearGradient bg(0, 0, 0, height);
    bg.setColorAt(0, QColor::fromHsv(hue, 40, 255));
    bg.setColorAt(1, QColor::fromHsv(hue, 90, 215));
    p.fillRect(image.rect(), bg);

    const QPointF centre(width * 0.5, height * 0.42);
    const double r = height * 0.27;
    p.setPen(QPen(QColor(50, 50, 60), 2));
    const QString g = stock.Group;
    // Order matters here: FREN is tested before the bare F prefix, which would otherwise claim it.
    // A group matching no prefix gets the car.
    if (g.startsWith(QStringLiteral("FREN")) || g.startsWith(QStringLiteral("DEBR")))
        DrawDisc(p, centre, r);
    else if (g.startsWith(QStringLiteral("MOTOR")))
        DrawGear(p, centre, r);
    else if (g.startsWith(QStringLiteral("F")))
        DrawCylinder(p, centre, r);
    else if (g.startsWith(QStringLiteral("S\u00dcS")))
        DrawSpring(p, centre, r);
    else if (g.startsWith(QStringLiteral("ELEK")))
        DrawBolt(p, centre, r);
    else if (g.startsWith(QStringLiteral("SO")))
        DrawGrid(p, centre, r);
    else if (g.startsWith(QStringLiteral("EGZ")))
        DrawPipe(p, centre, r);
    else
        DrawCar(p, centre, r);

    p.setPen(QColor(30, 34, 44));
    QFont font(QStringLiteral("DejaVu Sans"));
    // At least 10 pixels; a 400-pixel-high picture gives 400 / 22 = 18.
    font.setPixelSize(qMax(10, height / 22));
    font.setBold(true);
    p.setFont(font);
    // The name wraps inside the band from 74% to 91% of the height, and the brand line fills the
    // next 8%.
    const QRectF textBox(12, height * 0.74, width - 24, height * 0.17);
    p.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, stock.Name);
    font.setBold(false);
    font.setPixelSize(qMax(9, height / 28));
    p.setFont(font);
    p.drawText(QRectF(12, height * 0.91, width - 24, height * 0.08), Qt::AlignCenter,
               QStringLiteral("%1  -  Stok No: %2").arg(stock.Brand).arg(stock.StokNo));
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Quality is set only for JPEG; other formats keep the writer's defaults.
    if (qstrcmp(format, "JPEG") == 0)
        writer.setQuality(85);
    writer.write(image);
    return bytes;
}

PictureFormat WebPictureFormat(int stokno)
{
    // The last digit picks the format: 13 gives PNG, 16 gives BMP, 19 gives JPEG with image/jpg,
    // and others give JPEG with image/jpeg. A negative number leaves a negative remainder and
    // falls to the default.
    switch (stokno % 10) {
    case 3: return {"PNG", "image/png"};
    case 6: return {"BMP", "image/bmp"};
    case 9: return {"JPEG", "image/jpg"};
    default: return {"JPEG", "image/jpeg"};
    }
}

const QByteArray &SetupProgram()
{
    // The static is built on the first call only, so every call returns the same bytes.
    static const QByteArray bytes = [] {
        QByteArray b("MZ");
        b.append("Tolvar Otomotiv B2B kurulum programi (deneme sunucusu)\r\n");
        b.append(QByteArray(512 * 1024 - b.size(), '\0'));
        uint32_t x = 2463534242u;
        // From offset 64 on, a 32-bit xorshift writes its low 8 bits into each byte. The seed is
        // fixed, so the content is the same on every run. The first 64 bytes keep the leading text
        // and its zero padding.
        for (qsizetype i = 64; i < b.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b[i] = char(x & 0xFF);
        }
        return b;
    }();
    return bytes;
}

}  // namespace standin
