/*
 * Reads a JSON answer shaped as result → table → columns (name, type) and rows (arrays of cells)
 * with simdjson's on-demand parser, and reports the build flags and simdjson kernels in use.
 * CopyCells walks the first table into per-column vectors of strings or doubles and only counts
 * cells. ColumnDecoder decodes the same shape into typed column buffers with a null bitmap per
 * column and one text arena per column. It keeps its parser, and in kept mode its buffers, from
 * one Decode to the next. Both paths return -1 on any simdjson error or unexpected shape, and
 * values read after Decode stay valid until the next Decode.
 */
#include "simdjson_columns.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#ifndef TOLVAR_SIMDJSON_FLAGS
// Reported by Flags() when the build defines no flags string.
#define TOLVAR_SIMDJSON_FLAGS "(none)"
#endif

namespace simdjson_ref {

const char *Flags() { return TOLVAR_SIMDJSON_FLAGS; }

// The on-demand front end is inlined into this unit: its kernel is the one this unit's flags
// allow (simdjson::builtin_implementation() would name the shared library's instead).
const char *BuiltinKernel() { return SIMDJSON_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION); }

const char *ActiveKernel()
{
    // Static, so the name is looked up once and the returned pointer stays valid for the rest of
    // the program.
    static const std::string name = simdjson::get_active_implementation()->name();
    return name.c_str();
}

namespace {

using namespace simdjson;

// The view tells simdjson that size bytes are JSON and size + Padding bytes are readable, so the
// caller's frame must really have Padding readable bytes past its end.
padded_string_view View(const char *frame, size_t size) { return padded_string_view(frame, size, size + Padding); }

}  // namespace

// Reads only the first element of result. freshParser picks a parser built for this call over a
// static one reused across calls. keep false still decodes every cell but stores nothing. Returns
// the cell count, nulls included, or -1.
long long CopyCells(const char *frame, size_t size, bool keep, bool freshParser)
{
    static ondemand::parser kept;
    ondemand::parser fresh;
    ondemand::parser &parser = freshParser ? fresh : kept;
    try {
        ondemand::document doc = parser.iterate(View(frame, size));
        ondemand::array result = doc["result"].get_array();
        long long cells = 0;
        for (auto first : result) {
            ondemand::object table = first.get_object()["table"].get_object();
            std::vector<std::string> names;
            for (auto col : table["columns"].get_array()) {
                ondemand::object c = col.get_object();
                // Copied into a std::string because the view points into the parser's string
                // buffer, which the next iterate reuses.
                names.emplace_back(std::string_view(c["name"].get_string()));
                std::string_view type = c["type"].get_string();
                (void)type;
            }
            const size_t cols = names.size();
            std::vector<std::vector<std::string>> strings(cols);
            std::vector<std::vector<double>> numbers(cols);
            for (auto row : table["rows"].get_array()) {
                size_t c = 0;
                for (auto cell : row.get_array()) {
                    // A row with more cells than columns fails; a shorter row is accepted here.
                    if (c >= cols)
                        return -1;
                    switch (cell.type()) {
                    case ondemand::json_type::string: {
                        const std::string_view v = cell.get_string();
                        if (keep)
                            strings[c].emplace_back(v);
                        break;
                    }
                    case ondemand::json_type::number: {
                        const double v = cell.get_double();
                        if (keep)
                            numbers[c].push_back(v);
                        break;
                    }
                    case ondemand::json_type::boolean: {
                        // Booleans go into the numeric vector as 1.0 or 0.0.
                        const double v = bool(cell.get_bool()) ? 1.0 : 0.0;
                        if (keep)
                            numbers[c].push_back(v);
                        break;
                    }
                    case ondemand::json_type::null:
                        (void)cell.is_null();
                        break;
                    default:
                        return -1;
                    }
                    ++c;
                    ++cells;
                }
            }
            // Stops after the first table.
            break;
        }
        return cells;
    } catch (const simdjson_error &) {
        return -1;
    }
}

