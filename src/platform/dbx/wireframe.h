#pragma once
// Framing of the wire protocol, shared by the client and the stand-in server: every message is a
// 4-byte big-endian length L (1 <= L <= MaxFrameSize) followed by L bytes of UTF-8 JSON holding
// one object. Values inside messages use the forms below.
#include <QByteArray>
#include <cstdint>

class JsonWriter;
class TClientDataSet;

namespace wire {

constexpr uint32_t MaxFrameSize = 256u * 1024 * 1024;

// Length prefix + payload. Throws EConnectionError when the payload is empty or too large.
QByteArray Frame(const QByteArray &payload);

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

}  // namespace wire
