#pragma once
// Small helpers shared by the stand-in's tests.
#include "jsontext.h"

#include <QByteArray>
#include <QStringList>

namespace standintest {

// The raw text of result[index] of an answer payload {"result":[...]}.
inline QByteArray ResultRaw(const QByteArray &answer, int index)
{
    JsonReader r(answer);
    r.Expect(JsonReader::BeginObject);
    r.Expect(JsonReader::Key);
    if (r.Utf8() != "result")
        r.Fail("result expected");
    r.Expect(JsonReader::BeginArray);
    for (int i = 0; i < index; ++i)
        r.SkipValue(r.Next());
    return r.RawValue();
}

// The member names of a record's "fields", in the order they were written, and its type and id.
struct RecordShape {
    QStringList Top;     // "type", "id", "fields"
    QString Type;
    qint64 Id = 0;
    QStringList Fields;
};

inline RecordShape Shape(const QByteArray &record)
{
    RecordShape s;
    JsonReader r(record);
    r.Expect(JsonReader::BeginObject);
    while (r.Next() == JsonReader::Key) {
        const QString key = r.Text();
        s.Top << key;
        const JsonReader::Token t = r.Next();
        if (key == QLatin1StringView("type"))
            s.Type = r.Text();
        else if (key == QLatin1StringView("id"))
            s.Id = r.Int64();
        else if (key == QLatin1StringView("fields") && t == JsonReader::BeginObject) {
            while (r.Next() == JsonReader::Key) {
                s.Fields << r.Text();
                r.SkipValue(r.Next());
            }
        } else {
            r.SkipValue(t);
        }
    }
    return s;
}

}  // namespace standintest
