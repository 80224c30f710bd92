/*
 * Turns values into JSON text and reads JSON text back as tokens. The writer appends to one byte
 * array, and a stack of per-container flags decides where commas go; numbers pass through
 * JsonFormatDouble and strings through one escaping routine. The reader walks a buffer it does not
 * own, keeping a stack of parse states: one top-level entry plus one per open container. Next and
 * Peek hand out tokens, and the accessors read the last string or number through views into the
 * buffer or a scratch string. While the text is still arriving, Next reads each token again until
 * bytes past its end have come.
 */
#include "jsontext.h"

#include "errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Numbers

QByteArray JsonFormatDouble(double v)
{
    if (!std::isfinite(v))
        throw EJsonError(QStringLiteral("%1 sayısı JSON ile yazılamaz").arg(v));
    // Both zeros give "0", so a negative zero loses its sign.
    if (v == 0)
        return QByteArrayLiteral("0");
    // Round to 15 significant digits once, then lay the digits out ourselves. std::to_chars, unlike
    // printf, never uses the C locale's decimal comma (Qt calls setlocale(LC_ALL, "") on Unix).
    char buf[64];
    // Precision 14 in scientific form gives 15 significant digits, e.g. 1234.5 becomes
    // "1.23450000000000e+03"; one byte of the buffer is held back for the terminator written next.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, 14);
    *r.ptr = '\0';
    const char *p = buf;
    QByteArray out;
    if (*p == '-') {
        out.append('-');
        ++p;
    }
    // The mantissa digits are gathered without the point; atoi then reads the exponent after the
    // 'e', sign included, as in "+03".
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits.push_back(*p);
    const int exponent = std::atoi(p + 1);
    // Trailing zeros go, keeping at least one digit: "123450000000000" becomes "12345", and 20
    // leaves just "2".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int n = int(digits.size());
    // Plain digits for exponents -5..14. Traced: "12345" with exponent 3 has more digits than the
    // 4 before the point, giving "1234.5"; "2" with exponent 1 is padded to "20"; "12" with
    // exponent -4 gives "0.00012".
    if (exponent >= -5 && exponent <= 14) {
        if (exponent >= 0) {
            if (n <= exponent + 1) {
                out.append(digits.data(), n);
                out.append(QByteArray(exponent + 1 - n, '0'));
            } else {
                out.append(digits.data(), exponent + 1);
                out.append('.');
                out.append(digits.data() + exponent + 1, n - exponent - 1);
            }
        } else {
            out.append("0.");
            out.append(QByteArray(-exponent - 1, '0'));
            out.append(digits.data(), n);
        }
    } else {
        // Otherwise one digit, the rest after a point, and the bare exponent: 1e-7 gives "1e-7",
        // and 1.5e20 gives "1.5e20".
        out.append(digits[0]);
        if (n > 1) {
            out.append('.');
            out.append(digits.data() + 1, n - 1);
        }
        out.append('e');
        out.append(QByteArray::number(exponent));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Strings

static void AppendEscaped(QByteArray &out, const char *s, size_t n)
{
    // Bytes that need no escape are copied in runs: run marks where the current run starts, and
    // each escaped byte flushes it. Bytes of 0x80 and up pass as they are, so UTF-8 sequences stay
    // whole.
    out.append('"');
    size_t run = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(s + run, qsizetype(i - run));
        run = i + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default: {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out.append(esc);
        }
        }
    }
    // The last run, which is the whole text when nothing needed escaping.
    out.append(s + run, qsizetype(n - run));
    out.append('"');
}

void JsonAppendStringUtf8(QByteArray &out, std::string_view utf8)
{
    AppendEscaped(out, utf8.data(), utf8.size());
}

void JsonAppendString(QByteArray &out, QStringView s)
{
    const QByteArray u = s.toUtf8();
    AppendEscaped(out, u.constData(), size_t(u.size()));
}

// ---------------------------------------------------------------------------------------------
// Writer

void JsonWriter::BeforeValue()
{
    // A value right after Key belongs to that member and takes no comma; the flag is spent here.
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    // Inside a container every item but the first is preceded by a comma; with no container open,
    // no comma is written.
    if (!FFirst.empty()) {
        if (!FFirst.back())
            FOut.append(',');
        FFirst.back() = false;
    }
}

