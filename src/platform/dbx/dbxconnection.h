#pragma once
// The open connection to the application server and the server-method commands created on it.
//
// A command has the command type "DataSnap.ServerMethod" and the text "TServerMethods1." + the
// operation's name. Prepare() builds its parameter list from the server-method catalogue: one
// parameter per declared parameter at its ordinal, then one for the result. ExecuteUpdate() sends
// the inputs, waits for the answer and fills the out parameters and the result.
//
// Errors: a failure of the connection, a time-out, a malformed frame or an answer of the wrong
// shape raises EConnectionError and leaves the connection closed, so that a late or half-read
// answer can never be taken for the answer to the next call; an error answered by the server
// raises EServerError with the server's text and leaves the connection open.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TClientDataSet;

namespace wire {
class Payload;
class WireSocket;
struct Deadline;
}

enum class TDBXDataType : uint8_t {
    Int32,
    Int64,
    Double,
    Boolean,
    WideString,
    Callback,    // input only; travels as null
    Object,      // a record in its JSON form, or null
    JsonArray,   // a JSON array (result only)
    Reader,      // row reader {"table":...} (result only)
    DataPacket,  // data packet {"table":...} (result only)
    Stream       // {"stream":"<base64>"} or null (result only)
};

enum class TDBXParameterDirection : uint8_t { In, Out, ReturnValue };

struct TDBXParameterInfo {
    QString Name;
    TDBXDataType Type;
    TDBXParameterDirection Direction;
};

// Looks up the declared parameters of a server method by its command text; nullopt for an unknown
// method. The server library registers the catalogue here (RegisterServerMethodCatalogue).
using TServerMethodResolver = std::function<std::optional<std::vector<TDBXParameterInfo>>(const QString &text)>;
void SetServerMethodResolver(TServerMethodResolver resolver);

// A callback object that the server might call while an operation runs. The wire protocol has no
// calls from the server to the client: a callback argument travels as null.
class TDBXCallback {
public:
    virtual ~TDBXCallback() = default;
};

// The value of one parameter. Accessors of another type than the parameter's throw
// EInvalidOperation. Results are handed out by moving: readers, data packets and streams belong
// to the caller once taken.
class TDBXValue {
public:
    explicit TDBXValue(TDBXDataType type = TDBXDataType::Int32);
    ~TDBXValue();
    TDBXValue(TDBXValue &&) noexcept;
    TDBXValue &operator=(TDBXValue &&) noexcept;
    TDBXDataType Type() const { return FType; }

    void SetInt32(int32_t v);
    void SetWideString(const QString &v);
    void SetDouble(double v);
    void SetBoolean(bool v);
    void SetCallbackValue(TDBXCallback *callback);  // travels as null
    void SetNull();
    // JSON text of a record (MarshalRecord); "null" is taken as SetNull.
    void SetJSONValue(const QByteArray &json);

    bool IsNull() const { return FNull; }
    int32_t GetInt32() const;
    int64_t GetInt64() const;
    QString GetWideString() const;
    double GetDouble() const;
    bool GetBoolean() const;
    // Raw JSON text of a record or JSON array value ("null" when null).
    QByteArray GetJSONValue() const;
    // The row reader or data packet: an opened table, cursor on the first row; nullptr when the
    // server sent null. The value gives up the table.
    std::unique_ptr<TClientDataSet> GetDBXReader();
    std::unique_ptr<TClientDataSet> GetDataPacket();
    // The stream's bytes; std::nullopt when the server sent null.
    std::optional<QByteArray> GetStream() const;

    // Used by the command while reading an answer.
    void Clear();
    void SetTable(std::unique_ptr<TClientDataSet> table);
    void SetStream(std::optional<QByteArray> bytes);
    void SetInt64(int64_t v);

private:
    void Check(TDBXDataType expected, const char *accessor) const;
    void CheckAny(std::initializer_list<TDBXDataType> expected, const char *accessor) const;

    TDBXDataType FType;
    bool FNull = false;
    int64_t FInt = 0;
    double FDouble = 0;
    QString FString;
    QByteArray FBytes;  // stream bytes or raw JSON
    std::unique_ptr<TClientDataSet> FTable;
};

