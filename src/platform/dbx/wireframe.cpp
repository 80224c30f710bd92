#include "wireframe.h"

#include "clientdataset.h"
#include "errors.h"
#include "jsontext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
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
        throw EConnectionError(QStringLiteral("Sunucunun yanıtı okunamadı: bildirilen uzunluk (%1 bayt) geçersiz").arg(n));
    return n;
}

Payload::Payload(qsizetype size) : FSize(size)
{
    if (size <= 0)
        return;
    static const qsizetype page = qsizetype(::sysconf(_SC_PAGESIZE));
    constexpr qsizetype huge = qsizetype(2) << 20;
    const bool big = size >= 2 * huge;
    // A large payload's mapping is made 2 MB longer, so that a 2 MB boundary can be cut out of it.
    const size_t mapped = size_t(size + (big ? huge : 0));
    void *p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        FSize = 0;
        throw EConnectionError(QStringLiteral("Sunucunun yanıtı için bellek yetersiz (%1 bayt)").arg(size));
    }
    FData = static_cast<char *>(p);
    FUnit = page;
    if (big) {
        char *const start = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(FData) + uintptr_t(huge - 1)) &
                                                     ~uintptr_t(huge - 1));
        char *const end = FData + mapped;
        if (start > FData)
            ::munmap(FData, size_t(start - FData));
        if (end > start + size)
            ::munmap(start + size, size_t(end - (start + size)));
        FData = start;
        // Without huge pages (not offered, or none free) the mapping stays one of small pages.
        if (::madvise(FData, size_t(size), MADV_HUGEPAGE) == 0)
            FUnit = huge;
    }
}

Payload::~Payload()
{
    if (FData)
        ::munmap(FData, size_t(FSize));
}

Payload::Payload(Payload &&other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)),
      FReleased(std::exchange(other.FReleased, 0)), FUnit(std::exchange(other.FUnit, 0)),
      FWanted(std::exchange(other.FWanted, nullptr))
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
        FUnit = std::exchange(other.FUnit, 0);
        FWanted = std::exchange(other.FWanted, nullptr);
    }
    return *this;
}

void Payload::ReleaseBefore(qsizetype offset)
{
    if (FWanted) {
        if (offset > FWanted->load(std::memory_order_relaxed)) {
            FWanted->store(offset, std::memory_order_release);
            FWanted->notify_one();
        }
        return;
    }
    ReleaseNow(offset);
}

void Payload::ReleaseNow(qsizetype offset)
{
    if (!FData || FUnit <= 0)
        return;
    const qsizetype end = std::min(offset, FSize) / FUnit * FUnit;
    if (end <= FReleased)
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
        r.Fail("geçersiz base64 verisi");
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
            r.Fail("sütun tanımı bekleniyordu");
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
                    r.Fail("bilinmeyen sütun türü");
            } else {
                r.SkipValue(r.Next());
            }
        }
        if (!haveName || !type)
            r.Fail("adı ya da türü olmayan sütun");
        if (table.ColumnCount() >= MaxTableColumns)
            r.Fail("sütun sayısı çok fazla");
        if (table.ColumnIndex(name) >= 0)
            r.Fail("aynı adlı iki sütun");  // fields are found by name, case-insensitively
        table.AddColumn(name, *type);
    }
}

// Reads the rows array straight from the text: the rows are the bulk of every large answer, and
// a scanner that knows the array's shape (arrays of scalar cells, one per column) does in one pass
// what the general reader does token by token. Every check stays: the JSON grammar of each cell,
// its kind against its column, int32 range, finite numbers, the row length. Cells that are not in
// the plain forms the server writes (escapes in strings, exponents, long numbers) are read by the
// general reader, so the two paths agree on every value.
//
// While the text still arrives the scanner reads up to the bytes there so far. Any failure before
// all have come may be only the end of those bytes: it is raised as Cut, and the caller reads the
// row again from its start with more bytes. A row is thus taken only when its text up to the ','
// or ']' after it has arrived, and every error is the one the whole text gives.
class RowScanner {
public:
    struct Cut {};

    explicit RowScanner(const JsonReader &r)
        : FBase(r.Data()), FEnd(r.Data() + r.Size()), FFinal(r.Data() + r.Total()), FPos(FBase + r.Offset())
    {
    }

    qsizetype Offset() const { return qsizetype(FPos - FBase); }
    void Advance() { ++FPos; }

    [[noreturn]] void Fail(const char *what) const
    {
        if (FEnd < FFinal)
            throw Cut{};
        throw EJsonError(QStringLiteral("Geçersiz veri: %1 (konum %2)").arg(QString::fromUtf8(what)).arg(Offset()));
    }