JsonWriter &JsonWriter::BeginObject()
{
    BeforeValue();
    FOut.append('{');
    FFirst.push_back(true);
    return *this;
}

// Each call must pair with a BeginObject, whose flag it pops.
JsonWriter &JsonWriter::EndObject()
{
    FOut.append('}');
    FFirst.pop_back();
    return *this;
}

JsonWriter &JsonWriter::BeginArray()
{
    BeforeValue();
    FOut.append('[');
    FFirst.push_back(true);
    return *this;
}

JsonWriter &JsonWriter::EndArray()
{
    FOut.append(']');
    FFirst.pop_back();
    return *this;
}

// The comma, if due, goes before the name; FAfterKey then keeps the value that follows from
// getting one.
JsonWriter &JsonWriter::Key(std::string_view key)
{
    BeforeValue();
    AppendEscaped(FOut, key.data(), key.size());
    FOut.append(':');
    FAfterKey = true;
    return *this;
}

JsonWriter &JsonWriter::String(QStringView s)
{
    BeforeValue();
    JsonAppendString(FOut, s);
    return *this;
}

JsonWriter &JsonWriter::StringUtf8(std::string_view s)
{
    BeforeValue();
    AppendEscaped(FOut, s.data(), s.size());
    return *this;
}

JsonWriter &JsonWriter::Int(int64_t v)
{
    BeforeValue();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    FOut.append(buf, r.ptr - buf);
    return *this;
}

JsonWriter &JsonWriter::Double(double v)
{
    // Had BeforeValue run first, a comma or the spent key flag would be committed for a value that
    // never comes.
    const QByteArray t = JsonFormatDouble(v);  // may throw before anything is written
    BeforeValue();
    FOut.append(t);
    return *this;
}

JsonWriter &JsonWriter::Bool(bool v)
{
    BeforeValue();
    FOut.append(v ? "true" : "false");
    return *this;
}

JsonWriter &JsonWriter::Null()
{
    BeforeValue();
    FOut.append("null");
    return *this;
}

