#include "wireframe.h"

#include "clientdataset.h"
#include "errors.h"
#include "jsontext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>
#include <limits>
#include <utility>
#include <vector>

namespace wire {

// ---------------------------------------------------------------------------------------------
// Frames

QByteArray Frame(const QByteArray &payload)
{
    if (payload.isEmpty() || quint64(payload.size()) > MaxFrameSize)
        throw EConnectionError(QStringLiteral("Gönderilecek ileti boyutu geçersiz (%1 bayt)").arg(payload.size()));
    const uint32_t n = uint32_t(payload.size());
    QByteArray out;
    out.reserve(payload.size() + 4);
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    out.append(payload);
    return out;
}

uint32_t FrameLength(const char prefix[4])
{
    const auto *p = reinterpret_cast<const unsigned char *>(prefix);
    const uint32_t n = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    if (n == 0 || n > MaxFrameSize)
        throw EConnectionError(QStringLiteral("Geçersiz ileti çerçevesi: bildirilen uzunluk %1 bayt").arg(n),
                               EConnectionError::BadAnswer);
    return n;
}

Payload::Payload(qsizetype size) : FSize(size)
{
    if (size <= 0)
        return;
    void *p = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        FSize = 0;
        throw EConnectionError(QStringLiteral("Sunucu yanıtı için bellek ayrılamadı (%1 bayt)").arg(size),
                               EConnectionError::BadAnswer);
    }
    FData = static_cast<char *>(p);
}

Payload::~Payload()
{
    if (FData)
        ::munmap(FData, size_t(FSize));
}

Payload::Payload(Payload &&other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)),
      FReleased(std::exchange(other.FReleased, 0))
{
}

Payload &Payload::operator=(Payload &&other) noexcept
{
    if (this != &other) {
        if (FData)
            ::munmap(FData, size_t(FSize));
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
        FReleased = std::exchange(other.FReleased, 0);
    }
    return *this;
}

void Payload::ReleaseBefore(qsizetype offset)
{
    static const qsizetype page = qsizetype(::sysconf(_SC_PAGESIZE));
    const qsizetype end = std::min(offset, FSize) / page * page;
    if (!FData || end <= FReleased)
        return;
    ::madvise(FData + FReleased, size_t(end - FReleased), MADV_DONTNEED);
    FReleased = end;
}

void FrameReader::Feed(const char *data, qsizetype size)
{
    // Drop what has been handed out before the buffer grows further.
    if (FPos > 0 && (FPos == FBuf.size() || FPos >= FBuf.size() / 2)) {
        FBuf.remove(0, FPos);
        FPos = 0;
    }
    FBuf.append(data, size);
}

bool FrameReader::Next(QByteArray &payload)
{
    const qsizetype avail = FBuf.size() - FPos;
    if (avail < 4)
        return false;
    const uint32_t n = FrameLength(FBuf.constData() + FPos);
    if (avail - 4 < qsizetype(n))
        return false;
    if (FPos == 0 && avail == qsizetype(n) + 4) {
        // The buffer holds exactly one frame: hand it over without copying the payload.
        payload = std::move(FBuf);
        payload.remove(0, 4);
        FBuf = QByteArray();
        return true;
    }
    payload = FBuf.mid(FPos + 4, n);
    FPos += 4 + qsizetype(n);
    return true;
}

qsizetype FrameReader::Buffered() const
{
    return FBuf.size() - FPos;
}

// ---------------------------------------------------------------------------------------------
// Tables