    // After a Cut: back to the start of the row (offset at) and on with more of the text, at
    // least as much again as the cut row had, so that a long row is read only a few times.
    void ReadAgainFrom(qsizetype at, JsonReader &r)
    {
        FPos = FBase + at;
        FEnd = FBase + r.Arrive(qsizetype(FEnd - FBase) + std::max<qsizetype>(qsizetype(FEnd - FPos), 1));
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
            return Integral(General(FPos, JsonReader::Number));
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
            Fail("sayı hücresi aralık dışında");
        return v;
    }

    // The end of a cell: ',' (true, another cell follows) or ']' (false, the row ends).
    bool NextCell()
    {
        if (FPos < FEnd && *FPos == ',') {  // the compact form the server writes
            ++FPos;
            Space();
            return true;
        }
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
    // Reads the run of digits from q on into m (m * 10 + digit for each); returns its end. Eight
    // bytes are looked at at once: the run's length within them from the first byte that is not
    // a digit, and its value by adding neighbouring digits pairwise (the digits shifted to the
    // top, so that the bytes before them count as leading zeros). No branch depends on the
    // number's length, which varies from cell to cell.
    const char *Digits(const char *q, uint64_t &m) const
    {
        static constexpr uint64_t pow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        while (FEnd - q >= 8) {
            uint64_t w;
            std::memcpy(&w, q, 8);
            const uint64_t d = w ^ 0x3030303030303030ULL;  // a digit's byte becomes its value
            // High bit of each byte that is not a digit (value 10 or more); a carry out of such a
            // byte only reaches the bytes after it.
            const uint64_t other = ((d + 0x7676767676767676ULL) | d) & 0x8080808080808080ULL;
            const int n = other ? __builtin_ctzll(other) >> 3 : 8;
            if (n == 0)
                return q;
            uint64_t v = d << (8 * (8 - n));
            v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
            v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
            v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
            m = m * pow10[n] + v;
            q += n;
            if (n < 8)
                return q;
        }
        while (q < FEnd && unsigned(*q - '0') < 10)
            m = m * 10 + unsigned(*q++ - '0');
        return q;
    }

    // The first '"', '\\' or control character from p on (FEnd when none), sixteen bytes at a time
    // (SSE2, which every x86-64 has), then eight.
    const char *FirstSpecial(const char *p) const
    {
#ifdef __SSE2__
        const __m128i quote16 = _mm_set1_epi8('"'), slash16 = _mm_set1_epi8('\\'), control16 = _mm_set1_epi8(0x1F);
        while (FEnd - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote16), _mm_cmpeq_epi8(v, slash16)),
                                             _mm_cmpeq_epi8(_mm_min_epu8(v, control16), v));  // v <= 0x1F
            if (const int mask = _mm_movemask_epi8(hit))
                return p + __builtin_ctz(unsigned(mask));
            p += 16;
        }
#endif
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

    // The general reader's number as an integer; a number cut where the arrived bytes end may read
    // as a fraction or out of range, so that failure counts as a cut too.
    int64_t Integral(const JsonReader &g) const
    {
        try {
            return g.Int64();
        } catch (const EJsonError &) {
            if (FEnd < FFinal)
                throw Cut{};
            throw;
        }
    }

    // Reads the value at 'at' with the general reader, which must find a token of the kind want.
    JsonReader &General(const char *at, JsonReader::Token want)
    {
        FGeneral.emplace(at, qsizetype(FEnd - at));
        try {
            if (FGeneral->Next() != want)
                Fail("beklenmeyen değer");
        } catch (const EJsonError &) {
            FPos = at;
            Fail(want == JsonReader::String ? "bad string" : "bad number");
        }
        FPos = at + FGeneral->Offset();
        return *FGeneral;
    }

    const char *FBase;
    const char *FEnd;    // the end of the bytes that have arrived
    const char *FFinal;  // the end of the whole text
    const char *FPos;
    std::optional<JsonReader> FGeneral;
};

