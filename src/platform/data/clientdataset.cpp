#include "clientdataset.h"

#include "errors.h"
#include "numberformat.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace {

// Column arrays given up by tables, kept for the next tables of the process.
//
// The program fills a new table for every search while the grid still shows the previous one,
// which is dropped once the new one is shown. A fresh table's pages are new to the process, and
// the kernel hands each one out at a fault costing more than writing the page's values (about
// 1.5 us a page on the machines measured, a third of the whole fill). The arrays of a dropped
// table keep their pages here instead, up to KeepBytes of them, so that the next table is built
// in memory that is already there. Blocks are whole mappings of a power of two bytes; a growing
// array takes the largest block kept of at most 64 times what it needs, so that a table growing
// row by row soon stands in blocks as big as the last table's instead of taking every size on
// the way (and the small arrays of a table do not take the blocks its big ones will need). When
// the pool is full, a bigger block given up displaces smaller ones. The pool is shared by all threads
// (tables are built on workers and dropped on the user-interface thread).
// The kept blocks are a cache: when no block has been taken or given for the idle time (FIdle), a helper
// thread gives them all back to the system and trims the heap, so that a process that showed a
// large table returns to its usual size once the user has moved on.
class TBlockPool {
public:
    static constexpr size_t KeepBytes = size_t(64) << 20;
    using Clock = std::chrono::steady_clock;

    // Never destroyed: tables may be dropped while the process ends.
    static TBlockPool &Instance()
    {
        static TBlockPool *const pool = new TBlockPool;
        return *pool;
    }

    // A kept mapping of at least `bytes` (a power of two; its size is returned in `bytes`) whose
    // first `dirty` bytes were written by its last table; nullptr when none is kept.
    void *Take(size_t &bytes, size_t &dirty)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FLastUse = Clock::now();
        for (size_t c = std::min<size_t>(Class(bytes) + 6, Classes - 1); c >= Class(bytes); --c) {
            std::vector<TBlock> &kept = FKept[c];
            if (kept.empty())
                continue;
            const TBlock block = kept.back();
            kept.pop_back();
            FBytes -= block.Dirty;
            bytes = size_t(1) << c;
            dirty = block.Dirty;
            return block.Data;
        }
        return nullptr;
    }

    // Keeps a mapping of `bytes` whose first `dirty` bytes were written, or unmaps it when the
    // pool is full of blocks as big or bigger (or has no memory left to note it).
    void Give(void *data, size_t bytes, size_t dirty) noexcept
    {
        std::vector<std::pair<void *, size_t>> unmap;  // mappings and their sizes
        bool kept = false;
        try {
            std::lock_guard<std::mutex> lock(FMutex);
            FLastUse = Clock::now();
            for (size_t c = 0; c < Class(bytes) && FBytes + dirty > KeepBytes; ++c)
                while (!FKept[c].empty() && FBytes + dirty > KeepBytes) {
                    unmap.emplace_back(FKept[c].back().Data, size_t(1) << c);
                    FBytes -= FKept[c].back().Dirty;
                    FKept[c].pop_back();
                }
            if (FBytes + dirty <= KeepBytes && StartReleaser()) {
                FKept[Class(bytes)].push_back({data, dirty});
                if (FBytes == 0)
                    FWake.notify_one();
                FBytes += dirty;
                kept = true;
            }
        } catch (...) {
        }
        if (!kept)
            ::munmap(data, bytes);
        for (const auto &[mapping, size] : unmap)
            ::munmap(mapping, size);
    }

    size_t KeptBytes()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FBytes;
    }

    // Unmaps every kept block and trims the heap.
    void ReleaseAll()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        ReleaseLocked(lock);
    }

    void SetIdleRelease(std::chrono::milliseconds idle)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FIdle = idle;
        FWake.notify_one();
    }

private:
    struct TBlock {
        void *Data;
        size_t Dirty;
    };
    static constexpr size_t Classes = 64;
    static size_t Class(size_t bytes) { return size_t(std::countr_zero(bytes)); }

    // Starts the helper thread once (under the lock); false when it cannot run, and then no block
    // is kept, as nothing would give it back. The thread is stopped and joined with the process's
    // static objects, so that it is not unmapping or trimming while the process ends (the leak
    // checker of the test builds stops every thread it finds at that point).
    bool StartReleaser()
    {
        if (!FReleaser) {
            try {
                FThread = std::thread(&TBlockPool::ReleaseWhenIdle, this);
                FReleaser = true;
            } catch (const std::system_error &) {
                return false;
            }
            struct TStopAtExit {
                ~TStopAtExit() { TBlockPool::Instance().StopReleaser(); }
            };
            static TStopAtExit stopAtExit;
        }
        return !FStopped;
    }

    void StopReleaser()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStopped = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }

    void ReleaseWhenIdle()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        for (;;) {
            if (FStopped)
                return;
            if (FBytes == 0) {
                FWake.wait(lock);
                continue;
            }
            const Clock::time_point due = FLastUse + FIdle;
            if (Clock::now() < due) {
                FWake.wait_until(lock, due);
                continue;
            }
            ReleaseLocked(lock);
        }
    }

    void ReleaseLocked(std::unique_lock<std::mutex> &lock)
    {
        std::vector<std::pair<void *, size_t>> unmap;
        try {
            for (size_t c = 0; c < Classes; ++c)
                for (const TBlock &b : FKept[c])
                    unmap.emplace_back(b.Data, size_t(1) << c);
        } catch (const std::bad_alloc &) {
            FLastUse = Clock::now();  // tried again at the next idle time
            return;
        }
        for (std::vector<TBlock> &kept : FKept)
            std::vector<TBlock>().swap(kept);
        FBytes = 0;
        lock.unlock();
        for (const auto &[mapping, size] : unmap)
            ::munmap(mapping, size);
        // The heap keeps the pages of freed tables' small arrays and texts; give the free ones back.
        ::malloc_trim(0);
        lock.lock();
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::vector<TBlock> FKept[Classes];
    size_t FBytes = 0;  // the dirty bytes of the blocks kept
    Clock::time_point FLastUse;
    std::chrono::milliseconds FIdle{10000};
    bool FReleaser = false;
    bool FStopped = false;  // the process is ending: no block is kept any more
    std::thread FThread;
};

