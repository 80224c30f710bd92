#pragma once
// Fault injection for tests: make an operation (or the opening handshake, "connect") fail with a
// message, answer late, answer a null result, announce a wrong stream size or drop the
// connection in the middle of its answer, or answer the real answer with a fault in it (mutate.h). Faults come from a JSON file that is read again
// before every call (a JSON array of fault objects) and from the control operation.
//
//   {"operation":"BuyukGetir","kind":"error","message":"...","delay":0,"times":0,"size":-1}
//   kind: "error" | "delay" | "null" | "badsize" | "drop" | "mutate" | "endless"; delay in ms (any
//   kind waits first); times: how many calls the fault hits (0 = every call); size: the announced
//   size for "badsize" (default: the true size + 1); "mutate" takes "mutation" (a name of mutate.h;
//   without it the seed chooses) and "seed".
//   A page of the web host takes the operation "web:" and its path ("web:/formmailgonder.aspx");
//   there only "endless" acts: the page begins as usual and never ends (its lines repeat as fast
//   as the client reads them).
#include "mutate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <mutex>
#include <optional>
#include <vector>

namespace standin {

enum class FaultKind { Error, Delay, NullResult, WrongSize, Drop, Mutate, Endless };

struct Fault {
    QString Operation;
    FaultKind Kind = FaultKind::Error;
    QString Message;
    int DelayMs = 0;
    int Times = 0;
    qint64 Size = -1;
    Mutation Mutated = Mutation::Swap;  // Mutate: the fault put into the answer
    quint32 Seed = 0;                   // Mutate: where and which variant
};

class FaultTable {
public:
    void SetFile(const QString &path);
    // Adds a fault from the control operation; it replaces earlier ones of the same operation.
    void Set(const Fault &fault);
    void Clear();
    // The fault for this call of the operation, if any; counts the call against its "times".
    std::optional<Fault> Take(const QString &operation);

    // A fault from its JSON object; throws Failure on an unknown kind or a missing operation.
    static Fault FromJson(const QJsonObject &o);

private:
    struct Entry {
        Fault F;
        int Remaining;  // -1: unlimited
    };
    void ReloadFile();
    static std::optional<Fault> Use(std::vector<Entry> &entries, const QString &operation);

    std::mutex FLock;
    QString FPath;
    QByteArray FFileText;
    std::vector<Entry> FFileFaults;
    std::vector<Entry> FControlFaults;
};

// One JSON line per call: {"operation":"Name","inputs":[...]} with the inputs as they arrived.
class CallLog {
public:
    ~CallLog();
    // Opens (creates or appends to) the log; false when the file cannot be written.
    bool Open(const QString &path);
    void Write(const QString &operation, const std::vector<QByteArray> &inputs);

private:
    std::mutex FLock;
    FILE *FFile = nullptr;
};

}  // namespace standin
