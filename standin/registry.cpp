/*
 * Backs Registry's templates and runs its handlers. ResultMatches and ParamMatches compare
 * catalogue declarations with a handler's C++ types when it is added. The Decode overloads turn
 * each raw JSON input into a parameter value, throwing Failure with the parameter's name; the
 * Encode overloads turn out values and results back into JSON text. Run finds the handler, checks
 * the input count and turns every error into a Failure prefixed with the command.
 */
#include "registry.h"

#include "jsontext.h"

#include <cmath>
#include <limits>

namespace standin {

namespace detail {

bool ResultMatches(TResultType declared, const std::type_info &cpp)
{
    switch (declared) {
    case TResultType::None: return cpp == typeid(void);
    case TResultType::Integer: return cpp == typeid(int);
    case TResultType::String: return cpp == typeid(QString);
    case TResultType::Double: return cpp == typeid(double);
    case TResultType::Boolean: return cpp == typeid(bool);
    // Reader and DataPacket results are both carried by Table.
    case TResultType::Reader:
    case TResultType::DataPacket: return cpp == typeid(Table);
    case TResultType::Stream: return cpp == typeid(Stream);
    case TResultType::JsonArray: return cpp == typeid(JsonArray);
    case TResultType::Record: return cpp == typeid(RecordOut);
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

bool ParamMatches(const TParamDecl &declared, TParamType cpp, bool out)
{
    if (declared.Out != out)
        return false;
    // A parameter declared Object also accepts a RecordIn handler parameter, whose kind maps to
    // Record.
    return declared.Type == cpp || (declared.Type == TParamType::Object && cpp == TParamType::Record);
}

void Mismatch(const TOperationDecl &op, const QString &what)
{
    // Thrown as std::logic_error because a mismatch is a handler written wrongly, found when Add
    // is called.
    throw std::logic_error(QStringLiteral("%1: işleyici katalogla uyuşmuyor: %2").arg(CommandText(op), what).toStdString());
}

static Failure BadInput(const TOperationDecl &op, const TParamDecl &p, const char *expected)
{
    return Failure(QStringLiteral("%1: '%2' parametresi %3 olmalı")
                       .arg(CommandText(op), QLatin1StringView(p.Name), QString::fromUtf8(expected)));
}

// Reads the single scalar of an input text; the token must be one of the accepted kinds.
static JsonReader::Token Scalar(JsonReader &r)
{
    // An object or array is skipped and its opening token returned, so callers comparing against
    // scalar kinds reject it.
    const JsonReader::Token t = r.Next();
    if (t == JsonReader::BeginObject || t == JsonReader::BeginArray)
        r.SkipValue(t);
    return t;
}

void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, int &v)
{
    // A reader error and a number outside the int32 range both fall through to the same Failure;
    // 2147483648, for example, is rejected.
    try {
        JsonReader r(raw);
        if (Scalar(r) == JsonReader::Number) {
            const int64_t i = r.Int64();
            if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) {
                v = int(i);
                return;
            }
        }
    } catch (const EJsonError &) {
    }
    throw BadInput(op, p, "32 bitlik bir tamsayı");
}

// Int64 values are only ever out parameters; a handler taking one as input is refused when it
// is added, so these exist for completeness of the mapping.
void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, long long &v)
{
    try {
        JsonReader r(raw);
        if (Scalar(r) == JsonReader::Number) {
            v = r.Int64();
            return;
        }
    } catch (const EJsonError &) {
    }
    throw BadInput(op, p, "bir tamsayı");
}

void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, long &v)
{
    long long w = 0;
    Decode(op, p, raw, w);
    v = long(w);
}

void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, QString &v)
{
    JsonReader r(raw);
    if (Scalar(r) != JsonReader::String)
        throw BadInput(op, p, "bir metin");
    v = r.Text();
}

void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, double &v)
{
    JsonReader r(raw);
    if (Scalar(r) != JsonReader::Number)
        throw BadInput(op, p, "bir sayı");
    v = r.Double();
    // A number that reads as infinite or NaN is refused after decoding.
    if (!std::isfinite(v))
        throw BadInput(op, p, "sonlu bir sayı");
}

void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, bool &v)
{
    JsonReader r(raw);
    const JsonReader::Token t = Scalar(r);
    if (t != JsonReader::True && t != JsonReader::False)
        throw BadInput(op, p, "true ya da false");
    v = t == JsonReader::True;
}