// A growable array of plain values for the column storage. Small arrays live on the heap; from
// MapBytes on, an array is a private anonymous mapping of a power of two bytes. A new mapping
// comes from the blocks that dropped tables left (TBlockPool), or else from the kernel; a mapping
// of the kernel's grows with mremap, which never copies the values or touches their pages again,
// and its pages are committed only when written.
// A table filled row by row (a server answer, 40 columns growing in step) thus costs at most one
// page fault per page of data and no copies, where a vector would copy and fault every block twice.
// Growing leaves the new elements as they are, unless a value to fill them with is given: zero
// bytes in a new heap block or mapping, the last table's values in a block from the pool. The
// columns never read a value that their table did not write (a cell's null bit says whether it
// holds one), so growing the value arrays writes nothing.
// The mappings stay on 4 KB pages on purpose. A 2 MB huge page (MADV_HUGEPAGE) is only used for
// a block advised before its first write, and is committed whole: the column of an int or date
// field of 100,000 rows is under 1 MB, and a text pool that grows past 2 MB has its first block
// written already, so the advice saved almost no faults and added up to 2 MB a column. Measured
// on a 100,000 x 40 fill, it cost more kernel time and a third more memory, not less.
template <class T>
class TPodArray {
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr size_t MapBytes = size_t(64) << 10;

public:
    TPodArray() = default;
    ~TPodArray() { Free(); }
    TPodArray(TPodArray &&other) noexcept { swap(other); }
    TPodArray &operator=(TPodArray &&other) noexcept
    {
        TPodArray gone(std::move(other));
        swap(gone);
        return *this;
    }
    TPodArray(const TPodArray &) = delete;
    TPodArray &operator=(const TPodArray &) = delete;

    size_t size() const { return FSize; }
    T *data() { return FData; }
    const T *data() const { return FData; }
    T &operator[](size_t i) { return FData[i]; }
    const T &operator[](size_t i) const { return FData[i]; }

    void reserve(size_t n)
    {
        if (n > FCap)
            SetCapacity(n);
    }
    void resize(size_t n)
    {
        if (n > FCap)
            SetCapacity(std::max(n, FCap * 2));
        FSize = n;
    }
    void resize(size_t n, T value)
    {
        const size_t old = FSize;
        resize(n);
        for (size_t i = old; i < n; ++i)
            FData[i] = value;
    }
    void push_back(T value)
    {
        if (FSize == FCap)
            SetCapacity(std::max<size_t>(16, FCap * 2));
        FData[FSize++] = value;
    }
    void append(const T *values, size_t n)
    {
        if (n == 0)
            return;
        if (FSize + n > FCap)
            SetCapacity(std::max(FSize + n, FCap * 2));
        CopyShort(reinterpret_cast<char *>(FData + FSize), reinterpret_cast<const char *>(values), n * sizeof(T));
        FSize += n;
    }
    void swap(TPodArray &other) noexcept
    {
        std::swap(FData, other.FData);
        std::swap(FSize, other.FSize);
        std::swap(FCap, other.FCap);
        std::swap(FDirty, other.FDirty);
    }

private:
    // Most cells a load appends are a few dozen bytes: they are copied in place by two moves of a
    // fixed width that may overlap (neither reads nor writes outside the n bytes), without the
    // call into the library's copy, which costs more than the copy itself at these sizes.
    static void CopyShort(char *to, const char *from, size_t n)
    {
        const auto two = [&](auto width) {
            using W = decltype(width);
            W head, tail;
            std::memcpy(&head, from, sizeof(W));
            std::memcpy(&tail, from + n - sizeof(W), sizeof(W));
            std::memcpy(to, &head, sizeof(W));
            std::memcpy(to + n - sizeof(W), &tail, sizeof(W));
        };
        struct Pair {
            uint64_t A, B;
        };
        if (n > 32)
            std::memcpy(to, from, n);
        else if (n >= 16)
            two(Pair{});
        else if (n >= 8)
            two(uint64_t{});
        else if (n >= 4)
            two(uint32_t{});
        else
            for (size_t i = 0; i < n; ++i)
                to[i] = from[i];
    }

    bool Mapped() const { return FCap * sizeof(T) >= MapBytes; }

    void SetCapacity(size_t cap)
    {
        if (cap > SIZE_MAX / sizeof(T) / 4)
            throw std::bad_alloc();
        size_t bytes = cap * sizeof(T);
        void *p;
        if (bytes < MapBytes) {
            p = std::realloc(FData, bytes);
            if (!p)
                throw std::bad_alloc();
            std::memset(static_cast<T *>(p) + FCap, 0, (cap - FCap) * sizeof(T));
        } else {
            bytes = std::bit_ceil(bytes);
            size_t dirty = 0;
            p = TBlockPool::Instance().Take(bytes, dirty);
            cap = bytes / sizeof(T);
            if (p) {
                // The values so far move over; the rest holds what the block's last table wrote.
                if (FSize)
                    std::memcpy(p, FData, FSize * sizeof(T));
                Release();
                FDirty = dirty;
            } else if (Mapped()) {
                p = ::mremap(FData, FCap * sizeof(T), bytes, MREMAP_MAYMOVE);
                if (p == MAP_FAILED)
                    throw std::bad_alloc();
            } else {
                p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (p == MAP_FAILED)
                    throw std::bad_alloc();
                if (FSize)
                    std::memcpy(p, FData, FSize * sizeof(T));
                std::free(FData);
            }
        }
        FData = static_cast<T *>(p);
        FCap = cap;
    }