void WriteTable(JsonWriter &w, const TClientDataSet &table)
{
    const int cols = table.ColumnCount();
    w.BeginObject().Key("table").BeginObject().Key("columns").BeginArray();
    for (int c = 0; c < cols; ++c)
        w.BeginObject()
            .Key("name").String(table.ColumnName(c))
            .Key("type").StringUtf8(FieldTypeName(table.ColumnType(c)))
            .EndObject();
    w.EndArray().Key("rows").BeginArray();
    const int rows = table.RecordCount();
    for (int r = 0; r < rows; ++r) {
        w.BeginArray();
        for (int c = 0; c < cols; ++c) {
            if (table.IsNull(r, c)) {
                w.Null();
                continue;
            }
            switch (table.ColumnType(c)) {
            case TFieldType::Int32:
            case TFieldType::Int64:
                w.Int(table.GetInt(r, c));
                break;
            case TFieldType::Float:
            case TFieldType::Currency:
            case TFieldType::Bcd:
            case TFieldType::Date:
            case TFieldType::DateTime:
                w.Double(table.GetDouble(r, c));
                break;
            case TFieldType::String:
                w.String(table.GetString(r, c));
                break;
            case TFieldType::Boolean:
                w.Bool(table.GetBool(r, c));
                break;
            case TFieldType::Blob:
                w.StringUtf8(table.GetBlob(r, c).toBase64().toStdString());
                break;
            }
        }
        w.EndArray();
    }
    w.EndArray().EndObject().EndObject();
}

namespace {

bool KeyIs(const JsonReader &r, std::string_view key)
{
    return r.Utf8() == key;
}

std::optional<TFieldType> TypeByName(std::string_view name)
{
    static constexpr TFieldType all[] = {TFieldType::Int32, TFieldType::Int64, TFieldType::Float,
                                         TFieldType::Currency, TFieldType::Bcd, TFieldType::String,
                                         TFieldType::Boolean, TFieldType::Date, TFieldType::DateTime,
                                         TFieldType::Blob};
    for (TFieldType t : all)
        if (name == FieldTypeName(t))
            return t;
    return std::nullopt;
}

template <class Reader>
QByteArray DecodeBase64(std::string_view s, const Reader &r)
{
    auto res = QByteArray::fromBase64Encoding(QByteArray(s.data(), qsizetype(s.size())),
                                              QByteArray::AbortOnBase64DecodingErrors);
    if (!res)
        r.Fail("bad base64");
    return std::move(*res);
}

void ReadColumns(JsonReader &r, TClientDataSet &table)
{
    r.Expect(JsonReader::BeginArray);
    for (;;) {
        const auto t = r.Next();
        if (t == JsonReader::EndArray)
            break;
        if (t != JsonReader::BeginObject)
            r.Fail("column object expected");
        QString name;
        std::optional<TFieldType> type;
        bool haveName = false;
        for (auto k = r.Next(); k != JsonReader::EndObject; k = r.Next()) {
            if (KeyIs(r, "name")) {
                r.Expect(JsonReader::String);
                name = r.Text();
                haveName = true;
            } else if (KeyIs(r, "type")) {
                r.Expect(JsonReader::String);
                type = TypeByName(r.Utf8());
                if (!type)
                    r.Fail("unknown column type");
            } else {
                r.SkipValue(r.Next());
            }
        }
        if (!haveName || !type)
            r.Fail("column without name or type");
        if (table.ColumnCount() >= MaxTableColumns)
            r.Fail("too many columns");
        if (table.ColumnIndex(name) >= 0)
            r.Fail("two columns of one name");  // fields are found by name, case-insensitively
        table.AddColumn(name, *type);
    }
}

// Reads the rows array straight from the text: the rows are the bulk of every large answer, and
// a scanner that knows the array's shape (arrays of scalar cells, one per column) does in one pass
// what the general reader does token by token. Every check stays: the JSON grammar of each cell,
// its kind against its column, int32 range, finite numbers, the row length. Cells that are not in
// the plain forms the server writes (escapes in strings, exponents, long numbers) are read by the
// general reader, so the two paths agree on every value.
class RowScanner {
public:
    explicit RowScanner(const JsonReader &r) : FBase(r.Data()), FEnd(r.Data() + r.Size()), FPos(FBase + r.Offset()) {}

    qsizetype Offset() const { return qsizetype(FPos - FBase); }
    void Advance() { ++FPos; }

    [[noreturn]] void Fail(const char *what) const
    {
        throw EJsonError(QStringLiteral("Geçersiz JSON (%1, konum %2)").arg(QString::fromUtf8(what)).arg(Offset()));
    }

