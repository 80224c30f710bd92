/*
 * Draws every grid icon with QPainter instead of loading image files. Each public function names
 * its picture with a cache key and a drawing routine; Cached renders it once through Render into
 * 16, 24 and 32 pixel pixmaps and returns the same QIcon on later calls. Drawing routines work in
 * a 24 by 24 coordinate space that Render scales to each size, and the state icons share the Disc
 * background. The *Items functions pair integer values with descriptions and these icons, for
 * picture columns and their legends.
 */
#include "gridicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <functional>

namespace {

// Draws on a 24 x 24 canvas; the icon gets a pixmap per size.
using Drawer = std::function<void(QPainter &)>;

// Each size gets its own transparent pixmap, with the painter scaled by size/24. A 16 px pixmap
// therefore draws at 0.667 of the design coordinates and a 32 px one at 1.333. QIcon later picks
// the pixmap that best fits the requested size.
QIcon Render(const Drawer &draw)
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        draw(p);
        // The painter is ended before the pixmap is added, so the icon receives the finished
        // drawing.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The cache lives as long as the program and is keyed only by key. On later calls draw is ignored,
// so two different pictures must never share a key.
QIcon Cached(const QString &key, const Drawer &draw)
{
    static QHash<QString, QIcon> cache;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, Render(draw));
    return *it;
}

// Draws a circle 21 units across, inset 1.5 from the edge, filled with fill and outlined in the
// same colour with its brightness divided by 1.3.
void Disc(QPainter &p, const QColor &fill)
{
    p.setPen(QPen(fill.darker(130), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
}

QPen WhitePen(double width)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void DrawYok(QPainter &p)
{
    Disc(p, QColor(214, 48, 49));
    p.setPen(WhitePen(2.6));
    p.drawLine(QPointF(8, 8), QPointF(16, 16));
    p.drawLine(QPointF(16, 8), QPointF(8, 16));
}

void DrawVar(QPainter &p)
{
    Disc(p, QColor(39, 174, 96));
    p.setPen(WhitePen(2.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
}

void DrawTelefon(QPainter &p)
{
    Disc(p, QColor(41, 128, 185));
    // A handset: two ear pieces joined by a curved grip.
    QPainterPath grip;
    grip.moveTo(7.5, 9);
    grip.cubicTo(8.5, 13.5, 10.5, 15.5, 15, 16.5);
    p.setPen(WhitePen(2.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(grip);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5.5, 6, 4, 4.5), 1.2, 1.2);
    p.drawRoundedRect(QRectF(13.5, 14.5, 4.5, 4), 1.2, 1.2);
}

void DrawYolda(QPainter &p)
{
    Disc(p, QColor(230, 126, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 8, 9, 6.5));                                  // load box
    p.drawPolygon(QPolygonF({QPointF(14.5, 10), QPointF(17, 10), QPointF(19, 12.5), QPointF(19, 14.5),
                             QPointF(14.5, 14.5)}));                  // cab
    p.drawEllipse(QPointF(8, 16), 1.8, 1.8);
    p.drawEllipse(QPointF(16.5, 16), 1.8, 1.8);
}

// Builds ten points that alternate between the outer and inner radius. They start straight up at
// -90 degrees and step by 36 degrees, so point 0 is (c.x, c.y - outer) and point 1 lies at -54
// degrees on the inner radius.
QPolygonF Star(QPointF c, double outer, double inner)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2) ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return star;
}

void DrawOzelSiparis(QPainter &p)
{
    Disc(p, QColor(142, 68, 173));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(Star(QPointF(12, 12.6), 7, 3));
}

void DrawTedarik(QPainter &p)
{
    Disc(p, QColor(22, 160, 133));
    // An hourglass.
    p.setPen(WhitePen(1.8));
    p.drawLine(QPointF(8, 6.5), QPointF(16, 6.5));
    p.drawLine(QPointF(8, 17.5), QPointF(16, 17.5));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(9, 7.5), QPointF(15, 7.5), QPointF(12, 12)}));
    p.drawPolygon(QPolygonF({QPointF(12, 12), QPointF(15.5, 16.5), QPointF(8.5, 16.5)}));
}

}  // namespace

