#pragma once
// How well a drawn icon stands out from the face it is drawn on: the contrast ratio (1 to 21)
// between the mean colour of the icon's opaque pixels and the face's colour. Text and glyphs
// read well from about 3 up; a dark glyph on a dark button is near 1.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <cmath>

namespace testsupport {
inline double RelativeLuminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double IconContrast(const QIcon &icon, const QColor &face, int size = 24)
{
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
            ++n;
        }
    if (n == 0)
        return 1;
    const double a = RelativeLuminance(QColor::fromRgbF(float(r / n), float(g / n), float(b / n)));
    const double f = RelativeLuminance(face);
    return (std::max(a, f) + 0.05) / (std::min(a, f) + 0.05);
}
} // namespace testsupport