    void Space()
    {
        while (FPos < FEnd && (*FPos == ' ' || *FPos == '\n' || *FPos == '\r' || *FPos == '\t'))
            ++FPos;
    }
    char Peek() const { return FPos < FEnd ? *FPos : '\0'; }
    void Take(char c, const char *what)
    {
        if (Peek() != c)
            Fail(what);
        ++FPos;
    }
    bool Literal(const char *lit, size_t n)
    {
        if (size_t(FEnd - FPos) < n || std::memcmp(FPos, lit, n) != 0)
            return false;
        FPos += n;
        return true;
    }

    // A string cell: the view of its text (decoded when it has escapes; valid until the next cell).
    std::string_view String()
    {
        const char *start = ++FPos;  // past the quote
        const char *q = FirstSpecial(start);
        if (q < FEnd && *q == '"') {
            FPos = q + 1;
            return std::string_view(start, size_t(q - start));
        }
        return General(start - 1, JsonReader::String).Utf8();
    }

    // A number cell as an integer (an integral value in range, as JsonReader::Int64).
    int64_t Int()
    {
        const bool negative = Peek() == '-';
        const char *digits = FPos + negative;
        uint64_t m = 0;
        const char *q = Digits(digits, m);
        const size_t n = size_t(q - digits);
        if (n == 0 || n > 18 || (n > 1 && *digits == '0') || (q < FEnd && (*q == '.' || *q == 'e' || *q == 'E')))
            return General(FPos, JsonReader::Number).Int64();
        FPos = q;
        return negative ? -int64_t(m) : int64_t(m);
    }

    // A number cell as a double; infinite values (overflow) throw.
    double Real()
    {
        // Plain decimals of up to 15 digits: the digits as an integer, divided by a power of ten,
        // both exact in a double, so the quotient is the correctly rounded value.
        static constexpr double pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const bool negative = Peek() == '-';
        const char *digits = FPos + negative;
        uint64_t m = 0;
        const char *q = Digits(digits, m);
        const size_t whole = size_t(q - digits);
        bool plain = whole > 0 && !(whole > 1 && *digits == '0');
        size_t fraction = 0;
        if (q < FEnd && *q == '.') {
            const char *f = q + 1;
            q = Digits(f, m);
            fraction = size_t(q - f);
            plain = plain && fraction > 0;
        }
        if (plain && whole + fraction <= 15 && (q >= FEnd || (*q != 'e' && *q != 'E'))) {
            FPos = q;
            const double v = double(m) / pow10[fraction];
            return negative ? -v : v;
        }
        JsonReader &g = General(FPos, JsonReader::Number);
        const double v = g.Double();
        if (!std::isfinite(v))
            Fail("number cell out of range");
        return v;
    }

    // The end of a cell: ',' (true, another cell follows) or ']' (false, the row ends).
    bool NextCell()
    {
        Space();
        if (FPos < FEnd && *FPos == ',') {
            ++FPos;
            Space();
            return true;
        }
        Take(']', "',' or ']' expected");
        return false;
    }

private:
    // Reads the run of digits from q on into m (m * 10 + digit for each); returns its end.
    const char *Digits(const char *q, uint64_t &m) const
    {
        while (q < FEnd && unsigned(*q - '0') < 10)
            m = m * 10 + unsigned(*q++ - '0');
        return q;
    }

