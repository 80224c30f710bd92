#include "common/selvora.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>

static void InitSelvoraResources()
{
    Q_INIT_RESOURCE(selvora);  // the resources live in a static library
}

namespace {

QByteArray ReadResource(const QString &name)
{
    InitSelvoraResources();
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool ReadPalette(QPalette *palette, QString *error)
{
    const QByteArray bytes = ReadResource(QStringLiteral(":/style/selvora-palette.json"));
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (bytes.isEmpty() || pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("Selvora renk tablosu okunamadı.");
        return false;
    }
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        const int role = roles.keyToValue(it.key().toLatin1().constData(), &ok);
        const QColor colour(it.value().toString());
        if (!ok || !colour.isValid()) {
            *error = QStringLiteral("Selvora renk tablosunda geçersiz değer: ") + it.key();
            return false;
        }
        palette->setColor(QPalette::ColorRole(role), colour);
    }
    palette->setColor(QPalette::Disabled, QPalette::Text, QColor(0x8a, 0x90, 0x99));
    palette->setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8a, 0x90, 0x99));
    palette->setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8a, 0x90, 0x99));
    return true;
}

QPixmap Canvas(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

// A gear of 16 teeth around c, outer radius r * 1.12, turned by angle radians.
QPainterPath GearPath(const QPointF &c, qreal r, qreal angle)
{
    QPainterPath gear;
    for (int i = 0; i < 16; ++i) {
        const qreal a = angle + i * M_PI / 8;
        const qreal rr = (i % 2) ? r : r * 1.12;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    return gear;
}

} // namespace

namespace selvora {

QFont PixelFont(const QString &family, int px, bool bold)
{
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QString StyleSheet()
{
    return QString::fromUtf8(ReadResource(QStringLiteral(":/style/selvora.qss")));
}

QPixmap Logo(int h)
{
    // A red gear-like disc with a white "T", followed by the word mark.
    const int w = h * 3;
    QPixmap pm = Canvas(QSize(w, h));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = h * 0.42;
    const QPointF c(h * 0.5, h * 0.5);
    const QPainterPath gear = GearPath(c, r, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(MarkaKirmizi);
    p.drawPath(gear);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r * 0.62, r * 0.62);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(h * 0.5));
    p.setFont(f);
    p.setPen(MarkaKirmizi);
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("T"));
    f.setPixelSize(int(h * 0.34));
    p.setFont(f);
    p.setPen(BaslikRengi);
    p.drawText(QRectF(h * 1.05, 0, w - h * 1.05, h * 0.62), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("TOLVAR"));
    f.setPixelSize(int(h * 0.17));
    f.setBold(false);
    p.setFont(f);
    p.setPen(MetinRengi);
    p.drawText(QRectF(h * 1.07, h * 0.62, w - h * 1.07, h * 0.3), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Otomotiv B2B"));
    return pm;
}

QPixmap HeaderAnimationFrame(int frame, const QSize &size)
{
    // A red board with a turning gear and the company's line, crossed by a sweeping light. The
    // gear turns by two teeth per round and the light leaves one edge as it enters the other, so
    // the last frame runs on into the first.
    const qreal t = qreal(((frame % HeaderAnimationFrameCount) + HeaderAnimationFrameCount) % HeaderAnimationFrameCount) /
                    HeaderAnimationFrameCount;
    const qreal w = size.width(), h = size.height();
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient board(0, 0, w, h);
    board.setColorAt(0, QColor(150, 6, 14));
    board.setColorAt(1, MarkaKirmizi);
    p.fillRect(pm.rect(), board);

    const qreal r = h * 0.34;
    const QPointF c(h * 0.5, h * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(GearPath(c, r, t * M_PI / 2));
    p.setBrush(MarkaKirmizi);
    p.drawEllipse(c, r * 0.45, r * 0.45);

    const qreal x = h * 1.0;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(h * 0.22));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(x, h * 0.08, w - x - 6, h * 0.46), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Yedek Parçada Güven"));
    f.setBold(false);
    f.setPixelSize(int(h * 0.15));
    p.setFont(f);
    p.drawText(QRectF(x, h * 0.56, w - x - 6, h * 0.34), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Hızlı sipariş, zamanında teslimat"));

    const qreal band = w * 0.18;
    const qreal reach = band / 2 + h * 0.3;   // how far the slanted band spreads from its middle
    const qreal at = -reach + t * (w + 2 * reach);
    QLinearGradient light(at - band / 2, 0, at + band / 2, 0);
    light.setColorAt(0, QColor(255, 255, 255, 0));
    light.setColorAt(0.5, QColor(255, 255, 255, 90));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    QPolygonF stripe;
    stripe << QPointF(at - band / 2 + h * 0.3, 0) << QPointF(at + band / 2 + h * 0.3, 0)
           << QPointF(at + band / 2 - h * 0.3, h) << QPointF(at - band / 2 - h * 0.3, h);
    p.setBrush(light);
    p.drawPolygon(stripe);
    return pm;
}

QPixmap LoginBackground(const QSize &size)
{
    // A dark-to-light gradient from top to bottom, crossed by diagonal road stripes (18 px wide,
    // every 46 px, leaning right by 0.6 px per row upwards, white at 18/255), under a white band
    // with the logo and a red line. The gradient and the stripes are computed here pixel by pixel:
    // the login window waits for this picture, and QPainter takes 5 to 30 ms for the twenty
    // antialiased stripes (it hands every fill of many rows to its thread pool and waits for it).
    const int w = size.width(), h = size.height();
    QImage image(size, QImage::Format_RGB32);
    const QColor stops[3] = {QColor(61, 65, 74), QColor(43, 46, 52), QColor(228, 230, 234)};
    const qreal middle = 0.55;
    constexpr qreal Period = 46, Width = 18, Lean = 0.6, Alpha = 18.0 / 255;
    for (int y = 0; y < h; ++y) {
        // The gradient at the row's middle.
        const qreal t = (y + 0.5) / h;
        const QColor &a = t < middle ? stops[0] : stops[1];
        const QColor &b = t < middle ? stops[1] : stops[2];
        const qreal f = t < middle ? t / middle : (t - middle) / (1 - middle);
        const qreal base[3] = {a.red() + (b.red() - a.red()) * f, a.green() + (b.green() - a.green()) * f,
                               a.blue() + (b.blue() - a.blue()) * f};
        // Stripe k covers [46k, 46k + 18] in u = x + h - 0.6 (h - y), at the row's middle; the
        // first stripe's foot is at x = -h.
        const qreal shift = h - Lean * (h - (y + 0.5));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const qreal u = x + shift;
            const qreal k = std::floor(u / Period);
            const qreal p = u - k * Period;   // the pixel spans [p, p + 1] from stripe k's left edge
            qreal cover = std::clamp(std::min(p + 1, Width) - p, qreal(0), qreal(1));
            if (p + 1 > Period && (k + 1) * Period < w + h)
                cover += p + 1 - Period;   // the next stripe's left edge
            const qreal o = Alpha * cover;
            line[x] = qRgb(qRound(base[0] + (255 - base[0]) * o), qRound(base[1] + (255 - base[1]) * o),
                           qRound(base[2] + (255 - base[2]) * o));
        }
    }
    QPainter p(&image);
    const QPixmap logo = Logo(64);
    p.fillRect(QRect(0, 24, w, 88), QColor(255, 255, 255, 235));
    p.drawPixmap((w - logo.width()) / 2, 36, logo);
    p.fillRect(QRect(0, 112, w, 4), MarkaKirmizi);
    p.end();
    return QPixmap::fromImage(image);
}

namespace {
QPixmap Magnifier(const QColor &colour)
{
    QPixmap pm = Canvas(QSize(24, 24));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(4, 4, 11, 11));
    p.drawLine(QPointF(13.5, 13.5), QPointF(20, 20));
    return pm;
}
} // namespace

QIcon SearchIcon()
{
    return QIcon(Magnifier(DugmeResmi));
}

QIcon ClearIcon()
{
    QPixmap pm = Canvas(QSize(24, 24));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(MarkaKirmizi, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
    return QIcon(pm);
}

QIcon MenuIcon()
{
    QPixmap pm = Canvas(QSize(48, 48));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(10, 13 + i * 9, 28, 4), 2, 2);
    return QIcon(pm);
}

QPixmap SearchRowIcon()
{
    return Magnifier(BaslikRengi);
}

} // namespace selvora

bool TrySetStyle(QApplication &app, const QString &name, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    if (name.compare(QLatin1String("Selvora"), Qt::CaseInsensitive) != 0) {
        err = QStringLiteral("Stil bulunamadı: ") + name;
        return false;
    }
    QPalette palette;
    if (!ReadPalette(&palette, &err))
        return false;
    const QString sheet = selvora::StyleSheet();
    if (sheet.isEmpty()) {
        err = QStringLiteral("Selvora stil dosyası okunamadı.");
        return false;
    }
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setPalette(palette);
    app.setStyleSheet(sheet);
    return true;
}
