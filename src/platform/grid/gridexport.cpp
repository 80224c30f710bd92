/*
 * Writes the rows a grid currently shows to an .xlsx workbook through libxlsxwriter, and runs the
 * save dialog that picks the file. SaveToExcel asks for a name, normalises its suffix with
 * ExcelFileName and passes it to ExportToExcel. ExportToExcel builds the sheet in a temporary file
 * beside the target and moves it into place only after the workbook has closed without error.
 * Cells go through TSheetWriter, which cleans text, skips empty or non-finite values, shares one
 * format object per distinct number format and keeps the first library error. Rows are written
 * strictly top to bottom: the header, then records (under group headings when grouped), then group
 * summaries, then footer summaries.
 */
#include "gridexport.h"

#include "gridview.h"
#include "gridview_p.h"
#include "uiservices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Excel's own limit on the text of one cell.
constexpr int MaxCellText = 32767;

// Every character below U+0020 other than tab, LF and CR becomes a space. The text is then cut to
// MaxCellText UTF-16 code units before the UTF-8 conversion, so a 40000-character text keeps its
// first 32767.
QByteArray CellUtf8(QString text)
{
    // Control characters other than tab and line breaks are not allowed in the sheet's XML.
    for (QChar &c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            c = QLatin1Char(' ');
    if (text.size() > MaxCellText)
        text.truncate(MaxCellText);
    return text.toUtf8();
}

// Excel number format for a display pattern such as "#,###,##0.00": grouped when the pattern
// groups, with as many decimals and at least as many integer digits.
QByteArray ExcelNumberFormat(const QString &pattern)
{
    if (pattern.isEmpty())
        return {};
    // Every character after the first dot counts as a decimal, and only the zeros before it count
    // as integer digits. For "#,###,##0.00" the dot is at index 9, which gives the integral part
    // "#,###,##0", 2 decimals and 1 zero, so the result is "#,##0.00". A pattern of "##" yields
    // "0" because at least one zero is kept.
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString integral = dot >= 0 ? pattern.left(dot) : pattern;
    const int decimals = dot >= 0 ? int(pattern.size() - dot - 1) : 0;
    const int zeros = qMax(1, int(integral.count(QLatin1Char('0'))));
    QString format = integral.contains(QLatin1Char(',')) ? QStringLiteral("#,##") : QString();
    format += QString(zeros, QLatin1Char('0'));
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return format.toLatin1();
}

class TSheetWriter {
public:
    TSheetWriter(lxw_workbook *book, lxw_worksheet *sheet) : FBook(book), FSheet(sheet)
    {
        FBold = workbook_add_format(book);
        format_set_bold(FBold);
    }

    // With no number format, this returns nullptr (the library's default format) or the shared
    // bold format. Otherwise each pair of number format and boldness is created once and reused,
    // so a column written in 10000 rows adds one format to the workbook, not 10000.
    lxw_format *Format(const QByteArray &numberFormat, bool bold = false)
    {
        if (numberFormat.isEmpty())
            return bold ? FBold : nullptr;
        const QByteArray key = numberFormat + (bold ? "|b" : "");
        auto it = FFormats.find(key);
        if (it == FFormats.end()) {
            lxw_format *f = workbook_add_format(FBook);
            format_set_num_format(f, numberFormat.constData());
            if (bold)
                format_set_bold(f);
            it = FFormats.insert(key, f);
        }
        return *it;
    }

    void Text(int row, int col, const QString &text, lxw_format *format = nullptr)
    {
        if (!text.isEmpty())
            Check(worksheet_write_string(FSheet, row, col, CellUtf8(text).constData(), format));
    }

    void Number(int row, int col, double value, lxw_format *format = nullptr)
    {
        if (std::isfinite(value))
            Check(worksheet_write_number(FSheet, row, col, value, format));
    }

    void Boolean(int row, int col, bool value)
    {
        Check(worksheet_write_boolean(FSheet, row, col, value ? 1 : 0, nullptr));
    }

    lxw_error Error() const { return FError; }

private:
    // Only the first failing result is kept, so Error reports the error that started the trouble
    // even if later writes fail as well.
    void Check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && FError == LXW_NO_ERROR)
            FError = e;
    }

    lxw_workbook *FBook;
    lxw_worksheet *FSheet;
    lxw_format *FBold;
    QHash<QByteArray, lxw_format *> FFormats;
    lxw_error FError = LXW_NO_ERROR;
};

}  // namespace