    // Gives the storage up: a mapping to the pool, with how much of it was ever written (beyond
    // that it reads as zero), heap memory back to the heap.
    void Release()
    {
        if (Mapped())
            TBlockPool::Instance().Give(FData, FCap * sizeof(T), std::max(FDirty, FSize * sizeof(T)));
        else
            std::free(FData);
        FDirty = 0;
    }

    void Free()
    {
        Release();
        FData = nullptr;
        FSize = FCap = 0;
    }

    T *FData = nullptr;
    size_t FSize = 0;
    size_t FCap = 0;
    size_t FDirty = 0;  // bytes of a pooled block that its last table wrote
};

// Julian day number of 1899-12-30, day 0 of the day numbers.
constexpr qint64 DayZero = 2415019;
constexpr double MsPerDay = 86400000.0;

enum class TKind : uint8_t { Int, Real, Bytes };

TKind KindOf(TFieldType t)
{
    switch (t) {
    case TFieldType::Int32:
    case TFieldType::Int64:
    case TFieldType::Boolean:
        return TKind::Int;
    case TFieldType::String:
    case TFieldType::Blob:
        return TKind::Bytes;
    default:
        return TKind::Real;
    }
}

bool IsNumeric(TFieldType t)
{
    switch (t) {
    case TFieldType::Int32:
    case TFieldType::Int64:
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::Bcd:
        return true;
    default:
        return false;
    }
}

// One column: its values in flat arrays of the narrowest exact width (int32 fields in 4 bytes,
// booleans in one), strings and blobs in one byte pool, nulls as bits.
struct TColumn {
    // The fields every cell write touches come first, so that the columns of a row being filled
    // stay in few cache lines.
    TFieldType Type;
    TKind Kind;
    TPodArray<uint64_t> Nulls;      // one bit per row, 1 = null
    TPodArray<int32_t> Ints32;      // Int32: the values
    TPodArray<int64_t> Ints;        // Int64: the values
    TPodArray<uint8_t> Flags;       // Boolean: 0 or 1
    TPodArray<double> Reals;        // Real: the values
    // Bytes: each cell's place in Pool, offset << 24 | length. A length of LongLen or more is
    // stored as LongLen, the length itself in the 4 bytes before the cell's bytes.
    TPodArray<uint64_t> Spans;
    TPodArray<char> Pool;           // Bytes: cell contents, UTF-8 for strings
    size_t Garbage = 0;             // Bytes: pool bytes no cell uses any more
    QString Name;
    QString Format;
    TNumberFormat Compiled;         // Format parsed, for numeric columns

    static constexpr uint32_t LongLen = 0xFFFFFF;
    static constexpr size_t MaxPool = size_t(1) << 40;

    bool IsNull(int row) const { return (Nulls[size_t(row) >> 6] >> (row & 63)) & 1; }
    void MarkSet(int row) { Nulls[size_t(row) >> 6] &= ~(uint64_t(1) << (row & 63)); }
    void MarkNull(int row) { Nulls[size_t(row) >> 6] |= uint64_t(1) << (row & 63); }

    // Int kind: the stored value.
    int64_t IntAt(int row) const
    {
        switch (Type) {
        case TFieldType::Int32:
            return Ints32[row];
        case TFieldType::Boolean:
            return Flags[row];
        default:
            return Ints[row];
        }
    }

    // Bytes kind: where a cell's bytes are and how many.
    size_t OffsetOf(int row) const { return size_t(Spans[row] >> 24); }
    const char *BytesAt(int row) const { return Pool.data() + OffsetOf(row); }
    size_t LengthOf(int row) const
    {
        const uint32_t len = uint32_t(Spans[row]) & LongLen;
        if (len < LongLen)
            return len;
        uint32_t longLen;
        std::memcpy(&longLen, BytesAt(row) - sizeof longLen, sizeof longLen);
        return longLen;
    }
    static uint64_t Span(size_t offset, size_t len) { return uint64_t(offset) << 24 | std::min<uint64_t>(len, LongLen); }
    // A cell's bytes at the end of a pool, behind the room for a long length; returns the span.
    uint64_t PutBytes(TPodArray<char> &pool, const char *data, size_t len) const
    {
        const uint32_t longLen = uint32_t(len);
        const size_t offset = pool.size() + (len >= LongLen ? sizeof longLen : 0);
        if (len > UINT32_MAX || offset + len > MaxPool)
            TooBig();
        if (len >= LongLen)
            pool.append(reinterpret_cast<const char *>(&longLen), sizeof longLen);
        pool.append(data, len);
        return Span(offset, len);
    }
    void AppendBytes(int row, const char *data, size_t len) { Spans[row] = PutBytes(Pool, data, len); }
    [[noreturn]] void TooBig() const;

    void Resize(int rows)
    {
        switch (Type) {
        case TFieldType::Int32:
            Ints32.resize(rows);
            break;
        case TFieldType::Int64:
            Ints.resize(rows);
            break;
        case TFieldType::Boolean:
            Flags.resize(rows);
            break;
        case TFieldType::String:
        case TFieldType::Blob:
            Spans.resize(rows);
            break;
        default:
            Reals.resize(rows);
        }
        Nulls.resize((size_t(rows) + 63) / 64, ~uint64_t(0));
    }
};

const char *const TypeNames[] = {"int32", "int64",   "float",   "currency", "bcd",
                                 "string", "boolean", "date",    "datetime", "blob"};

[[noreturn]] Q_DECL_COLD_FUNCTION void Fail(const QString &message) { throw EDatabaseError(message); }

void TColumn::TooBig() const { Fail(QStringLiteral("'%1' alanının değeri çok büyük").arg(Name)); }

[[noreturn]] Q_DECL_COLD_FUNCTION void BadValue(const TColumn &c, const QString &text)
{
    Fail(QStringLiteral("'%1' değeri '%2' alanı için geçerli değil").arg(text, c.Name));
}

void SplitDayNumber(double n, qint64 &days, int &ms)
{
    double whole;
    const double frac = std::modf(n, &whole);
    days = qint64(whole);
    ms = int(std::llround(std::fabs(frac) * MsPerDay));
    if (ms >= int(MsPerDay)) {
        if (n >= 0) {
            ++days;
            ms = 0;
        } else {
            ms = int(MsPerDay) - 1;
        }
    }
}

