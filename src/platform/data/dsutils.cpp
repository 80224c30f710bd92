/*
 * Implements the money rounding and dataset helpers declared alongside: Round2 builds on the
 * decimal digit rounding of numberformat, and the other helpers read or walk a TClientDataSet
 * through its public calls.
 */
#include "dsutils.h"

#include "errors.h"
#include "numberformat.h"

#include <charconv>
#include <cmath>

double Round2(double x)
{
    if (!std::isfinite(x))
        return x;
    TDecimalDigits dd;
    RoundedDigits(x, 2, dd);
    // Every value that rounds to zero, such as 0 or -0.001, returns plain 0.0, so a negative sign
    // is not kept.
    if (dd.Count == 0)
        return 0.0;
    // Read the rounded digits back as "-d.ddde<exp>"; from_chars ignores the locale.
    char buf[48];
    char *p = buf;
    if (dd.Negative)
        *p++ = '-';
    *p++ = dd.Digits[0];
    if (dd.Count > 1) {
        *p++ = '.';
        for (int i = 1; i < dd.Count; ++i)
            *p++ = dd.Digits[i];
    }
    *p++ = 'e';
    // The exponent is IntLen - 1: 1.005 becomes digits "101" with IntLen 1, written as "1.01e0".
    p = std::to_chars(p, buf + sizeof buf, dd.IntLen - 1).ptr;
    double result = 0.0;
    std::from_chars(buf, p, result);
    return result;
}

void SetFloatDisplayFormats(TClientDataSet &ds)
{
    for (int c = 0; c < ds.ColumnCount(); ++c)
        if (ds.ColumnType(c) == TFieldType::Float)
            ds.SetDisplayFormat(c, FloatDisplayFormat);
}

bool HasRecords(const TClientDataSet &ds) { return ds.Active() && ds.RecordCount() != 0; }

bool AnyLineSelected(TClientDataSet &ds)
{
    if (!HasRecords(ds))
        return false;
    const TField sec = ds.FieldByName(u"SEC");
    // The handle reads whatever row the cursor is on, so one handle serves the whole loop.
    for (ds.First(); !ds.Eof(); ds.Next())
        if (!sec.IsNull() && sec.AsInteger() == 1)
            return true;
    return false;
}

void RequireFields(const TClientDataSet &ds, const QString &operation, std::initializer_list<QStringView> fields)
{
    for (QStringView f : fields)
        if (ds.ColumnIndex(f) < 0)
            throw EConnectionError(QStringLiteral("Sunucunun yanıtı eksik: %1 listesinde '%2' alanı yok").arg(operation, f.toString()));
}