class TDBXParameter {
public:
    explicit TDBXParameter(TDBXParameterInfo info) : FInfo(std::move(info)), FValue(FInfo.Type) {}
    const TDBXParameterInfo &Info() const { return FInfo; }
    const QString &Name() const { return FInfo.Name; }
    TDBXDataType DataType() const { return FInfo.Type; }
    TDBXParameterDirection Direction() const { return FInfo.Direction; }
    TDBXValue &Value() { return FValue; }
    const TDBXValue &Value() const { return FValue; }

private:
    TDBXParameterInfo FInfo;
    TDBXValue FValue;
};

// ---- waiting for the server on the thread of the application object
//
// Connecting and calling block until the server answers or a time-out passes. On the thread of
// the application object each such step is handed to the runner installed here, which returns
// when the step has ended and raises what it raised; the windows install one that runs the step
// on a helper thread and keeps their event loop turning meanwhile (servercall.h). On other
// threads, or without a runner, a step runs in place.
using TBlockingStepRunner = void (*)(const std::function<void()> &step);
void SetBlockingStepRunner(TBlockingStepRunner runner);
// Runs one blocking step as described above (also used for the opener's pauses between attempts).
void RunBlockingStep(const std::function<void()> &step);

class TDBXConnection;

class TDBXCommand {
public:
    explicit TDBXCommand(TDBXConnection *connection);
    ~TDBXCommand();

    QString CommandType;  // "DataSnap.ServerMethod"
    QString Text;         // "TServerMethods1.<Operation>"

    // Builds the parameter list through the registered catalogue. Throws EInvalidOperation for
    // another command type or an unknown method.
    void Prepare();
    bool Prepared() const { return FPrepared; }
    int ParameterCount() const { return int(FParameters.size()); }
    TDBXParameter &Parameter(int ordinal);
    const TDBXParameter &Parameter(int ordinal) const;
    std::vector<TDBXParameter> &Parameters() { return FParameters; }

    // Sends the inputs, runs the server method and reads the out parameters and the result into
    // the parameter list (values of the previous execution are cleared first).
    void ExecuteUpdate();

private:
    QByteArray BuildRequest() const;
    void ReadAnswer(wire::Payload &payload, qsizetype received, const std::function<qsizetype(qsizetype)> &more);

    TDBXConnection *FConnection;
    std::vector<TDBXParameter> FParameters;
    bool FPrepared = false;
};

class TDBXConnection {
public:
    TDBXConnection();
    ~TDBXConnection();
    TDBXConnection(const TDBXConnection &) = delete;
    TDBXConnection &operator=(const TDBXConnection &) = delete;

    // Connects and performs the handshake within the connect time-out (ConnectTimeoutMs()).
    void Open(const QString &host, int port);
    // The same handshake over a stream socket that is already connected (the connection takes
    // it over and closes it).
    void OpenSocket(int fd);
    void Close();
    bool IsOpen() const;

    // A new, unprepared command on this connection; the caller owns it.
    std::unique_ptr<TDBXCommand> CreateCommand();

    // One request and its answer within the call time-out (CallTimeoutMs()). Any failure closes
    // the connection and raises EConnectionError.
    wire::Payload Call(const QByteArray &payload);
    // The same call, with the answer read by read while it still arrives (see
    // wire::WireSocket::ReadFrameWhile); the frame is read whole whatever read raises.
    void Call(const QByteArray &payload,
              const std::function<void(wire::Payload &answer, qsizetype received,
                                       const std::function<qsizetype(qsizetype atLeast)> &more)> &read);
    // Closes the connection and raises EConnectionError (BadAnswer) with the text.
    [[noreturn]] void Fail(const QString &message);

    // Runs a step that uses the socket through RunBlockingStep. While it runs the connection is
    // busy: the socket belongs to the step, a Close() is carried out when the step has ended, and
    // opening or a second step (from a handler that ran while the first one waited) raises
    // EConnectionError without touching the socket.
    void RunStep(const std::function<void()> &step);
    // A step runs (RunStep).
    bool Busy() const { return FBusy; }

private:
    void Handshake(wire::WireSocket &socket, const wire::Deadline &deadline);
    // Sends one request and has read take the answer, within the call time-out; a connection
    // error closes the connection.
    void Exchange(const QByteArray &payload, const std::function<void(wire::WireSocket &, const wire::Deadline &)> &read);
    void CheckNotBusy() const;

    std::unique_ptr<wire::WireSocket> FSocket;
    std::atomic<bool> FBusy{false};
    std::atomic<bool> FCloseAfterStep{false};
};