// Day numbers beyond this are not dates (9999-12-31 is 2958465).
bool DayNumberInRange(double n) { return std::isfinite(n) && std::fabs(n) < 1e8; }

bool ParseBool(QStringView text, bool &value)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t == u"0" || t.compare(u"false", Qt::CaseInsensitive) == 0)
        value = false;
    else if (t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0)
        value = true;
    else
        return false;
    return true;
}

// A number typed as text: C form first ("1234.5"), then the user's locale ("1.234,5").
bool ParseDouble(QStringView text, double &value)
{
    const QStringView t = text.trimmed();
    bool ok = false;
    value = t.toDouble(&ok);
    if (!ok)
        value = QLocale().toDouble(t, &ok);
    return ok;
}

// The value a Locate on an integer or boolean column looks for; false when none can match.
bool IntKey(TFieldType type, const QVariant &value, int64_t &key)
{
    const int id = value.metaType().id();
    if (type == TFieldType::Boolean) {
        bool b = false;
        if (id == QMetaType::QString) {
            if (!ParseBool(value.toString(), b))
                return false;
        } else {
            b = value.toDouble() != 0;
        }
        key = b;
        return true;
    }
    bool ok = false;
    if (id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::QString) {
        double v;
        if (id == QMetaType::QString) {
            key = QStringView(value.toString()).trimmed().toLongLong(&ok);
            if (ok)
                return true;
            if (!ParseDouble(value.toString(), v))
                return false;
        } else {
            v = value.toDouble();
        }
        if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0) || v != std::trunc(v))
            return false;
        key = int64_t(v);
        return true;
    }
    key = value.toLongLong(&ok);
    return ok;
}

bool RealKey(const QVariant &value, double &key)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        key = DateToDayNumber(value.toDate());
        return true;
    case QMetaType::QDateTime:
        key = DateTimeToDayNumber(value.toDateTime());
        return true;
    case QMetaType::QString:
        return ParseDouble(value.toString(), key);
    default: {
        bool ok = false;
        key = value.toDouble(&ok);
        return ok;
    }
    }
}

QString PlainNumber(double v) { return GeneralFloatText(v, u"."); }

[[noreturn]] Q_DECL_COLD_FUNCTION void OutOfRange(const TColumn &c, int64_t v) { BadValue(c, QString::number(v)); }
[[noreturn]] Q_DECL_COLD_FUNCTION void NotWhole(const TColumn &c, double v) { BadValue(c, PlainNumber(v)); }

[[noreturn]] Q_DECL_COLD_FUNCTION void BadColumn(int col) { Fail(QStringLiteral("Geçersiz alan numarası: %1").arg(col)); }
[[noreturn]] Q_DECL_COLD_FUNCTION void BadRow(int row) { Fail(QStringLiteral("Geçersiz kayıt numarası: %1").arg(row + 1)); }

QString IsoText(TFieldType type, double n)
{
    if (type == TFieldType::Date)
        return DayNumberToDate(n).toString(Qt::ISODate);
    const QDateTime dt = DayNumberToDateTime(n);
    return dt.toString(dt.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
}

// The short date as Turkish desktops show it, dd.MM.yyyy: the locale's short format with the
// day and the month always in two digits, so that the dates of a column line up.
QString ShortDateText(const QDate &date)
{
    static const QRegularExpression single(QStringLiteral("(?<![dM])([dM])(?![dM])"));
    const QLocale locale;
    return locale.toString(date, locale.dateFormat(QLocale::ShortFormat).replace(single, QStringLiteral("\\1\\1")));
}

}  // namespace

const char *FieldTypeName(TFieldType t) { return TypeNames[int(t)]; }

size_t KeptTableBytes() { return TBlockPool::Instance().KeptBytes(); }
void ReleaseKeptTableMemory() { TBlockPool::Instance().ReleaseAll(); }
void SetKeptTableIdleRelease(std::chrono::milliseconds idle) { TBlockPool::Instance().SetIdleRelease(idle); }

TFieldType FieldTypeFromName(QStringView name)
{
    for (int i = 0; i < int(std::size(TypeNames)); ++i)
        if (name.compare(QLatin1String(TypeNames[i]), Qt::CaseInsensitive) == 0)
            return TFieldType(i);
    Fail(QStringLiteral("Bilinmeyen alan türü: '%1'").arg(name));
}

double DateToDayNumber(QDate date) { return date.isValid() ? double(date.toJulianDay() - DayZero) : 0.0; }

double DateTimeToDayNumber(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const double days = DateToDayNumber(dateTime.date());
    const double frac = dateTime.time().msecsSinceStartOfDay() / MsPerDay;
    return days >= 0 ? days + frac : days - frac;
}

QDate DayNumberToDate(double dayNumber)
{
    if (!DayNumberInRange(dayNumber))
        return {};
    qint64 days;
    int ms;
    SplitDayNumber(dayNumber, days, ms);
    return QDate::fromJulianDay(DayZero + days);
}

QDateTime DayNumberToDateTime(double dayNumber)
{
    if (!DayNumberInRange(dayNumber))
        return {};
    qint64 days;
    int ms;
    SplitDayNumber(dayNumber, days, ms);
    return QDateTime(QDate::fromJulianDay(DayZero + days), QTime::fromMSecsSinceStartOfDay(ms));
}

QString FormatFloat(const QString &pattern, double value) { return TNumberFormat(pattern).Format(value); }

struct TClientDataSet::Impl {
    std::vector<TColumn> Cols;
    int Rows = 0;
    // Rows the columns hold room for. The cells of rows beyond Rows are already null, so
    // appending a row only counts it.
    int Capacity = 0;
    bool Active = false;
    int Pos = 0;        // 0..Rows; Rows = past the last row
    bool AtBof = true;

