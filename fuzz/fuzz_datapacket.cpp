// The data-packet reader: one input is a {"table":...} value as it stands in an answer. It is
// read straight into a TClientDataSet (wire::ReadTable, as the connection reads a row reader or
// data packet), then shown through both grid models: every cell as display text, value and
// filter text, with a sort, a grouping and footer summaries. A value that does not fit must end
// as EJsonError; a table that was read must show without any fault.
//
// The text is read twice: whole, and as it arrives from the wire, in pieces of 1 to 64 bytes
// (sizes drawn from the input) with filler that reads as JSON in the bytes not there yet. Both
// must give the same table or the same error message.
#include "clientdataset.h"
#include "datasetmodel.h"
#include "errors.h"
#include "fuzzsupport.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "jsontext.h"
#include "wireframe.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

void ReadEveryCell(QAbstractItemModel &model)
{
    const int rows = model.rowCount(), cols = model.columnCount();
    for (int c = 0; c < cols; ++c)
        (void)model.headerData(c, Qt::Horizontal, Qt::DisplayRole);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QModelIndex i = model.index(r, c);
            (void)model.data(i, Qt::DisplayRole);
            (void)model.data(i, Qt::EditRole);
            (void)model.data(i, Qt::TextAlignmentRole);
            (void)model.data(i, Qt::DecorationRole);
            (void)model.data(i, TGridModel::ValueTextRole);
        }
}

// The table written out again, or the error's message.
QByteArray Outcome(const TClientDataSet &table, const QByteArray &error)
{
    if (!error.isEmpty())
        return error;
    JsonWriter w;
    wire::WriteTable(w, table);
    return w.Take();
}

// Reads the text as it arrives in pieces; returns the table (or the error) as Outcome gives it.
QByteArray ReadArriving(const uint8_t *text, qsizetype size, uint8_t options)
{
    uint32_t seed = uint32_t(options) * 2654435761u ^ uint32_t(size);
    std::vector<qsizetype> pieces(1 + options % 4);
    for (qsizetype &p : pieces) {
        seed = seed * 1103515245u + 12345u;
        p = 1 + qsizetype((seed >> 16) % 64);
    }
    static const char fillers[] = "]0\" ,}";
    wire::Payload payload(size);
    std::memset(payload.Data(), fillers[options % (sizeof fillers - 1)], size_t(size));
    qsizetype have = 0;
    size_t next = 0;
    const auto more = [&](qsizetype atLeast) {
        while (have < std::min(atLeast, size)) {
            const qsizetype n = std::min(size - have, pieces[next++ % pieces.size()]);
            std::memcpy(payload.Data() + have, text + have, size_t(n));
            have += n;
        }
        return have;
    };
    more(1);
    TClientDataSet table;
    try {
        JsonReader r(payload.Data(), have);
        r.SetArriving(size, more);
        wire::ReadTable(r, table, &payload);
        r.Expect(JsonReader::End);
    } catch (const EJsonError &e) {
        return e.Message().toUtf8();
    }
    return Outcome(table, {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitGui();  // the picture columns decode blobs into pixmaps
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    // The answer's own buffer, as the connection hands it over.
    wire::Payload payload(qsizetype(size - 1));
    if (size > 1)
        std::memcpy(payload.Data(), data + 1, size - 1);
    auto table = std::make_shared<TClientDataSet>();
    QByteArray error;
    try {
        JsonReader r(payload.Data(), payload.Size());
        wire::ReadTable(r, *table, &payload);
        r.Expect(JsonReader::End);
    } catch (const EJsonError &e) {
        error = e.Message().toUtf8();
    }
    if (size > 1 && ReadArriving(data + 1, qsizetype(size - 1), options) != Outcome(*table, error))
        __builtin_trap();  // the arriving text read otherwise than the whole one
    if (!error.isEmpty())
        return 0;

    TDataSetModel plain(table);
    ReadEveryCell(plain);

    // The grid's columns: every field as text, a blob field also as a picture and the first
    // field as a check box.
    QVector<TGridColumn> columns;
    QVector<TGridSummary> footer;
    for (int c = 0; c < table->ColumnCount(); ++c) {
        const QString name = table->ColumnName(c);
        columns.append(TGridColumn(name, name));
        if (table->ColumnType(c) == TFieldType::Blob)
            columns.append(TGridColumn::Image(name));
        // Windows sum and average number fields only.
        switch (table->ColumnType(c)) {
        case TFieldType::Int32: case TFieldType::Int64: case TFieldType::Float: case TFieldType::Currency:
        case TFieldType::Bcd:
            footer.append(TGridSummary(c % 2 ? TSummaryKind::Sum : TSummaryKind::Average, name));
            break;
        default:
            footer.append(TGridSummary(TSummaryKind::Count, name));
        }
    }
    if (table->ColumnCount() > 0)
        columns.append(TGridColumn::CheckBox(table->ColumnName(0), QStringLiteral("Seç")));
    footer.append(TGridSummary(TSummaryKind::Count));

    TGridModel grid;
    grid.SetColumns(columns);
    grid.SetDataSet(table);
    grid.SetFooterSummaries(footer);
    grid.SetGroupSummaries(footer);
    if (!columns.isEmpty()) {
        grid.SetSort(options % columns.size(), options & 0x80 ? Qt::DescendingOrder : Qt::AscendingOrder);
        if (options & 0x40)
            grid.SetGroupColumn((options / 3) % columns.size());
        grid.SetGroupFooterMode(TGroupFooterMode::Always);
    }
    ReadEveryCell(grid);
    for (int i = 0; i < footer.size(); ++i)
        (void)grid.FooterText(i);
    for (int g = 0; g < grid.GroupCount(); ++g) {
        (void)grid.GroupText(g);
        for (int i = 0; i < footer.size(); ++i)
            (void)grid.GroupSummaryText(g, i);
    }
    if (!columns.isEmpty())
        (void)grid.FilterValues(0);
    return 0;
}
