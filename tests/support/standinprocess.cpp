#include "standinprocess.h"

#include "testsupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

namespace {

// Start-up under the sanitizers can take a while on a busy machine.
constexpr int kStartTimeoutMs = 60000;
// Used both for the wait after terminate and for the wait after kill.
constexpr int kStopTimeoutMs = 30000;

// Gives the kind names written to the faults file; a value outside the enum falls back to "error".
const char *KindName(StandinFault::Kind k)
{
    switch (k) {
    case StandinFault::Error: return "error";
    case StandinFault::Delay: return "delay";
    case StandinFault::NullResult: return "null";
    case StandinFault::WrongStreamSize: return "badsize";
    case StandinFault::Drop: return "drop";
    case StandinFault::Mutate: return "mutate";
    }
    return "error";
}

}  // namespace

// Size and seed go in as doubles because JSON numbers are doubles; mutation is written only when
// one is set.
QJsonObject StandinFault::ToJson() const
{
    QJsonObject o{{QStringLiteral("operation"), Operation},
                  {QStringLiteral("kind"), QString::fromLatin1(KindName(FaultKind))},
                  {QStringLiteral("message"), Message},
                  {QStringLiteral("delay"), DelayMs},
                  {QStringLiteral("times"), Times},
                  {QStringLiteral("size"), double(AnnouncedSize)},
                  {QStringLiteral("seed"), double(Seed)}};
    if (!Mutation.isEmpty())
        o.insert(QStringLiteral("mutation"), Mutation);
    return o;
}

StandinServer::StandinServer() = default;

// Stop returns true when no process is held, so only a server that is still held and ends unclean,
// crashes or has to be killed stops the whole test program here, with its output printed.
StandinServer::~StandinServer()
{
    if (FProcess && !Stop())
        qFatal("tolvar-standin did not end cleanly:\n%s", qPrintable(Output()));
}

// Both paths are empty until the first Start has made the folder.
QString StandinServer::CallLogPath() const { return FDir ? FDir->filePath(QStringLiteral("calls.jsonl")) : QString(); }
QString StandinServer::FaultsPath() const { return FDir ? FDir->filePath(QStringLiteral("faults.json")) : QString(); }

bool StandinServer::Start(const QStringList &extraArgs)
{
    // A second Start is refused while a process is held, even one that has already exited; Stop
    // must come first.
    if (FProcess) {
        FError = QStringLiteral("already started");
        return false;
    }
    const QString binary = qEnvironmentVariable("TOLVAR_STANDIN_BIN");
    if (binary.isEmpty()) {
        FError = QStringLiteral("TOLVAR_STANDIN_BIN is not set");
        return false;
    }
    // Each Start gets a fresh folder, so files from an earlier run never mix with this one;
    // replacing FDir drops the old folder.
    FDir = std::make_unique<QTemporaryDir>();
    if (!FDir->isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    // Faults set before Start are dropped, and the empty faults file exists before the server
    // first reads it; the new call log is read from its start.
    FFaults.clear();
    WriteFaults();
    FCallLogOffset = 0;

    FProcess = std::make_unique<QProcess>();
    FProcess->setStandardOutputFile(FDir->filePath(QStringLiteral("stdout.txt")));
    FProcess->setStandardErrorFile(FDir->filePath(QStringLiteral("stderr.txt")));
    // Port 0 lets the system pick free ports, so parallel test programs do not collide; the chosen
    // ones come back on the ready line.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--web-port"), QStringLiteral("0"),
                     QStringLiteral("--call-log"), CallLogPath(), QStringLiteral("--faults"), FaultsPath()};
    // The opening adverts window would stop every test of the main window after its start-up
    // loads; only the tests of that window ask for the adverts.
    QStringList rest = extraArgs;
    // removeAll returns how many it removed: "--with-adverts" is taken out and never reaches the
    // server, and without it "--no-adverts" is added.
    if (!rest.removeAll(QStringLiteral("--with-adverts")))
        rest << QStringLiteral("--no-adverts");
    args += rest;
    FProcess->start(binary, args);
    if (!FProcess->waitForStarted(kStartTimeoutMs)) {
        FError = QStringLiteral("cannot start %1: %2").arg(binary, FProcess->errorString());
        FProcess.reset();
        return false;
    }
    // The server prints its ports on one line once both listen.
    static const QRegularExpression ready(QStringLiteral("tolvar-standin ready port=(\\d+) web-port=(\\d+)"));
    QDeadlineTimer deadline(kStartTimeoutMs);
    for (;;) {
        // Output goes to a file, not a pipe, so the whole of stdout is read again on each pass
        // until the ready line shows up.
        const QRegularExpressionMatch m = ready.match(QString::fromUtf8(testsupport::ReadFile(FDir->filePath(QStringLiteral("stdout.txt")))));
        if (m.hasMatch()) {
            FPort = quint16(m.captured(1).toUInt());
            FWebPort = quint16(m.captured(2).toUInt());
            return true;
        }
        // The 20 ms wait for the process to finish also paces this loop; a server that ends before
        // it is ready fails Start with its output.
        if (FProcess->waitForFinished(20) || FProcess->state() == QProcess::NotRunning) {
            FError = QStringLiteral("tolvar-standin ended at start-up:\n%1").arg(Output());
            FProcess.reset();
            return false;
        }
        // A server that neither gets ready nor ends within the start timeout is killed, so a hung
        // start cannot leave a process behind.
        if (deadline.hasExpired()) {
            FError = QStringLiteral("tolvar-standin did not get ready:\n%1").arg(Output());
            FProcess->kill();
            FProcess->waitForFinished(kStopTimeoutMs);
            FProcess.reset();
            return false;
        }
    }
}

