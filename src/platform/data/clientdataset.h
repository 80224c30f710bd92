#pragma once
// The in-memory client dataset: a typed table that server data packets and row readers load into,
// with a cursor, field access by name, locate and per-column display formats.
//
// Storage is column-wise with no heap object per cell: numbers live in flat vectors, strings and
// blobs in one byte pool per column addressed by offset and length, nulls in a bit vector. A table
// of 100,000 rows by 40 columns is a few tens of megabytes.
//
// Threads: a table belongs to one thread at a time. Background loads build a fresh table on the
// worker and hand it over (move or shared_ptr) to the user-interface thread, which swaps it into
// its model; a worker never writes to a table that a view shows.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

enum class TFieldType : uint8_t { Int32, Int64, Float, Currency, Bcd, String, Boolean, Date, DateTime, Blob };

// The wire name of a column type ("int32", "int64", "float", "currency", "bcd", "string",
// "boolean", "date", "datetime", "blob"); FieldTypeFromName throws EDatabaseError for others.
const char *FieldTypeName(TFieldType t);
TFieldType FieldTypeFromName(QStringView name);

// The column storage of dropped tables is kept for the next tables of the process (at most 64 MB
// of written pages), and given back to the system, with the heap trimmed, once no table has taken
// or given storage for the idle time (10 s unless set). KeptTableBytes is what is kept now;
// ReleaseKeptTableMemory gives it back at once.
size_t KeptTableBytes();
void ReleaseKeptTableMemory();
void SetKeptTableIdleRelease(std::chrono::milliseconds idle);

class TClientDataSet;

// A field of the current record: a light handle (table + column), valid while the table lives.
class TField {
public:
    TField(TClientDataSet *ds, int column) : FDataSet(ds), FColumn(column) {}
    const QString &FieldName() const;
    TFieldType DataType() const;
    int Index() const { return FColumn; }
    bool IsNull() const;
    int32_t AsInteger() const;      // null -> 0; floats truncate toward zero; text parsed or EDatabaseError
    int64_t AsLargeInt() const;
    double AsFloat() const;         // null -> 0; dates as day numbers since 1899-12-30
    QString AsString() const;       // null -> ""; numbers in plain C-locale form; dates ISO 8601
    bool AsBoolean() const;         // null -> false
    QByteArray AsBytes() const;     // blob bytes; strings as UTF-8
    QVariant Value() const;         // null -> invalid QVariant
    QString DisplayText() const;    // the text a grid shows (display format applied)
    // Reads use the cursor's row (the last row once past the end); with no rows a field reads as
    // null. Writes with no rows raise EDatabaseError.
    void SetAsInteger(int64_t v);
    void SetAsFloat(double v);
    void SetAsString(const QString &v);
    void SetAsBoolean(bool v);
    void Clear();                   // set null
    QString DisplayFormat() const;
    void SetDisplayFormat(const QString &fmt);

private:
    TClientDataSet *FDataSet;
    int FColumn;
};

class TClientDataSet {
public:
    TClientDataSet();
    ~TClientDataSet();
    TClientDataSet(TClientDataSet &&) noexcept;
    TClientDataSet &operator=(TClientDataSet &&) noexcept;
    TClientDataSet(const TClientDataSet &) = delete;
    TClientDataSet &operator=(const TClientDataSet &) = delete;

    // --- structure (while closed or empty)
    int AddColumn(const QString &name, TFieldType type);  // returns the column index
    int ColumnCount() const;
    const QString &ColumnName(int col) const;
    TFieldType ColumnType(int col) const;
    int ColumnIndex(QStringView name) const;                // case-insensitive; -1 when missing
    void Reserve(int rows);                                  // a hint; never required

    // --- state
    void Open();             // Active becomes true; the cursor goes to the first row (no-op when open)
    void Close();            // Active false; rows are kept until EmptyDataSet or a new load
    bool Active() const;
    void EmptyDataSet();     // removes every row, keeps the columns
    void Clear();            // removes rows and columns, closes

