#pragma once
// The record JSON form: records and record lists to JSON text and back.
//   Writer: members in declaration order, objects numbered with "id", an object met again written
//   as {"type":..,"id":..,"ref":n}... (see the implementation for the exact shape).
//   Reader: "type" resolved through a closed registry of the record classes; the caller says which
//   class it expects.
#include <QByteArray>
#include <memory>

class TRecordObject;  // the common base of every record and record list (baglantiu, mobilstokunit)

// JSON text of obj; "null" for nullptr. Throws EJsonError (e.g. a NaN in a Double field).
QByteArray MarshalRecord(const TRecordObject *obj);

// Reads a record of the expected class; nullptr when the text is "null". Throws EJsonError on
// anything else that is not a valid record of that class.
std::unique_ptr<TRecordObject> UnmarshalRecordOf(const QByteArray &json, const char *expectedClass);

template <class T>
std::unique_ptr<T> UnmarshalRecord(const QByteArray &json)
{
    return std::unique_ptr<T>(static_cast<T *>(UnmarshalRecordOf(json, T::StaticClassName()).release()));
}