JsonWriter &JsonWriter::Raw(const QByteArray &json)
{
    // The text goes in as it is and counts as one value for the comma logic, so it must be exactly
    // one complete JSON value.
    BeforeValue();
    FOut.append(json);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {
// The parse states on FStack: TopStart and TopDone for the whole text, and, for an open object or
// array, whether it was just opened, awaits a name or a value, or has just had a value and awaits
// a comma or its close.
enum State : uint8_t { TopStart, TopDone, ObjStart, ObjKey, ObjValue, ObjAfter, ArrStart, ArrValue, ArrAfter };
// Allows up to 1000 nested containers. The stack holds the top entry plus one per container, and
// opening a container fails once that size passes 1000.
constexpr size_t kMaxDepth = 1000;
}

JsonReader::JsonReader(const char *data, qsizetype size) : FData(data), FSize(size), FTotal(size)
{
    // With FTotal equal to FSize the whole text is present, so Next never waits; the single
    // TopStart entry awaits the one top-level value.
    FStack.push_back(TopStart);
}

void JsonReader::SetArriving(qsizetype total, std::function<qsizetype(qsizetype)> more)
{
    // The total is never below what has already arrived.
    FTotal = std::max(total, FSize);
    FMore = std::move(more);
}

qsizetype JsonReader::Arrive(qsizetype atLeast)
{
    // Only FSize moves, so new bytes must land after the old ones at the same FData address; once
    // all have arrived, more is not called again.
    if (FSize < FTotal)
        FSize = std::min(FMore(std::min(atLeast, FTotal)), FTotal);
    return FSize;
}

void JsonReader::Fail(const char *what) const
{
    // Callers move FPos to the offending byte first, so the offset in the message points at it.
    throw EJsonError(QStringLiteral("Geçersiz veri: %1 (konum %2)").arg(QString::fromUtf8(what)).arg(FPos));
}

void JsonReader::SkipSpace()
{
    while (FPos < FSize) {
        const char c = FData[FPos];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            ++FPos;
        else
            break;
    }
}

// Encodes by range; e.g. U+00E9 gives the bytes C3 A9.
static void AppendUtf8(std::string &s, uint32_t cp)
{
    if (cp < 0x80) {
        s.push_back(char(cp));
    } else if (cp < 0x800) {
        s.push_back(char(0xC0 | (cp >> 6)));
        s.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        s.push_back(char(0xE0 | (cp >> 12)));
        s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        s.push_back(char(0xF0 | (cp >> 18)));
        s.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back(char(0x80 | (cp & 0x3F)));
    }
}

void JsonReader::ReadString()
{
    // FPos stands on the opening quote.
    const qsizetype start = ++FPos;
    qsizetype i = start;
    // Fast path: with no backslash the result is a view into the text itself, with no copy, valid
    // as long as the text is.
    while (i < FSize) {
        const unsigned char c = static_cast<unsigned char>(FData[i]);
        if (c == '"') {
            FStr = std::string_view(FData + start, size_t(i - start));
            FPos = i + 1;
            return;
        }
        if (c == '\\')
            break;
        // JSON strings may not hold raw control bytes; they must be escaped.
        if (c < 0x20) {
            FPos = i;
            Fail("metinde denetim karakteri");
        }
        ++i;
    }
    // Reached only when the text ends before the closing quote; a backslash leaves the loop with i
    // below FSize.
    if (i >= FSize) {
        FPos = i;
        Fail("metin bitmeden veri bitti");
    }
    // Escapes: decode into the scratch buffer.
    FScratch.assign(FData + start, size_t(i - start));
    // Reads four hex digits of either case at `at` into a code unit; a short or non-hex run fails
    // with FPos on the bad spot.
    auto hex4 = [&](qsizetype at) -> uint32_t {
        if (at + 4 > FSize) {
            FPos = at;
            Fail("geçersiz \\u kaçışı");
        }
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = FData[at + k];
            v <<= 4;
            if (h >= '0' && h <= '9') v |= uint32_t(h - '0');
            else if (h >= 'a' && h <= 'f') v |= uint32_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v |= uint32_t(h - 'A' + 10);
            else {
                FPos = at + k;
                Fail("geçersiz \\u kaçışı");
            }
        }
        return v;
    };
    while (i < FSize) {
        const unsigned char c = static_cast<unsigned char>(FData[i]);
        if (c == '"') {
            // The view points into FScratch, so it lasts only until the next string with an escape
            // is read.
            FStr = FScratch;
            FPos = i + 1;
            return;
        }
        if (c < 0x20) {
            FPos = i;
            Fail("metinde denetim karakteri");
        }
        if (c != '\\') {
            FScratch.push_back(char(c));
            ++i;
            continue;
        }
        // A backslash as the last byte leaves the loop and fails as an unterminated string.
        if (i + 1 >= FSize)
            break;
        const char e = FData[i + 1];
        i += 2;
        switch (e) {
        case '"': FScratch.push_back('"'); break;
        case '\\': FScratch.push_back('\\'); break;
        case '/': FScratch.push_back('/'); break;
        case 'b': FScratch.push_back('\b'); break;
        case 'f': FScratch.push_back('\f'); break;
        case 'n': FScratch.push_back('\n'); break;
        case 'r': FScratch.push_back('\r'); break;
        case 't': FScratch.push_back('\t'); break;
        case 'u': {
            uint32_t cp = hex4(i);
            i += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 <= FSize && FData[i] == '\\' && FData[i + 1] == 'u') {
                const uint32_t lo = hex4(i + 2);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    i += 6;
                } else {
                    cp = 0xFFFD;
                }
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                // A lone surrogate has no UTF-8 form and becomes U+FFFD.
                cp = 0xFFFD;
            }
            AppendUtf8(FScratch, cp);
            break;
        }
        default:
            // FPos points at the letter after the backslash.
            FPos = i - 1;
            Fail("geçersiz kaçış");
        }
    }
    FPos = i;
    Fail("metin bitmeden veri bitti");
}