// Reads one row (its '[' first) and the ',' or ']' after it into row, appending the row to the
// table when it is new (row == table.RecordCount()); returns whether the rows array has ended.
// Empty says whether an empty rows array may end here.
bool ReadRow(RowScanner &s, TClientDataSet &table, const std::vector<TFieldType> &types, int row, bool empty)
{
    const int cols = int(types.size());
    s.Space();
    if (empty && s.Peek() == ']') {
        s.Advance();
        return true;
    }
    if (s.Peek() != '[')
        s.Fail("satır dizisi bekleniyordu");
    if (row == table.RecordCount())
        table.AppendRow();
    s.Advance();
    s.Space();
    int c = 0;
    if (s.Peek() == ']') {
        s.Advance();
    } else {
        do {
            if (c >= cols)
                s.Fail("satırda sütundan fazla hücre var");
            const char first = s.Peek();
            if (first == 'n') {
                if (!s.Literal("null", 4))
                    s.Fail("beklenmeyen karakter");
                ++c;
                continue;  // cells start null; a row read again never had a value here, as the
                           // text before a cut is the same and a cut token is never null
            }
            const bool number = first == '-' || unsigned(first - '0') < 10;
            switch (types[size_t(c)]) {
            case TFieldType::Int32: {
                if (!number)
                    s.Fail("tamsayı hücresi bekleniyordu");
                const int64_t v = s.Int();
                if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                    s.Fail("tamsayı hücresi aralık dışında");
                table.SetInt(row, c, v);
                break;
            }
            case TFieldType::Int64:
                if (!number)
                    s.Fail("tamsayı hücresi bekleniyordu");
                table.SetInt(row, c, s.Int());
                break;
            case TFieldType::Float:
            case TFieldType::Currency:
            case TFieldType::Bcd:
            case TFieldType::Date:
            case TFieldType::DateTime:
                if (!number)
                    s.Fail("sayı hücresi bekleniyordu");
                table.SetDouble(row, c, s.Real());
                break;
            case TFieldType::String: {
                if (first != '"')
                    s.Fail("metin hücresi bekleniyordu");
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
                    s.Fail("doğru/yanlış hücresi bekleniyordu");
                break;
            case TFieldType::Blob:
                if (first != '"')
                    s.Fail("base64 hücresi bekleniyordu");
                table.SetBlob(row, c, DecodeBase64(s.String(), s));
                break;
            }
            ++c;
        } while (s.NextCell());
    }
    if (c != cols)
        s.Fail("satırda sütundan az hücre var");
    s.Space();
    if (s.Peek() == ',') {
        s.Advance();
        return false;
    }
    s.Take(']', "',' or ']' expected");
    return true;
}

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
    for (int row = 0;;) {
        const qsizetype at = s.Offset();
        if (source && row == table.RecordCount()) {
            // The scanner never looks back before the row it stands in.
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
        try {
            if (ReadRow(s, table, types, row, row == 0 && table.RecordCount() == 0))
                break;
            ++row;
        } catch (const RowScanner::Cut &) {
            s.ReadAgainFrom(at, r);
        }
    }
    r.ArrayEndsAt(s.Offset());
}

}  // namespace

void ReadTable(JsonReader &r, TClientDataSet &table, Payload *source)
{
    if (table.ColumnCount() != 0)
        throw EInvalidOperation(QStringLiteral("Tablo okunamadı: hedef tablonun sütunları zaten var"));
    try {
        r.Expect(JsonReader::BeginObject);
        r.Expect(JsonReader::Key);
        if (!KeyIs(r, "table"))
            r.Fail("\"table\" bekleniyordu");
        r.Expect(JsonReader::BeginObject);
        bool haveColumns = false, haveRows = false;
        for (auto k = r.Next(); k != JsonReader::EndObject; k = r.Next()) {
            if (KeyIs(r, "columns") && !haveColumns) {
                ReadColumns(r, table);
                haveColumns = true;
            } else if (KeyIs(r, "rows") && !haveRows) {
                if (!haveColumns)
                    r.Fail("\"rows\", \"columns\" öğesinden önce geldi");
                ReadRows(r, table, source);
                haveRows = true;
            } else {
                r.SkipValue(r.Next());
            }
        }
        if (!haveColumns || !haveRows)
            r.Fail("sütunları ya da satırları olmayan tablo");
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
        r.Fail("akış nesnesi bekleniyordu");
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
        r.Fail("\"stream\" öğesi olmayan akış nesnesi");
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
                r.Fail("alan bekleniyordu");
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
            r.Fail("komut adı \"TServerMethods1.\" ile başlamalı");
        const std::string_view name = text.substr(prefix.size());
        req.method = QString::fromUtf8(name.data(), qsizetype(name.size()));
        req.arguments = r.RawValue();
        if (!req.arguments.startsWith('['))
            r.Fail("değişken dizisi bekleniyordu");
        r.Expect(JsonReader::EndObject);
    } else {
        r.Fail("\"connect\" ya da \"execute\" bekleniyordu");
    }
    r.Expect(JsonReader::EndObject);
    r.Expect(JsonReader::End);
    return req;
}

}  // namespace wire
