/*
 * Converts record objects to and from a JSON form with "type", "id" or "ref", and "fields"
 * members, using a fixed table that pairs each record class with a factory, a field writer and a
 * field reader. Writer walks an object graph depth first, numbering each distinct object when it
 * first meets it and emitting a "ref" when the same pointer comes up again. Reader parses one
 * value at a time through Reader::Value, which dispatches to the class's field reader and records
 * every "id" in a per-call map. A later "ref" is checked against that map and, only for
 * TAcilisEkranlariki items, resolved to the same shared object. Each public entry point builds a
 * fresh Writer or Reader, so numbering and references never span two calls.
 */
#include "recordjson.h"

#include "baglantiu.h"
#include "errors.h"
#include "jsontext.h"
#include "mobilstokunit.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using Token = JsonReader::Token;

// Merges several lambdas into one callable that carries all their operator() overloads, so
// std::visit over a field's member-pointer variant picks the lambda matching the member's type.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang 14).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Marked noreturn so callers such as ReadNumberMember can end on it without returning a value;
// every read error leaves as an EJsonError with a common prefix.
[[noreturn]] void ReadFail(const QString &what)
{
    throw EJsonError(QStringLiteral("Kayıt okunamadı: ") + what);
}

[[noreturn]] void FieldFail(const char *cls, const char *field, const QString &what)
{
    ReadFail(QStringLiteral("%1.%2 alanında %3.").arg(QLatin1String(cls), QLatin1String(field), what));
}

// Names a token kind for error texts; keys, end markers and anything else share the default text.
QString TokenText(Token t)
{
    switch (t) {
    case JsonReader::BeginObject: return QStringLiteral("nesne");
    case JsonReader::BeginArray: return QStringLiteral("dizi");
    case JsonReader::String: return QStringLiteral("metin");
    case JsonReader::Number: return QStringLiteral("sayı");
    case JsonReader::True: return QStringLiteral("true");
    case JsonReader::False: return QStringLiteral("false");
    case JsonReader::Null: return QStringLiteral("null");
    default: return QStringLiteral("beklenmeyen öğe");
    }
}

// Builds the "expected X, got Y" part of a message from the wanted kind and the token actually
// read.
QString Expected(const char *what, Token got)
{
    return QStringLiteral("%1 beklenirken %2 geldi").arg(QString::fromUtf8(what), TokenText(got));
}

struct Writer;
struct Reader;

// One of the closed set of record classes.
struct TRecordClass {
    // Name is the bare class name that ClassOf matches; TypeName is the qualified form written to,
    // and matched from, the "type" member.
    const char *Name;
    std::string TypeName;  // "<unit>.<class>"
    // Create yields a default-constructed instance; the two function pointers walk the members of
    // "fields", one for each direction.
    std::unique_ptr<TRecordObject> (*Create)();
    void (*WriteFields)(Writer &, const TRecordObject &);
    void (*ReadFields)(Reader &, JsonReader &, TRecordObject &);
};

// The class of a "type" member: only the full "<unit>.<class>" name counts.
const TRecordClass *FindType(std::string_view typeName);
// Looks up by bare class name and throws EJsonError when nothing matches, so writing an object of
// a class outside the table fails instead of producing an untyped value.
const TRecordClass &ClassOf(const char *name);

// --- Writing -----------------------------------------------------------------------------------

struct Writer {
    JsonWriter &W;
    // Keyed by address, so two distinct objects with equal contents still get separate ids.
    std::unordered_map<const TRecordObject *, int64_t> Ids;
    // Starts at 1 because the reader rejects 0 and negatives for "id" and "ref".
    int64_t NextId = 1;

    void Object(const TRecordObject *obj)
    {
        if (!obj) {
            W.Null();
            return;
        }
        const TRecordClass &cls = ClassOf(obj->ClassName());
        // The number is reserved before the fields are written, so an object reached again while
        // its own fields are being written comes out as a ref instead of recursing. Example: a
        // list holding the same item twice is written as id 1, the item as id 2, and the second
        // occurrence as {"type":...,"ref":2}.
        const auto [it, fresh] = Ids.try_emplace(obj, NextId);
        W.BeginObject().Key("type").StringUtf8(cls.TypeName);
        if (!fresh) {
            W.Key("ref").Int(it->second).EndObject();
            return;
        }
        // NextId advances only for fresh objects; refs consume no number.
        ++NextId;
        W.Key("id").Int(it->second).Key("fields").BeginObject();
        cls.WriteFields(*this, *obj);
        W.EndObject().EndObject();
    }
};

