/*
 * Drives the spinner: every 60 ms the timer moves the angle 30 degrees and repaints, so a full
 * turn takes twelve ticks.
 */
#include "common/busyanimation.h"

#include "common/selvora.h"

#include <QPainter>

TBusyAnimation::TBusyAnimation(QWidget *parent, int size) : QWidget(parent), FSize(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    FTimer.setInterval(60);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // The angle stays in 0 to 330, giving twelve arc positions.
        FAngle = (FAngle + 30) % 360;
        update();
    });
    hide();
}

void TBusyAnimation::Start()
{
    show();
    FTimer.start();
}

void TBusyAnimation::Stop()
{
    FTimer.stop();
    hide();
}

void TBusyAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = FSize / 8.0;
    // The ring is inset by one pen width so the thick stroke stays inside the widget; at size 24
    // the pen is 3 px and the ring 18 px across.
    const QRectF r(pen, pen, FSize - 2 * pen, FSize - 2 * pen);
    p.setPen(QPen(QColor(0, 0, 0, 40), pen));
    p.drawEllipse(r);
    p.setPen(QPen(selvora::MarkaKirmizi, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree; the negative start makes the 100-degree arc move
    // clockwise as FAngle grows.
    p.drawArc(r, -FAngle * 16, 100 * 16);
}