void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, RecordIn &v)
{
    try {
        // Null is accepted. For a Record parameter, a non-null record must carry the
        // baglantiu.TSonucBilgisi type; an Object parameter accepts any type.
        v = RecordIn::Parse(raw);
    } catch (const Failure &) {
        throw BadInput(op, p, "bir kayıt nesnesi ya da null");
    }
    if (p.Type == TParamType::Record && !v.IsNull() && v.Type() != QLatin1StringView("baglantiu.TSonucBilgisi"))
        throw Failure(QStringLiteral("%1: '%2' parametresi baglantiu.TSonucBilgisi olmalı, %3 geldi")
                          .arg(CommandText(op), QLatin1StringView(p.Name), v.Type()));
}

// A callback input must be JSON null. Nothing is stored in the value.
void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, Callback &)
{
    JsonReader r(raw);
    if (Scalar(r) != JsonReader::Null)
        throw BadInput(op, p, "null");
}

QByteArray Encode(int v) { return QByteArray::number(v); }
QByteArray Encode(long v) { return QByteArray::number(qint64(v)); }
QByteArray Encode(long long v) { return QByteArray::number(v); }

QByteArray Encode(const QString &v)
{
    QByteArray out;
    JsonAppendString(out, v);
    return out;
}

QByteArray Encode(double v) { return JsonFormatDouble(v); }
QByteArray Encode(bool v) { return v ? QByteArrayLiteral("true") : QByteArrayLiteral("false"); }
QByteArray Encode(const Table &v) { return v.Json(); }

QByteArray Encode(const Stream &v)
{
    // A null stream encodes as null; otherwise it becomes an object holding the bytes in base64.
    if (v.Null)
        return QByteArrayLiteral("null");
    return "{\"stream\":\"" + v.Bytes.toBase64() + "\"}";
}

QByteArray Encode(const JsonArray &v) { return v.Text; }

QByteArray EncodeRecord(const TOperationDecl &op, const RecordOut &v)
{
    // A non-null record must be of the operation's declared result class.
    if (!v.IsNull() && v.ClassName() != op.ResultClass)
        throw Failure(QStringLiteral("%1: sonuç %2 olmalıydı, %3 üretildi")
                          .arg(CommandText(op), QLatin1StringView(op.ResultClass), QString::fromUtf8(v.ClassName())));
    return v.Json();
}

}  // namespace detail

const TOperationDecl &Registry::Find(const char *name)
{
    const TOperationDecl *op = FindOperation(QString::fromUtf8(name));
    if (!op)
        throw std::logic_error(std::string("katalogda olmayan işlem: ") + name);
    return *op;
}

// The registry keeps a pointer to the catalogue entry. Adding the same name twice throws.
void Registry::Store(const TOperationDecl &op, Invoker invoker)
{
    const QString name = QString::fromUtf8(op.Name);
    if (FHandlers.contains(name))
        throw std::logic_error(std::string("işlem iki kez eklendi: ") + op.Name);
    FHandlers.insert(name, {&op, std::move(invoker)});
}

// Counts the parameters that are not out; three parameters with one out give 2.
int Registry::InputCount(const TOperationDecl &op)
{
    int n = 0;
    for (const TParamDecl &p : op.Params)
        n += p.Out ? 0 : 1;
    return n;
}

Answer Registry::Run(const TOperationDecl &op, const std::vector<QByteArray> &inputs) const
{
    const auto it = FHandlers.constFind(QString::fromUtf8(op.Name));
    if (it == FHandlers.cend())
        throw Failure(QStringLiteral("%1 bu sunucuda desteklenmiyor").arg(CommandText(op)));
    const int expected = InputCount(op);
    // Checked before the handler runs, so the invoker can index the inputs in order without
    // running past the end.
    if (int(inputs.size()) != expected)
        throw Failure(QStringLiteral("%1: %2 girdi bekleniyordu, %3 geldi").arg(CommandText(op)).arg(expected).arg(inputs.size()));
    try {
        return it->second(inputs);
    } catch (const Failure &) {
        throw;
    } catch (const Exception &e) {
        throw Failure(QStringLiteral("%1: %2").arg(CommandText(op), e.Message()));
    } catch (const std::exception &e) {
        throw Failure(QStringLiteral("%1: %2").arg(CommandText(op), QString::fromUtf8(e.what())));
    }
}

}  // namespace standin
