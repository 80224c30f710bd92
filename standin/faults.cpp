/*
 * Decides which configured fault, if any, an operation meets, and logs calls. FaultTable keeps two
 * lists under one lock: faults set at run time, which are checked first, and faults read from a
 * JSON file, which Take rereads on each call. Each entry carries a remaining count, where -1 means
 * no limit and 0 means used up. CallLog appends one JSON object per call to a file.
 */
#include "faults.h"

#include "jsontext.h"
#include "values.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace standin {

Fault FaultTable::FromJson(const QJsonObject &o)
{
    Fault f;
    f.Operation = o.value(QLatin1StringView("operation")).toString();
    if (f.Operation.isEmpty())
        throw Failure(QStringLiteral("Hata tanımında \"operation\" yok"));
    const QString kind = o.value(QLatin1StringView("kind")).toString(QStringLiteral("error"));
    if (kind == QLatin1StringView("error"))
        f.Kind = FaultKind::Error;
    else if (kind == QLatin1StringView("delay"))
        f.Kind = FaultKind::Delay;
    else if (kind == QLatin1StringView("null"))
        f.Kind = FaultKind::NullResult;
    else if (kind == QLatin1StringView("badsize"))
        f.Kind = FaultKind::WrongSize;
    else if (kind == QLatin1StringView("drop"))
        f.Kind = FaultKind::Drop;
    else if (kind == QLatin1StringView("mutate"))
        f.Kind = FaultKind::Mutate;
    else if (kind == QLatin1StringView("endless"))
        f.Kind = FaultKind::Endless;
    else
        throw Failure(QStringLiteral("Bilinmeyen hata türü: %1").arg(kind));
    f.Message = o.value(QLatin1StringView("message")).toString(QStringLiteral("Sunucu hatası"));
    // Negative delays and counts become 0, and a count of 0 later means the fault applies on every
    // call.
    f.DelayMs = qMax(0, o.value(QLatin1StringView("delay")).toInt());
    f.Times = qMax(0, o.value(QLatin1StringView("times")).toInt());
    // An absent size reads as -1.
    f.Size = qint64(o.value(QLatin1StringView("size")).toDouble(-1));
    // Seed also picks the mutation when none is named: with, say, four mutations, seed 6 picks the
    // third one (6 % 4 = 2).
    f.Seed = quint32(o.value(QLatin1StringView("seed")).toInteger());
    const QString mutation = o.value(QLatin1StringView("mutation")).toString();
    if (mutation.isEmpty()) {
        f.Mutated = Mutations()[f.Seed % Mutations().size()].first;
    } else if (const std::optional<Mutation> m = MutationByName(mutation)) {
        f.Mutated = *m;
    } else {
        throw Failure(QStringLiteral("Bilinmeyen bozma türü: %1").arg(mutation));
    }
    return f;
}

void FaultTable::SetFile(const QString &path)
{
    std::lock_guard lock(FLock);
    FPath = path;
    FFileText.clear();
    FFileFaults.clear();
}

void FaultTable::Set(const Fault &fault)
{
    std::lock_guard lock(FLock);
    // A new control fault replaces any earlier one for the same operation and starts its count
    // afresh.
    std::erase_if(FControlFaults, [&](const Entry &e) { return e.F.Operation == fault.Operation; });
    FControlFaults.push_back({fault, fault.Times > 0 ? fault.Times : -1});
}

void FaultTable::Clear()
{
    std::lock_guard lock(FLock);
    FControlFaults.clear();
}

void FaultTable::ReloadFile()
{
    if (FPath.isEmpty())
        return;
    QFile file(FPath);
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    // An unreadable file and an empty file both give empty text, so a file that disappears clears
    // its faults on the next call.
    if (text == FFileText)
        return;  // unchanged: keep the counts of "times"
    FFileText = text;
    FFileFaults.clear();
    if (text.trimmed().isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isArray()) {
        std::fprintf(stderr, "tolvar-standin: hata dosyası okunamadı (bir JSON dizisi bekleniyor): %s\n",
                     qPrintable(FPath));
        return;
    }
    // A bad entry is reported and skipped, and the entries around it still load.
    for (const QJsonValue &v : doc.array()) {
        try {
            const Fault f = FromJson(v.toObject());
            FFileFaults.push_back({f, f.Times > 0 ? f.Times : -1});
        } catch (const Failure &e) {
            std::fprintf(stderr, "tolvar-standin: %s\n", e.what());
        }
    }
}

std::optional<Fault> FaultTable::Use(std::vector<Entry> &entries, const QString &operation)
{
    for (Entry &e : entries) {
        // Only the first usable entry for the operation counts: with times 2, its count goes 2, 1,
        // 0, and the third call falls through to the next entry or list.
        if (e.F.Operation != operation || e.Remaining == 0)
            continue;
        if (e.Remaining > 0)
            --e.Remaining;
        return e.F;
    }
    return std::nullopt;
}

std::optional<Fault> FaultTable::Take(const QString &operation)
{
    std::lock_guard lock(FLock);
    ReloadFile();
    // Control faults shadow file faults for the same operation until their count runs out.
    if (auto f = Use(FControlFaults, operation))
        return f;
    return Use(FFileFaults, operation);
}

CallLog::~CallLog()
{
    if (FFile)
        std::fclose(FFile);
}

bool CallLog::Open(const QString &path)
{
    FFile = std::fopen(QFile::encodeName(path).constData(), "a");
    return FFile != nullptr;
}

void CallLog::Write(const QString &operation, const std::vector<QByteArray> &inputs)
{
    if (!FFile)
        return;
    JsonWriter w;
    w.BeginObject().Key("operation").String(operation).Key("inputs").BeginArray();
    for (QByteArray raw : inputs) {
        // Line breaks can only be blanks between tokens here; one call stays one line.
        raw.replace('\n', ' ').replace('\r', ' ');
        w.Raw(raw);
    }
    w.EndArray().EndObject();
    QByteArray line = w.Take();
    line.append('\n');
    // Only the write is locked, so concurrent calls never interleave their lines, and the flush
    // makes each line readable while the program runs.
    std::lock_guard lock(FLock);
    std::fwrite(line.constData(), 1, size_t(line.size()), FFile);
    std::fflush(FFile);
}

}  // namespace standin
