// Basket operations: the basket lines of a customer account, adding a line and changing one.
#include "database.h"
#include "lineamounts.h"
#include "operations.h"

#include <QDateTime>

namespace standin {

namespace {

double NowDayNumber()
{
    const QDateTime now = QDateTime::currentDateTime();
    return double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

void RegisterBasketOperations(Registry &r, Database &db)
{
    // The basket lines of a customer account, oldest first, with their amounts: TUTAR the gross
    // amount, NETTUTAR after the discounts, INDIRIMTUTAR their difference, VERGITUTARI the VAT
    // of NETTUTAR; each rounded to two decimals. The order date VERILISTARIHI is the day the line
    // was added, without its time, which SAAT gives as text.
    r.Add("SepetVer2", [&db](int carino) {
        Table t{{"SEC", Col::Int32},          {"VERILISTARIHI", Col::DateTime}, {"SIRANO", Col::Int32},
                {"SIPARISNO", Col::Int32},    {"CARINO", Col::Int32},          {"TARIH", Col::Date},
                {"AKTAR", Col::Int32},        {"STOKNO", Col::Int32},          {"BARKOD", Col::String},
                {"FINISHKOD", Col::String},   {"OEMNO", Col::String},          {"STOKADI", Col::String},
                {"MIKTAR", Col::Float},       {"BIRIMFIYAT", Col::Float},      {"TUTAR", Col::Float},
                {"INDIRIMYAZI", Col::String}, {"INDIRIMORANI1", Col::Float},   {"INDIRIMORANI2", Col::Float},
                {"INDIRIMORANI3", Col::Float}, {"INDIRIMTUTAR", Col::Float},   {"NETBIRIMFIYAT", Col::Float},
                {"KDV", Col::Float},          {"VERGITUTARI", Col::Float},     {"NETTUTAR", Col::Float},
                {"KUR", Col::String},         {"KURTL", Col::Float},           {"VERENIDNO", Col::Int32},
                {"SAAT", Col::String},        {"TESLIMID", Col::Int32},        {"KARGOID", Col::Int32},
                {"ACIKLAMA", Col::String},    {"IDNO", Col::Int32},            {"VERENSIRANO", Col::Int32},
                {"VEREN", Col::String},       {"CARIKOD", Col::String},        {"CARIADI", Col::String},
                {"OEM1", Col::String},        {"OEM2", Col::String},           {"OEM3", Col::String},
                {"OEM4", Col::String},        {"STOK_STOKNO", Col::Int32},     {"URETICIKODU", Col::String},
                {"DIGERADI", Col::String},    {"DPKOD", Col::String},          {"MARKA", Col::String},
                {"MODEL", Col::String},       {"ANAGRUP", Col::String},        {"OZELKOD", Col::String},
                {"PKOD", Col::String},        {"DURUM", Col::Int32},           {"KALAN", Col::Float},
                {"INDIRIMORANI4", Col::Float}};
        auto part = [](const char *d) {
            return QStringLiteral("CASE WHEN s.%1 > 0 THEN '+' || printf('%g', s.%1) ELSE '' END").arg(QLatin1String(d));
        };
        const QString discountText = QStringLiteral("COALESCE(NULLIF(SUBSTR(%1 || %2 || %3 || %4, 2), ''), '0')")
                                         .arg(part("IND1"), part("IND2"), part("IND3"), part("IND4"));
        const QString minutes = QStringLiteral("CAST((s.TARIH - CAST(s.TARIH AS INTEGER)) * 1440 AS INTEGER)");
        // Built by concatenation: QString::arg would take "%02" for a placeholder.
        const QString time = QStringLiteral("printf('%02d:%02d', ") + minutes + QStringLiteral(" / 60, ") + minutes +
                             QStringLiteral(" % 60)");
        QSqlQuery q = db.Exec(
            QStringLiteral(
                "SELECT s.SEC, CAST(s.TARIH AS INTEGER), s.SIRANO, 0, s.CARINO, CAST(s.TARIH AS INTEGER), 0, s.STOKNO, s.BARKOD,"
                " k.FINISHKOD, k.OEMNO, s.STOKADI, s.MIKTAR, s.FIYAT, 0, %1, s.IND1, s.IND2, s.IND3, 0, 0,"
                " s.KDV, 0, 0, 'TL', 1, s.VERENID,"
                " %2, 0, 0, COALESCE(s.ACIKLAMA, ''), s.SIRANO, s.VERENID,"
                " COALESCE(u.ADI, ''), COALESCE(c.CARIKOD, ''), COALESCE(c.CARIADI, ''), k.OEM1, k.OEM2, k.OEM3,"
                " k.OEM4, s.STOKNO, k.URETICIKODU, k.DIGERADI, k.DPKOD, k.MARKA, k.MODEL, k.ANAGRUP, k.OZELKOD,"
                " k.PKOD, k.DURUM, k.KALAN, s.IND4"
                " FROM sepet s LEFT JOIN stok k ON k.STOKNO = s.STOKNO LEFT JOIN cari c ON c.CARINO = s.CARINO"
                " LEFT JOIN kullanici u ON u.SIRANO = s.VERENID WHERE s.CARINO = ? ORDER BY s.SIRANO")
                .arg(discountText, time),
            {carino});
        // TUTAR, INDIRIMTUTAR, NETBIRIMFIYAT, VERGITUTARI and NETTUTAR: the line's amounts.
        while (q.next()) {
            std::vector<QVariant> cells = RowCells(q);
            auto at = [&](size_t i) { return cells[i].toDouble(); };
            const LineAmounts a = ComputeLine(at(12), at(13), at(21), {at(16), at(17), at(18), at(cells.size() - 1)});
            cells[14] = a.Gross;
            cells[19] = a.Discount;
            cells[20] = a.NetUnit;
            cells[22] = a.Vat;
            cells[23] = a.Net;
            t.Row(cells);
        }
        return t;
    });

    // Adds a line to the basket of carino: 1 when it was stored, 0 when it was refused (no such
    // stock, no account, a quantity that is not positive).
    r.Add("SepetEkle2", [&db](const RecordIn &, int carino, int stokno, const QString &barkod, const QString &stokadi,
                              double miktar, double kdv, double fiyat, double ind1, int verenid, int k, double ind2,
                              double ind3, double ind4) {
        if (carino <= 0 || !(miktar > 0) || fiyat < 0 ||
            !db.Scalar(QStringLiteral("SELECT 1 FROM stok WHERE STOKNO = ?"), {stokno}).isValid())
            return 0;
        db.Exec(QStringLiteral("INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, KDV, FIYAT, IND1, IND2,"
                               " IND3, IND4, VERENID, K, SEC, TARIH) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,1,?)"),
                {carino, stokno, barkod, stokadi, miktar, kdv, fiyat, ind1, ind2, ind3, ind4, verenid, k,
                 NowDayNumber()});
        return 1;
    });

    // Changes the quantity, price, VAT and discounts of the line _sepetsirano of carino's basket:
    // 1 when it was changed, 0 when there is no such line or the quantity is not positive.
    r.Add("SepetGuncelle2", [&db](const RecordIn &, int carino, int, const QString &, const QString &, double miktar,
                                  double kdv, double fiyat, double ind1, int verenid, int sepetsirano, double ind2,
                                  double ind3, double ind4) {
        if (!(miktar > 0) || fiyat < 0)
            return 0;
        QSqlQuery q = db.Exec(QStringLiteral("UPDATE sepet SET MIKTAR = ?, KDV = ?, FIYAT = ?, IND1 = ?, IND2 = ?,"
                                             " IND3 = ?, IND4 = ?, VERENID = ? WHERE SIRANO = ? AND CARINO = ?"),
                              {miktar, kdv, fiyat, ind1, ind2, ind3, ind4, verenid, sepetsirano, carino});
        return q.numRowsAffected() > 0 ? 1 : 0;
    });
}

}  // namespace standin
