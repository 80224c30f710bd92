#pragma once
// The simdjson references of bench_wire, in a translation unit of their own so that they alone are
// built with the instruction-set flags that give simdjson its best kernel (TOLVAR_SIMDJSON_FLAGS,
// see bench/CMakeLists.txt); the rest of the benchmark and the client are built as the program is.
// The frame passed in must have SIMDJSON_PADDING (64) readable bytes after its end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace simdjson_ref {

constexpr size_t Padding = 64;

// The flags this unit was built with and simdjson's kernels: the one inlined into the on-demand
// walk here (its "builtin" implementation, fixed by the flags) and the one chosen at run time for
// the structural index (get_active_implementation()).
const char *Flags();
const char *BuiltinKernel();
const char *ActiveKernel();

// The old reference: walks {"result":[{"table":{"columns":[...],"rows":[[...],...]}}]} and copies
// every cell, strings into a std::string each, numbers and booleans into doubles, in vectors that
// grow without reserving and are freed on return; the parser is kept from call to call unless a
// fresh one is asked for. Without keep the cells are parsed and dropped. Returns the number of
// cells, or -1 when the text is not of that shape.
long long CopyCells(const char *frame, size_t size, bool keep = true, bool freshParser = false);

// The fair reference: decodes the same frame into the kind of column store the client builds.
// Per column: values in an array of their own type (int32, int64, one byte a boolean, double for
// float, currency, bcd, date and datetime), a text cell as offset << 24 | length in one array and
// its bytes in the column's one arena (copied straight from the frame when the string has no
// escapes), nulls as bits (1 = null). Each cell is read with the typed getter of its column first,
// and tested for null only when that fails. Each cell's JSON kind is checked
// against its column, int32 cells against their range, row lengths against the column count. The
// parser is kept from call to call. The arrays are either kept too (cleared by Drop, never freed,
// as the client keeps the blocks of dropped tables: from the second call on no memory is allocated)
// or freed by Drop and allocated afresh by the next call, as a program that frees its tables does;
// on this machine the fresh arrays are the faster of the two. Whenever a call starts with empty
// arrays, they are reserved from the size of the first 64 rows, as the client does.
class ColumnDecoder {
public:
    enum class Arrays { Kept, Fresh };
    explicit ColumnDecoder(Arrays arrays);
    ~ColumnDecoder();
    ColumnDecoder(const ColumnDecoder &) = delete;
    ColumnDecoder &operator=(const ColumnDecoder &) = delete;

    // Decodes a whole frame; returns the number of cells, or -1 when the text is not a table answer
    // of the shape above or a cell does not fit its column.
    long long Decode(const char *frame, size_t size);
    // Drops the table: its rows are forgotten; its arrays are kept for the next Decode or freed.
    void Drop();

    int Rows() const;
    int Columns() const;
    // Checks on the decoded table (for the benchmark's own sanity check).
    bool IsNull(int row, int col) const;
    int64_t Int(int row, int col) const;
    double Real(int row, int col) const;
    std::string_view Text(int row, int col) const;

private:
    struct State;
    std::unique_ptr<State> FState;
};

}  // namespace simdjson_ref