    const TColumn &Col(int col) const
    {
        if (size_t(unsigned(col)) >= Cols.size()) [[unlikely]]
            BadColumn(col);
        return Cols[col];
    }
    TColumn &Col(int col) { return const_cast<TColumn &>(std::as_const(*this).Col(col)); }
    const TColumn &Cell(int row, int col) const
    {
        if (unsigned(row) >= unsigned(Rows)) [[unlikely]]
            BadRow(row);
        return Col(col);
    }
    TColumn &Cell(int row, int col) { return const_cast<TColumn &>(std::as_const(*this).Cell(row, col)); }

    void Grow(int rows)
    {
        for (TColumn &c : Cols)
            c.Resize(rows);
        Capacity = rows;
    }

    // The row that field reads and writes use: the cursor's, or the last row once past the end.
    int FieldRow() const { return Rows == 0 ? -1 : std::min(Pos, Rows - 1); }

    static void StoreBytes(TColumn &c, int row, const char *data, size_t len)
    {
        if (len > UINT32_MAX)
            c.TooBig();
        if (c.IsNull(row)) {
            // A cell filled for the first time, as in every load: its text goes at the pool's end.
            c.AppendBytes(row, data, len);
            c.MarkSet(row);
            return;
        }
        const size_t old = c.LengthOf(row);
        if (len <= old && (len >= TColumn::LongLen) == (old >= TColumn::LongLen)) {
            // Fits where the old value was (a long length keeps its place before the bytes).
            char *at = c.Pool.data() + c.OffsetOf(row);
            if (len)
                std::memmove(at, data, len);
            if (len >= TColumn::LongLen) {
                const uint32_t longLen = uint32_t(len);
                std::memcpy(at - sizeof longLen, &longLen, sizeof longLen);
            }
            c.Spans[row] = TColumn::Span(c.OffsetOf(row), len);
            c.Garbage += old - len;
        } else {
            c.Garbage += old;
            c.MarkNull(row);
            if (c.Garbage > (size_t(1) << 20) && c.Garbage > c.Pool.size() / 2)
                Compact(c);
            c.AppendBytes(row, data, len);
        }
        c.MarkSet(row);
    }

    static void Compact(TColumn &c)
    {
        TPodArray<char> pool;
        pool.reserve(c.Pool.size() - c.Garbage);
        const int rows = int(c.Spans.size());
        for (int r = 0; r < rows; ++r)
            if (!c.IsNull(r))
                c.Spans[r] = c.PutBytes(pool, c.BytesAt(r), c.LengthOf(r));
        c.Pool.swap(pool);
        c.Garbage = 0;
    }

    void StoreText(TColumn &c, int row, QStringView text)
    {
        switch (c.Kind) {
        case TKind::Bytes: {
            const QByteArray utf8 = text.toUtf8();
            StoreBytes(c, row, utf8.constData(), size_t(utf8.size()));
            return;
        }
        case TKind::Int: {
            if (c.Type == TFieldType::Boolean) {
                bool b;
                if (!ParseBool(text, b))
                    BadValue(c, text.toString());
                c.Flags[row] = b;
                c.MarkSet(row);
                return;
            }
            bool ok = false;
            const qlonglong v = text.trimmed().toLongLong(&ok);
            if (!ok)
                BadValue(c, text.toString());
            StoreInt(c, row, v);
            return;
        }
        case TKind::Real: {
            if (c.Type == TFieldType::Date || c.Type == TFieldType::DateTime) {
                const QDateTime dt = QDateTime::fromString(text.trimmed().toString(), Qt::ISODateWithMs);
                if (dt.isValid()) {
                    StoreReal(c, row, DateTimeToDayNumber(dt));
                    return;
                }
                const QDate date = QDate::fromString(text.trimmed().toString(), Qt::ISODate);
                if (date.isValid()) {
                    StoreReal(c, row, DateToDayNumber(date));
                    return;
                }
            }
            double v;
            if (!ParseDouble(text, v))
                BadValue(c, text.toString());
            StoreReal(c, row, v);
            return;
        }
        }
    }

    static void StoreInt(TColumn &c, int row, int64_t v)
    {
        switch (c.Type) {
        case TFieldType::Int32:
            if (v < INT32_MIN || v > INT32_MAX) [[unlikely]]
                OutOfRange(c, v);
            c.Ints32[row] = int32_t(v);
            break;
        case TFieldType::Boolean:
            c.Flags[row] = v != 0;
            break;
        default:
            c.Ints[row] = v;
        }
        c.MarkSet(row);
    }

    static void StoreReal(TColumn &c, int row, double v)
    {
        c.Reals[row] = v;
        c.MarkSet(row);
    }

    int64_t ReadInt(const TColumn &c, int row) const
    {
        if (c.IsNull(row))
            return 0;
        switch (c.Kind) {
        case TKind::Int:
            return c.IntAt(row);
        case TKind::Real: {
            const double v = std::trunc(c.Reals[row]);
            if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
                BadValue(c, PlainNumber(c.Reals[row]));
            return int64_t(v);
        }
        case TKind::Bytes:
            break;
        }
        const QString text = ReadString(c, row);
        bool ok = false;
        const qlonglong v = QStringView(text).trimmed().toLongLong(&ok);
        if (!ok)
            Fail(QStringLiteral("'%1' geçerli bir tam sayı değil").arg(text));
        return v;
    }

    double ReadDouble(const TColumn &c, int row) const
    {
        if (c.IsNull(row))
            return 0.0;
        switch (c.Kind) {
        case TKind::Int:
            return double(c.IntAt(row));
        case TKind::Real:
            return c.Reals[row];
        case TKind::Bytes:
            break;
        }
        const QString text = ReadString(c, row);
        double v;
        if (!ParseDouble(text, v))
            Fail(QStringLiteral("'%1' geçerli bir sayı değil").arg(text));
        return v;
    }

