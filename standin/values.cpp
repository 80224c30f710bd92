/*
 * Turns arriving JSON record text into field lookups, and builds the records and tables that go
 * back, writing each in its wire JSON form. RecordIn keeps the parsed fields object and reads
 * values from it when asked. RecordOut keeps typed fields in the order they were added and numbers
 * nested objects as Write descends into them. Table writes each row into its text as soon as the
 * row is added, so Json only wraps the column list and brackets around rows already written.
 */
#include "values.h"

#include "jsontext.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>

namespace standin {

// ---------------------------------------------------------------------------------------------
// RecordIn

RecordIn RecordIn::Parse(const QByteArray &json)
{
    // Starts as the null record. The literal null text returns it unchanged; only a well-formed
    // object with a string "type" and an object "fields" clears FNull.
    RecordIn r;
    if (json.trimmed() == "null")
        return r;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // A parse error, or a top-level array or scalar, is refused with a Failure, which the client
    // receives as an error answer.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw Failure(QStringLiteral("Kayıt nesnesi okunamadı"));
    const QJsonObject o = doc.object();
    if (!o.value(QLatin1StringView("type")).isString() || !o.value(QLatin1StringView("fields")).isObject())
        throw Failure(QStringLiteral("Kayıt nesnesinde \"type\" ya da \"fields\" yok"));
    r.FNull = false;
    r.FType = o.value(QLatin1StringView("type")).toString();
    r.FFields = o.value(QLatin1StringView("fields")).toObject();
    return r;
}

// Lookups go through QJsonValue conversions, so a missing field, or one of another JSON type,
// reads as empty, 0, 0.0 or false instead of failing.
QString RecordIn::Str(const char *field) const { return FFields.value(QLatin1StringView(field)).toString(); }
int RecordIn::Int(const char *field) const { return FFields.value(QLatin1StringView(field)).toInt(); }
double RecordIn::Dbl(const char *field) const { return FFields.value(QLatin1StringView(field)).toDouble(); }
bool RecordIn::Bool(const char *field) const { return FFields.value(QLatin1StringView(field)).toBool(); }

// ---------------------------------------------------------------------------------------------
// RecordOut

RecordOut::RecordOut(const char *unit, const char *className) : FUnit(unit), FClass(className) {}

// Setters append rather than replace, so calling one twice with the same name writes the key
// twice. Fields are written in the order they were added, and *this is returned so calls chain.
RecordOut &RecordOut::Str(const char *field, const QString &v)
{
    FFields.emplace_back(field, v);
    return *this;
}

RecordOut &RecordOut::Int(const char *field, int64_t v)
{
    FFields.emplace_back(field, v);
    return *this;
}

RecordOut &RecordOut::Dbl(const char *field, double v)
{
    FFields.emplace_back(field, v);
    return *this;
}

RecordOut &RecordOut::Bool(const char *field, bool v)
{
    FFields.emplace_back(field, v);
    return *this;
}

RecordOut &RecordOut::Array(const char *field, std::vector<RecordOut> items)
{
    FFields.emplace_back(field, std::move(items));
    return *this;
}

// The list record holds its items under FListHelper with FOwnsObjects true; an empty items vector
// still gives an empty array.
RecordOut RecordOut::ObjectList(const char *unit, const char *className, std::vector<RecordOut> items)
{
    RecordOut list(unit, className);
    list.Bool("FOwnsObjects", true).Array("FListHelper", std::move(items));
    return list;
}

// Ids are handed out in preorder: this object takes nextId before its fields are written, then
// each nested record takes the next ids as it is reached. With an Array of two items, the outer
// record gets 1 and the items get 2 and 3; a record nested inside the first item would take 3 and
// push the second item to 4.
void RecordOut::Write(JsonWriter &w, int &nextId) const
{
    w.BeginObject();
    w.Key("type").StringUtf8((FUnit + '.' + FClass).toStdString());
    w.Key("id").Int(nextId++);
    w.Key("fields").BeginObject();
    for (const auto &[name, value] : FFields) {
        w.Key(std::string_view(name.constData(), size_t(name.size())));
        // The alternatives are tested in turn; a value that is none of the four scalars is the
        // record vector, so std::get below cannot throw.
        if (const auto *s = std::get_if<QString>(&value)) {
            w.String(*s);
        } else if (const auto *i = std::get_if<int64_t>(&value)) {
            w.Int(*i);
        } else if (const auto *d = std::get_if<double>(&value)) {
            w.Double(*d);
        } else if (const auto *b = std::get_if<bool>(&value)) {
            w.Bool(*b);
        } else {
            w.BeginArray();
            for (const RecordOut &item : std::get<std::vector<RecordOut>>(value)) {
                // A null item inside an array becomes JSON null and takes no id.
                if (item.IsNull())
                    w.Null();
                else
                    item.Write(w, nextId);
            }
            w.EndArray();
        }
    }
    // Two closes: the first ends the fields object, the second ends the record object.
    w.EndObject();
    w.EndObject();
}

QByteArray RecordOut::Json() const
{
    // The null record is the literal null, which RecordIn::Parse reads back as IsNull.
    if (IsNull())
        return QByteArrayLiteral("null");
    JsonWriter w;
    // Numbering restarts at 1 for each top-level Json call.
    int id = 1;
    Write(w, id);
    return w.Take();
}

// ---------------------------------------------------------------------------------------------
// Table

const char *ColName(Col c)
{
    switch (c) {
    case Col::Int32: return "int32";
    case Col::Int64: return "int64";
    case Col::Float: return "float";
    case Col::Currency: return "currency";
    case Col::Bcd: return "bcd";
    case Col::String: return "string";
    case Col::Boolean: return "boolean";
    case Col::Date: return "date";
    case Col::DateTime: return "datetime";
    case Col::Blob: return "blob";
    }
    // Every enumerator returns inside the switch; this return covers only a value outside the
    // enum.
    return "string";
}

Table::Table(std::initializer_list<std::pair<const char *, Col>> columns)
{
    for (const auto &[name, type] : columns)
        FColumns.emplace_back(QString::fromUtf8(name), type);
}

Table &Table::Column(const QString &name, Col type)
{
    FColumns.emplace_back(name, type);
    return *this;
}

void Table::Cell(JsonWriter &w, Col type, const QVariant &v) const
{
    // A null or invalid cell becomes JSON null whatever its column type.
    if (!v.isValid() || v.isNull()) {
        w.Null();
        return;
    }
    switch (type) {
    case Col::Int32:
    case Col::Int64:
        w.Int(v.toLongLong());
        return;
    case Col::Float:
    case Col::Currency:
    case Col::Bcd:
    case Col::Date:
    case Col::DateTime: {
        // Dates become whole day counts from 1899-12-30, and date-times add the time of day as a
        // fraction: 1900-01-01 gives 2, and 1899-12-31 12:00 gives 1 + 43200000/86400000 = 1.5.
        static const QDate epoch(1899, 12, 30);
        // The branch is chosen by the QVariant's own type, not the column's: a QDate in a Float
        // column still becomes a day count, and a plain number in a Date column is written as it
        // is.
        if (v.typeId() == QMetaType::QDate) {
            w.Int(epoch.daysTo(v.toDate()));
        } else if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            w.Double(double(epoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0);
        } else {
            w.Double(v.toDouble());
        }
        return;
    }
    case Col::String:
        w.String(v.toString());
        return;
    case Col::Boolean:
        w.Bool(v.toBool());
        return;
    case Col::Blob:
        // Blob bytes travel as Base64 text.
        w.StringUtf8(v.toByteArray().toBase64().toStdString());
        return;
    }
}

QByteArray Table::RowText(const std::vector<QVariant> &cells) const
{
    // Cells map to columns by position, so a row with more or fewer cells than there are columns
    // is refused.
    if (cells.size() != FColumns.size())
        throw Failure(QStringLiteral("Tablo satırında %1 hücre var, %2 sütun bekleniyor").arg(cells.size()).arg(FColumns.size()));
    JsonWriter w;
    w.BeginArray();
    for (size_t i = 0; i < cells.size(); ++i)
        Cell(w, FColumns[i].second, cells[i]);
    w.EndArray();
    return w.Take();
}

Table &Table::Row(const std::vector<QVariant> &cells)
{
    return RawRow(RowText(cells));
}

Table &Table::RawRow(const QByteArray &rowText)
{
    // The comma goes before every row except the first, so FRowText is always a valid array body
    // without brackets; FRows counts the rows.
    if (FRows++ > 0)
        FRowText.append(',');
    FRowText.append(rowText);
    return *this;
}

Table &Table::Rows(QSqlQuery &query)
{
    const int n = int(FColumns.size());
    // Extra query columns are allowed and ignored; fewer columns than the table has is a Failure
    // before any row is read.
    if (query.record().count() < n)
        throw Failure(QStringLiteral("Sorgu %1 sütun veriyor, tablo %2 sütun bekliyor").arg(query.record().count()).arg(n));
    // One cells vector is reused for every row, because Row turns the values into text at once.
    std::vector<QVariant> cells(static_cast<size_t>(n));
    while (query.next()) {
        for (int i = 0; i < n; ++i)
            cells[size_t(i)] = query.isNull(i) ? QVariant() : query.value(i);
        Row(cells);
    }
    return *this;
}

QByteArray Table::Json() const
{
    JsonWriter w;
    // The reserve allows for the rows' text, about 64 bytes per column description, and 64 more
    // for the wrapper.
    w.Reserve(FRowText.size() + 64 * qsizetype(FColumns.size()) + 64);
    w.BeginObject().Key("table").BeginObject().Key("columns").BeginArray();
    for (const auto &[name, type] : FColumns)
        w.BeginObject().Key("name").String(name).Key("type").StringUtf8(ColName(type)).EndObject();
    // The stored row text is spliced in as it is, between the array brackets.
    w.EndArray().Key("rows").BeginArray().Raw(FRowText).EndArray();
    w.EndObject().EndObject();
    return w.Take();
}

}  // namespace standin
