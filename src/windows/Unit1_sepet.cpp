// The basket tab of the main window.
#include "Unit1_sepet.h"

#include "dsutils.h"
#include "errors.h"

namespace {

int RequiredColumn(const TClientDataSet &ds, const char *name)
{
    const QString field = QString::fromLatin1(name);
    const int col = ds.ColumnIndex(field);
    if (col < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    return col;
}

}  // namespace

TBasketTotals BasketTotals(const TClientDataSet &sepet)
{
    TBasketTotals t;
    if (sepet.RecordCount() > 0) {
        const int sec = RequiredColumn(sepet, "SEC");
        const int tutar = RequiredColumn(sepet, "TUTAR");
        const int indirim = RequiredColumn(sepet, "INDIRIMTUTAR");
        const int vergi = RequiredColumn(sepet, "VERGITUTARI");
        for (int row = 0; row < sepet.RecordCount(); ++row) {
            if (sepet.IsNull(row, sec) || sepet.GetDouble(row, sec) != 1.0)
                continue;
            t.Toplam = Round2(t.Toplam + sepet.GetDouble(row, tutar));
            t.Indirim = Round2(t.Indirim + sepet.GetDouble(row, indirim));
            t.Vergi = Round2(t.Vergi + sepet.GetDouble(row, vergi));
        }
    }
    t.AraToplam = Round2(t.Toplam - t.Indirim);
    t.GenelToplam = Round2(t.AraToplam + t.Vergi);
    return t;
}

QString BasketAmountText(double value)
{
    return FormatFloat(FloatDisplayFormat, value);
}