    bool ReadBool(const TColumn &c, int row) const
    {
        if (c.IsNull(row))
            return false;
        switch (c.Kind) {
        case TKind::Int:
            return c.IntAt(row) != 0;
        case TKind::Real:
            return c.Reals[row] != 0;
        case TKind::Bytes:
            break;
        }
        const QString text = ReadString(c, row);
        bool b;
        if (!ParseBool(text, b))
            Fail(QStringLiteral("'%1' geçerli bir mantıksal değer değil").arg(text));
        return b;
    }

    static QString ReadString(const TColumn &c, int row)
    {
        if (c.IsNull(row))
            return {};
        switch (c.Kind) {
        case TKind::Bytes:
            return QString::fromUtf8(c.BytesAt(row), qsizetype(c.LengthOf(row)));
        case TKind::Int:
            if (c.Type == TFieldType::Boolean)
                return c.Flags[row] ? QStringLiteral("True") : QStringLiteral("False");
            return QString::number(c.IntAt(row));
        case TKind::Real:
            if (c.Type == TFieldType::Date || c.Type == TFieldType::DateTime)
                return IsoText(c.Type, c.Reals[row]);
            return PlainNumber(c.Reals[row]);
        }
        return {};
    }

    static QByteArray ReadBytes(const TColumn &c, int row)
    {
        if (c.Kind == TKind::Bytes)
            return c.IsNull(row) ? QByteArray() : QByteArray(c.BytesAt(row), qsizetype(c.LengthOf(row)));
        return ReadString(c, row).toUtf8();
    }

    static QVariant ReadValue(const TColumn &c, int row)
    {
        if (c.IsNull(row))
            return {};
        switch (c.Type) {
        case TFieldType::Int32:
            return QVariant(int(c.Ints32[row]));
        case TFieldType::Int64:
            return QVariant(qlonglong(c.Ints[row]));
        case TFieldType::Boolean:
            return QVariant(c.Flags[row] != 0);
        case TFieldType::Float:
        case TFieldType::Currency:
        case TFieldType::Bcd:
            return QVariant(c.Reals[row]);
        case TFieldType::Date:
            return QVariant(DayNumberToDate(c.Reals[row]));
        case TFieldType::DateTime:
            return QVariant(DayNumberToDateTime(c.Reals[row]));
        case TFieldType::String:
            return QVariant(ReadString(c, row));
        case TFieldType::Blob:
            return QVariant(ReadBytes(c, row));
        }
        return {};
    }

    static QString ReadDisplay(const TColumn &c, int row)
    {
        if (c.IsNull(row))
            return {};
        switch (c.Type) {
        case TFieldType::Int32:
        case TFieldType::Int64:
            return c.Compiled.IsEmpty() ? QString::number(c.IntAt(row)) : c.Compiled.Format(double(c.IntAt(row)));
        case TFieldType::Float:
        case TFieldType::Currency:
        case TFieldType::Bcd:
            return c.Compiled.Format(c.Reals[row]);
        case TFieldType::Date: {
            const QDate date = DayNumberToDate(c.Reals[row]);
            return c.Format.isEmpty() ? ShortDateText(date) : QLocale().toString(date, c.Format);
        }
        case TFieldType::DateTime: {
            // Without a format the short date, followed by the time when it is not midnight.
            const QDateTime dt = DayNumberToDateTime(c.Reals[row]);
            if (!c.Format.isEmpty())
                return QLocale().toString(dt, c.Format);
            QString text = ShortDateText(dt.date());
            if (dt.time().msecsSinceStartOfDay() != 0)
                text += QLatin1Char(' ') + QLocale().toString(dt.time(), QStringLiteral("HH:mm:ss"));
            return text;
        }
        case TFieldType::Boolean:
        case TFieldType::String:
            return ReadString(c, row);
        case TFieldType::Blob:
            return QStringLiteral("(BLOB)");
        }
        return {};
    }
};

// ---------------------------------------------------------------------------------------------
// TClientDataSet

TClientDataSet::TClientDataSet() : d(std::make_unique<Impl>()) {}
TClientDataSet::~TClientDataSet() = default;
TClientDataSet::TClientDataSet(TClientDataSet &&other) noexcept
    : d(std::exchange(other.d, std::make_unique<Impl>()))
{
}
TClientDataSet &TClientDataSet::operator=(TClientDataSet &&other) noexcept
{
    std::swap(d, other.d);
    return *this;
}

int TClientDataSet::AddColumn(const QString &name, TFieldType type)
{
    TColumn c;
    c.Name = name;
    c.Type = type;
    c.Kind = KindOf(type);
    c.Resize(d->Capacity);
    d->Cols.push_back(std::move(c));
    return int(d->Cols.size()) - 1;
}

int TClientDataSet::ColumnCount() const { return int(d->Cols.size()); }
const QString &TClientDataSet::ColumnName(int col) const { return d->Col(col).Name; }
TFieldType TClientDataSet::ColumnType(int col) const { return d->Col(col).Type; }

