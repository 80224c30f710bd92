#include "testsupport.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

namespace testsupport {
void UseTurkishLocale()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QLocale l;
    if (l.decimalPoint() != QStringLiteral(",") || l.groupSeparator() != QStringLiteral("."))
        qFatal("Turkish locale did not take effect");
}

struct TPoolHold::TGates {
    QSemaphore Started;
    QSemaphore Go;
};

TPoolHold::TPoolHold(QThreadPool *pool) : FGates(std::make_shared<TGates>())
{
    FThreads = pool->maxThreadCount();
    for (int i = 0; i < FThreads; ++i)
        pool->start([gates = FGates] {
            gates->Started.release();
            gates->Go.acquire();
        });
    // Every thread is taken once each holder runs (work still running finishes first).
    FGates->Started.acquire(FThreads);
}

void TPoolHold::Release()
{
    if (FReleased)
        return;
    FReleased = true;
    FGates->Go.release(FThreads);
}
}
