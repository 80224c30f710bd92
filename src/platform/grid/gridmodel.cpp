/*
 * Presents a client data set as a Qt table model for the grids, with each column naming a field.
 * Rebuild filters the records, sorts them, splits them into groups and flattens the result into
 * visible rows. FShown holds the shown record numbers in display order, FGroups describes
 * consecutive slices of FShown, and FRows is what views see: record numbers mixed with negative
 * codes for group heading and footer rows. Setting changes bump FSettings and call Changed, which
 * rebuilds at once or, while deferred, once when deferral ends. Text sorts use cached collation
 * ranks per field, numeric sorts use a radix sort over ordered bits, and summaries are recomputed
 * after each rebuild.
 */
#include "gridmodel.h"

#include "turkishcollator.h"

#include <QCollator>
#include <QLocale>
#include <QHash>
#include <algorithm>
#include <utility>
#include <cstring>
#include <array>
#include <exception>
#include <system_error>
#include <thread>
#include <cmath>
#include <numeric>

namespace {

// These types are stored as numbers, dates and booleans included, and SortByField sorts them by
// their double value.
bool IsNumericType(TFieldType t)
{
    switch (t) {
    case TFieldType::Int32:
    case TFieldType::Int64:
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::Bcd:
    case TFieldType::Date:
    case TFieldType::DateTime:
    case TFieldType::Boolean:
        return true;
    default:
        return false;
    }
}

// The collation rank of each record's text in field: records whose texts collate alike share a
// rank, and ranks follow the collator's order. Each distinct text is given its collation key
// once, however many rows hold it, and rows are then ordered by plain numbers; count is the
// number of ranks.
std::vector<int> CollationRanks(const TClientDataSet &ds, int field, int &count)
{
    const size_t n = size_t(ds.RecordCount());
    std::vector<int> textOf(n);
    std::vector<int> texts;  // the first record of each distinct text
    {
        // Texts are told apart by their stored bytes (a null cell reads as the empty text), in an
        // open-addressing table of distinct text numbers. Telling them apart only saves work:
        // alike texts that it misses get alike keys and so one rank. So the search gives up
        // after a few slots, and texts chosen to collide cannot make it slow.
        constexpr size_t maxProbes = 32;
        // The table width is a power of two at least twice the record count, with a minimum of 16.
        // The table is therefore at most half full, and a hash can be masked instead of divided:
        // 100 records give 256 slots.
        size_t width = 16;
        while (width < 2 * n)
            width *= 2;
        std::vector<int> table(width, -1);
        for (size_t i = 0; i < n; ++i) {
            const QByteArrayView bytes = ds.BytesView(int(i), field);
            size_t at = qHash(bytes) & (width - 1);
            size_t probes = 0;
            while (table[at] >= 0 && ds.BytesView(texts[size_t(table[at])], field) != bytes && ++probes < maxProbes)
                at = (at + 1) & (width - 1);
            // A hit reuses that text's number. Otherwise the record starts a new distinct text,
            // which is entered in the table only if a free slot was reached within the probe
            // limit.
            if (probes < maxProbes && table[at] >= 0) {
                textOf[i] = table[at];
                continue;
            }
            textOf[i] = int(texts.size());
            if (probes < maxProbes)
                table[at] = textOf[i];
            texts.push_back(int(i));
        }
    }
    // A collation key costs about a microsecond: many distinct texts are keyed and sorted in parts
    // on threads of their own (each with its own collator; the table is only read), and the sorted
    // parts merged.
    const int d = int(texts.size());
    // Below 20000 distinct texts, one part runs on this thread. Above that, up to four parts run,
    // and only one when hardware_concurrency reports 0.
    const int parts = d < 20000 ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::vector<QCollatorSortKey>> partKeys(static_cast<size_t>(parts));
    std::vector<const QCollatorSortKey *> keyOf(texts.size());
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    const auto less = [&](int a, int b) { return keyOf[size_t(a)]->compare(*keyOf[size_t(b)]) < 0; };
    // The d texts are split evenly: with d = 30000 and 4 parts, the bounds are 0, 7500, 15000,
    // 22500 and 30000. The product is computed in 64 bits so d * part cannot overflow int.
    const auto bound = [&](int part) { return int(int64_t(d) * part / parts); };
    const auto work = [&](int part) {
        const QCollator collator = TurkishCollator();
        std::vector<QCollatorSortKey> &keys = partKeys[size_t(part)];
        // Reserving the exact count keeps keys from reallocating, which keeps the pointers stored
        // in keyOf valid.
        keys.reserve(size_t(bound(part + 1) - bound(part)));
        for (int i = bound(part); i < bound(part + 1); ++i) {
            keys.push_back(collator.sortKey(QString::fromUtf8(ds.BytesView(texts[size_t(i)], field))));
            keyOf[size_t(i)] = &keys.back();
        }
        // Each part sorts only its own slice of order. Since order starts as 0, 1, 2 and so on,
        // that slice points only at keys this part made, so the parts touch separate data.
        std::sort(order.begin() + bound(part), order.begin() + bound(part + 1), less);
    };
    // A failure on a thread (no memory) is raised here once all have ended; parts for which no
    // thread could be started are done on this one.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
    const auto guarded = [&](int part) {
        try {
            work(part);
        } catch (...) {
            failures[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(parts));
    try {
        // Parts 1 and up each get a thread. If starting one throws, that part and the rest run on
        // this thread in the loop below.
        for (int part = 1; part < parts; ++part)
            threads.emplace_back(guarded, part);
    } catch (const std::system_error &) {
    }
    for (int part = int(threads.size()) + 1; part < parts; ++part)
        guarded(part);
    // Part 0 always runs on the calling thread, after any parts whose thread could not be started.
    guarded(0);
    // All threads are joined before any stored failure is rethrown, so no thread is still writing
    // into these vectors when they go away.
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    // Merges the sorted parts bottom-up. With 3 parts, width 1 merges parts 0 and 1 while part 2
    // waits, and width 2 then merges the range [0, 2) with part 2.
    for (int width = 1; width < parts; width *= 2)
        for (int part = 0; part + width < parts; part += 2 * width)
            std::inplace_merge(order.begin() + bound(part), order.begin() + bound(part + width),
                               order.begin() + bound(std::min(part + 2 * width, parts)), less);
    const auto same = [&](int a, int b) { return keyOf[size_t(a)]->compare(*keyOf[size_t(b)]) == 0; };
    std::vector<int> rank(texts.size());
    count = 0;
    // Neighbours that compare equal in sorted order share a rank, so keys "a", "a", "b" get ranks
    // 0, 0, 1. count ends as the last rank plus one, or 0 when there are no texts.
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && !same(order[k - 1], order[k]))
            ++count;
        rank[order[k]] = count;
    }
    count += texts.empty() ? 0 : 1;
    // Each record is mapped through its text number to that text's rank, so the result is indexed
    // by record number.
    std::vector<int> ranks(n);
    for (size_t i = 0; i < n; ++i)
        ranks[i] = rank[textOf[i]];
    return ranks;
}

// Sums over these types are shown as rounded whole numbers when no format is set.
bool IsWholeNumberType(TFieldType t)
{
    return t == TFieldType::Int32 || t == TFieldType::Int64 || t == TFieldType::Boolean;
}

constexpr int NoGroup = -1;

}  // namespace