void JsonReader::ReadNumber()
{
    const qsizetype start = FPos;
    qsizetype i = FPos;
    // The bounded digit test keeps the scan inside the arrived bytes.
    auto digit = [&](qsizetype k) { return k < FSize && FData[k] >= '0' && FData[k] <= '9'; };
    FNumIntegral = true;
    if (i < FSize && FData[i] == '-')
        ++i;
    if (!digit(i)) {
        FPos = i;
        Fail("geçersiz sayı");
    }
    // A leading zero stands alone, so in "012" the number is "0" and the "1" fails when the next
    // token is read.
    if (FData[i] == '0') {
        ++i;
    } else {
        while (digit(i))
            ++i;
    }
    if (i < FSize && FData[i] == '.') {
        // A fraction or an exponent marks the number non-integral, which decides how Int64
        // converts it.
        FNumIntegral = false;
        ++i;
        if (!digit(i)) {
            FPos = i;
            Fail("geçersiz sayı");
        }
        while (digit(i))
            ++i;
    }
    if (i < FSize && (FData[i] == 'e' || FData[i] == 'E')) {
        FNumIntegral = false;
        ++i;
        if (i < FSize && (FData[i] == '+' || FData[i] == '-'))
            ++i;
        if (!digit(i)) {
            FPos = i;
            Fail("geçersiz sayı");
        }
        while (digit(i))
            ++i;
    }
    // The number stays a view into the text; conversion waits for Double or Int64.
    FNum = std::string_view(FData + start, size_t(i - start));
    FPos = i;
}

void JsonReader::ReadLiteral(const char *lit, size_t n)
{
    // The whole literal must be present and match byte for byte, so "tru" at the end or "nul1"
    // fails.
    if (FPos + qsizetype(n) > FSize || std::memcmp(FData + FPos, lit, n) != 0)
        Fail("beklenmeyen karakter");
    FPos += qsizetype(n);
}

JsonReader::Token JsonReader::Next()
{
    // A peeked token was read in full already; its string or number is still current.
    if (FHavePeek) {
        FHavePeek = false;
        return FPeek;
    }
    // A token is read from the arrived bytes; when it fails, or ends where they end (a number or
    // the end may go on), the reader steps back and reads it again from more bytes. Only one
    // level of the stack changes per token, so it is restored from its depth and top.
    while (FSize < FTotal) {
        // Where the token starts. If it started at 1000 and is cut at 1200 bytes, the retry waits
        // for 1400.
        const qsizetype pos = FPos;
        const size_t depth = FStack.size();
        const uint8_t top = FStack.back();
        try {
            const Token t = ReadToken();
            // A token that ends before the arrived bytes do cannot be cut; one that reaches their
            // end, like "12" of a coming "123", is read again.
            if (FPos < FSize)
                return t;
        } catch (const EJsonError &) {
        }
        // Only one stack level can have changed. Resizing undoes a push, or brings back an entry
        // after a pop, and assigning top undoes a state change.
        FPos = pos;
        FStack.resize(depth);
        FStack.back() = top;
        // Wait for the cut token's length again, so that a long token is read a few times, not
        // once per arriving piece.
        Arrive(FSize + std::max<qsizetype>(FSize - pos, 1));
    }
    // With the whole text there the end is real, and errors are thrown, including any swallowed
    // above, so a bad token is reported only once all has arrived.
    return ReadToken();
}

JsonReader::Token JsonReader::ReadToken()
{
    for (;;) {
        SkipSpace();
        // A reference: assigning state changes the top entry in place, until a push or a pop.
        uint8_t &state = FStack.back();
        const char c = FPos < FSize ? FData[FPos] : '\0';
        switch (state) {
        // After the top value only whitespace may follow; End is then returned on every later
        // call.
        case TopDone:
            if (FPos < FSize)
                Fail("değerden sonra fazla metin");
            return End;
        case ObjStart:
        case ObjKey:
            // '}' closes only an object with no members, so a comma before '}' fails as a missing
            // name.
            if (c == '}' && state == ObjStart) {
                ++FPos;
                FStack.pop_back();
                return EndObject;
            }
            if (c != '"')
                Fail("alan adı bekleniyordu");
            ReadString();
            SkipSpace();
            if (FPos >= FSize || FData[FPos] != ':')
                Fail("':' bekleniyordu");
            ++FPos;
            state = ObjValue;
            return Key;
        case ObjAfter:
            // Commas yield no token; the loop goes on to read the next member's name.
            if (c == ',') {
                ++FPos;
                state = ObjKey;
                continue;
            }
            if (c == '}') {
                ++FPos;
                FStack.pop_back();
                return EndObject;
            }
            Fail("',' ya da '}' bekleniyordu");
        case ArrStart:
            // ']' closes an empty array; otherwise the array's first value is read below.
            if (c == ']') {
                ++FPos;
                FStack.pop_back();
                return EndArray;
            }
            break;
        case ArrAfter:
            if (c == ',') {
                ++FPos;
                state = ArrValue;
                continue;
            }
            if (c == ']') {
                ++FPos;
                FStack.pop_back();
                return EndArray;
            }
            Fail("',' ya da ']' bekleniyordu");
        default:
            break;
        }
        // A value is due (TopStart, ObjValue, ArrStart, ArrValue).
        state = state == TopStart ? TopDone : (state == ObjValue ? ObjAfter : ArrAfter);
        // RawValue copies from here; leading whitespace is already skipped.
        FValueStart = FPos;
        switch (c) {
        case '{':
            if (FStack.size() > kMaxDepth)
                Fail("iç içe geçme çok derin");
            ++FPos;
            FStack.push_back(ObjStart);
            return BeginObject;
        case '[':
            if (FStack.size() > kMaxDepth)
                Fail("iç içe geçme çok derin");
            ++FPos;
            FStack.push_back(ArrStart);
            return BeginArray;
        case '"':
            ReadString();
            return String;
        case 't':
            ReadLiteral("true", 4);
            return True;
        case 'f':
            ReadLiteral("false", 5);
            return False;
        case 'n':
            ReadLiteral("null", 4);
            return Null;
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                ReadNumber();
                return Number;
            }
            // A missing value at the end of the data, or a stray byte such as ']' after a comma.
            Fail(FPos >= FSize ? "unexpected end" : "unexpected character");
        }
    }
}