    // --- building and editing by row index (0-based); cells start null. These work whatever the
    // state; a bad row or column index and a value the column cannot hold (text that is no number,
    // a fraction or out-of-range value for an integer column) raise EDatabaseError.
    int AppendRow();
    void SetNull(int row, int col);
    void SetInt(int row, int col, int64_t v);     // int32/int64/boolean columns; floats accept too
    void SetDouble(int row, int col, double v);   // float/currency/bcd/date/datetime columns
    void SetBool(int row, int col, bool v);
    void SetString(int row, int col, QStringView v);  // numbers: C form or the user's; dates: ISO
    void SetStringUtf8(int row, int col, const char *utf8, qsizetype len);  // no QString round trip
    void SetBlob(int row, int col, const QByteArray &v);
    void SetValue(int row, int col, const QVariant &v);  // null QVariant -> null cell

    // --- reading by row index
    int RecordCount() const;
    bool IsNull(int row, int col) const;
    int64_t GetInt(int row, int col) const;
    double GetDouble(int row, int col) const;
    bool GetBool(int row, int col) const;
    QString GetString(int row, int col) const;
    QByteArray GetBlob(int row, int col) const;
    // The stored bytes of a string (UTF-8) or blob cell without copying them: valid until the
    // table changes. Null cells and cells of other types give an empty view.
    QByteArrayView BytesView(int row, int col) const;
    // Typed QVariant (int, qlonglong, double, bool, QString, QDate, QDateTime, QByteArray);
    // invalid for null.
    QVariant GetValue(int row, int col) const;
    // The text a grid shows, under QLocale(): null ""; numbers with the column's pattern, or
    // without one as plain text (no grouping, up to 15 digits: "1234567,5"); dates in the
    // locale's short form, or with a QDateTime format string as the display format; date-times
    // add "HH:mm:ss" unless midnight; booleans "True"/"False"; blobs "(BLOB)".
    QString DisplayText(int row, int col) const;

    // --- cursor (record numbers are 1-based as the windows count them). Next on the last row
    // goes past the end: Eof() true, CurrentRow() -1, while RecNo() and field reads stay on the
    // last row. Prior on the first row sets Bof(). The cursor works whether open or closed.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    int RecNo() const;             // 0 when empty
    void SetRecNo(int recNo);
    int CurrentRow() const;        // 0-based row of the cursor; -1 when empty or past the end
    TField FieldByName(QStringView name);  // EDatabaseError "Field 'NAME' not found" when missing
    TField Fields(int col);
    // Exact match (strings case-sensitive; a null QVariant finds a null cell; QDate/QDateTime
    // match date columns); moves the cursor to the first match, leaves it alone when none.
    bool Locate(QStringView field, const QVariant &value);

    // --- display formats ("#,###,##0.00" style patterns; empty = plain)
    void SetDisplayFormat(int col, const QString &fmt);
    QString DisplayFormat(int col) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class TField;
};

using TClientDataSetPtr = std::shared_ptr<TClientDataSet>;

// Formats a number with a Delphi-style pattern ("#,###,##0.00", "#,###,##00.00", "0.00") using
// QLocale()'s group and decimal characters. Used by display formats and money texts.
// The digits shown are rounded half away from zero on the value's 15-significant-digit text
// (1.005 with "0.00" shows "1,01"); see numberformat.h for the pattern rules.
QString FormatFloat(const QString &pattern, double value);

// Dates and date-times as the tables and the wire carry them: day numbers since 1899-12-30, the
// time of day as the fraction (for days before 1899-12-30 the fraction still counts forward
// from midnight: -1.25 is 1899-12-29 06:00). Milliseconds are rounded to the nearest.
double DateToDayNumber(QDate date);
double DateTimeToDayNumber(const QDateTime &dateTime);  // wall-clock date and time, no zone shift
QDate DayNumberToDate(double dayNumber);
QDateTime DayNumberToDateTime(double dayNumber);        // local time
