#pragma once
// Values that stand-in operations take and give: the login record copy that arrives as an
// argument, records, tables and streams that go back, each written in the wire form.
#include "errors.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

class JsonWriter;
class QSqlQuery;

namespace standin {

// An operation's refusal: the client receives {"error": message}.
class Failure : public Exception {
    using Exception::Exception;
};

// A record argument as it arrived (in practice the copy of the login record): its fields by name.
// Missing fields read as empty or 0, so a sparse record is no error.
class RecordIn {
public:
    // Parses the record JSON form; nullptr-like "null" gives IsNull(). Throws Failure otherwise
    // when the text is not a record object.
    static RecordIn Parse(const QByteArray &json);

    bool IsNull() const { return FNull; }
    const QString &Type() const { return FType; }
    QString Str(const char *field) const;
    int Int(const char *field) const;
    double Dbl(const char *field) const;
    bool Bool(const char *field) const;

private:
    bool FNull = true;
    QString FType;
    QJsonObject FFields;
};

// A record to answer with: type name and fields in declaration order. A default-constructed
// RecordOut is the null record.
class RecordOut {
public:
    RecordOut() = default;
    RecordOut(const char *unit, const char *className);

    RecordOut &Str(const char *field, const QString &v);
    RecordOut &Int(const char *field, int64_t v);
    RecordOut &Dbl(const char *field, double v);
    RecordOut &Bool(const char *field, bool v);
    // A field holding a dynamic array of records (e.g. the announcements container).
    RecordOut &Array(const char *field, std::vector<RecordOut> items);
    // An owning object list ("FOwnsObjects" and "FListHelper").
    static RecordOut ObjectList(const char *unit, const char *className, std::vector<RecordOut> items);

    bool IsNull() const { return FClass.isEmpty(); }
    const QByteArray &ClassName() const { return FClass; }
    // The record JSON form: {"type":"unit.Class","id":1,"fields":{...}}, nested objects numbered
    // depth first; "null" for the null record.
    QByteArray Json() const;

private:
    void Write(JsonWriter &w, int &nextId) const;
    using Value = std::variant<QString, int64_t, double, bool, std::vector<RecordOut>>;
    QByteArray FUnit;
    QByteArray FClass;
    std::vector<std::pair<QByteArray, Value>> FFields;
};

// Column types of row readers and data packets.
enum class Col : uint8_t { Int32, Int64, Float, Currency, Bcd, String, Boolean, Date, DateTime, Blob };
const char *ColName(Col c);

// A row reader or data packet: {"table":{"columns":[...],"rows":[[...],...]}}. Rows are written
// into the answer text as they are added; nothing else is kept per cell.
class Table {
public:
    Table() = default;
    Table(std::initializer_list<std::pair<const char *, Col>> columns);
    Table &Column(const QString &name, Col type);
    // One cell per column, in column order; an invalid QVariant is a null cell.
    Table &Row(const std::vector<QVariant> &cells);
    // Appends every row of an executed query; the query's columns map to the table's by position.
    Table &Rows(QSqlQuery &query);
    // The wire text of one row ("[...]"), as Row() appends it; for operations that keep rows.
    QByteArray RowText(const std::vector<QVariant> &cells) const;
    // Appends a row given as its wire text (RowText of a table with the same columns).
    Table &RawRow(const QByteArray &rowText);
    int RowCount() const { return FRows; }
    QByteArray Json() const;

private:
    void Cell(JsonWriter &w, Col type, const QVariant &v) const;
    std::vector<std::pair<QString, Col>> FColumns;
    QByteArray FRowText;
    int FRows = 0;
};

// A byte stream result; a null stream travels as null.
struct Stream {
    QByteArray Bytes;
    bool Null = false;
};

// A JSON array result, as text.
struct JsonArray {
    QByteArray Text = "[]";
};

// A callback argument: it always travels as null and the server never calls back.
struct Callback {};

}  // namespace standin