bool StandinServer::IsRunning() const { return FProcess && FProcess->state() != QProcess::NotRunning; }

qint64 StandinServer::ProcessId() const { return IsRunning() ? FProcess->processId() : 0; }

bool StandinServer::Stop()
{
    if (!FProcess)
        return true;
    if (FProcess->state() != QProcess::NotRunning) {
        // terminate asks the process to end; kill follows only if it has not ended within the stop
        // timeout, and that counts as failure.
        FProcess->terminate();
        if (!FProcess->waitForFinished(kStopTimeoutMs)) {
            FError = QStringLiteral("tolvar-standin did not stop; killed");
            FProcess->kill();
            FProcess->waitForFinished(kStopTimeoutMs);
            FProcess.reset();
            return false;
        }
    }
    // Clean means a normal exit with code 0; a crash or any other exit code makes Stop return
    // false with the output in FError.
    const bool clean = FProcess->exitStatus() == QProcess::NormalExit && FProcess->exitCode() == 0;
    if (!clean)
        FError = QStringLiteral("tolvar-standin ended with code %1:\n%2").arg(FProcess->exitCode()).arg(Output());
    FProcess.reset();
    return clean;
}

QString StandinServer::WebUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FWebPort); }
QString StandinServer::UpdateUrl() const { return WebUrl() + QStringLiteral("exe/TolvarSetup.exe"); }

// Uses the ports read by Start, so it is only meaningful after Start has succeeded; the client
// host is always the loopback address.
void StandinServer::ExportClientEnvironment(const QString &computerId) const
{
    qputenv("TOLVAR_SERVER_HOST", "127.0.0.1");
    qputenv("TOLVAR_SERVER_PORT", QByteArray::number(FPort));
    qputenv("TOLVAR_WEB_URL", WebUrl().toUtf8());
    qputenv("TOLVAR_UPDATE_URL", UpdateUrl().toUtf8());
    qputenv("TOLVAR_COMPUTER_ID", computerId.toUtf8());
}

// Keeps the order of the calls, so tests can compare whole call sequences.
QStringList Operations(const QList<StandinCall> &calls)
{
    QStringList names;
    for (const StandinCall &c : calls)
        names << c.Operation;
    return names;
}

QList<StandinCall> StandinServer::CallLog() const
{
    QList<StandinCall> calls;
    // Calls before the offset set by ClearCallLog are skipped.
    const QByteArray text = testsupport::ReadFile(CallLogPath()).mid(FCallLogOffset);
    qsizetype start = 0;
    // Only lines that end in a newline are parsed, so a line the server is still writing is left
    // for the next read; a line that is not a JSON object yields a call with an empty operation.
    for (qsizetype end; (end = text.indexOf('\n', start)) >= 0; start = end + 1) {
        const QJsonObject o = QJsonDocument::fromJson(text.mid(start, end - start)).object();
        calls.append({o.value(QStringLiteral("operation")).toString(), o.value(QStringLiteral("inputs")).toArray()});
    }
    return calls;
}

QList<StandinCall> StandinServer::Calls(const QString &operation) const
{
    QList<StandinCall> calls;
    for (const StandinCall &c : CallLog())
        if (c.Operation == operation)
            calls.append(c);
    return calls;
}

// Marks the current end of the log; later CallLog reads start there.
void StandinServer::ClearCallLog() { FCallLogOffset = testsupport::ReadFile(CallLogPath()).size(); }

void StandinServer::SetFault(const StandinFault &fault)
{
    // One fault per operation: setting a fault replaces any earlier one for the same operation.
    FFaults.removeIf([&](const StandinFault &f) { return f.Operation == fault.Operation; });
    FFaults.append(fault);
    WriteFaults();
}

void StandinServer::SetFault(const QString &operation, StandinFault::Kind kind, const QString &message, int delayMs)
{
    StandinFault f;
    f.Operation = operation;
    f.FaultKind = kind;
    // An empty message leaves the fault's default message in place.
    if (!message.isEmpty())
        f.Message = message;
    f.DelayMs = delayMs;
    SetFault(f);
}

void StandinServer::ClearFaults()
{
    FFaults.clear();
    WriteFaults();
}

void StandinServer::ClearFaultsAndCallLog()
{
    ClearFaults();
    ClearCallLog();
}

void StandinServer::WriteFaults()
{
    QJsonArray faults;
    for (const StandinFault &f : FFaults)
        faults.append(f.ToJson());
    // Written whole and renamed into place, so the server never reads half a file.
    QSaveFile file(FaultsPath());
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(FaultsPath()));
    file.write(QJsonDocument(faults).toJson(QJsonDocument::Compact));
    if (!file.commit())
        qFatal("cannot write %s", qPrintable(FaultsPath()));
}

QString StandinServer::Output() const
{
    if (!FDir)
        return QString();
    // Stdout followed by stderr, both read from the files in the temporary folder; empty before
    // the first Start.
    return QString::fromUtf8(testsupport::ReadFile(FDir->filePath(QStringLiteral("stdout.txt")))) +
           QString::fromUtf8(testsupport::ReadFile(FDir->filePath(QStringLiteral("stderr.txt"))));
}
