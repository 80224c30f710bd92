/*
 * Serves the wire protocol. ProtocolServer starts one std::thread per accepted socket descriptor;
 * the thread wraps it in a QTcpSocket and runs a Connection loop. The loop feeds socket bytes to a
 * frame reader, parses each whole frame into a Request and dispatches it as a connect or an
 * execute; an execute is refused until a connect has succeeded on the same connection. Each call
 * passes through the fault table, which may delay, fail, null, resize, mutate or cut the answer,
 * and then runs on the data thread through the registry. Every wait polls the shared Stopping flag
 * in steps of at most 50 ms, so StopAll can join every thread.
 */
#include "protocolserver.h"

#include "catalogue.h"
#include "database.h"
#include "datathread.h"
#include "errors.h"
#include "faults.h"
#include "jsontext.h"
#include "registry.h"
#include "wireframe.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>
#include <unistd.h>

namespace standin {

namespace {

// Upper bound on each socket wait, so a connection notices Stopping or a lost peer within about
// this long.
constexpr int kPollMs = 50;

// Type stays Other unless the frame has exactly one of the two known shapes; the other fields are
// then ignored.
struct Request {
    enum Kind { Connect, Execute, Other } Type = Other;
    QString Context, Class;      // Connect
    int64_t Protocol = 0;
    QString Command;             // Execute: "Class.Method"
    std::vector<QByteArray> Inputs;
};

// Reads a request frame. Throws EJsonError when the frame is not a JSON object at all; a JSON
// object of another shape comes back as Other.
Request ParseRequest(const QByteArray &payload)
{
    Request req;
    JsonReader r(payload);
    // Fail throws, so a top-level array or scalar ends the connection rather than getting an error
    // answer.
    if (r.Next() != JsonReader::BeginObject)
        r.Fail("object expected");
    JsonReader::Token t = r.Next();
    if (t != JsonReader::Key) {
        r.Next();  // the end: a valid empty object
        return req;
    }
    const std::string key(r.Utf8());
    if (key == "connect") {
        t = r.Next();
        if (t != JsonReader::BeginObject) {
            r.SkipValue(t);
        } else {
            req.Type = Request::Connect;
            // Members may come in any order. A member whose value has the wrong kind, such as
            // "protocol":"1" or 1.5, is skipped and keeps its default, which HandleConnect then
            // rejects.
            while ((t = r.Next()) == JsonReader::Key) {
                const std::string member(r.Utf8());
                const JsonReader::Token v = r.Next();
                if (member == "context" && v == JsonReader::String)
                    req.Context = r.Text();
                else if (member == "class" && v == JsonReader::String)
                    req.Class = r.Text();
                else if (member == "protocol" && v == JsonReader::Number && r.IsIntegral())
                    req.Protocol = r.Int64();
                else
                    r.SkipValue(v);
            }
        }
    } else if (key == "execute") {
        t = r.Next();
        if (t != JsonReader::BeginObject) {
            r.SkipValue(t);
        } else if (r.Next() == JsonReader::Key) {
            req.Command = r.Text();
            t = r.Next();
            if (t == JsonReader::BeginArray) {
                req.Type = Request::Execute;
                for (;;) {
                    // Each element's raw JSON text is cut from the payload between reader offsets.
                    // The slice may start with the separating comma and whitespace, which are
                    // stripped: a slice ", 5" becomes "5".
                    const qsizetype before = r.Offset();
                    const JsonReader::Token v = r.Next();
                    if (v == JsonReader::EndArray)
                        break;
                    r.SkipValue(v);
                    QByteArray raw = payload.mid(before, r.Offset() - before);
                    qsizetype i = 0;
                    while (i < raw.size() && (raw[i] == ',' || raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\n' || raw[i] == '\r'))
                        ++i;
                    req.Inputs.push_back(raw.mid(i));
                }
            } else {
                r.SkipValue(t);
            }
            // Reads the end of the "execute" object, so the outer object is still open for the
            // loop below.
            if (r.Next() != JsonReader::EndObject)
                req.Type = Request::Other;  // more than one command in one call
        }
    } else {
        r.SkipValue(r.Next());
    }
    // The rest of the object, then the end of the text (checked by the reader).
    int depth = 1;
    while (depth > 0) {
        t = r.Next();
        if (t == JsonReader::BeginObject || t == JsonReader::BeginArray)
            ++depth;
        else if (t == JsonReader::EndObject || t == JsonReader::EndArray)
            --depth;
        else if (t == JsonReader::Key && depth == 1 && req.Type != Request::Other)
            req.Type = Request::Other;  // a second member: not a request we know
    }
    r.Next();  // End, or "text after the value"
    return req;
}

// Builds the error answer {"error": message}.
QByteArray ErrorPayload(const QString &message)
{
    JsonWriter w;
    w.BeginObject().Key("error").String(message).EndObject();
    return w.Take();
}

// The values are already JSON texts, so they are inserted raw, in order.
QByteArray ResultPayload(const std::vector<QByteArray> &values)
{
    JsonWriter w;
    w.BeginObject().Key("result").BeginArray();
    for (const QByteArray &v : values)
        w.Raw(v);
    w.EndArray().EndObject();
    return w.Take();
}

// One per socket, living on the serving thread. The FOpened handshake state belongs to this
// connection only.
class Connection {
public:
    Connection(QTcpSocket &socket, ProtocolContext &context) : FSocket(socket), FContext(context) {}

    void Run()
    {
        // The reader keeps partial frames across reads, so one chunk may complete several frames
        // or only part of one.
        wire::FrameReader reader;
        QByteArray payload;
        while (!FContext.Stopping) {
            try {
                // All whole frames are drained before more bytes are read. A false from Handle
                // ends the connection.
                while (reader.Next(payload)) {
                    if (!Handle(payload))
                        return;
                }
            } catch (const Exception &e) {
                Note(QStringLiteral("bozuk çerçeve: %1").arg(e.Message()));
                return;
            }
            // Waits only when nothing is buffered. A timed-out wait on a still-connected socket
            // just loops back to check Stopping.
            if (FSocket.bytesAvailable() == 0 && !FSocket.waitForReadyRead(kPollMs)) {
                if (FSocket.state() != QAbstractSocket::ConnectedState)
                    return;  // the client left (possibly in the middle of a request)
                continue;
            }
            const QByteArray chunk = FSocket.readAll();
            reader.Feed(chunk.constData(), chunk.size());
        }
    }

private:
    void Note(const QString &what)
    {
        std::fprintf(stderr, "tolvar-standin: bağlantı %s:%u kapatıldı: %s\n",
                     qPrintable(FSocket.peerAddress().toString()), unsigned(FSocket.peerPort()), qPrintable(what));
    }

    // Sleeps for a fault's delay; false when the server stops meanwhile.
    bool Wait(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (FContext.Stopping)
                return false;
            // Steps of at most 10 ms keep Stopping responsive. Taking the minimum with the
            // remaining time keeps the total close to ms.
            QThread::msleep(qMin<qint64>(10, ms - t.elapsed()));
        }
        return true;
    }

    // Sends one frame (or only its first `limit` bytes) and waits until it has left.
    bool Send(const QByteArray &payload, qsizetype limit = -1)
    {
        QByteArray frame;
        try {
            // If the payload cannot be framed, the client still gets a framed error answer instead
            // of nothing.
            frame = wire::Frame(payload);
        } catch (const Exception &) {
            frame = wire::Frame(ErrorPayload(QStringLiteral("Yanıt çok büyük")));
        }
        // A cut frame is used by the Drop fault. The truncated bytes are written as they are.
        if (limit >= 0)
            frame.truncate(limit);
        FSocket.write(frame);
        // Returns false when the server stops or the socket drops before everything is written.
        while (FSocket.bytesToWrite() > 0) {
            if (FContext.Stopping)
                return false;
            if (!FSocket.waitForBytesWritten(kPollMs) && FSocket.state() != QAbstractSocket::ConnectedState)
                return false;
        }
        return true;
    }

    bool SendError(const QString &message) { return Send(ErrorPayload(message)); }

    // Sends the answer as the fault says: whole, or cut in the middle and the connection closed.
    bool Answer(const QByteArray &payload, const std::optional<Fault> &fault)
    {
        if (fault && fault->Kind == FaultKind::Drop) {
            // Sends 4 plus half the payload size bytes of the frame; for a 100-byte payload that
            // is 54 bytes. The connection then closes, and false ends Run.
            Send(payload, 4 + payload.size() / 2);
            FSocket.disconnectFromHost();
            return false;
        }
        return Send(payload);
    }

    bool Handle(const QByteArray &payload)
    {
        Request req;
        try {
            // Text that is not JSON ends the connection without an answer. JSON of the wrong shape
            // gets an error answer and keeps it open.
            req = ParseRequest(payload);
        } catch (const Exception &e) {
            Note(QStringLiteral("geçersiz JSON: %1").arg(e.Message()));
            return false;
        }
        switch (req.Type) {
        case Request::Connect:
            return HandleConnect(req);
        case Request::Execute:
            // Calling before a successful connect gets an error answer but keeps the connection
            // open.
            if (!FOpened)
                return SendError(QStringLiteral("Bağlantı açılmadan işlem çağrıldı"));
            return HandleExecute(req);
        case Request::Other:
            break;
        }
        return SendError(QStringLiteral("Geçersiz istek: \"connect\" ya da \"execute\" bekleniyor"));
    }

    bool HandleConnect(const Request &req)
    {
        // The fault is looked up under "connect". Its delay comes before any check, and an Error
        // fault answers even a well-formed handshake.
        const std::optional<Fault> fault = FContext.Faults->Take(QStringLiteral("connect"));
        if (fault && !Wait(fault->DelayMs))
            return false;
        if (fault && fault->Kind == FaultKind::Error)
            return SendError(fault->Message);
        // Context, class and protocol must all match exactly; FOpened is set only after all three
        // pass.
        if (req.Context != QLatin1StringView("datasnap/"))
            return SendError(QStringLiteral("Bilinmeyen bağlam: %1").arg(req.Context));
        if (req.Class != QLatin1StringView("TServerMethods1"))
            return SendError(QStringLiteral("Bilinmeyen sunucu sınıfı: %1").arg(req.Class));
        if (req.Protocol != 1)
            return SendError(QStringLiteral("Desteklenmeyen protokol sürümü: %1").arg(req.Protocol));
        FOpened = true;
        // Goes through Answer so a Drop fault can also cut the handshake reply.
        return Answer(QByteArrayLiteral("{\"connected\":{\"protocol\":1}}"), fault);
    }

    bool HandleControl(const QString &method, const Request &req)
    {
        // Control operations are refused unless TestControl is set.
        if (!FContext.TestControl)
            return SendError(QStringLiteral("Denetim işlemleri kapalı (sunucu --test-control ile başlatılmalı)"));
        try {
            // SetFault needs exactly one input that parses as a JSON object, and ClearFaults needs
            // none. Any other name or input count is reported as unknown.
            if (method == QLatin1StringView("SetFault") && req.Inputs.size() == 1) {
                const QJsonDocument doc = QJsonDocument::fromJson(req.Inputs[0]);
                if (!doc.isObject())
                    throw Failure(QStringLiteral("SetFault bir hata nesnesi bekliyor"));
                FContext.Faults->Set(FaultTable::FromJson(doc.object()));
            } else if (method == QLatin1StringView("ClearFaults") && req.Inputs.empty()) {
                FContext.Faults->Clear();
            } else {
                throw Failure(QStringLiteral("Bilinmeyen denetim işlemi: %1").arg(req.Command));
            }
        } catch (const Failure &e) {
            return SendError(e.Message());
        }
        // Success is an empty result array.
        return Send(ResultPayload({}));
    }

    bool HandleExecute(const Request &req)
    {
        // Splits at the first dot. With no dot, the class is empty and the method is the whole
        // command, so the class check fails and the error names the whole command.
        const qsizetype dot = req.Command.indexOf(u'.');
        const QString cls = dot < 0 ? QString() : req.Command.left(dot);
        const QString method = dot < 0 ? req.Command : req.Command.mid(dot + 1);
        if (cls == QLatin1StringView("TStandinControl"))
            return HandleControl(method, req);
        if (cls != QLatin1StringView("TServerMethods1"))
            return SendError(QStringLiteral("Bilinmeyen sunucu sınıfı: %1").arg(cls.isEmpty() ? req.Command : cls));

        // Logged before fault handling and lookup, so faulted and unknown calls also appear in the
        // log.
        if (FContext.Log)
            FContext.Log->Write(method, req.Inputs);
        const std::optional<Fault> fault = FContext.Faults->Take(method);
        if (fault && !Wait(fault->DelayMs))
            return false;
        if (fault && fault->Kind == FaultKind::Error)
            return SendError(fault->Message);

        const TOperationDecl *op = FindOperation(method);
        if (!op)
            return SendError(QStringLiteral("Bilinmeyen işlem: %1").arg(req.Command));
        const bool mutate = fault && fault->Kind == FaultKind::Mutate;
        standin::Answer answer;
        try {
            const Registry *ops = FContext.Operations;
            // A mutated answer tells the client nothing true, so the server keeps nothing of the
            // call either: whatever the client does next starts from the data as it was.
            Database *discard = mutate ? FContext.Db : nullptr;
            // The registry runs on the data thread through Data->Run, which returns the Answer.
            // Any Exception or std::exception caught below becomes an error answer, and the
            // connection stays open.
            answer = FContext.Data->Run([ops, op, &req, discard] {
                if (discard)
                    return discard->Discarding([&] { return ops->Run(*op, req.Inputs); });
                return ops->Run(*op, req.Inputs);
            });
        } catch (const Exception &e) {
            return SendError(e.Message());
        } catch (const std::exception &e) {
            return SendError(QString::fromUtf8(e.what()));
        }
        // Only an answer that has a result can be nulled.
        if (fault && fault->Kind == FaultKind::NullResult && answer.ResultIndex >= 0)
            answer.Values[size_t(answer.ResultIndex)] = QByteArrayLiteral("null");
        if (fault && fault->Kind == FaultKind::WrongSize && answer.SizeIndex >= 0) {
            // Uses the fault's Size when it is 0 or more; otherwise one more than the real size,
            // so a 1000-byte stream is announced as 1001.
            const qint64 size = fault->Size >= 0 ? fault->Size : answer.StreamSize + 1;
            answer.Values[size_t(answer.SizeIndex)] = QByteArray::number(size);
        }
        // Mutation comes after the null and size edits, so it works on the already altered values.
        if (mutate)
            answer.Values = Mutate(answer.Values, answer.ResultIndex, fault->Mutated, fault->Seed);
        // Goes through Answer so a Drop fault can cut the result frame.
        return Answer(ResultPayload(answer.Values), fault);
    }

    QTcpSocket &FSocket;
    ProtocolContext &FContext;
    // Set by a successful connect and never reset, so a later failed connect leaves the connection
    // open for calls.
    bool FOpened = false;
};

}  // namespace

void ServeConnection(qintptr socketDescriptor, ProtocolContext &context)
{
    QTcpSocket socket;
    // If the descriptor cannot be adopted, no socket owns it, so it is closed directly.
    if (!socket.setSocketDescriptor(socketDescriptor)) {
        ::close(int(socketDescriptor));
        return;
    }
    Connection(socket, context).Run();
    // Closes at once once Run has returned, for whatever reason it ended.
    socket.abort();
}

ProtocolServer::ProtocolServer(ProtocolContext &context, QObject *parent) : QTcpServer(parent), FContext(context) {}

ProtocolServer::~ProtocolServer() { StopAll(); }

void ProtocolServer::incomingConnection(qintptr socketDescriptor)
{
    // Joins threads that have already finished before adding another, so the list does not grow
    // with dead workers.
    Reap();
    ProtocolContext *context = &FContext;
    Worker worker;
    // Done is a shared_ptr captured by value, so the thread and the list entry share one flag. It
    // is set as the thread's last step, so a Reap that sees it joins at once.
    worker.Thread = std::thread([socketDescriptor, context, done = worker.Done] {
        ServeConnection(socketDescriptor, *context);
        *done = true;
    });
    // The thread is started before the lock is taken; only the list insert is guarded.
    std::lock_guard lock(FLock);
    FWorkers.push_back(std::move(worker));
}

void ProtocolServer::Reap()
{
    std::lock_guard lock(FLock);
    for (auto it = FWorkers.begin(); it != FWorkers.end();) {
        if (*it->Done) {
            it->Thread.join();
            it = FWorkers.erase(it);
        } else {
            ++it;
        }
    }
}

void ProtocolServer::StopAll()
{
    FContext.Stopping = true;
    close();
    // The list is swapped out under the lock and joined outside it. Setting Stopping first is what
    // lets every connection loop end. A second call, such as the one from the destructor, finds
    // the list empty.
    std::list<Worker> workers;
    {
        std::lock_guard lock(FLock);
        workers.swap(FWorkers);
    }
    for (Worker &w : workers)
        w.Thread.join();
}

}  // namespace standin