int TClientDataSet::ColumnIndex(QStringView name) const
{
    for (size_t i = 0; i < d->Cols.size(); ++i)
        if (name.compare(d->Cols[i].Name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TClientDataSet::Reserve(int rows)
{
    if (rows <= d->Capacity)
        return;
    for (TColumn &c : d->Cols) {
        // The text of the rows so far foretells the pool that the rest will need.
        if (c.Kind == TKind::Bytes && d->Rows > 0)
            c.Pool.reserve(c.Pool.size() / size_t(d->Rows) * size_t(rows));
    }
    d->Grow(rows);
}

void TClientDataSet::Open()
{
    if (d->Active)
        return;
    d->Active = true;
    First();
}

void TClientDataSet::Close() { d->Active = false; }
bool TClientDataSet::Active() const { return d->Active; }

void TClientDataSet::EmptyDataSet()
{
    for (TColumn &c : d->Cols) {
        c.Ints32 = {};
        c.Ints = {};
        c.Flags = {};
        c.Reals = {};
        c.Spans = {};
        c.Pool = {};
        c.Nulls = {};
        c.Garbage = 0;
    }
    d->Rows = 0;
    d->Capacity = 0;
    d->Pos = 0;
    d->AtBof = true;
}

void TClientDataSet::Clear()
{
    d->Cols.clear();
    d->Rows = 0;
    d->Capacity = 0;
    d->Pos = 0;
    d->AtBof = true;
    d->Active = false;
}

int TClientDataSet::AppendRow()
{
    if (d->Rows == INT_MAX)
        Fail(QStringLiteral("Veri kümesi dolu"));
    if (d->Rows == d->Capacity)
        d->Grow(d->Capacity < 64 ? 64 : int(std::min<int64_t>(int64_t(d->Capacity) * 2, INT_MAX)));
    return d->Rows++;
}

void TClientDataSet::SetNull(int row, int col)
{
    TColumn &c = d->Cell(row, col);
    if (c.Kind == TKind::Bytes && !c.IsNull(row))
        c.Garbage += c.LengthOf(row);
    c.MarkNull(row);
}

// The setters the loads call for every cell: one check of the row and column, one switch on the
// column's type, the store and the null bit.
void TClientDataSet::SetInt(int row, int col, int64_t v)
{
    TColumn &c = d->Cell(row, col);
    switch (c.Type) {
    case TFieldType::Int32:
    case TFieldType::Int64:
    case TFieldType::Boolean:
        Impl::StoreInt(c, row, v);
        return;
    case TFieldType::String:
    case TFieldType::Blob:
        d->StoreText(c, row, QString::number(v));
        return;
    default:
        Impl::StoreReal(c, row, double(v));
    }
}

void TClientDataSet::SetDouble(int row, int col, double v)
{
    TColumn &c = d->Cell(row, col);
    switch (c.Kind) {
    case TKind::Real:
        Impl::StoreReal(c, row, v);
        return;
    case TKind::Int:
        // A whole number sent as a floating-point value is accepted; a fraction is not.
        if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0) || v != std::trunc(v))
            NotWhole(c, v);
        Impl::StoreInt(c, row, int64_t(v));
        return;
    case TKind::Bytes:
        d->StoreText(c, row, PlainNumber(v));
        return;
    }
}

void TClientDataSet::SetBool(int row, int col, bool v)
{
    TColumn &c = d->Cell(row, col);
    switch (c.Kind) {
    case TKind::Int:
        Impl::StoreInt(c, row, v ? 1 : 0);
        return;
    case TKind::Real:
        Impl::StoreReal(c, row, v ? 1.0 : 0.0);
        return;
    case TKind::Bytes:
        d->StoreText(c, row, v ? u"True" : u"False");
        return;
    }
}

void TClientDataSet::SetString(int row, int col, QStringView v)
{
    d->StoreText(d->Cell(row, col), row, v);
}

void TClientDataSet::SetStringUtf8(int row, int col, const char *utf8, qsizetype len)
{
    TColumn &c = d->Cell(row, col);
    if (c.Kind == TKind::Bytes)
        Impl::StoreBytes(c, row, utf8, size_t(std::max<qsizetype>(len, 0)));
    else
        d->StoreText(c, row, QString::fromUtf8(utf8, len));
}

void TClientDataSet::SetBlob(int row, int col, const QByteArray &v)
{
    TColumn &c = d->Cell(row, col);
    if (c.Kind == TKind::Bytes)
        Impl::StoreBytes(c, row, v.constData(), size_t(v.size()));
    else
        d->StoreText(c, row, QString::fromUtf8(v));
}

void TClientDataSet::SetValue(int row, int col, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        SetNull(row, col);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        SetBool(row, col, v.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        SetInt(row, col, v.toLongLong());
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(INT64_MAX))
            BadValue(d->Cell(row, col), v.toString());
        SetInt(row, col, qlonglong(u));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        SetDouble(row, col, v.toDouble());
        return;
    case QMetaType::QDate:
        SetDouble(row, col, DateToDayNumber(v.toDate()));
        return;
    case QMetaType::QDateTime:
        SetDouble(row, col, DateTimeToDayNumber(v.toDateTime()));
        return;
    case QMetaType::QByteArray:
        SetBlob(row, col, v.toByteArray());
        return;
    default:
        SetString(row, col, v.toString());
    }
}

int TClientDataSet::RecordCount() const { return d->Rows; }
bool TClientDataSet::IsNull(int row, int col) const { return d->Cell(row, col).IsNull(row); }
int64_t TClientDataSet::GetInt(int row, int col) const { return d->ReadInt(d->Cell(row, col), row); }
double TClientDataSet::GetDouble(int row, int col) const { return d->ReadDouble(d->Cell(row, col), row); }
bool TClientDataSet::GetBool(int row, int col) const { return d->ReadBool(d->Cell(row, col), row); }
QString TClientDataSet::GetString(int row, int col) const { return Impl::ReadString(d->Cell(row, col), row); }
QByteArray TClientDataSet::GetBlob(int row, int col) const { return Impl::ReadBytes(d->Cell(row, col), row); }
QVariant TClientDataSet::GetValue(int row, int col) const { return Impl::ReadValue(d->Cell(row, col), row); }

QByteArrayView TClientDataSet::BytesView(int row, int col) const
{
    const TColumn &c = d->Cell(row, col);
    if (c.Kind != TKind::Bytes || c.IsNull(row))
        return {};
    return QByteArrayView(c.BytesAt(row), qsizetype(c.LengthOf(row)));
}
QString TClientDataSet::DisplayText(int row, int col) const
{
    return Impl::ReadDisplay(d->Cell(row, col), row);
}

void TClientDataSet::First()
{
    d->Pos = 0;
    d->AtBof = true;
}

void TClientDataSet::Next()
{
    if (d->Pos < d->Rows) {
        ++d->Pos;
        d->AtBof = false;
    }
}

void TClientDataSet::Prior()
{
    if (d->Pos > 0) {
        --d->Pos;
        d->AtBof = false;
    } else {
        d->AtBof = true;
    }
}

void TClientDataSet::Last()
{
    d->Pos = std::max(d->Rows - 1, 0);
    d->AtBof = d->Rows == 0;
}