namespace {

// A growable array of plain values that never initialises what it has not been given, and keeps
// its memory when cleared.
template <class T>
class Buf {
public:
    Buf() = default;
    ~Buf() { std::free(FData); }
    Buf(const Buf &) = delete;
    Buf &operator=(const Buf &) = delete;
    // The source is left empty, so its destructor frees a null pointer and the memory has one
    // owner.
    Buf(Buf &&o) noexcept : FData(o.FData), FSize(o.FSize), FCap(o.FCap) { o.FData = nullptr, o.FSize = o.FCap = 0; }

    size_t size() const { return FSize; }
    const T &operator[](size_t i) const { return FData[i]; }
    T &operator[](size_t i) { return FData[i]; }
    // Capacity is kept, so refilling to the same size allocates nothing.
    void clear() { FSize = 0; }
    void reserve(size_t n)
    {
        if (n > FCap)
            Grow(n);
    }
    void push(T v)
    {
        if (FSize == FCap) [[unlikely]]
            Grow(FCap ? FCap * 2 : 16);
        FData[FSize++] = v;
    }
    // One more element that is never read (the value array's place of a null cell).
    void skip()
    {
        if (FSize == FCap) [[unlikely]]
            Grow(FCap ? FCap * 2 : 16);
        ++FSize;
    }
    void append(const char *p, size_t n)
    {
        if (FSize + n > FCap) [[unlikely]]
            Grow(std::max(FSize + n, FCap * 2));
        std::memcpy(FData + FSize, p, n);
        FSize += n;
    }

private:
    void Grow(size_t cap)
    {
        // realloc moves raw bytes, so T must be trivially copyable. On failure the old block stays
        // in FData and is freed by the destructor.
        void *p = std::realloc(FData, cap * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        FData = static_cast<T *>(p);
        FCap = cap;
    }
    T *FData = nullptr;
    size_t FSize = 0;
    size_t FCap = 0;
};

enum class Type : uint8_t { Int32, Int64, Real, Text, Boolean };

// Linear lookup of a column's type name. Float, currency, bcd, date and datetime are all stored as
// doubles. An unknown name returns false, and Decode then fails.
bool TypeOf(std::string_view name, Type &t)
{
    static constexpr std::pair<std::string_view, Type> names[] = {
        {"int32", Type::Int32}, {"int64", Type::Int64},   {"float", Type::Real},    {"currency", Type::Real},
        {"bcd", Type::Real},    {"string", Type::Text},   {"boolean", Type::Boolean}, {"date", Type::Real},
        {"datetime", Type::Real}};
    for (const auto &[n, type] : names)
        if (n == name) {
            t = type;
            return true;
        }
    return false;  // blob cells are not in the benchmark's frame
}

// One decoded column, of which only the buffer matching type is filled. Each nulls word covers 64
// rows, with row r at bit r & 63 of word r >> 6.
struct Column {
    Type type = Type::Text;
    std::string name;
    Buf<uint64_t> nulls;
    Buf<int32_t> ints32;
    Buf<int64_t> ints;
    Buf<uint8_t> flags;
    Buf<double> reals;
    Buf<uint64_t> spans;  // offset << 24 | length
    // All of the column's strings, back to back and without terminators. A span allows 24 bits of
    // length and 40 bits of offset.
    Buf<char> arena;

