#pragma once
// A hostile server for tests: the real answer of an operation with one structural or value fault.
// The seed picks the place (every value, or one value chosen by the seed) and the variant of the
// fault, so that a test can replay exactly the answer that hurt the client.
//
//   swap      numbers become strings and strings become numbers
//   extreme   numbers become 1e308, 2^63, -1, -1e308 or -2^63-1 (every number: table cells get
//             the extremes of their column's type, -1 or +-1e308, so the table still holds)
//   null      values become null
//   shortrow  table rows one cell short
//   half      records and tables missing half their fields (columns)
//   base64    a stream (or blob cell) that is not base64
//   long      strings 2000 times longer
//   deep      a value nested 100,000 arrays deep
//   control   control characters and right-to-left marks in strings
//   count     one result value too many or too few
//   kind      a table where a record (or any other value) belongs; a record where a table belongs
//
// A fault that finds nothing to change in an answer (no table for "shortrow", no number for
// "extreme", ...) falls back to "count", so a mutated answer is never the real one.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace standin {

enum class Mutation { Swap, Extreme, Null, ShortRow, Half, NotBase64, Long, Deep, Control, Count, Kind };

// The mutations in the order above, with their names.
const std::vector<std::pair<Mutation, const char *>> &Mutations();
std::optional<Mutation> MutationByName(QStringView name);
QString MutationName(Mutation m);

// The answer values (out parameters, then the result, as JSON texts) with the fault applied.
// resultIndex is the index of the result among them (-1: none).
std::vector<QByteArray> Mutate(const std::vector<QByteArray> &values, int resultIndex, Mutation m, quint32 seed);

}  // namespace standin
