#pragma once
// The application server's side of the wire protocol: one thread per connection, each reading
// whole frames, answering the opening handshake and the calls, writing the call log and applying
// injected faults. A malformed or oversized frame, or a client that goes away, ends only its own
// connection.
#include <QTcpServer>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace standin {

class Registry;
class DataThread;
class Database;
class FaultTable;
class CallLog;

struct ProtocolContext {
    const Registry *Operations = nullptr;
    DataThread *Data = nullptr;
    Database *Db = nullptr;      // for answers whose changes are not kept (mutated answers)
    FaultTable *Faults = nullptr;
    CallLog *Log = nullptr;      // nullptr: no call log
    bool TestControl = false;    // the control operations (TStandinControl.*) are open
    std::atomic<bool> Stopping{false};
};

class ProtocolServer : public QTcpServer {
    Q_OBJECT
public:
    explicit ProtocolServer(ProtocolContext &context, QObject *parent = nullptr);
    ~ProtocolServer() override;
    // Stops listening, tells every connection to end and waits for their threads.
    void StopAll();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void Reap();

    // A connection's thread. Joinable, so that once StopAll returns no thread of the server is
    // still ending: Qt's own threads are detached and may still be tearing down after wait().
    struct Worker {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done = std::make_shared<std::atomic<bool>>(false);
    };

    ProtocolContext &FContext;
    std::mutex FLock;
    std::list<Worker> FWorkers;
};

// Serves one connection on the calling thread until the client leaves, a frame is malformed or
// the server stops. Exposed for tests that drive a connection directly.
void ServeConnection(qintptr socketDescriptor, ProtocolContext &context);

}  // namespace standin
