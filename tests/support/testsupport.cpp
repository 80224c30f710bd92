/*
 * Collects small helpers for tests: a pinned Turkish locale, a home folder set through environment
 * variables, a loopback port with no listener, and file and JSON reading. TPoolHold blocks every
 * pool thread with tasks that meet at two shared semaphores until Release.
 */
#include "testsupport.h"

#include <QFile>
#include <QJsonValue>
#include <QSemaphore>
#include <QTcpServer>
#include <QThreadPool>
#include <QtTest>

namespace testsupport {
void UseTurkishLocale()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QLocale l;
    // Turkish formatting writes 1.234,5, so a comma decimal point and dot separator prove the
    // default changed.
    if (l.decimalPoint() != QStringLiteral(",") || l.groupSeparator() != QStringLiteral("."))
        qFatal("Turkish locale did not take effect");
}

void UseHomeFolder(const QString &folder)
{
    qputenv("HOME", folder.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toLocal8Bit());
}

int ClosedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing it leaves nothing listening there.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Strings(const QJsonArray &values)
{
    QStringList s;
    for (const QJsonValue &v : values)
        s << v.toString();
    return s;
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
    // Without this guard, Release followed by the destructor would add FThreads extra permits.
    if (FReleased)
        return;
    FReleased = true;
    FGates->Go.release(FThreads);
}
}
