/*
 * A widget that paints one QImage into a rectangle derived from its Stretch, Proportional, Center
 * and Zoom settings. Each setter stores its value and schedules a repaint; SetPicture also emits
 * Changed.
 */
#include "imagecontrol.h"

#include <QPainter>

TImage::TImage(QWidget *parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage &picture)
{
    FPicture = picture;
    update();
    emit Changed();
}

void TImage::SetCenter(bool v)
{
    FCenter = v;
    update();
}

void TImage::SetProportional(bool v)
{
    FProportional = v;
    update();
}

void TImage::SetStretch(bool v)
{
    FStretch = v;
    update();
}

void TImage::SetTransparent(bool v)
{
    FTransparent = v;
    update();
}

void TImage::SetZoom(int percent)
{
    // Values below 1 are raised to 1, so the picture never collapses to nothing.
    FZoom = qMax(1, percent);
    update();
}

QRect TImage::DestRect() const
{
    if (FPicture.isNull())
        return {};
    int w = FPicture.width();
    int h = FPicture.height();
    const int cw = width();
    const int ch = height();
    // Proportional alone only shrinks a picture larger than the widget; Stretch also enlarges.
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        if (FProportional && w > 0 && h > 0) {
            const double aspect = double(w) / h;
            // Example: 400x200 in 300x300 gives w=300 and h=int(300/2)=150; centred, that is
            // (0,75,300,150).
            if (w > h) {
                w = cw;
                h = int(cw / aspect);
                if (h > ch) {
                    h = ch;
                    w = int(ch * aspect);
                }
            } else {
                h = ch;
                w = int(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = int(cw / aspect);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0;
    int y = 0;
    if (FCenter) {
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    if (FZoom == 100)
        return QRect(x, y, w, h);
    // Zoom scales about the rectangle's middle. At 200 the example becomes (-150,0,600,300), and
    // the parts outside the widget are clipped.
    const QPointF middle = QRectF(x, y, w, h).center();
    const QSizeF zoomed(w * FZoom / 100.0, h * FZoom / 100.0);
    return QRectF(middle.x() - zoomed.width() / 2, middle.y() - zoomed.height() / 2, zoomed.width(), zoomed.height())
        .toRect();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(DestRect(), FPicture);
}
