#pragma once
// Framing of the wire protocol, shared by the client and the stand-in server: every message is a
// 4-byte big-endian length L (1 <= L <= MaxFrameSize) followed by L bytes of UTF-8 JSON holding
// one object. Values inside messages use the forms below; docs/protocol.md describes the whole
// protocol.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>

class JsonReader;
class JsonWriter;
class TClientDataSet;

namespace wire {

constexpr uint32_t MaxFrameSize = 256u * 1024 * 1024;
constexpr int ProtocolVersion = 1;
// Upper bound on the columns of one table on the wire.
constexpr int MaxTableColumns = 4096;

// Length prefix + payload. Throws EConnectionError when the payload is empty or too large.
QByteArray Frame(const QByteArray &payload);
// The length announced by a 4-byte prefix. Throws EConnectionError when it is 0 or over the limit.
uint32_t FrameLength(const char prefix[4]);

// A received payload in a private anonymous mapping of its announced length: address space is
// reserved, memory is committed page by page as the bytes arrive. A reader that goes through the
// text front to back may hand back the pages behind it (ReleaseBefore), so that a large answer
// and the table parsed from it need not be in memory whole at the same time. A payload of 4 MB or
// more is placed on 2 MB boundaries and asks for huge pages: the kernel then commits and clears
// 2 MB at a time instead of taking a fault per 4 KB page, which cost about a sixth of the CPU time
// of a large call; its pages are then handed back in whole 2 MB units.
class Payload {
public:
    Payload() = default;
    explicit Payload(qsizetype size);  // throws EConnectionError when the mapping fails
    ~Payload();
    Payload(Payload &&other) noexcept;
    Payload &operator=(Payload &&other) noexcept;
    Payload(const Payload &) = delete;
    Payload &operator=(const Payload &) = delete;

    char *Data() { return FData; }
    const char *Data() const { return FData; }
    qsizetype Size() const { return FSize; }
    QByteArray ToByteArray() const { return QByteArray(FData, FSize); }
    // Gives the whole pages before offset back to the system; they read as zeros afterwards.
    // While a helper thread hands pages back (ReleaseVia), only notes the offset for it.
    void ReleaseBefore(qsizetype offset);
    // Hands the pages back at once, whoever asks: the helper's part.
    void ReleaseNow(qsizetype offset);
    // With a counter, ReleaseBefore raises it to the offset and wakes its waiter, which calls
    // ReleaseNow, so that freeing the pages is off the reading thread; nullptr: at once again.
    void ReleaseVia(std::atomic<qsizetype> *wanted) { FWanted = wanted; }

private:
    char *FData = nullptr;
    qsizetype FSize = 0;
    qsizetype FReleased = 0;
    qsizetype FUnit = 0;   // pages are handed back in whole units of this many bytes
    std::atomic<qsizetype> *FWanted = nullptr;
};

// Incremental frame splitter for a byte stream. Feed bytes as they arrive; Next() returns whole
// payloads. A zero or oversized announced length throws EConnectionError; nothing is allocated
// from an announced size before the bytes are there.
class FrameReader {
public:
    void Feed(const char *data, qsizetype size);
    bool Next(QByteArray &payload);
    qsizetype Buffered() const;

private:
    QByteArray FBuf;
    qsizetype FPos = 0;
};

// {"table":{"columns":[{"name":..,"type":..},...],"rows":[[...],...]}} for a data packet or reader.
void WriteTable(JsonWriter &w, const TClientDataSet &table);
// {"stream":"<base64>"}
void WriteStream(JsonWriter &w, const QByteArray &bytes);

// Reads a {"table":...} value (the next value of r) into table, which must have no columns; the
// table is opened with its cursor on the first row. Cells are parsed straight from the text into
// the table: no document is built. A cell whose JSON kind does not fit its column's type, a row
// with the wrong number of cells or an unknown column type throws EJsonError. With source (the
// payload that r reads): the row vectors are reserved from the size of the first rows, so that
// they do not grow by doubling, and the pages of rows already read are released as the table
// fills.
void ReadTable(JsonReader &r, TClientDataSet &table, Payload *source = nullptr);
// Reads a {"stream":"<base64>"} value or null (std::nullopt). Bad base64 throws EJsonError.
std::optional<QByteArray> ReadStream(JsonReader &r);

// --- messages
// {"connect":{"context":"datasnap/","class":"TServerMethods1","protocol":1}}
QByteArray ConnectMessage();
// {"connected":{"protocol":1}}
QByteArray ConnectedMessage();
// {"error":"message"}
QByteArray ErrorMessage(const QString &message);

// A request as the server reads it.
struct Request {
    enum Kind { Connect, Execute } kind = Connect;
    int protocol = 0;        // Connect: the client's protocol number
    QString context;         // Connect: "datasnap/"
    QString className;       // Connect: "TServerMethods1"
    QString method;          // Execute: the text after "TServerMethods1.", e.g. "Tolvar"
    QByteArray arguments;    // Execute: the raw JSON array of the input values
};
// Throws EJsonError when the payload is not one of the two request forms.
Request ParseRequest(const QByteArray &payload);

}  // namespace wire
