#pragma once
// The record JSON form: records and record lists to JSON text and back.
//
//   {"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FBILGISAYARID":"",...,"FVersion":1}}
//
// Writer: "type" ("<unit>.<class>"), "id", "fields" with one member per field in declaration order.
//   Each conversion numbers its objects from 1 in the order met (depth first); an object met again
//   is written as {"type":..,"ref":n}. Owning lists: "fields" holds "FOwnsObjects":true and
//   "FListHelper":[items]; TAcilisEkranlariki: "FEkranlar":[items]. Strings are never null;
//   Doubles and dates follow JsonFormatDouble (dates as day numbers since 1899-12-30).
// Reader: "type" is resolved through the closed set of the eleven record classes and must be the
//   class the caller expects (list items: the list's item class). A field without a member keeps
//   the constructor's default; unknown members are ignored. A value of the wrong kind, null for a
//   string, a fraction or an out-of-range value for an Integer, a non-finite Double, an unknown or
//   forward "ref", or a "ref" where an object cannot be shared (an owning list, the outermost
//   value) throws EJsonError with a clear text. A "ref" inside TAcilisEkranlariki yields the very
//   same item object.
#include <QByteArray>
#include <memory>

#include "recordobject.h"

class JsonWriter;
class JsonReader;

// JSON text of obj; "null" for nullptr. Throws EJsonError (e.g. a NaN in a Double field).
QByteArray MarshalRecord(const TRecordObject *obj);
// The same, appended as one value to a writer that is building a larger text (a call frame).
// On an error the writer's text is incomplete and must be dropped.
void WriteRecordJson(JsonWriter &writer, const TRecordObject *obj);

// Reads a record of the expected class (its StaticClassName(), e.g. "TSonucBilgisi"); nullptr when
// the text is "null". Throws EJsonError on anything else that is not a valid record of that class.
std::unique_ptr<TRecordObject> UnmarshalRecordOf(const QByteArray &json, const char *expectedClass);
// The same for the next value of a reader that walks a larger text (e.g. the result array).
std::unique_ptr<TRecordObject> ReadRecordJsonOf(JsonReader &reader, const char *expectedClass);

template <class T>
std::unique_ptr<T> UnmarshalRecord(const QByteArray &json)
{
    return std::unique_ptr<T>(static_cast<T *>(UnmarshalRecordOf(json, T::StaticClassName()).release()));
}

template <class T>
std::unique_ptr<T> ReadRecordJson(JsonReader &reader)
{
    return std::unique_ptr<T>(static_cast<T *>(ReadRecordJsonOf(reader, T::StaticClassName()).release()));
}