// "liste.xlsx" in any case is returned unchanged. "liste.xls" becomes "liste.xlsx" and "LISTE.XLS"
// becomes "LISTE.XLSX"; the upper-case X is used only when the whole suffix is upper case, so
// "a.Xls" gets a lower-case x. Any other name, such as "liste.csv", gets ".xlsx" appended.
QString ExcelFileName(const QString &chosen)
{
    if (chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return chosen;
    if (chosen.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return chosen + QLatin1Char(chosen.endsWith(QLatin1String(".XLS")) ? 'X' : 'x');
    return chosen + QStringLiteral(".xlsx");
}

// An empty name from the dialog means Cancelled. On failure, the message that ExportToExcel filled
// in is shown before Failed is returned.
TExportResult TGridView::SaveToExcel()
{
    TFileDialogRequest request;
    request.Caption = QStringLiteral("Farklı Kaydet");
    request.Filter = ExcelFilter;
    const QString chosen = FileDialogs().GetSaveFileName(window(), request);
    if (chosen.isEmpty())
        return TExportResult::Cancelled;
    QString error;
    if (ExportToExcel(ExcelFileName(chosen), &error))
        return TExportResult::Saved;
    ShowErrorBox(error);
    return TExportResult::Failed;
}

// Exports the columns VisibleColumns lists, in that order, as sheet columns 0, 1, 2 and so on.
// Every shown record is written, whether its group is expanded or collapsed. On failure it logs
// the detail, fills *error when given and returns false. The target is only touched after the
// workbook has closed without error.
bool TGridView::ExportToExcel(const QString &fileName, QString *error) const
{
    // The user reads why in a sentence; the library's or the system's own text goes to the log.
    const auto fail = [&](const QString &detail) {
        LogErrorDetail(QStringLiteral("Excel dosyası %1: %2").arg(fileName, detail));
        if (error)
            *error = QStringLiteral("Excel dosyası kaydedilemedi: %1\n%2")
                         .arg(QDir::toNativeSeparators(fileName), FileSaveErrorText(fileName));
        return false;
    };
    const TGridModel *model = d->Model;
    const TClientDataSetPtr &ds = model->DataSet();
    const QVector<int> columns = VisibleColumns();

    // Written next to the target first, so a failed export leaves an existing file untouched.
    const QFileInfo target(fileName);
    // QTemporaryFile replaces XXXXXX with a unique string. The file is created, closed and then
    // written by the library under the same name. Because temp keeps its name and auto-removal, an
    // early return deletes the half-built file when temp goes out of scope.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.excel-XXXXXX.xlsx"));
    if (!temp.open())
        return fail(temp.errorString());
    const QString tempName = temp.fileName();
    temp.close();

    // In constant-memory mode libxlsxwriter flushes a row once a later row is started, so memory
    // stays flat for large grids. The cost is that every row must be finished before the next one,
    // which is why row only ever moves forward here.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(tempName).constData(), &options);
    if (!book)
        return fail(QStringLiteral("Dosya oluşturulamadı."));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    TSheetWriter out(book, sheet);

    // Column formats from the fields' display formats.
    QVector<QByteArray> formats(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const int f = model->FieldOf(columns[i]);
        if (f < 0 || !ds)
            continue;
        switch (ds->ColumnType(f)) {
        case TFieldType::Date:
            formats[i] = "dd.mm.yyyy";
            break;
        case TFieldType::DateTime:
            formats[i] = "dd.mm.yyyy hh:mm:ss";
            break;
        default:
            formats[i] = ExcelNumberFormat(ds->DisplayFormat(f));
            break;
        }
        // The sheet column width is ColumnWidth divided by 7, with a floor of 4: a width of 140
        // becomes 20, and 21 becomes 4 rather than 3.
        worksheet_set_column(sheet, i, i, qMax(4.0, ColumnWidth(columns[i]) / 7.0), nullptr);
    }

    int row = 0;
    for (int i = 0; i < columns.size(); ++i)
        out.Text(row, i, model->Column(columns[i]).HeaderText(), out.Format({}, true));
    ++row;

    // Writes one record into the current row and advances row even when every cell was skipped, so
    // each record takes exactly one sheet row.
    const auto writeRecord = [&](int record) {
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const TGridColumn &col = model->Column(c);
            const int f = model->FieldOf(c);
            if (f < 0 || record >= ds->RecordCount() || ds->IsNull(record, f))
                continue;
            if (col.Kind == TColumnKind::Picture) {
                const TPictureItem *item = model->PictureFor(record, c);
                if (item && !item->Description.isEmpty())
                    out.Text(row, i, item->Description);
                else
                    out.Number(row, i, ds->GetDouble(record, f));
                continue;
            }
            if (col.Kind == TColumnKind::Image || col.Kind == TColumnKind::Custom)
                continue;
            switch (ds->ColumnType(f)) {
            case TFieldType::Int32:
            case TFieldType::Int64:
                out.Number(row, i, double(ds->GetInt(record, f)), out.Format(formats[i]));
                break;
            case TFieldType::Float:
            case TFieldType::Currency:
            case TFieldType::Bcd:
            case TFieldType::Date:
            case TFieldType::DateTime:
                out.Number(row, i, ds->GetDouble(record, f), out.Format(formats[i]));
                break;
            case TFieldType::Boolean:
                out.Boolean(row, i, ds->GetBool(record, f));
                break;
            case TFieldType::String:
                out.Text(row, i, ds->GetString(record, f));
                break;
            case TFieldType::Blob:
                break;
            }
        }
        ++row;
    };
    // Summaries under their columns: counts as whole numbers, sums and averages in the column's format.
    const auto writeSummaries = [&](const QVector<TGridSummary> &items, auto columnOf, auto valueOf) {
        bool any = false;
        for (int s = 0; s < items.size(); ++s) {
            const int i = columns.indexOf(columnOf(s));
            const QVariant value = valueOf(s);
            if (i < 0 || !value.isValid())
                continue;
            const bool count = items[s].Kind == TSummaryKind::Count;
            // The summary's own format wins. Without one, a count uses the default format, while
            // sums and averages take the column's format, so a sum under a "#,##0.00" column keeps
            // two decimals.
            const QByteArray format = !items[s].Format.isEmpty() ? ExcelNumberFormat(items[s].Format)
                                                                 : (count ? QByteArray() : formats[i]);
            out.Number(row, i, value.toDouble(), out.Format(format, true));
            any = true;
        }
        if (any)
            ++row;
    };

    if (ds) {
        const std::vector<int> &shown = model->ShownRecords();
        if (model->GroupColumn() < 0) {
            for (int record : shown)
                writeRecord(record);
        } else {
            // Each group gets a bold heading in column 0, then its slice of ShownRecords
            // (GroupRecordCount records starting at GroupFirst), then its summary row whenever
            // group footers are not off. Under WhenExpanded, collapsed groups are exported with
            // their summaries too.
            for (int g = 0; g < model->GroupCount(); ++g) {
                out.Text(row++, 0, model->GroupText(g), out.Format({}, true));
                const int first = model->GroupFirst(g);
                for (int k = first; k < first + model->GroupRecordCount(g); ++k)
                    writeRecord(shown[k]);
                if (model->GroupFooterMode() != TGroupFooterMode::None)
                    writeSummaries(
                        model->GroupSummaries(), [&](int s) { return model->GroupSummaryColumn(s); },
                        [&](int s) { return model->GroupSummaryValue(g, s); });
            }
        }
    }
    if (d->FooterVisible)
        writeSummaries(
            model->FooterSummaries(), [&](int s) { return model->FooterColumn(s); },
            [&](int s) { return model->FooterValue(s); });

    // workbook_close writes the file and is called even after a failed write. A write error is
    // reported in preference to a close error.
    const lxw_error written = out.Error();
    const lxw_error closed = workbook_close(book);
    if (written != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        QFile::remove(tempName);
        return fail(QString::fromUtf8(lxw_strerror(written != LXW_NO_ERROR ? written : closed)));
    }
    // Replace the target in one step where the system allows it.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        // When std::rename fails, for instance where it will not replace an existing file, the
        // target is deleted first, because QFile::rename does not overwrite, and the move is
        // retried.
        QFile::remove(target.absoluteFilePath());
        if (!QFile::rename(tempName, target.absoluteFilePath())) {
            QFile::remove(tempName);
            return fail(QStringLiteral("Dosya yerine yazılamadı."));
        }
    }
    // Gives the final file owner read/write and read for group and others, whatever mode the
    // temporary file was created with.
    QFile(target.absoluteFilePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                    | QFile::ReadOther);
    return true;
}