    // The first '"', '\\' or control character from p on (FEnd when none), eight bytes at a time.
    const char *FirstSpecial(const char *p) const
    {
        constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        while (FEnd - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            const uint64_t quote = w ^ (ones * '"'), slash = w ^ (ones * '\\');
            const uint64_t hit = (((quote - ones) & ~quote) | ((slash - ones) & ~slash) | ((w - ones * 0x20) & ~w)) & highs;
            if (hit)
                return p + (__builtin_ctzll(hit) >> 3);
            p += 8;
        }
        while (p < FEnd && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            ++p;
        return p;
    }

    // Reads the value at 'at' with the general reader, which must find a token of the kind want.
    JsonReader &General(const char *at, JsonReader::Token want)
    {
        FGeneral.emplace(at, qsizetype(FEnd - at));
        try {
            if (FGeneral->Next() != want)
                Fail("unexpected value");
        } catch (const EJsonError &) {
            FPos = at;
            Fail(want == JsonReader::String ? "bad string" : "bad number");
        }
        FPos = at + FGeneral->Offset();
        return *FGeneral;
    }

    const char *FBase;
    const char *FEnd;
    const char *FPos;
    std::optional<JsonReader> FGeneral;
};

void ReadRows(JsonReader &r, TClientDataSet &table, Payload *source)
{
    constexpr int sampleRows = 64;
    constexpr qsizetype releaseStep = 1 << 20;
    qsizetype released = 0;
    const int cols = table.ColumnCount();
    std::vector<TFieldType> types(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        types[size_t(c)] = table.ColumnType(c);

    r.Expect(JsonReader::BeginArray);
    RowScanner s(r);
    const qsizetype rowsStart = s.Offset();
    s.Space();
    if (s.Peek() == ']') {
        s.Advance();
        r.ArrayEndsAt(s.Offset());
        return;
    }
    for (;;) {
        s.Space();
        if (s.Peek() != '[')
            s.Fail("row array expected");
        const int row = table.AppendRow();
        if (source) {
            // The scanner never looks back before the row it stands in.
            const qsizetype at = s.Offset();
            if (row == sampleRows) {
                // Rows of one answer are alike: estimate their count from the first ones.
                const double perRow = double(at - rowsStart) / sampleRows;
                const double estimate = double(source->Size() - rowsStart) / perRow * 1.1 + sampleRows;
                table.Reserve(int(std::min(estimate, double(std::numeric_limits<int>::max() / 2))));
            }
            if (at - released >= releaseStep) {
                source->ReleaseBefore(at);
                released = at;
            }
        }
        s.Advance();
        s.Space();
        int c = 0;
        if (s.Peek() == ']') {
            s.Advance();
        } else {
            do {
                if (c >= cols)
                    s.Fail("row has more cells than columns");
                const char first = s.Peek();
                if (first == 'n') {
                    if (!s.Literal("null", 4))
                        s.Fail("unexpected character");
                    ++c;
                    continue;  // cells start null
                }
                const bool number = first == '-' || unsigned(first - '0') < 10;
                switch (types[size_t(c)]) {
                case TFieldType::Int32: {
                    if (!number)
                        s.Fail("integer cell expected");
                    const int64_t v = s.Int();
                    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                        s.Fail("int32 cell out of range");
                    table.SetInt(row, c, v);
                    break;
                }
                case TFieldType::Int64:
                    if (!number)
                        s.Fail("integer cell expected");
                    table.SetInt(row, c, s.Int());
                    break;
                case TFieldType::Float:
                case TFieldType::Currency:
                case TFieldType::Bcd:
                case TFieldType::Date:
                case TFieldType::DateTime:
                    if (!number)
                        s.Fail("number cell expected");
                    table.SetDouble(row, c, s.Real());
                    break;
                case TFieldType::String: {
                    if (first != '"')
                        s.Fail("string cell expected");
                    const std::string_view v = s.String();
                    table.SetStringUtf8(row, c, v.data(), qsizetype(v.size()));
                    break;
                }
                case TFieldType::Boolean:
                    if (s.Literal("true", 4))
                        table.SetBool(row, c, true);
                    else if (s.Literal("false", 5))
                        table.SetBool(row, c, false);
                    else
                        s.Fail("boolean cell expected");
                    break;
                case TFieldType::Blob:
                    if (first != '"')
                        s.Fail("base64 cell expected");
                    table.SetBlob(row, c, DecodeBase64(s.String(), s));
                    break;
                }
                ++c;
            } while (s.NextCell());
        }
        if (c != cols)
            s.Fail("row has fewer cells than columns");
        s.Space();
        if (s.Peek() == ',') {
            s.Advance();
            continue;
        }
        s.Take(']', "',' or ']' expected");
        break;
    }
    r.ArrayEndsAt(s.Offset());
}

}  // namespace

void ReadTable(JsonReader &r, TClientDataSet &table, Payload *source)
{
    if (table.ColumnCount() != 0)
        throw EInvalidOperation(QStringLiteral("ReadTable needs a table without columns"));
    try {
        r.Expect(JsonReader::BeginObject);
        r.Expect(JsonReader::Key);
        if (!KeyIs(r, "table"))
            r.Fail("\"table\" expected");
        r.Expect(JsonReader::BeginObject);
        bool haveColumns = false, haveRows = false;
        for (auto k = r.Next(); k != JsonReader::EndObject; k = r.Next()) {
            if (KeyIs(r, "columns") && !haveColumns) {
                ReadColumns(r, table);
                haveColumns = true;
            } else if (KeyIs(r, "rows") && !haveRows) {
                if (!haveColumns)
                    r.Fail("\"rows\" before \"columns\"");
                ReadRows(r, table, source);
                haveRows = true;
            } else {
                r.SkipValue(r.Next());
            }
        }
        if (!haveColumns || !haveRows)
            r.Fail("table without columns or rows");
        r.Expect(JsonReader::EndObject);
    } catch (const EDatabaseError &e) {
        throw EJsonError(e.Message());
    }
    table.Open();
}

void WriteStream(JsonWriter &w, const QByteArray &bytes)
{
    w.BeginObject().Key("stream").StringUtf8(bytes.toBase64().toStdString()).EndObject();
}

std::optional<QByteArray> ReadStream(JsonReader &r)
{
    const auto t = r.Next();
    if (t == JsonReader::Null)
        return std::nullopt;
    if (t != JsonReader::BeginObject)
        r.Fail("stream object expected");
    std::optional<QByteArray> bytes;
    for (auto k = r.Next(); k != JsonReader::EndObject; k = r.Next()) {
        if (KeyIs(r, "stream") && !bytes) {
            r.Expect(JsonReader::String);
            bytes = DecodeBase64(r.Utf8(), r);
        } else {
            r.SkipValue(r.Next());
        }
    }
    if (!bytes)
        r.Fail("stream object without \"stream\"");
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Messages

QByteArray ConnectMessage()
{
    JsonWriter w;
    w.BeginObject().Key("connect").BeginObject()
        .Key("context").StringUtf8("datasnap/")
        .Key("class").StringUtf8("TServerMethods1")
        .Key("protocol").Int(ProtocolVersion)
        .EndObject().EndObject();
    return w.Take();
}

QByteArray ConnectedMessage()
{
    JsonWriter w;
    w.BeginObject().Key("connected").BeginObject().Key("protocol").Int(ProtocolVersion).EndObject().EndObject();
    return w.Take();
}

QByteArray ErrorMessage(const QString &message)
{
    JsonWriter w;
    w.BeginObject().Key("error").String(message).EndObject();
    return w.Take();
}

Request ParseRequest(const QByteArray &payload)
{
    JsonReader r(payload);
    Request req;
    r.Expect(JsonReader::BeginObject);
    r.Expect(JsonReader::Key);
    if (KeyIs(r, "connect")) {
        req.kind = Request::Connect;
        r.Expect(JsonReader::BeginObject);
        for (auto k = r.Next(); k != JsonReader::EndObject; k = r.Next()) {
            if (k != JsonReader::Key)
                r.Fail("member expected");
            if (KeyIs(r, "context")) {
                r.Expect(JsonReader::String);
                req.context = r.Text();
            } else if (KeyIs(r, "class")) {
                r.Expect(JsonReader::String);
                req.className = r.Text();
            } else if (KeyIs(r, "protocol")) {
                r.Expect(JsonReader::Number);
                req.protocol = int(r.Int64());
            } else {
                r.SkipValue(r.Next());
            }
        }
    } else if (KeyIs(r, "execute")) {
        req.kind = Request::Execute;
        r.Expect(JsonReader::BeginObject);
        r.Expect(JsonReader::Key);
        static constexpr std::string_view prefix = "TServerMethods1.";
        const std::string_view text = r.Utf8();
        if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix)
            r.Fail("command text must start with \"TServerMethods1.\"");
        const std::string_view name = text.substr(prefix.size());
        req.method = QString::fromUtf8(name.data(), qsizetype(name.size()));
        req.arguments = r.RawValue();
        if (!req.arguments.startsWith('['))
            r.Fail("argument array expected");
        r.Expect(JsonReader::EndObject);
    } else {
        r.Fail("\"connect\" or \"execute\" expected");
    }
    r.Expect(JsonReader::EndObject);
    r.Expect(JsonReader::End);
    return req;
}

}  // namespace wire