template <class C>
void WritePlain(Writer &w, const TRecordObject &obj)
{
    // The cast relies on ClassOf(obj->ClassName()) having selected the entry built for C.
    const C &rec = static_cast<const C &>(obj);
    // Members are written in FieldTable order, which is the order ReadPlain tries first.
    for (const TFieldDef<C> &f : C::FieldTable()) {
        w.W.Key(f.Name);
        std::visit(Overloaded{
                       [&](QString C::*m) { w.W.String(rec.*m); },
                       [&](qint32 C::*m) { w.W.Int(rec.*m); },
                       [&](bool C::*m) { w.W.Bool(rec.*m); },
                       [&](double C::*m) {
                           // JSON has no literal for NaN or infinity, so such a value aborts the
                           // whole conversion instead of producing text the reader would reject.
                           if (!std::isfinite(rec.*m))
                               throw EJsonError(QStringLiteral("Kayıt yazılamadı: %1.%2 alanındaki %3 değeri JSON ile yazılamaz.")
                                                    .arg(QLatin1String(C::StaticClassName()), QLatin1String(f.Name))
                                                    .arg(rec.*m));
                           w.W.Double(rec.*m);
                       },
                   },
                   f.Member);
    }
}

template <class L>
void WriteList(Writer &w, const TRecordObject &obj)
{
    const L &list = static_cast<const L &>(obj);
    // Items go through Object, so null items become null and repeated items become refs.
    w.W.Key("FOwnsObjects").Bool(list.OwnsObjects()).Key("FListHelper").BeginArray();
    for (const auto &item : list)
        w.Object(item.get());
    w.W.EndArray();
}

void WriteEkranlariki(Writer &w, const TRecordObject &obj)
{
    w.W.Key("FEkranlar").BeginArray();
    // An item held twice is written once in full and then as a ref, which ReadEkranlariki turns
    // back into one shared object.
    for (const auto &item : static_cast<const TAcilisEkranlariki &>(obj).Ekranlar())
        w.Object(item.get());
    w.W.EndArray();
}

// --- Reading -----------------------------------------------------------------------------------

// One value where a record is expected: a new object, a reference to an earlier one, or null.
struct TValue {
    std::unique_ptr<TRecordObject> Object;
    // A null JSON value leaves all three empty, a new object sets Object and Id, and a reference
    // sets only Ref. ReadNumberMember accepts only numbers from 1 up, so 0 means absent for both.
    int64_t Id = 0;
    int64_t Ref = 0;
};

struct Reader {
    // Every object met so far by its "id"; Shared is set for objects held where a "ref" may
    // stand in for them (the items of TAcilisEkranlariki).
    struct Seen {
        const TRecordClass *Class;
        // Shared stays empty until ReadEkranlariki wraps the freshly read item, so Resolve rejects
        // a ref to any other object.
        std::shared_ptr<TRecordObject> Shared;
    };
    // Lives for one top-level read, so ids from separate calls never collide.
    std::unordered_map<int64_t, Seen> Objects;

    TValue Value(JsonReader &r, const TRecordClass &expected);

    // The earlier object that a "ref" names, for a place that shares its items.
    std::shared_ptr<TRecordObject> Resolve(int64_t ref, const TRecordClass &expected)
    {
        const auto it = Objects.find(ref);
        if (it == Objects.end())
            ReadFail(QStringLiteral("\"ref\" %1 bilinmeyen ya da henüz okunmamış bir nesneyi gösteriyor.").arg(ref));
        // Comparing entry addresses works because every entry lives in the one static table
        // returned by Classes().
        if (it->second.Class != &expected)
            ReadFail(QStringLiteral("\"ref\" %1 bir %2 nesnesini gösteriyor, %3 bekleniyordu.")
                         .arg(ref)
                         .arg(QLatin1String(it->second.Class->Name), QLatin1String(expected.Name)));
        if (!it->second.Shared)
            ReadFail(QStringLiteral("\"ref\" %1 burada kullanılamaz: o nesnenin tek bir sahibi var.").arg(ref));
        return it->second.Shared;
    }
};

