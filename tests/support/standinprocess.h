#pragma once
// Runs the stand-in server (the executable named by TOLVAR_STANDIN_BIN) for a test: free loopback
// ports, a temporary call log and faults file, start-up waited for, the call log read back, and a
// clean stop.
//
//   StandinServer s;
//   QVERIFY2(s.Start(), qPrintable(s.LastError()));
//   s.ExportClientEnvironment();                 // TOLVAR_SERVER_HOST/PORT, TOLVAR_WEB_URL, ...
//   s.SetFault("BuyukGetir", StandinFault::Error, "Sunucu hatası");
//   ... drive the client ...
//   QCOMPARE(s.Calls("BuyukGetir").size(), 1);
//   QVERIFY(s.Stop());                           // exit code 0: no crash, no sanitizer report
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// One call as the server logged it: the operation's name and its input values in order.
struct StandinCall {
    QString Operation;
    QJsonArray Inputs;
};

// The operations' names of calls, in order.
QStringList Operations(const QList<StandinCall> &calls);

struct StandinFault {
    enum Kind {
        Error,            // answer {"error": Message}
        Delay,            // answer normally after DelayMs
        NullResult,       // answer a null result (record or stream)
        WrongStreamSize,  // announce AnnouncedSize (default: the true size + 1) for the stream
        Drop,             // send half of the answer, then close the connection
        Mutate            // the real answer with one fault in it (standin/mutate.h); nothing kept
    };
    QString Operation;              // an operation's name, or "connect" for the opening handshake
    Kind FaultKind = Error;
    QString Message = QStringLiteral("Sunucu hatası");
    int DelayMs = 0;                // every kind waits this long first
    int Times = 0;                  // how many calls it hits; 0: every call
    qint64 AnnouncedSize = -1;
    QString Mutation = {};          // Mutate: "swap", "extreme", ...; empty: the seed chooses
    quint32 Seed = 0;               // Mutate: where the fault goes and which variant

    // The form of the faults file and of the control operation TStandinControl.SetFault.
    QJsonObject ToJson() const;
};

class StandinServer {
public:
    StandinServer();
    // Stops a running server. A server that does not end cleanly (crash, sanitizer report, hang)
    // aborts the test run with its output, since that is a fault of the server.
    ~StandinServer();
    StandinServer(const StandinServer &) = delete;
    StandinServer &operator=(const StandinServer &) = delete;

    // Starts the server with --port 0 --web-port 0 --call-log ... --faults ... and the extra
    // arguments (e.g. "--test-control", "--client-version", "6"), and waits until it listens.
    bool Start(const QStringList &extraArgs = {});
    // Stops it with SIGTERM; true when it ended with exit code 0.
    bool Stop();
    bool IsRunning() const;
    qint64 ProcessId() const;     // 0 when not running

    quint16 Port() const { return FPort; }
    quint16 WebPort() const { return FWebPort; }
    QString Host() const { return QStringLiteral("127.0.0.1"); }
    QString WebUrl() const;       // "http://127.0.0.1:<web port>/"
    QString UpdateUrl() const;    // WebUrl() + "exe/TolvarSetup.exe"
    // Points the client at this server: TOLVAR_SERVER_HOST, TOLVAR_SERVER_PORT, TOLVAR_WEB_URL,
    // TOLVAR_UPDATE_URL and TOLVAR_COMPUTER_ID.
    void ExportClientEnvironment(const QString &computerId = QStringLiteral("DEMO-PC")) const;

    // The calls logged since the start or the last ClearCallLog(), in order.
    QList<StandinCall> CallLog() const;
    QList<StandinCall> Calls(const QString &operation) const;
    void ClearCallLog();

    // Faults take effect from the next call; SetFault replaces earlier faults of that operation.
    void SetFault(const StandinFault &fault);
    void SetFault(const QString &operation, StandinFault::Kind kind, const QString &message = QString(), int delayMs = 0);
    void ClearFaults();
    // Both: the next test starts with a server that answers normally and a log of its own calls.
    void ClearFaultsAndCallLog();

    // What the server printed (standard output and error) so far, and why Start failed.
    QString Output() const;
    QString LastError() const { return FError; }
    QString CallLogPath() const;
    QString FaultsPath() const;

private:
    void WriteFaults();

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<QProcess> FProcess;
    quint16 FPort = 0;
    quint16 FWebPort = 0;
    qint64 FCallLogOffset = 0;
    QList<StandinFault> FFaults;
    QString FError;
};
