/*
 * Turns server-method calls into one JSON request frame over the wire socket and reads the answer
 * back into typed parameter values. A command gets its parameter list from the resolver installed
 * by SetServerMethodResolver. ExecuteUpdate clears the out values, builds the request from the In
 * parameters, and hands a step to the connection's RunStep. Inside that step, Call sends the frame
 * and feeds the arriving answer to ReadAnswer. A malformed answer ends in Fail, which closes the
 * socket and raises EConnectionError; a server "error" answer raises EServerError and leaves the
 * socket open. RunStep marks the connection busy, so a Close() issued during the step waits until
 * the step ends.
 */
#include "dbxconnection.h"

#include "clientdataset.h"
#include "errors.h"
#include "jsontext.h"
#include "tolvarconfig.h"
#include "wireframe.h"
#include "wiresocket.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Method catalogue

namespace {

// Guards gResolver. Prepare calls the resolver while holding the lock, so SetServerMethodResolver
// waits until a lookup in progress has finished.
std::mutex gResolverMutex;
TServerMethodResolver gResolver;

// Type names for accessor error messages; "?" covers values outside the enum.
const char *TypeName(TDBXDataType t)
{
    switch (t) {
    case TDBXDataType::Int32: return "Int32";
    case TDBXDataType::Int64: return "Int64";
    case TDBXDataType::Double: return "Double";
    case TDBXDataType::Boolean: return "Boolean";
    case TDBXDataType::WideString: return "WideString";
    case TDBXDataType::Callback: return "Callback";
    case TDBXDataType::Object: return "Object";
    case TDBXDataType::JsonArray: return "JsonArray";
    case TDBXDataType::Reader: return "Reader";
    case TDBXDataType::DataPacket: return "DataPacket";
    case TDBXDataType::Stream: return "Stream";
    }
    return "?";
}

// Whole seconds are given in seconds and anything else in milliseconds: 30000 gives "30 saniye",
// 1500 gives "1500 ms".
QString DurationText(int ms)
{
    return ms % 1000 == 0 ? QStringLiteral("%1 saniye").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

QString ConnectTimeoutText(int ms)
{
    return QStringLiteral("Sunucuya bağlanılamadı: %1 içinde yanıt gelmedi").arg(DurationText(ms));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Blocking steps

namespace {
// Read once per RunBlockingStep call, so a runner installed concurrently takes effect from the
// next step.
std::atomic<TBlockingStepRunner> gStepRunner{nullptr};
}

void SetBlockingStepRunner(TBlockingStepRunner runner)
{
    gStepRunner = runner;
}

void RunBlockingStep(const std::function<void()> &step)
{
    // The runner is used only on the application object's thread. Without an application object,
    // or on any other thread, the step runs in place.
    const TBlockingStepRunner runner = gStepRunner;
    const QCoreApplication *app = QCoreApplication::instance();
    if (runner && app && QThread::currentThread() == app->thread())
        runner(step);
    else
        step();
}

void SetServerMethodResolver(TServerMethodResolver resolver)
{
    std::lock_guard lock(gResolverMutex);
    gResolver = std::move(resolver);
}

// ---------------------------------------------------------------------------------------------
// TDBXValue

TDBXValue::TDBXValue(TDBXDataType type) : FType(type)
{
    // Sets FNull by type. Scalars start non-null at zero; callbacks, records, arrays, tables and
    // streams start null.
    Clear();
}

TDBXValue::~TDBXValue() = default;
TDBXValue::TDBXValue(TDBXValue &&) noexcept = default;
TDBXValue &TDBXValue::operator=(TDBXValue &&) noexcept = default;

void TDBXValue::Check(TDBXDataType expected, const char *accessor) const
{
    // The message names the accessor and the value's actual type.
    if (FType != expected)
        throw EInvalidOperation(QStringLiteral("%1, %2 türündeki bir değerde kullanılamaz")
                                    .arg(QLatin1String(accessor), QLatin1String(TypeName(FType))));
}

void TDBXValue::CheckAny(std::initializer_list<TDBXDataType> expected, const char *accessor) const
{
    for (TDBXDataType t : expected)
        if (t == FType)
            return;
    // None of the listed types matched, so Check against the first one always throws and reports
    // the actual type.
    Check(*expected.begin(), accessor);
}

// FType is kept; only the payload fields and the null flag are reset.
void TDBXValue::Clear()
{
    // Scalars start at their zero value; objects, tables and streams start null.
    FNull = FType == TDBXDataType::Callback || FType == TDBXDataType::Object || FType == TDBXDataType::JsonArray
        || FType == TDBXDataType::Reader || FType == TDBXDataType::DataPacket || FType == TDBXDataType::Stream;
    FInt = 0;
    FDouble = 0;
    FString.clear();
    FBytes.clear();
    FTable.reset();
}

void TDBXValue::SetInt32(int32_t v)
{
    Check(TDBXDataType::Int32, "SetInt32");
    // Int32, Int64 and Boolean share FInt. Boolean stores it as 0 or 1.
    FInt = v;
    FNull = false;
}

void TDBXValue::SetInt64(int64_t v)
{
    Check(TDBXDataType::Int64, "SetInt64");
    FInt = v;
    FNull = false;
}

void TDBXValue::SetWideString(const QString &v)
{
    Check(TDBXDataType::WideString, "SetWideString");
    FString = v;
    FNull = false;
}

void TDBXValue::SetDouble(double v)
{
    Check(TDBXDataType::Double, "SetDouble");
    FDouble = v;
    FNull = false;
}

void TDBXValue::SetBoolean(bool v)
{
    Check(TDBXDataType::Boolean, "SetBoolean");
    FInt = v ? 1 : 0;
    FNull = false;
}

// The pointer is ignored because callbacks have no wire form, so the value stays null.
void TDBXValue::SetCallbackValue(TDBXCallback *)
{
    Check(TDBXDataType::Callback, "SetCallbackValue");
    FNull = true;
}

void TDBXValue::SetNull()
{
    // Clear() alone would leave a scalar non-null at zero. Setting the flag afterwards makes every
    // type null, and any held table is dropped.
    Clear();
    FNull = true;
}

void TDBXValue::SetJSONValue(const QByteArray &json)
{
    CheckAny({TDBXDataType::Object, TDBXDataType::JsonArray}, "SetJSONValue");
    // Surrounding whitespace is ignored, so " null\n" also becomes SetNull. Any other text is
    // stored as given, without validation.
    if (json.trimmed() == "null") {
        SetNull();
        return;
    }
    FBytes = json;
    FNull = false;
}

void TDBXValue::SetTable(std::unique_ptr<TClientDataSet> table)
{
    CheckAny({TDBXDataType::Reader, TDBXDataType::DataPacket}, "SetTable");
    FTable = std::move(table);
    // A nullptr table is the server's null.
    FNull = !FTable;
}

void TDBXValue::SetStream(std::optional<QByteArray> bytes)
{
    Check(TDBXDataType::Stream, "SetStream");
    // nullopt means null with empty bytes. A present but empty array stays non-null.
    FNull = !bytes;
    FBytes = bytes ? std::move(*bytes) : QByteArray();
}

int32_t TDBXValue::GetInt32() const
{
    Check(TDBXDataType::Int32, "GetInt32");
    // FInt only gets Int32 values through SetInt32, so narrowing keeps the value.
    return int32_t(FInt);
}

int64_t TDBXValue::GetInt64() const
{
    Check(TDBXDataType::Int64, "GetInt64");
    return FInt;
}

QString TDBXValue::GetWideString() const
{
    Check(TDBXDataType::WideString, "GetWideString");
    return FString;
}

double TDBXValue::GetDouble() const
{
    Check(TDBXDataType::Double, "GetDouble");
    return FDouble;
}

bool TDBXValue::GetBoolean() const
{
    Check(TDBXDataType::Boolean, "GetBoolean");
    return FInt != 0;
}

QByteArray TDBXValue::GetJSONValue() const
{
    CheckAny({TDBXDataType::Object, TDBXDataType::JsonArray}, "GetJSONValue");
    // Returns the literal "null" when null, so the caller always gets valid JSON text.
    return FNull ? QByteArrayLiteral("null") : FBytes;
}

std::unique_ptr<TClientDataSet> TDBXValue::GetDBXReader()
{
    Check(TDBXDataType::Reader, "GetDBXReader");
    // Moves the table out. A second call returns nullptr, while IsNull() still reports the state
    // from the answer.
    return std::move(FTable);
}

std::unique_ptr<TClientDataSet> TDBXValue::GetDataPacket()
{
    Check(TDBXDataType::DataPacket, "GetDataPacket");
    return std::move(FTable);
}

// Returns a copy of the bytes, so the stream can be read more than once.
std::optional<QByteArray> TDBXValue::GetStream() const
{
    Check(TDBXDataType::Stream, "GetStream");
    if (FNull)
        return std::nullopt;
    return FBytes;
}

// ---------------------------------------------------------------------------------------------
// TDBXCommand

TDBXCommand::TDBXCommand(TDBXConnection *connection) : FConnection(connection)
{
}

TDBXCommand::~TDBXCommand() = default;

void TDBXCommand::Prepare()
{
    // The comparison is exact and case-sensitive.
    if (CommandType != QLatin1String("DataSnap.ServerMethod"))
        throw EInvalidOperation(QStringLiteral("Desteklenmeyen komut türü: \"%1\"").arg(CommandType));
    std::optional<std::vector<TDBXParameterInfo>> infos;
    {
        std::lock_guard lock(gResolverMutex);
        // Having no resolver installed is reported the same way as an unknown method.
        if (gResolver)
            infos = gResolver(Text);
    }
    if (!infos)
        throw EInvalidOperation(QStringLiteral("Sunucuda böyle bir işlem yok: \"%1\"").arg(Text));
    // The list is replaced only after the lookup succeeded. A failed Prepare keeps the previous
    // parameters and Prepared() state.
    FParameters.clear();
    FParameters.reserve(infos->size());
    for (TDBXParameterInfo &info : *infos)
        FParameters.emplace_back(std::move(info));
    FPrepared = true;
}

TDBXParameter &TDBXCommand::Parameter(int ordinal)
{
    // Delegates to the const overload so the range check lives in one place.
    return const_cast<TDBXParameter &>(std::as_const(*this).Parameter(ordinal));
}

const TDBXParameter &TDBXCommand::Parameter(int ordinal) const
{
    // Ordinals run from 0 to ParameterCount()-1. For the message, %1 is the ordinal and %2 the
    // command text.
    if (ordinal < 0 || ordinal >= int(FParameters.size()))
        throw EInvalidOperation(QStringLiteral("\"%2\" işleminin %1. değişkeni yok").arg(ordinal).arg(Text));
    return FParameters[size_t(ordinal)];
}

// Builds {"execute":{"<Text>":[...]}} with one array element per In parameter, in catalogue order.
// Out and result parameters are left out, so the server matches inputs by position.
QByteArray TDBXCommand::BuildRequest() const
{
    JsonWriter w;
    w.BeginObject().Key("execute").BeginObject().Key(Text.toStdString()).BeginArray();
    for (const TDBXParameter &p : FParameters) {
        if (p.Direction() != TDBXParameterDirection::In)
            continue;
        const TDBXValue &v = p.Value();
        // A null value is written as JSON null, whatever its type.
        if (v.IsNull()) {
            w.Null();
            continue;
        }
        switch (p.DataType()) {
        case TDBXDataType::Int32: w.Int(v.GetInt32()); break;
        case TDBXDataType::Int64: w.Int(v.GetInt64()); break;
        case TDBXDataType::Double: w.Double(v.GetDouble()); break;
        case TDBXDataType::Boolean: w.Bool(v.GetBoolean()); break;
        case TDBXDataType::WideString: w.String(v.GetWideString()); break;
        case TDBXDataType::Object:
        case TDBXDataType::JsonArray: w.Raw(v.GetJSONValue()); break;
        // Callback, and types that only come back as results, are written as null.
        default: w.Null(); break;
        }
    }
    w.EndArray().EndObject().EndObject();
    return w.Take();
}

void TDBXCommand::ExecuteUpdate()
{
    // ExecuteUpdate needs a successful Prepare() and an open connection, in that order.
    if (!FPrepared)
        throw EInvalidOperation(QStringLiteral("\"%1\" komutu hazırlanmadı").arg(Text));
    if (!FConnection || !FConnection->IsOpen())
        throw EConnectionError(QStringLiteral("Sunucu bağlantısı açık değil"));
    // Clearing the out and result values first means a failed call leaves no values from the
    // previous execution.
    for (TDBXParameter &p : FParameters)
        if (p.Direction() != TDBXParameterDirection::In)
            p.Value().Clear();
    // The request is built on the calling thread, before the step starts.
    const QByteArray request = BuildRequest();
    // Reading the answer belongs to the step too: a large table is parsed while the window goes
    // on, and while the rest of its frame still arrives.
    FConnection->RunStep([&] {
        FConnection->Call(request, [this](wire::Payload &answer, qsizetype received, const auto &more) {
            ReadAnswer(answer, received, more);
        });
    });
}

// Expects {"result":[...]} with exactly one element per non-In parameter in list order, or
// {"error":"text"}. Parsing runs inside the step, possibly while later bytes of the frame are
// still arriving.
void TDBXCommand::ReadAnswer(wire::Payload &payload, qsizetype received,
                             const std::function<qsizetype(qsizetype)> &more)
{
    // Fail is [[noreturn]]: it closes the connection (deferred until the step ends) and throws
    // EConnectionError. That is why the code after each shape() call assumes the check passed.
    auto shape = [&](const QString &what) {
        FConnection->Fail(QStringLiteral("Sunucunun yanıtı okunamadı: ") + what);
    };
    try {
        JsonReader r(payload.Data(), received);
        // Lets the reader ask `more` for further bytes until the frame's full size has arrived.
        r.SetArriving(payload.Size(), more);
        r.Expect(JsonReader::BeginObject);
        if (r.Next() != JsonReader::Key)
            shape(QStringLiteral("yanıt boş"));
        if (r.Utf8() == "error") {
            if (r.Next() != JsonReader::String)
                shape(QStringLiteral("hata metni eksik"));
            // EServerError is neither caught here nor closed by Exchange, so the connection stays
            // open for the next call.
            throw EServerError(r.Text());
        }
        if (r.Utf8() != "result")
            shape(QStringLiteral("sonuç eksik"));
        if (r.Next() != JsonReader::BeginArray)
            shape(QStringLiteral("sonuç bir liste değil"));
        for (TDBXParameter &p : FParameters) {
            if (p.Direction() == TDBXParameterDirection::In)
                continue;
            TDBXValue &v = p.Value();
            const QString what = QStringLiteral("'%1'").arg(p.Name());
            // Tables and streams are read by peeking at their first token; record and array
            // values are taken as raw text, which cannot follow a peek.
            const bool raw = p.DataType() == TDBXDataType::Object || p.DataType() == TDBXDataType::JsonArray;
            // For record and array values t is Null, so the missing-value test below cannot
            // trigger for them.
            const auto t = raw ? JsonReader::Null : r.Peek();
            if (t == JsonReader::EndArray)
                shape(what + QStringLiteral(" değeri eksik"));
            switch (p.DataType()) {
            case TDBXDataType::Int32:
            case TDBXDataType::Int64: {
                if (r.Next() != JsonReader::Number)
                    shape(what + QStringLiteral(" için tamsayı bekleniyordu"));
                const int64_t n = r.Int64();
                if (p.DataType() == TDBXDataType::Int32) {
                    // Example: 2147483648 fits in int64 but is above the int32 maximum, so it is
                    // rejected rather than wrapped.
                    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
                        shape(QStringLiteral("değer aralık dışında: ") + what);
                    v.SetInt32(int32_t(n));
                } else {
                    v.SetInt64(n);
                }
                break;
            }
            case TDBXDataType::Double: {
                if (r.Next() != JsonReader::Number)
                    shape(what + QStringLiteral(" için sayı bekleniyordu"));
                const double d = r.Double();
                // Non-finite numbers are treated as an answer of the wrong shape.
                if (!std::isfinite(d))
                    shape(QStringLiteral("değer aralık dışında: ") + what);
                v.SetDouble(d);
                break;
            }
            case TDBXDataType::Boolean: {
                const auto b = r.Next();
                if (b != JsonReader::True && b != JsonReader::False)
                    shape(what + QStringLiteral(" için doğru/yanlış değeri bekleniyordu"));
                v.SetBoolean(b == JsonReader::True);
                break;
            }
            case TDBXDataType::WideString:
                if (r.Next() != JsonReader::String)
                    shape(what + QStringLiteral(" için metin bekleniyordu"));
                v.SetWideString(r.Text());
                break;
            case TDBXDataType::Object:
            case TDBXDataType::JsonArray: {
                const QByteArray json = r.RawValue();
                // The first character must match the declared type: an Object answered with [1]
                // fails, while "null" is accepted for both types.
                const char open = p.DataType() == TDBXDataType::Object ? '{' : '[';
                if (json == "null")
                    v.SetNull();
                else if (json.startsWith(open))
                    v.SetJSONValue(json);
                else
                    shape(what + QStringLiteral(" için kayıt bekleniyordu"));
                break;
            }
            case TDBXDataType::Reader:
            case TDBXDataType::DataPacket: {
                // The peeked null still has to be consumed before reading the next element.
                if (t == JsonReader::Null) {
                    r.Next();
                    v.SetTable(nullptr);
                } else {
                    auto table = std::make_unique<TClientDataSet>();
                    // The table reader is given the payload, so it can continue into bytes that
                    // arrive later.
                    wire::ReadTable(r, *table, &payload);
                    v.SetTable(std::move(table));
                }
                break;
            }
            case TDBXDataType::Stream:
                v.SetStream(wire::ReadStream(r));
                break;
            case TDBXDataType::Callback:
                // The callback case has no break and needs none, because shape never returns.
                shape(what + QStringLiteral(" geri çağrı değeri okunamaz"));
            }
        }
        // Extra elements make the answer fail. Closing the object and reaching End also rejects
        // anything after the answer.
        if (r.Next() != JsonReader::EndArray)
            shape(QStringLiteral("fazla değer var"));
        r.Expect(JsonReader::EndObject);
        r.Expect(JsonReader::End);
    } catch (const EJsonError &e) {
        // Parse errors from the reader become the same connection failure as a wrong shape, so the
        // socket is closed.
        FConnection->Fail(QStringLiteral("Sunucunun yanıtı okunamadı: ") + e.Message());
    }
}

// ---------------------------------------------------------------------------------------------
// TDBXConnection

TDBXConnection::TDBXConnection() = default;

TDBXConnection::~TDBXConnection() = default;

void TDBXConnection::Open(const QString &host, int port)
{
    // Checked before Close(): if Close() ran during a step it would only be deferred, and the
    // socket in use would be replaced.
    CheckNotBusy();
    Close();
    const int ms = ConnectTimeoutMs();
    // One deadline covers both connecting and the handshake.
    const auto deadline = wire::Deadline::In(ms, ConnectTimeoutText(ms));
    auto socket = std::make_unique<wire::WireSocket>();
    RunStep([&] {
        socket->Connect(host, port, deadline);
        Handshake(*socket, deadline);
    });
    // The socket becomes the connection's only after a successful handshake. On failure the local
    // socket is destroyed, and the connection stays closed because Close() already ran.
    FSocket = std::move(socket);
}

void TDBXConnection::OpenSocket(int fd)
{
    CheckNotBusy();
    Close();
    const int ms = ConnectTimeoutMs();
    const auto deadline = wire::Deadline::In(ms, ConnectTimeoutText(ms));
    auto socket = std::make_unique<wire::WireSocket>();
    // The descriptor is taken over before the step; only the handshake blocks.
    socket->Adopt(fd);
    RunStep([&] { Handshake(*socket, deadline); });
    FSocket = std::move(socket);
}

void TDBXConnection::CheckNotBusy() const
{
    // FBusy is atomic because a handler on the application thread can test it while a step runs on
    // a helper thread.
    if (FBusy)
        throw EConnectionError(QStringLiteral("Sunucu bağlantısı başka bir işlemin yanıtını bekliyor; lütfen biraz sonra tekrar deneyin"));
}

void TDBXConnection::RunStep(const std::function<void()> &step)
{
    CheckNotBusy();
    FBusy = true;
    // Clears any close request left from an earlier step.
    FCloseAfterStep = false;
    // Runs on both the normal and the exception path. FBusy drops first, so the deferred Close()
    // really releases the socket.
    const auto done = [this] {
        FBusy = false;
        if (FCloseAfterStep)
            Close();
    };
    try {
        RunBlockingStep(step);
    } catch (...) {
        done();
        throw;
    }
    done();
}

// Expects {"connected":{...,"protocol":N,...}} or {"error":"text"}. Unknown keys inside
// "connected" are skipped.
void TDBXConnection::Handshake(wire::WireSocket &socket, const wire::Deadline &deadline)
{
    socket.SendAll(wire::Frame(wire::ConnectMessage()), deadline);
    const wire::Payload answer = socket.ReadFrame(deadline);
    const QString bad = QStringLiteral("Sunucuya bağlanılamadı: sunucunun yanıtı anlaşılamadı");
    try {
        JsonReader r(answer.Data(), answer.Size());
        r.Expect(JsonReader::BeginObject);
        r.Expect(JsonReader::Key);
        if (r.Utf8() == "error") {
            r.Expect(JsonReader::String);
            throw EConnectionError(r.Text());
        }
        if (r.Utf8() != "connected")
            throw EConnectionError(bad);
        r.Expect(JsonReader::BeginObject);
        // A missing "protocol" key leaves 0, which is then compared with wire::ProtocolVersion.
        int64_t protocol = 0;
        for (auto k = r.Next(); k != JsonReader::EndObject; k = r.Next()) {
            if (r.Utf8() == "protocol") {
                r.Expect(JsonReader::Number);
                protocol = r.Int64();
            } else {
                r.SkipValue(r.Next());
            }
        }
        if (protocol != wire::ProtocolVersion)
            throw EConnectionError(QStringLiteral("Sunucuya bağlanılamadı: sunucunun sürümü bu programla uyumsuz"));
    } catch (const EJsonError &) {
        // Any malformed JSON is reported with the single generic "not understood" text.
        throw EConnectionError(bad);
    }
}

void TDBXConnection::Close()
{
    if (FBusy) {
        FCloseAfterStep = true;   // the step still uses the socket
        return;
    }
    // Destroying the WireSocket ends the connection.
    FSocket.reset();
}

bool TDBXConnection::IsOpen() const
{
    // Requires both that a socket exists and that the socket itself reports being open.
    return FSocket && FSocket->IsOpen();
}

std::unique_ptr<TDBXCommand> TDBXConnection::CreateCommand()
{
    // The command keeps a plain pointer to this connection, so the connection must outlive it.
    return std::make_unique<TDBXCommand>(this);
}

void TDBXConnection::Fail(const QString &message)
{
    // Inside a step this close only takes effect when RunStep ends.
    Close();
    throw EConnectionError(message);
}

void TDBXConnection::Exchange(const QByteArray &payload,
                              const std::function<void(wire::WireSocket &, const wire::Deadline &)> &read)
{
    if (!IsOpen())
        throw EConnectionError(QStringLiteral("Sunucu bağlantısı açık değil"));
    // Each call gets its own deadline, which covers both sending and reading.
    const int ms = CallTimeoutMs();
    const auto deadline = wire::Deadline::In(
        ms, QStringLiteral("Sunucu %1 içinde yanıt vermedi; bağlantı kapatıldı").arg(DurationText(ms)));
    try {
        FSocket->SendAll(wire::Frame(payload), deadline);
        read(*FSocket, deadline);
    } catch (const EConnectionError &) {
        Close();
        throw;
    }
}

wire::Payload TDBXConnection::Call(const QByteArray &payload)
{
    wire::Payload answer;
    // Reads the whole frame before returning it.
    Exchange(payload, [&](wire::WireSocket &socket, const wire::Deadline &deadline) { answer = socket.ReadFrame(deadline); });
    return answer;
}

void TDBXConnection::Call(const QByteArray &payload,
                          const std::function<void(wire::Payload &, qsizetype,
                                                   const std::function<qsizetype(qsizetype)> &)> &read)
{
    // Hands each arriving part of the frame to read, through ReadFrameWhile.
    Exchange(payload, [&](wire::WireSocket &socket, const wire::Deadline &deadline) { socket.ReadFrameWhile(deadline, read); });
}