bool TClientDataSet::Eof() const { return d->Pos >= d->Rows; }
bool TClientDataSet::Bof() const { return d->AtBof || d->Rows == 0; }
int TClientDataSet::RecNo() const { return d->FieldRow() + 1; }

void TClientDataSet::SetRecNo(int recNo)
{
    if (d->Rows == 0)
        return;
    d->Pos = std::clamp(recNo, 1, d->Rows) - 1;
    d->AtBof = false;
}

int TClientDataSet::CurrentRow() const { return d->Pos < d->Rows ? d->Pos : -1; }

TField TClientDataSet::FieldByName(QStringView name)
{
    const int col = ColumnIndex(name);
    if (col < 0)
        Fail(QStringLiteral("'%1' alanı bulunamadı").arg(name));
    return TField(this, col);
}

TField TClientDataSet::Fields(int col)
{
    d->Col(col);  // range check
    return TField(this, col);
}

bool TClientDataSet::Locate(QStringView field, const QVariant &value)
{
    const TColumn &c = d->Col(FieldByName(field).Index());
    const int rows = d->Rows;
    int found = -1;
    if (!value.isValid() || value.isNull()) {
        for (int r = 0; r < rows && found < 0; ++r)
            if (c.IsNull(r))
                found = r;
    } else if (c.Kind == TKind::Bytes) {
        const QByteArray want = c.Type == TFieldType::Blob && value.metaType().id() == QMetaType::QByteArray
                                    ? value.toByteArray()
                                    : value.toString().toUtf8();
        const size_t len = size_t(want.size());
        for (int r = 0; r < rows && found < 0; ++r)
            if (!c.IsNull(r) && c.LengthOf(r) == len && std::memcmp(c.BytesAt(r), want.constData(), len) == 0)
                found = r;
    } else if (c.Kind == TKind::Int) {
        int64_t want;
        if (!IntKey(c.Type, value, want))
            return false;
        for (int r = 0; r < rows && found < 0; ++r)
            if (!c.IsNull(r) && c.IntAt(r) == want)
                found = r;
    } else {
        double want;
        if (!RealKey(value, want))
            return false;
        for (int r = 0; r < rows && found < 0; ++r)
            if (!c.IsNull(r) && c.Reals[r] == want)
                found = r;
    }
    if (found < 0)
        return false;
    d->Pos = found;
    d->AtBof = false;
    return true;
}

void TClientDataSet::SetDisplayFormat(int col, const QString &fmt)
{
    TColumn &c = d->Col(col);
    c.Format = fmt;
    c.Compiled = IsNumeric(c.Type) ? TNumberFormat(fmt) : TNumberFormat();
}

QString TClientDataSet::DisplayFormat(int col) const { return d->Col(col).Format; }

// ---------------------------------------------------------------------------------------------
// TField

namespace {
// Fields read the cursor's row (the last row once past the end); -1 when there are no rows.
int ReadRowOf(const TClientDataSet *ds) { return ds->RecNo() - 1; }

int WriteRowOf(const TClientDataSet *ds)
{
    const int row = ReadRowOf(ds);
    if (row < 0)
        Fail(QStringLiteral("Veri kümesinde kayıt yok"));
    return row;
}
}  // namespace

const QString &TField::FieldName() const { return FDataSet->ColumnName(FColumn); }
TFieldType TField::DataType() const { return FDataSet->ColumnType(FColumn); }

bool TField::IsNull() const
{
    const int row = ReadRowOf(FDataSet);
    return row < 0 || FDataSet->IsNull(row, FColumn);
}

int32_t TField::AsInteger() const
{
    const int64_t v = AsLargeInt();
    if (v < INT32_MIN || v > INT32_MAX)
        Fail(QStringLiteral("%1 değeri '%2' alanında tam sayı sınırlarının dışında").arg(v).arg(FieldName()));
    return int32_t(v);
}

int64_t TField::AsLargeInt() const
{
    const int row = ReadRowOf(FDataSet);
    return row < 0 ? 0 : FDataSet->GetInt(row, FColumn);
}

double TField::AsFloat() const
{
    const int row = ReadRowOf(FDataSet);
    return row < 0 ? 0.0 : FDataSet->GetDouble(row, FColumn);
}

QString TField::AsString() const
{
    const int row = ReadRowOf(FDataSet);
    return row < 0 ? QString() : FDataSet->GetString(row, FColumn);
}

bool TField::AsBoolean() const
{
    const int row = ReadRowOf(FDataSet);
    return row >= 0 && FDataSet->GetBool(row, FColumn);
}

QByteArray TField::AsBytes() const
{
    const int row = ReadRowOf(FDataSet);
    return row < 0 ? QByteArray() : FDataSet->GetBlob(row, FColumn);
}

QVariant TField::Value() const
{
    const int row = ReadRowOf(FDataSet);
    return row < 0 ? QVariant() : FDataSet->GetValue(row, FColumn);
}

QString TField::DisplayText() const
{
    const int row = ReadRowOf(FDataSet);
    return row < 0 ? QString() : FDataSet->DisplayText(row, FColumn);
}

void TField::SetAsInteger(int64_t v) { FDataSet->SetInt(WriteRowOf(FDataSet), FColumn, v); }
void TField::SetAsFloat(double v) { FDataSet->SetDouble(WriteRowOf(FDataSet), FColumn, v); }
void TField::SetAsString(const QString &v) { FDataSet->SetString(WriteRowOf(FDataSet), FColumn, v); }
void TField::SetAsBoolean(bool v) { FDataSet->SetBool(WriteRowOf(FDataSet), FColumn, v); }
void TField::Clear() { FDataSet->SetNull(WriteRowOf(FDataSet), FColumn); }
QString TField::DisplayFormat() const { return FDataSet->DisplayFormat(FColumn); }
void TField::SetDisplayFormat(const QString &fmt) { FDataSet->SetDisplayFormat(FColumn, fmt); }