    void Clear()
    {
        nulls.clear(), ints32.clear(), ints.clear(), flags.clear(), reals.clear(), spans.clear(), arena.clear();
    }
    // The value array of the column's type gets a place for a null cell.
    void SkipValue()
    {
        switch (type) {
        case Type::Int32: ints32.skip(); break;
        case Type::Int64: ints.skip(); break;
        case Type::Real: reals.skip(); break;
        case Type::Text: spans.skip(); break;
        case Type::Boolean: flags.skip(); break;
        }
    }
    void Reserve(size_t rows, size_t textBytes)
    {
        // One bitmap word per 64 rows plus one: 100 rows gives 2 words.
        nulls.reserve(rows / 64 + 1);
        switch (type) {
        case Type::Int32: ints32.reserve(rows); break;
        case Type::Int64: ints.reserve(rows); break;
        case Type::Real: reals.reserve(rows); break;
        case Type::Text: spans.reserve(rows), arena.reserve(textBytes); break;
        case Type::Boolean: flags.reserve(rows); break;
        }
    }
};

}  // namespace

// columns can hold more entries than used, because kept arrays retain the buffers of an earlier,
// wider table.
struct ColumnDecoder::State {
    ColumnDecoder::Arrays arrays;
    ondemand::parser parser;
    std::vector<Column> columns;
    size_t used = 0;  // columns of the current table
    int rows = 0;
};

ColumnDecoder::ColumnDecoder(Arrays arrays) : FState(std::make_unique<State>())
{
    FState->arrays = arrays;
}
ColumnDecoder::~ColumnDecoder() = default;

// In Fresh mode the Column objects and their memory are discarded. Otherwise only the used columns
// are emptied, keeping their capacity, and their name and type are overwritten when they are
// reused.
void ColumnDecoder::Drop()
{
    if (FState->arrays == Arrays::Fresh)
        FState->columns.clear();
    else
        for (size_t c = 0; c < FState->used; ++c)
            FState->columns[c].Clear();
    FState->used = 0;
    FState->rows = 0;
}

int ColumnDecoder::Rows() const { return FState->rows; }
int ColumnDecoder::Columns() const { return int(FState->used); }
bool ColumnDecoder::IsNull(int row, int col) const
{
    // Row 70 is bit 6 of word 1. There is no bounds check: row must be below Rows() and col below
    // Columns().
    return (FState->columns[size_t(col)].nulls[size_t(row) >> 6] >> (row & 63)) & 1;
}
int64_t ColumnDecoder::Int(int row, int col) const
{
    const Column &c = FState->columns[size_t(col)];
    // Serves Int32, Int64 and Boolean columns; a Boolean reads as 0 or 1.
    return c.type == Type::Int32 ? c.ints32[size_t(row)] : c.type == Type::Boolean ? c.flags[size_t(row)] : c.ints[size_t(row)];
}
double ColumnDecoder::Real(int row, int col) const { return FState->columns[size_t(col)].reals[size_t(row)]; }
std::string_view ColumnDecoder::Text(int row, int col) const
{
    const Column &c = FState->columns[size_t(col)];
    const uint64_t span = c.spans[size_t(row)];
    // The span's upper bits are the offset into the arena and its low 24 bits the length.
    return std::string_view(&c.arena[size_t(span >> 24)], size_t(span & 0xFFFFFF));
}

long long ColumnDecoder::Decode(const char *frame, size_t size)
{
    constexpr int sampleRows = 64;
    State &s = *FState;
    // Rows is set only on success, so after a failed Decode Rows() stays 0.
    Drop();
    try {
        ondemand::document doc = s.parser.iterate(View(frame, size));
        ondemand::object table = doc["result"].at(0)["table"].get_object();
        for (auto col : table["columns"].get_array()) {
            ondemand::object o = col.get_object();
            // A new Column is created only when this table has more columns than any kept so far.
            if (s.used == s.columns.size())
                s.columns.emplace_back();
            Column &c = s.columns[s.used++];
            c.name = std::string_view(o["name"].get_string());
            if (!TypeOf(o["type"].get_string(), c.type))
                return -1;
        }
        const size_t cols = s.used;
        Column *const columns = s.columns.data();
        const char *rowsStart = nullptr;
        int row = 0;
        for (auto r : table["rows"].get_array()) {
            if (row == 0) {
                // Marks where the first row begins in the frame, so the size of the rows that
                // follow can be measured.
                rowsStart = doc.current_location();
            } else if (row == sampleRows) {
                // Rows of one answer are alike: reserve for the whole table from the first ones
                // (a no-op when kept arrays already hold an earlier table of this size).
                const size_t perRow = size_t(doc.current_location().value() - rowsStart) / sampleRows + 1;
                const size_t rowsLeft = size_t(frame + size - rowsStart) / perRow;
                const size_t estimate = rowsLeft + rowsLeft / 10 + sampleRows;
                for (size_t c = 0; c < cols; ++c)
                    columns[c].Reserve(estimate, columns[c].arena.size() * (estimate / sampleRows + 1));
            }
            // A fresh zeroed bitmap word starts every 64th row, before any cell of that row.
            if ((row & 63) == 0)
                for (size_t c = 0; c < cols; ++c)
                    columns[c].nulls.push(0);
            const uint64_t bit = uint64_t(1) << (row & 63);
            size_t c = 0;
            for (auto cellResult : r.get_array()) {
                if (c >= cols)
                    return -1;
                // value() throws if the array element carries an error, which the catch below
                // turns into -1.
                ondemand::value cell = cellResult.value();
                Column &col = columns[c++];
                // The typed read first: most cells hold a value, and a failed read leaves the cell
                // where it was for the null test.
                bool read = false;
                switch (col.type) {
                case Type::Int32: {
                    int64_t v;
                    // get() returns a zero error code on success. An int32 column whose value
                    // falls outside the int32 range fails the decode.
                    if ((read = !cell.get_int64().get(v))) {
                        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                            return -1;
                        col.ints32.push(int32_t(v));
                    }
                    break;
                }
                case Type::Int64: {
                    int64_t v;
                    if ((read = !cell.get_int64().get(v)))
                        col.ints.push(v);
                    break;
                }
                case Type::Real: {
                    double v;
                    if ((read = !cell.get_double().get(v)))
                        col.reals.push(v);
                    break;
                }
                case Type::Boolean: {
                    bool v;
                    if ((read = !cell.get_bool().get(v)))
                        col.flags.push(v);
                    break;
                }
                case Type::Text: {
                    // A string without escapes is copied from the text itself, once; one with
                    // escapes is decoded by simdjson (into its buffer, then copied).
                    std::string_view v = cell.raw_json_token();
                    // raw_json_token is the cell's text in the input; anything that does not start
                    // with a quote is left unread.
                    if (v.empty() || v.front() != '"')
                        break;  // not a string: the null test below
                    while (v.back() != '"')
                        v.remove_suffix(1);  // the white space up to the next structural character
                    v = v.substr(1, v.size() - 2);
                    // With a backslash present, simdjson decodes the string and v then points into
                    // its buffer; the append below copies it out.
                    if (std::memchr(v.data(), '\\', v.size()) && cell.get_string().get(v))
                        return -1;
                    // The length must fit the span's 24 bits.
                    if (v.size() >= 0xFFFFFF)
                        return -1;
                    // The offset is the arena size before the copy, so it points at the first byte
                    // appended.
                    col.spans.push(uint64_t(col.arena.size()) << 24 | v.size());
                    col.arena.append(v.data(), v.size());
                    read = true;
                    break;
                }
                }
                if (!read) {
                    // The typed read failed: only a JSON null is accepted. Its bit is set and a
                    // value slot is skipped to keep indexes aligned.
                    if (!cell.is_null())
                        return -1;  // a cell of the wrong kind
                    col.nulls[col.nulls.size() - 1] |= bit;
                    col.SkipValue();
                }
            }
            // Unlike CopyCells, a row with fewer cells than columns fails.
            if (c != cols)
                return -1;
            ++row;
        }
        s.rows = row;
        // Returns the number of cells, nulls included: 1000 rows of 5 columns give 5000.
        return (long long)row * (long long)cols;
    } catch (const simdjson_error &) {
        return -1;
    }
}

}  // namespace simdjson_ref
