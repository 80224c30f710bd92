#pragma once
// JSON text in both directions, shared by the record form, the wire protocol and the stand-in
// server. The writer keeps members in the order they are written (Qt's JSON object sorts keys);
// the reader is a pull tokenizer over a UTF-8 buffer that never builds a document, so large
// answers can be read straight into their destination.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The number text of the record and wire forms: general decimal form with at most 15 significant
// digits, a full stop whatever the locale, no trailing zeros (20.0 -> "20"); plain digits for
// 1e-5 <= |x| < 1e15, otherwise the shortest exponent form with a lower-case e ("1e21", "1e-7").
// NaN and infinities throw EJsonError.
QByteArray JsonFormatDouble(double v);

// Appends s as a JSON string literal (quotes included; UTF-8; control characters escaped).
void JsonAppendString(QByteArray &out, QStringView s);
void JsonAppendStringUtf8(QByteArray &out, std::string_view utf8);

// An ordered JSON text builder. Commas are inserted automatically.
class JsonWriter {
public:
    JsonWriter &BeginObject();
    JsonWriter &EndObject();
    JsonWriter &BeginArray();
    JsonWriter &EndArray();
    JsonWriter &Key(std::string_view key);   // ASCII/UTF-8 member name
    JsonWriter &String(QStringView s);
    JsonWriter &StringUtf8(std::string_view s);
    JsonWriter &Int(int64_t v);
    JsonWriter &Double(double v);             // JsonFormatDouble
    JsonWriter &Bool(bool v);
    JsonWriter &Null();
    JsonWriter &Raw(const QByteArray &json);  // an already formed JSON value
    const QByteArray &Text() const { return FOut; }
    QByteArray Take() { return std::move(FOut); }
    void Reserve(qsizetype n) { FOut.reserve(n); }

private:
    void BeforeValue();
    QByteArray FOut;
    std::vector<bool> FFirst;  // per open container: no member written yet
    bool FAfterKey = false;
};

// A pull tokenizer. Next() returns the next token; strings and numbers are read with the
// accessors below until the following Next(). Malformed text throws EJsonError naming the offset.
class JsonReader {
public:
    enum Token : uint8_t { BeginObject, EndObject, BeginArray, EndArray, Key, String, Number, True, False, Null, End };

    JsonReader(const char *data, qsizetype size);
    // Keeps a (shared, not copied) reference to the text, so a temporary may be passed.
    explicit JsonReader(const QByteArray &text) : JsonReader(text.constData(), text.size()) { FOwned = text; }

    Token Next();
    Token Peek();                         // the next token without consuming it

    // Text that is still arriving: the reader was made over the bytes there so far, total is the
    // size of the whole text, and more(atLeast) waits until at least atLeast bytes (never more
    // than total) are there and returns their count; it raises what the arrival raises. Tokens
    // are read from arrived bytes only: a token that runs into their end is read again once more
    // have come, so tokens and errors are those of the whole text read at once.
    void SetArriving(qsizetype total, std::function<qsizetype(qsizetype atLeast)> more);
    // The size of the whole text (Size() is what has arrived of it).
    qsizetype Total() const { return FTotal; }
    // Waits as more() above and takes the new bytes in; returns Size().
    qsizetype Arrive(qsizetype atLeast);

    // After Key or String: the decoded text as UTF-8 (a view valid until the next call).
    std::string_view Utf8() const { return FStr; }
    QString Text() const { return QString::fromUtf8(FStr.data(), qsizetype(FStr.size())); }
    // After Number.
    double Double() const;
    bool IsIntegral() const;              // written without fraction and exponent
    int64_t Int64() const;                // throws EJsonError when not an integral value in range
    std::string_view NumberText() const { return FNum; }

    // Skips the value whose first token was just returned by Next() (a no-op for scalars).
    void SkipValue(Token first);
    // Reads the next whole value and returns its raw text (for handing a sub-document on).
    QByteArray RawValue();
    qsizetype Offset() const { return FPos; }
    // For a scanner that reads the inside of an array straight from the text: the text, and the
    // hand-back once the scanner has consumed the array up to and including its ']' (end is the
    // offset just past it). The array must be the one whose BeginArray was returned last.
    const char *Data() const { return FData; }
    qsizetype Size() const { return FSize; }
    void ArrayEndsAt(qsizetype end);
    [[noreturn]] void Fail(const char *what) const;

    // Convenience: expects the given token (throws otherwise).
    void Expect(Token t);

private:
    Token ReadToken();
    void SkipSpace();
    void ReadString();
    void ReadNumber();
    void ReadLiteral(const char *lit, size_t n);

    QByteArray FOwned;
    const char *FData;
    qsizetype FSize;
    qsizetype FTotal;
    std::function<qsizetype(qsizetype)> FMore;
    qsizetype FPos = 0;
    std::vector<uint8_t> FStack;   // 'o' or 'a'
    bool FExpectKey = false;       // inside an object, before a member name
    bool FNeedComma = false;
    bool FHavePeek = false;
    Token FPeek = End;
    std::string_view FStr;
    std::string FScratch;
    std::string_view FNum;
    bool FNumIntegral = true;
    qsizetype FValueStart = 0;
};