TGridModel::TGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Costs are in kilobytes, so about 64 MB of decoded pixmaps are held before QCache drops the
    // least recently used ones.
    FImages.setMaxCost(64 * 1024);   // kilobytes of decoded pictures
}

// ---------------------------------------------------------------- columns and data

void TGridModel::SetColumns(const QVector<TGridColumn> &columns)
{
    // A new column list changes what column indices mean, so filters, sort and grouping that refer
    // to them are dropped. Fields are resolved before summaries because ResolveSummaries looks
    // fields up through FieldOf. Rebuild then performs its own model reset.
    ++FSettings;
    beginResetModel();
    FColumns = columns;
    FFilters.clear();
    FSortColumn = -1;
    FGroupColumn = -1;
    ResolveFields();
    ResolveSummaries(FFooter);
    ResolveSummaries(FGroupSum);
    endResetModel();
    Rebuild();
}

// Field names are matched first, ignoring case, then captions with exact case. Empty names never
// match, the first column found wins, and -1 means no match.
int TGridModel::FindColumn(QStringView name) const
{
    for (int c = 0; c < FColumns.size(); ++c)
        if (!FColumns[c].FieldName.isEmpty() && FColumns[c].FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    for (int c = 0; c < FColumns.size(); ++c)
        if (FColumns[c].Caption.compare(name, Qt::CaseSensitive) == 0 && !FColumns[c].Caption.isEmpty())
            return c;
    return -1;
}

int TGridModel::FieldOf(int column) const
{
    // Returns -1 for a column out of range or one with no resolved field; FFields holds real
    // indices only while a data set is present.
    return column >= 0 && column < FFields.size() ? FFields[column] : -1;
}

void TGridModel::CopySettings(const TGridModel &other)
{
    // Copies the other model's columns, filters, sort, grouping, expansion state and summary
    // definitions, but clears the picture icons. SetDataSet is then rerun on this model's own data
    // set to resolve the fields and rebuild. Expansion is keyed by group text, so it carries over
    // as long as the texts match.
    ++FSettings;
    FColumns = other.FColumns;
    for (TGridColumn &column : FColumns)
        for (TPictureItem &item : column.Pictures)
            item.Icon = QIcon();
    FFilters = other.FFilters;
    FSortColumn = other.FSortColumn;
    FSortOrder = other.FSortOrder;
    FGroupColumn = other.FGroupColumn;
    FGroupFooterMode = other.FGroupFooterMode;
    FDefaultExpanded = other.FDefaultExpanded;
    FExpanded = other.FExpanded;
    FFirstVisible = other.FFirstVisible;
    FFooter.Items = other.FFooter.Items;
    FGroupSum.Items = other.FGroupSum.Items;
    SetDataSet(FDataSet);
}

void TGridModel::SetDataSet(const TClientDataSetPtr &dataSet)
{
    FDataSet = dataSet;
    // Cached pictures and text ranks are indexed by record numbers of the old data set, so both
    // are dropped.
    FImages.clear();
    FTextRanks.clear();
    ResolveFields();
    ResolveSummaries(FFooter);
    ResolveSummaries(FGroupSum);
    Rebuild();
}

void TGridModel::ResolveFields()
{
    // Every column starts unresolved. Without a data set all entries stay -1, so FieldOf returns
    // -1, and every later FDataSet access behind an f >= 0 check is never reached.
    FFields.fill(-1, FColumns.size());
    if (!FDataSet)
        return;
    for (int c = 0; c < FColumns.size(); ++c)
        if (!FColumns[c].FieldName.isEmpty())
            FFields[c] = FDataSet->ColumnIndex(FColumns[c].FieldName);
}

void TGridModel::ResolveSummaries(TSummarySet &set) const
{
    set.Columns.clear();
    set.Fields.clear();
    for (const TGridSummary &s : set.Items) {
        // Columns and Fields run parallel to Items. An explicit field name wins; otherwise the
        // field of the named column is used, and -1 marks a summary that cannot be resolved.
        const int column = s.Column.isEmpty() ? -1 : FindColumn(s.Column);
        set.Columns << column;
        int field = -1;
        if (FDataSet) {
            if (!s.Field.isEmpty())
                field = FDataSet->ColumnIndex(s.Field);
            else if (column >= 0)
                field = FieldOf(column);
        }
        set.Fields << field;
    }
}

bool TGridModel::IsNumeric(int column) const
{
    const int f = FieldOf(column);
    // Booleans count as numbers for sorting but not here, so they are not right-aligned by
    // default.
    return f >= 0 && IsNumericType(FDataSet->ColumnType(f)) && FDataSet->ColumnType(f) != TFieldType::Boolean;
}

// ---------------------------------------------------------------- filter, sort, group

void TGridModel::SetFilter(int column, const QStringList &values)
{
    // An empty value list removes the column's filter instead of filtering out every record.
    if (values.isEmpty())
        FFilters.remove(column);
    else
        FFilters.insert(column, QSet<QString>(values.begin(), values.end()));
    ++FSettings;
    Changed();
}

QStringList TGridModel::Filter(int column) const
{
    const auto it = FFilters.find(column);
    if (it == FFilters.end())
        return {};
    // The accepted values come from a set, so they are sorted here to get a fixed order. This is
    // plain QString ordering, unlike the collator order of FilterValues.
    QStringList list(it->begin(), it->end());
    list.sort();
    return list;
}

void TGridModel::ClearFilters()
{
    if (FFilters.isEmpty())
        return;
    FFilters.clear();
    ++FSettings;
    Changed();
}

bool TGridModel::Passes(int record, int skipColumn) const
{
    // A record passes when, for every filtered column other than skipColumn, its cell text is one
    // of that column's accepted values.
    for (auto it = FFilters.begin(); it != FFilters.end(); ++it)
        if (it.key() != skipColumn && !it->contains(CellText(record, it.key())))
            return false;
    return true;
}

// Collects the distinct texts of this column among records that pass every other filter, so a
// column's own filter does not hide its choices. The result is sorted with the Turkish collator.
QStringList TGridModel::FilterValues(int column) const
{
    QSet<QString> seen;
    if (FDataSet) {
        const int n = FDataSet->RecordCount();
        for (int r = 0; r < n; ++r)
            if (Passes(r, column))
                seen.insert(CellText(r, column));
    }
    QStringList values(seen.begin(), seen.end());
    const QCollator collator = TurkishCollator();
    std::sort(values.begin(), values.end(), [&](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    return values;
}

bool TGridModel::CanSort(int column) const
{
    // FSortColumn -1 or an unresolved column gives f < 0, which means no sort. Blob fields never
    // sort.
    const int f = FieldOf(column);
    return f >= 0 && FDataSet->ColumnType(f) != TFieldType::Blob;
}

void TGridModel::SetSort(int column, Qt::SortOrder order)
{
    FSortColumn = column;
    FSortOrder = order;
    ++FSettings;
    Changed();
}

void TGridModel::SetGroupColumn(int column)
{
    if (column == FGroupColumn)
        return;
    FGroupColumn = column;
    // Expansion is remembered by group text, which means nothing under another grouping column, so
    // it is cleared.
    FExpanded.clear();
    ++FSettings;
    Changed();
}

void TGridModel::SetGroupFooterMode(TGroupFooterMode mode)
{
    FGroupFooterMode = mode;
    ++FSettings;
    Changed();
}

QString TGridModel::GroupText(int group) const
{
    return FColumns[FGroupColumn].HeaderText() + QStringLiteral(" : ") + FGroups[group].Text;
}

bool TGridModel::GroupExpanded(int group) const
{
    // A group without its own entry follows FDefaultExpanded.
    return FExpanded.value(FGroups[group].Text, FDefaultExpanded);
}

void TGridModel::SetGroupExpanded(int group, bool expanded)
{
    // Only the flattened rows change, so nothing is re-filtered or re-sorted. A request that
    // changes nothing returns without bumping FSettings.
    if (group < 0 || group >= GroupCount() || GroupExpanded(group) == expanded)
        return;
    FExpanded.insert(FGroups[group].Text, expanded);
    ++FSettings;
    beginResetModel();
    Flatten();
    endResetModel();
}

void TGridModel::SetAllExpanded(bool expanded)
{
    // Clearing the per-group entries makes every group follow the new default.
    FDefaultExpanded = expanded;
    FExpanded.clear();
    ++FSettings;
    beginResetModel();
    Flatten();
    endResetModel();
}

void TGridModel::SetDeferred(bool deferred)
{
    FDeferred = deferred;
    // Ending deferral rebuilds once if any change arrived in the meantime.
    if (!deferred && FPending)
        Rebuild();
}

void TGridModel::Changed()
{
    if (FDeferred)
        FPending = true;
    else
        Rebuild();
}

namespace {

struct TNumberKey {
    uint64_t Key;
    uint32_t Pos;   // place in the input
};

// The bits of a double as an unsigned number in the double's order (-0 as 0, no number as
// minus infinity), reversed for a descending sort. Equal values give equal keys, so a stable
// sort of the keys keeps their input order either way.
uint64_t OrderedBits(double v, bool descending)
{
    // NaN becomes minus infinity. -0 becomes +0, because -0 == 0 is true, so both zeros get the
    // same key.
    if (std::isnan(v))
        v = -HUGE_VAL;
    if (v == 0)
        v = 0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Negative numbers have every bit flipped, which reverses their order; non-negative ones get
    // the sign bit set, which places them above all negatives. 1.0 (0x3FF0...) becomes 0xBFF0...,
    // while -1.0 (0xBFF0...) becomes 0x400F..., which is smaller.
    bits = (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
    return descending ? ~bits : bits;
}

// Least significant byte first, each pass stable; a byte that all keys share is skipped.
void RadixSort(std::vector<TNumberKey> &keys)
{
    const size_t n = keys.size();
    // A single pass counts all eight byte positions at once.
    std::array<std::array<size_t, 256>, 8> counts{};
    for (const TNumberKey &k : keys)
        for (int b = 0; b < 8; ++b)
            ++counts[size_t(b)][(k.Key >> (8 * b)) & 0xFF];
    std::vector<TNumberKey> other(n);
    for (int b = 0; b < 8; ++b) {
        std::array<size_t, 256> &count = counts[size_t(b)];
        // If one bucket holds all n keys, that byte is the same in every key and the pass would
        // change nothing. An empty input skips every pass the same way.
        if (std::find(count.begin(), count.end(), n) != count.end())
            continue;
        size_t start = 0;
        // Turns the counts into starting offsets: counts 2, 0, 3 become 0, 2, 2.
        for (size_t &c : count)
            start += std::exchange(c, start);
        for (const TNumberKey &k : keys)
            other[count[(k.Key >> (8 * b)) & 0xFF]++] = k;
        // Swapping after each pass leaves the latest order in keys, however many passes ran.
        keys.swap(other);
    }
}

} // namespace

void TGridModel::SortByField(std::vector<int> &records, int field, Qt::SortOrder order) const
{
    const size_t n = records.size();
    const bool desc = order == Qt::DescendingOrder;
    std::vector<int> sorted(n);
    if (IsNumericType(FDataSet->ColumnType(field))) {
        // Nulls (and values that are no number) sort before every number. A stable radix sort
        // over the keys' bytes: no comparisons, and bytes that every key shares (most of a
        // price's exponent) cost one counting pass.
        std::vector<TNumberKey> keyed(n);
        for (size_t i = 0; i < n; ++i) {
            const int r = records[i];
            const double v = FDataSet->IsNull(r, field) ? -HUGE_VAL : FDataSet->GetDouble(r, field);
            // Pos remembers the position in records, so the sorted keys can be turned back into
            // record numbers.
            keyed[i] = {OrderedBits(v, desc), uint32_t(i)};
        }
        RadixSort(keyed);
        for (size_t i = 0; i < n; ++i)
            sorted[i] = records[keyed[i].Pos];
    } else {
        // Ranks are small whole numbers: a counting sort, stable, keeps records of one rank in
        // their order either way.
        const TTextRanks &ranks = TextRanks(field);
        // start has Count+1 slots. Each rank's size is first counted into the slot after it, and
        // the running sum then turns slot k into the first output position of rank k. Ranks 0, 1,
        // 0 give sizes 2 and 1, and starts 0 and 2.
        std::vector<int> start(size_t(ranks.Count) + 1, 0);
        // Descending uses Count-1-rank, so the same ascending counting sort yields the reverse
        // order while ties stay in input order.
        const auto key = [&](int record) { return desc ? ranks.Count - 1 - ranks.Rank[size_t(record)] : ranks.Rank[size_t(record)]; };
        for (int record : records)
            ++start[size_t(key(record)) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (int record : records)
            sorted[size_t(start[size_t(key(record))]++)] = record;
    }
    records.swap(sorted);
}

// Text sorts are for string columns (numbers, dates and booleans sort as numbers; blobs do not
// sort), whose stored bytes are their UTF-8 text.
const TGridModel::TTextRanks &TGridModel::TextRanks(int field) const
{
    TTextRanks &ranks = FTextRanks[field];
    // Ranks are recomputed when their length no longer matches the record count. SetDataSet and
    // RecordChanged clear the cache, so content changes are also picked up.
    if (ranks.Rank.size() != size_t(FDataSet->RecordCount())) {
        ranks.Rank = CollationRanks(*FDataSet, field, ranks.Count);
    }
    return ranks;
}

void TGridModel::Rebuild()
{
    // Rebuild order: filter, sort by the user's column, then sort stably by the group field so the
    // user's order survives inside each group. Groups are then formed from runs of equal display
    // text, the rows are flattened and the summaries recomputed.
    FPending = false;
    beginResetModel();
    FShown.clear();
    FGroups.clear();
    if (FDataSet) {
        const int n = FDataSet->RecordCount();
        FShown.reserve(n);
        for (int r = 0; r < n; ++r)
            if (FFilters.isEmpty() || Passes(r, -1))
                FShown.push_back(r);
        if (CanSort(FSortColumn))
            SortByField(FShown, FieldOf(FSortColumn), FSortOrder);
        if (FGroupColumn >= 0 && FGroupColumn < FColumns.size()) {
            const int gf = FieldOf(FGroupColumn);
            // If the group field is unresolved, no group sort happens and every shown record falls
            // into one group with empty text.
            if (gf >= 0 && FDataSet->ColumnType(gf) != TFieldType::Blob)
                SortByField(FShown, gf, Qt::AscendingOrder);   // stable: keeps the sort inside a group
            for (int i = 0; i < int(FShown.size()); ++i) {
                const QString text = gf >= 0 ? FDataSet->DisplayText(FShown[i], gf) : QString();
                // A new group starts wherever the display text differs from the previous shown
                // record. First is the group's index in FShown, and Count grows by one per record.
                if (FGroups.empty() || FGroups.back().Text != text)
                    FGroups.push_back({text, i, 0});
                ++FGroups.back().Count;
            }
        }
    }
    Flatten();
    ComputeSummaries();
    endResetModel();
}

void TGridModel::RecordChanged(int record)
{
    // A changed record can alter decoded pictures, ranks and summaries, so the caches are dropped.
    // The record itself is not re-filtered or re-sorted.
    FImages.clear();
    FTextRanks.clear();
    ComputeSummaries();
    // When grouped, any group footer may change, so every row is repainted. Otherwise only the
    // record's row is repainted, if the record is shown.
    if (FGroupColumn >= 0) {
        if (!FRows.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    } else if (const int row = RowOfRecord(record); row >= 0) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

void TGridModel::Flatten()
{
    FRows.clear();
    if (FGroupColumn < 0) {
        FRows = FShown;
        return;
    }
    // Row codes: a record number for a data row, -(2g+1) for group g's heading and -(2g+2) for its
    // footer. Group 0 uses -1 and -2, and group 1 uses -3 and -4.
    FRows.reserve(FShown.size() + 2 * FGroups.size());
    for (int g = 0; g < GroupCount(); ++g) {
        FRows.push_back(-(2 * g + 1));
        const bool expanded = GroupExpanded(g);
        if (expanded)
            FRows.insert(FRows.end(), FShown.begin() + FGroups[g].First,
                         FShown.begin() + FGroups[g].First + FGroups[g].Count);
        // Depending on FGroupFooterMode, footers appear always, only under expanded groups, or
        // never.
        if (FGroupFooterMode == TGroupFooterMode::Always
            || (FGroupFooterMode == TGroupFooterMode::WhenExpanded && expanded))
            FRows.push_back(-(2 * g + 2));
    }
}

// ---------------------------------------------------------------- rows

TGridModel::TRowKind TGridModel::RowKind(int row) const
{
    const int v = FRows[row];
    if (v >= 0)
        return DataRow;
    // Odd negated codes are headings and even ones are footers: -3 is a heading and -4 is a
    // footer.
    return (-v) % 2 ? GroupRow : GroupFooterRow;
}

int TGridModel::RecordAt(int row) const
{
    return row >= 0 && row < int(FRows.size()) && FRows[row] >= 0 ? FRows[row] : -1;
}

int TGridModel::GroupAt(int row) const
{
    if (row < 0 || row >= int(FRows.size()))
        return NoGroup;
    const int v = FRows[row];
    // Both -3 and -4 map to group 1, since (3 - 1) / 2 and (4 - 1) / 2 are both 1 in integer
    // division.
    if (v < 0)
        return (-v - 1) / 2;
    if (FGroupColumn < 0)
        return NoGroup;
    // A data row belongs to the nearest group row above it.
    for (int r = row - 1; r >= 0; --r)
        if (FRows[r] < 0 && (-FRows[r]) % 2)
            return (-FRows[r] - 1) / 2;
    return NoGroup;
}

int TGridModel::RowOfRecord(int record) const
{
    if (record < 0)
        return -1;
    // A linear search over the visible rows. A record that is filtered out or inside a collapsed
    // group has no row.
    const auto it = std::find(FRows.begin(), FRows.end(), record);
    return it == FRows.end() ? -1 : int(it - FRows.begin());
}

int TGridModel::RowOfGroup(int group) const
{
    const auto it = std::find(FRows.begin(), FRows.end(), -(2 * group + 1));
    return it == FRows.end() ? -1 : int(it - FRows.begin());
}

// ---------------------------------------------------------------- cell values

const TPictureItem *TGridModel::PictureFor(int record, int column) const
{
    const int f = FieldOf(column);
    if (!ValidCell(record, f) || FDataSet->IsNull(record, f))
        return nullptr;
    // The stored number is compared as an int with each item's Value, and the first match wins.
    const int value = int(FDataSet->GetInt(record, f));
    for (const TPictureItem &item : FColumns[column].Pictures)
        if (item.Value == value)
            return &item;
    return nullptr;
}

bool TGridModel::IsChecked(int record, int column) const
{
    const int f = FieldOf(column);
    // Only a stored 1 is checked; null and any other value are unchecked.
    return ValidCell(record, f) && !FDataSet->IsNull(record, f) && FDataSet->GetInt(record, f) == 1;
}

QString TGridModel::CellText(int record, int column) const
{
    const int f = FieldOf(column);
    if (!ValidCell(record, f))
        return {};
    // Picture columns show their item's description and fall back to the display text when no item
    // matches or the description is empty.
    switch (FColumns[column].Kind) {
    case TColumnKind::Picture:
        if (const TPictureItem *item = PictureFor(record, column); item && !item->Description.isEmpty())
            return item->Description;
        return FDataSet->DisplayText(record, f);
    case TColumnKind::Image:
        return {};
    default:
        return FDataSet->DisplayText(record, f);
    }
}

QPixmap TGridModel::ImageAt(int record, int column) const
{
    const int f = FieldOf(column);
    if (!ValidCell(record, f) || FDataSet->IsNull(record, f))
        return {};
    // The column occupies the low 16 bits of the cache key and the record the bits above them.
    const qint64 key = (qint64(record) << 16) | column;
    if (QPixmap *cached = FImages.object(key))
        return *cached;
    QPixmap pm;
    pm.loadFromData(FDataSet->GetBlob(record, f));
    // The cost is the decoded size in kilobytes at four bytes per pixel, with a minimum of 1: a
    // 200 by 150 picture costs 117. Data that fails to load still caches a null pixmap at cost 1.
    const int cost = qMax(1, int(qint64(pm.width()) * pm.height() * 4 / 1024));
    // QCache takes ownership of the heap copy, and the caller gets its own pm.
    FImages.insert(key, new QPixmap(pm), cost);
    return pm;
}

// ---------------------------------------------------------------- summaries

void TGridModel::SetFooterSummaries(const QVector<TGridSummary> &summaries)
{
    FFooter.Items = summaries;
    ++FSettings;
    ResolveSummaries(FFooter);
    // Only the summaries are recomputed; the rows stay as they are.
    ComputeSummaries();
}

void TGridModel::SetGroupSummaries(const QVector<TGridSummary> &summaries)
{
    FGroupSum.Items = summaries;
    ++FSettings;
    ResolveSummaries(FGroupSum);
    ComputeSummaries();
    // Group footer rows show these values, so all rows are repainted while grouped.
    if (FGroupColumn >= 0 && !FGroups.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant TGridModel::Summarize(const TSummarySet &set, int index, int first, int count) const
{
    const TGridSummary &s = set.Items[index];
    // A count is the number of rows in the range, nulls included, and needs no field.
    if (s.Kind == TSummaryKind::Count)
        return qlonglong(count);
    const int f = set.Fields[index];
    double sum = 0;
    qlonglong values = 0;
    if (f >= 0) {
        for (int i = first; i < first + count; ++i) {
            const int r = FShown[i];
            if (ValidCell(r, f) && !FDataSet->IsNull(r, f)) {
                sum += FDataSet->GetDouble(r, f);
                ++values;
            }
        }
    }
    // Sum returns 0 when nothing could be summed. An average over no non-null values is an invalid
    // QVariant, which SummaryText turns into empty text.
    if (s.Kind == TSummaryKind::Sum)
        return sum;
    return values ? QVariant(sum / double(values)) : QVariant();
}

void TGridModel::ComputeSummaries()
{
    // Footer values cover every shown record. Group values cover each group's slice of FShown, in
    // the same item order.
    FFooterValues.clear();
    for (int i = 0; i < FFooter.Items.size(); ++i)
        FFooterValues << Summarize(FFooter, i, 0, int(FShown.size()));
    FGroupValues.assign(FGroups.size(), {});
    for (size_t g = 0; g < FGroups.size(); ++g)
        for (int i = 0; i < FGroupSum.Items.size(); ++i)
            FGroupValues[g] << Summarize(FGroupSum, i, FGroups[g].First, FGroups[g].Count);
}

QString TGridModel::SummaryText(const TSummarySet &set, int index, const QVariant &value) const
{
    if (!value.isValid())
        return {};
    const TGridSummary &s = set.Items[index];
    if (s.Kind == TSummaryKind::Count)
        return QLocale().toString(value.toLongLong());
    const int f = set.Fields[index];
    QString format = s.Format;
    // Format precedence: the summary's own format, then the field's display format. An unformatted
    // sum over an integer or boolean field is rounded and printed as a whole number. Anything else
    // falls back to grouped digits with two decimals.
    if (format.isEmpty() && f >= 0)
        format = FDataSet->DisplayFormat(f);
    if (format.isEmpty() && s.Kind == TSummaryKind::Sum && f >= 0 && IsWholeNumberType(FDataSet->ColumnType(f)))
        return QLocale().toString(qlonglong(std::llround(value.toDouble())));
    if (format.isEmpty())
        format = QStringLiteral("#,###,##0.00");
    return FormatFloat(format, value.toDouble());
}

QVariant TGridModel::FooterValue(int index) const
{
    return index >= 0 && index < FFooterValues.size() ? FFooterValues[index] : QVariant();
}

QString TGridModel::FooterText(int index) const
{
    return SummaryText(FFooter, index, FooterValue(index));
}

QVariant TGridModel::GroupSummaryValue(int group, int index) const
{
    // An out-of-range group or item index gives an invalid value, and so empty text.
    if (group < 0 || group >= int(FGroupValues.size()) || index < 0 || index >= FGroupValues[group].size())
        return {};
    return FGroupValues[group][index];
}

QString TGridModel::GroupSummaryText(int group, int index) const
{
    return SummaryText(FGroupSum, index, GroupSummaryValue(group, index));
}

// ---------------------------------------------------------------- QAbstractTableModel

int TGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const int row = index.row();
    const int column = index.column();
    const TRowKind kind = RowKind(row);
    switch (role) {
    case RowKindRole:
        // The row kind, record, group and position roles answer for every row kind before any cell
        // logic runs.
        return int(kind);
    case RecordRole:
        return RecordAt(row);
    case GroupRole:
        // Data rows report -1 here; heading and footer rows report their group.
        return kind == DataRow ? -1 : GroupAt(row);
    case PositionRole:
        return row;
    default:
        break;
    }
    if (kind == GroupRow) {
        if (role == Qt::DisplayRole || role == ValueTextRole)
            return GroupText(GroupAt(row));
        return {};
    }
    if (kind == GroupFooterRow) {
        if (role != Qt::DisplayRole && role != ValueTextRole)
            return {};
        QStringList lines;
        // Each column shows the group summaries that EffectiveColumn places in it, one per line.
        for (int i = 0; i < FGroupSum.Items.size(); ++i)
            if (EffectiveColumn(FGroupSum, i) == column)
                lines << GroupSummaryText(GroupAt(row), i);
        return lines.join(QLatin1Char('\n'));
    }
    const int record = FRows[row];
    const TGridColumn &col = FColumns[column];
    switch (role) {
    case Qt::DisplayRole:
        // Only text columns show display text, but ValueTextRole still gives the text of every
        // column kind.
        return col.Kind == TColumnKind::Text ? CellText(record, column) : QString();
    case ValueTextRole:
        return CellText(record, column);
    case Qt::DecorationRole:
        if (col.Kind == TColumnKind::Picture)
            if (const TPictureItem *item = PictureFor(record, column))
                return item->Icon;
        return {};
    case Qt::CheckStateRole:
        if (col.Kind == TColumnKind::CheckBox)
            return IsChecked(record, column) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: {
        Qt::Alignment h = col.Alignment;
        // Without an explicit alignment, numeric columns align right and everything else aligns
        // left.
        if (!h)
            h = IsNumeric(column) ? Qt::AlignRight : Qt::AlignLeft;
        return int(h | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FColumns[section].HeaderText();
    return {};
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells can be selected but never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