namespace GridIcons {

// Values 0 to 5 each have their own cache key and drawing. Any other value returns a null QIcon,
// which shows nothing.
QIcon Status(int durum)
{
    switch (durum) {
    case 0: return Cached(QStringLiteral("durum0"), DrawYok);
    case 1: return Cached(QStringLiteral("durum1"), DrawVar);
    case 2: return Cached(QStringLiteral("durum2"), DrawTelefon);
    case 3: return Cached(QStringLiteral("durum3"), DrawYolda);
    case 4: return Cached(QStringLiteral("durum4"), DrawOzelSiparis);
    case 5: return Cached(QStringLiteral("durum5"), DrawTedarik);
    default: return QIcon();
    }
}

QIcon CriticalLevel()
{
    return Cached(QStringLiteral("kritik"), [](QPainter &p) {
        p.setPen(QPen(QColor(183, 121, 0), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(241, 196, 15));
        p.drawPolygon(QPolygonF({QPointF(12, 2.5), QPointF(22, 20.5), QPointF(2, 20.5)}));
        p.setPen(QPen(QColor(60, 40, 0), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 8.5), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17.5));
    });
}

QIcon HasPicture()
{
    return Cached(QStringLiteral("resim"), [](QPainter &p) {
        p.setPen(QPen(QColor(44, 62, 80), 1));
        p.setBrush(QColor(52, 73, 94));
        p.drawRoundedRect(QRectF(2.5, 6.5, 19, 13), 2, 2);   // body
        p.drawRect(QRectF(8, 4, 6, 3));                         // viewfinder
        p.setBrush(QColor(236, 240, 241));
        p.drawEllipse(QPointF(12, 13), 4.2, 4.2);               // lens
        p.setBrush(QColor(52, 152, 219));
        p.drawEllipse(QPointF(12, 13), 2.2, 2.2);
    });
}

QIcon Yes()
{
    return Cached(QStringLiteral("evet"), [](QPainter &p) {
        p.setPen(QPen(QColor(39, 174, 96), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(4.5, 12.5), QPointF(9.5, 17.5), QPointF(19.5, 6.5)}));
    });
}

QIcon No()
{
    return Cached(QStringLiteral("hayir"), [](QPainter &p) {
        p.setPen(QPen(QColor(149, 165, 166), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(4, 4, 16, 16));
        p.setPen(QPen(QColor(149, 165, 166), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
    });
}

QIcon Campaign()
{
    return Cached(QStringLiteral("kampanya"), [](QPainter &p) {
        // A price tag with a per-cent sign.
        p.setPen(QPen(QColor(160, 20, 30), 1));
        p.setBrush(QColor(231, 76, 60));
        p.drawPolygon(QPolygonF({QPointF(2.5, 8), QPointF(8, 2.5), QPointF(21.5, 2.5), QPointF(21.5, 21.5),
                                 QPointF(8, 21.5), QPointF(2.5, 16)}));
        p.setPen(WhitePen(1.8));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(17.5, 7.5), QPointF(10.5, 16.5));
        p.drawEllipse(QPointF(11.5, 8.5), 1.6, 1.6);
        p.drawEllipse(QPointF(16.5, 15.5), 1.6, 1.6);
    });
}

QIcon New()
{
    return Cached(QStringLiteral("yeni"), [](QPainter &p) {
        p.setPen(QPen(QColor(183, 121, 0), 1));
        p.setBrush(QColor(241, 196, 15));
        p.drawPolygon(Star(QPointF(12, 12.5), 11, 6.5));
        p.setPen(QPen(QColor(120, 60, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(9, 16), QPointF(9, 9), QPointF(15, 16), QPointF(15, 9)}));  // "N"
    });
}

// Each entry is a value, a description and an icon. The icons come from Status, so a DURUM legend
// and its cells share the same cached pictures.
TPictureItems DurumItems()
{
    return {{0, QStringLiteral("Yok"), Status(0)},
            {1, QStringLiteral("Var"), Status(1)},
            {2, QStringLiteral("Telefon Açınız"), Status(2)},
            {3, QStringLiteral("Yolda"), Status(3)},
            {4, QStringLiteral("Özel Sipariş"), Status(4)},
            {5, QStringLiteral("Tedarik Sürecinde"), Status(5)}};
}

TPictureItems VarYokItems()
{
    // Lists 1 before 0, the reverse of DurumItems.
    return {{1, QStringLiteral("Var"), Status(1)}, {0, QStringLiteral("Yok"), Status(0)}};
}

TPictureItems ResimItems()
{
    // Value 0 carries a null icon, so a cell without a picture shows no icon while its description
    // is still "Yok".
    return {{1, QStringLiteral("Var"), HasPicture()}, {0, QStringLiteral("Yok"), QIcon()}};
}

TPictureItems YesNoItems(const QString &noText, const QString &yesText)
{
    return {{0, noText, No()}, {1, yesText, Yes()}};
}

}  // namespace GridIcons