int64_t ReadNumberMember(JsonReader &r, const char *name)
{
    const Token t = r.Next();
    // Only an integral number token is accepted; an Int64 failure is folded into 0, so it hits the
    // same positive-integer error as 0 or a negative.
    if (t == JsonReader::Number && r.IsIntegral()) {
        int64_t v = 0;
        try {
            v = r.Int64();
        } catch (const EJsonError &) {
            v = 0;
        }
        if (v >= 1)
            return v;
    }
    ReadFail(QStringLiteral("\"%1\" pozitif bir tam sayı olmalı.").arg(QLatin1String(name)));
}

TValue Reader::Value(JsonReader &r, const TRecordClass &expected)
{
    // Null stands for an absent record and yields an empty TValue without touching Objects.
    Token t = r.Next();
    if (t == JsonReader::Null)
        return {};
    if (t != JsonReader::BeginObject)
        ReadFail(Expected(expected.Name, t) + u'.');

    const TRecordClass *cls = nullptr;
    std::optional<int64_t> id;
    std::optional<int64_t> ref;
    // Members may come in any order. "fields" is read in place only once "type" and "id" are known
    // and no "ref" has been seen; otherwise its raw text is kept and parsed after the loop.
    // Example: {"fields":{...},"id":3,"type":...} stores the fields and reads them once all the
    // checks have passed.
    std::optional<QByteArray> pendingFields;  // "fields" met before "type" or "id"
    bool haveFields = false;
    TValue result;

    // The first argument says whether the member was already seen; a class pointer counts as seen
    // when it is non-null.
    auto once = [](bool seen, const char *name) {
        if (seen)
            ReadFail(QStringLiteral("\"%1\" bir nesnede iki kez geçiyor.").arg(QLatin1String(name)));
    };
    auto readFields = [&](JsonReader &fr) {
        // The id is registered before the fields are read, so an id reused anywhere later, even
        // inside this object's own fields, fails. Shared starts empty, so a ref from inside the
        // fields back to this object fails in Resolve.
        if (!Objects.try_emplace(*id, Seen{cls, nullptr}).second)
            ReadFail(QStringLiteral("\"id\" %1 iki nesnede kullanılmış.").arg(*id));
        result.Id = *id;
        // Members absent from "fields" keep the values that Create's default construction gave
        // them.
        result.Object = cls->Create();
        const Token ft = fr.Next();
        if (ft != JsonReader::BeginObject)
            ReadFail(QStringLiteral("%1 için \"fields\" ").arg(QLatin1String(cls->Name)) + Expected("nesne", ft) + u'.');
        cls->ReadFields(*this, fr, *result.Object);
    };

    // The loop stops on the first token that is not a key, which closes the object.
    while ((t = r.Next()) == JsonReader::Key) {
        const std::string_view key = r.Utf8();
        if (key == "type") {
            once(cls, "type");
            if ((t = r.Next()) != JsonReader::String)
                ReadFail(QStringLiteral("\"type\" ") + Expected("metin", t) + u'.');
            cls = FindType(r.Utf8());
            if (!cls)
                ReadFail(QStringLiteral("bilinmeyen kayıt türü \"%1\".").arg(r.Text()));
            // The expected class is fixed by the caller or by the enclosing list, so a valid
            // record of another class is still rejected.
            if (cls != &expected)
                ReadFail(QStringLiteral("%1 bekleniyordu, %2 geldi.").arg(QLatin1String(expected.Name), QLatin1String(cls->Name)));
        } else if (key == "id") {
            once(id.has_value(), "id");
            id = ReadNumberMember(r, "id");
        } else if (key == "ref") {
            once(ref.has_value(), "ref");
            ref = ReadNumberMember(r, "ref");
        } else if (key == "fields") {
            once(haveFields, "fields");
            haveFields = true;
            // If a "ref" arrives after the fields were read in place, the check after the loop
            // still rejects the object.
            if (cls && id && !ref)
                readFields(r);
            else
                pendingFields = r.RawValue();
        } else {
            // Unknown members are skipped whole, including any nested values.
            r.SkipValue(r.Next());
        }
    }

    if (!cls)
        ReadFail(QStringLiteral("%1 nesnesinde \"type\" yok.").arg(QLatin1String(expected.Name)));
    // A ref object may carry only "type" and "ref"; whether its target exists is checked only by
    // whoever resolves it.
    if (ref) {
        if (id || haveFields)
            ReadFail(QStringLiteral("\"ref\" taşıyan bir nesnede \"id\" ya da \"fields\" olamaz."));
        result.Ref = *ref;
        return result;
    }
    if (!id)
        ReadFail(QStringLiteral("%1 nesnesinde \"id\" yok.").arg(QLatin1String(cls->Name)));
    if (!haveFields)
        ReadFail(QStringLiteral("%1 nesnesinde \"fields\" yok.").arg(QLatin1String(cls->Name)));
    // Deferred fields are parsed by a separate reader over the kept text, after the class and id
    // have been validated.
    if (pendingFields) {
        JsonReader fr(*pendingFields);
        readFields(fr);
    }
    return result;
}

