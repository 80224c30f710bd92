#pragma once
// Helpers every test may use.
#include <QByteArray>
#include <QJsonArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

class QThreadPool;

namespace testsupport {
// Pins the Turkish locale for number and date formatting and checks that it took effect.
void UseTurkishLocale();

// Makes folder the user's home: the settings, data and downloads folders all lie below it.
void UseHomeFolder(const QString &folder);

// A loopback port on which nothing listens.
int ClosedPort();

// The whole file; empty when it cannot be read.
QByteArray ReadFile(const QString &path);

// The values of a JSON array as strings, in order.
QStringList Strings(const QJsonArray &values);

// Keeps every thread of pool waiting from construction until Release (or destruction), so that
// work started on the pool meanwhile waits in its queue: a test can act while such work has not
// run yet.
class TPoolHold {
public:
    explicit TPoolHold(QThreadPool *pool);
    ~TPoolHold() { Release(); }
    TPoolHold(const TPoolHold &) = delete;
    TPoolHold &operator=(const TPoolHold &) = delete;
    void Release();

private:
    struct TGates;
    std::shared_ptr<TGates> FGates;
    int FThreads = 0;
    bool FReleased = false;
};
}