void JsonReader::ArrayEndsAt(qsizetype end)
{
    // Allowed only right after the array's BeginArray, with no token peeked, when end lies within
    // the arrived text and the byte before it is ']'.
    if (FHavePeek || FStack.back() != ArrStart || end <= FPos || end > FSize || FData[end - 1] != ']')
        Fail("dizi yerinde değil");
    // Jumps past the array and pops its entry, as reading EndArray would; the parent's state was
    // already advanced.
    FPos = end;
    FStack.pop_back();
}

JsonReader::Token JsonReader::Peek()
{
    if (!FHavePeek) {
        FPeek = Next();
        FHavePeek = true;
    }
    return FPeek;
}

void JsonReader::Expect(Token t)
{
    if (Next() != t)
        Fail("beklenmeyen öğe");
}

double JsonReader::Double() const
{
    double v = 0;
    // from_chars reads the JSON number text directly, whatever the locale.
    auto r = std::from_chars(FNum.data(), FNum.data() + FNum.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return FNum.size() && FNum[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return v;
}

bool JsonReader::IsIntegral() const { return FNumIntegral; }

int64_t JsonReader::Int64() const
{
    // Integral text is parsed as an integer, so all 64 bits are exact; "9223372036854775808" fails
    // rather than rounding.
    if (FNumIntegral) {
        int64_t v = 0;
        auto r = std::from_chars(FNum.data(), FNum.data() + FNum.size(), v);
        if (r.ec != std::errc())
            Fail("tamsayı aralık dışında");
        return v;
    }
    // Text with a fraction or exponent is accepted when its value is whole: "1e3" gives 1000,
    // "2.0" gives 2, "1.5" fails. The bounds, -2^63 inclusive and 2^63 exclusive, are both exact
    // doubles.
    const double d = Double();
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        Fail("tamsayı bekleniyordu");
    return int64_t(d);
}

void JsonReader::SkipValue(Token first)
{
    // Next read scalars whole; containers are skipped by counting opens against closes.
    if (first != BeginObject && first != BeginArray)
        return;
    int depth = 1;
    while (depth > 0) {
        const Token t = Next();
        if (t == BeginObject || t == BeginArray)
            ++depth;
        else if (t == EndObject || t == EndArray)
            --depth;
        else if (t == End)
            Fail("veri beklenmeden bitti");
    }
}

QByteArray JsonReader::RawValue()
{
    // FValueStart must belong to the token read here, so no token may wait in FPeek.
    if (FHavePeek)
        Fail("değer yerinde değil");
    const Token t = Next();
    if (t == Key || t == EndObject || t == EndArray || t == End)
        Fail("değer bekleniyordu");
    // The copy runs from the value's first byte to just past its last, such as its closing
    // bracket.
    const qsizetype start = FValueStart;
    SkipValue(t);
    return QByteArray(FData + start, FPos - start);
}