QString ReadString(JsonReader &r, Token t, const char *cls, const char *field)
{
    if (t != JsonReader::String)
        FieldFail(cls, field, Expected("metin", t));
    return r.Text();
}

qint32 ReadInteger(JsonReader &r, Token t, const char *cls, const char *field)
{
    if (t != JsonReader::Number)
        FieldFail(cls, field, Expected("tam sayı", t));
    // The number's text is kept only for messages, so the error shows what was written rather than
    // a rounded double.
    const QString text = QString::fromUtf8(r.NumberText().data(), qsizetype(r.NumberText().size()));
    const double d = r.Double();
    // A fraction such as 1.5 is reported as such; a non-finite double skips this test and is
    // reported as out of range below.
    if (std::isfinite(d) && std::trunc(d) != d)
        FieldFail(cls, field, QStringLiteral("tam sayı beklenirken %1 geldi").arg(text));
    int64_t v = 0;
    // The 9e18 bound keeps magnitudes beyond int64 away from Int64; 1e300 passes the fraction test
    // but fails here. 2147483648 does reach Int64 but fails the qint32 check below.
    bool inRange = std::isfinite(d) && std::fabs(d) < 9.0e18;
    if (inRange) {
        try {
            v = r.Int64();
        } catch (const EJsonError &) {
            inRange = false;
        }
    }
    if (!inRange || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        FieldFail(cls, field, QStringLiteral("%1 değeri tam sayı sınırlarının dışında").arg(text));
    return qint32(v);
}

double ReadDouble(JsonReader &r, Token t, const char *cls, const char *field)
{
    if (t != JsonReader::Number)
        FieldFail(cls, field, Expected("sayı", t));
    const double d = r.Double();
    // The message shows the original number text rather than the non-finite double.
    if (!std::isfinite(d))
        FieldFail(cls, field,
                  QStringLiteral("%1 değeri sayı sınırlarının dışında")
                      .arg(QString::fromUtf8(r.NumberText().data(), qsizetype(r.NumberText().size()))));
    return d;
}

bool ReadBoolean(Token t, const char *cls, const char *field)
{
    if (t != JsonReader::True && t != JsonReader::False)
        FieldFail(cls, field, Expected("true ya da false", t));
    return t == JsonReader::True;
}

template <class C>
void ReadPlain(Reader &, JsonReader &r, TRecordObject &obj)
{
    C &rec = static_cast<C &>(obj);
    const std::span<const TFieldDef<C>> table = C::FieldTable();
    const char *cls = C::StaticClassName();
    // Example with table [A,B,C]: members A, B, C each match at the first probe; a member out of
    // order costs at most one full pass around the table.
    size_t next = 0;  // members usually come in declaration order: look there first
    while (r.Next() == JsonReader::Key) {
        const std::string_view name = r.Utf8();
        const TFieldDef<C> *f = nullptr;
        for (size_t k = 0; k < table.size() && !f; ++k) {
            const size_t i = (next + k) % table.size();
            if (name == table[i].Name) {
                f = &table[i];
                next = i + 1;
            }
        }
        // The name is matched before this call moves the reader on; f points into the table, so it
        // stays valid afterwards.
        const Token t = r.Next();
        if (!f) {
            r.SkipValue(t);  // a member this client does not know
            continue;
        }
        // A member repeated in the text overwrites the earlier value.
        std::visit(Overloaded{
                       [&](QString C::*m) { rec.*m = ReadString(r, t, cls, f->Name); },
                       [&](qint32 C::*m) { rec.*m = ReadInteger(r, t, cls, f->Name); },
                       [&](double C::*m) { rec.*m = ReadDouble(r, t, cls, f->Name); },
                       [&](bool C::*m) { rec.*m = ReadBoolean(t, cls, f->Name); },
                   },
                   f->Member);
    }
}

// Reads the members of an object's "fields" that hold an array of records: calls item for each
// element of the array named arrayName; checks a Boolean member FOwnsObjects; skips the rest.
template <class Item>
void ReadArrayMembers(JsonReader &r, const char *cls, const char *arrayName, Item item)
{
    while (r.Next() == JsonReader::Key) {
        // The name is a view into the reader's buffer, which the value may reuse: look at it first.
        const std::string_view name = r.Utf8();
        const bool owns = name == "FOwnsObjects", array = name == arrayName;
        const Token t = r.Next();
        if (owns) {
            ReadBoolean(t, cls, "FOwnsObjects");  // the lists always own their items
        } else if (array) {
            if (t == JsonReader::Null)
                continue;  // no array: no items
            if (t != JsonReader::BeginArray)
                FieldFail(cls, arrayName, Expected("dizi", t));
            item(nullptr);  // a repeated member replaces the earlier items
            // Each call to item must consume exactly one array element, or Peek would land on the
            // wrong token.
            while (r.Peek() != JsonReader::EndArray)
                item(&r);
            // Consumes the EndArray that Peek only looked at.
            r.Next();
        } else {
            r.SkipValue(t);
        }
    }
}

template <class L>
void ReadList(Reader &ctx, JsonReader &r, TRecordObject &obj)
{
    using T = typename L::ItemType;
    L &list = static_cast<L &>(obj);
    // Every element must be of the list's item class, found by its bare name in the table.
    const TRecordClass &itemClass = ClassOf(T::StaticClassName());
    ReadArrayMembers(r, L::StaticClassName(), "FListHelper", [&](JsonReader *ir) {
        if (!ir) {
            list.Clear();
            return;
        }
        TValue v = ctx.Value(*ir, itemClass);
        // An owning list holds each item in a unique_ptr, so a ref to an earlier item cannot be
        // honoured.
        if (v.Ref)
            ReadFail(QStringLiteral("%1 öğelerinin sahibidir; bir öğe \"ref\" %2 ile ikinci kez yer alamaz.")
                         .arg(QLatin1String(L::StaticClassName()))
                         .arg(v.Ref));
        // The downcast follows from Value having checked the element's type against itemClass; a
        // null element passes an empty pointer to Add.
        list.Add(std::unique_ptr<T>(static_cast<T *>(v.Object.release())));
    });
}

void ReadEkranlariki(Reader &ctx, JsonReader &r, TRecordObject &obj)
{
    const TRecordClass &itemClass = ClassOf(TAcilisEkran::StaticClassName());
    // Items are gathered locally and handed over in one SetEkranlar call once the whole "fields"
    // object is read.
    TAcilisEkranArray items;
    ReadArrayMembers(r, TAcilisEkranlariki::StaticClassName(), "FEkranlar", [&](JsonReader *ir) {
        if (!ir) {
            items.clear();
            return;
        }
        TValue v = ctx.Value(*ir, itemClass);
        if (v.Ref) {
            // Resolve returns the shared_ptr held by the first occurrence, so both slots point at
            // one TAcilisEkran.
            items.push_back(std::static_pointer_cast<TAcilisEkran>(ctx.Resolve(v.Ref, itemClass)));
        } else if (v.Object) {
            std::shared_ptr<TAcilisEkran> shared(static_cast<TAcilisEkran *>(v.Object.release()));
            // The entry exists because readFields registered v.Id; setting Shared here is what
            // lets later refs resolve to this item.
            ctx.Objects[v.Id].Shared = shared;
            items.push_back(std::move(shared));
        } else {
            items.push_back(nullptr);
        }
    });
    static_cast<TAcilisEkranlariki &>(obj).SetEkranlar(std::move(items));
}

// --- The closed set of record classes ----------------------------------------------------------

template <class C>
std::unique_ptr<TRecordObject> CreateOf()
{
    return std::make_unique<C>();
}

template <class C>
TRecordClass Entry(void (*write)(Writer &, const TRecordObject &), void (*read)(Reader &, JsonReader &, TRecordObject &))
{
    return {C::StaticClassName(), std::string(C::StaticUnitName()) + '.' + C::StaticClassName(), &CreateOf<C>, write, read};
}

template <class C>
TRecordClass Plain()
{
    return Entry<C>(&WritePlain<C>, &ReadPlain<C>);
}

template <class L>
TRecordClass List()
{
    return Entry<L>(&WriteList<L>, &ReadList<L>);
}

const std::vector<TRecordClass> &Classes()
{
    // Built once on first use; both lookups return pointers into this vector, which Value and
    // Resolve compare by address.
    static const std::vector<TRecordClass> classes = {
        Plain<TSonucBilgisi>(),
        Plain<TSiparisDipAyrinti>(),
        Plain<TTusSonuclari>(),
        Plain<TMobilStok>(),
        List<TMobilStoklar>(),
        Plain<TMobilSepet>(),
        List<TMobilSepetler>(),
        Plain<TMobilCariBilgisi>(),
        Plain<TAcilisEkran>(),
        List<TAcilisEkranlar>(),
        Entry<TAcilisEkranlariki>(&WriteEkranlariki, &ReadEkranlariki),
    };
    return classes;
}

// By type name ("baglantiu.TSonucBilgisi").
const TRecordClass *FindType(std::string_view typeName)
{
    // Linear search over the eleven entries; only the full qualified name matches.
    for (const TRecordClass &c : Classes())
        if (typeName == c.TypeName)
            return &c;
    return nullptr;
}

// By class name ("TSonucBilgisi").
const TRecordClass &ClassOf(const char *name)
{
    const TRecordClass *c = nullptr;
    // The scan does not stop early and keeps the last match.
    for (const TRecordClass &k : Classes())
        if (std::string_view(name) == k.Name)
            c = &k;
    if (!c)
        throw EJsonError(QStringLiteral("Kayıt sınıfı bilinmiyor: %1").arg(QString::fromUtf8(name)));
    return *c;
}

}  // namespace

void WriteRecordJson(JsonWriter &writer, const TRecordObject *obj)
{
    // A fresh Writer per call restarts numbering at 1 for every conversion.
    Writer w{writer, {}, 1};
    w.Object(obj);
}

QByteArray MarshalRecord(const TRecordObject *obj)
{
    JsonWriter writer;
    WriteRecordJson(writer, obj);
    return writer.Take();
}

std::unique_ptr<TRecordObject> ReadRecordJsonOf(JsonReader &reader, const char *expectedClass)
{
    const TRecordClass &expected = ClassOf(expectedClass);
    Reader ctx;
    TValue v = ctx.Value(reader, expected);
    if (v.Ref)
        ctx.Resolve(v.Ref, expected);  // nothing precedes the outermost value: always fails
    // Empty when the value read was null.
    return std::move(v.Object);
}

std::unique_ptr<TRecordObject> UnmarshalRecordOf(const QByteArray &json, const char *expectedClass)
{
    JsonReader reader(json);
    std::unique_ptr<TRecordObject> obj = ReadRecordJsonOf(reader, expectedClass);
    // Rejects any content after the one value.
    reader.Expect(JsonReader::End);
    return obj;
}
