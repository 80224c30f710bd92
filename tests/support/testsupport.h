#pragma once
// Helpers every test may use.
#include <QLocale>
#include <QString>
#include <memory>

class QThreadPool;

namespace testsupport {
// Pins the Turkish locale for number and date formatting and checks that it took effect.
void UseTurkishLocale();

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
