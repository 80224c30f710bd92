// The mail and request forms and the representatives' reports. The server turns each mail call
// into a mail to the distributor; the stand-in only answers it (the call log keeps what was sent).
// The reports cover the orders whose day lies between the two days given, both included.
#include "database.h"
#include "lineamounts.h"
#include "operations.h"

#include <cmath>

namespace standin {

namespace {

// The half-open range of day numbers [first day, day after the last day).
std::pair<double, double> DayRange(double tarih1, double tarih2)
{
    // Dropping the fraction removes the time of day from both ends, and adding one to the second
    // day lets the last day count in full: for example 45000.7 and 45002.3 give [45000, 45003), so
    // an order at any hour of day 45002 is included.
    return {std::floor(tarih1), std::floor(tarih2) + 1};
}

// Lists every order in the day range with its seller, customer, user, delivery, cargo and carrier
// names, sorted by seller, day and order number. The amounts come from a second, separate sum of
// the order lines.
Table ReceivedOrders(Database &db, double tarih1, double tarih2)
{
    // The SELECT below returns these 17 columns in this order. The loop copies each row by
    // position and then overwrites positions 14 to 16, so a column added here needs a matching
    // column at the same place in the query.
    Table t{{"SATICIADI", Col::String}, {"IDNO", Col::Float}, {"CARINO", Col::Int32}, {"TARIH", Col::Date},
            {"KUR", Col::String}, {"KURTL", Col::Float}, {"VERENIDNO", Col::Int32}, {"KARGO", Col::String},
            {"TESLIM", Col::String}, {"VEREN", Col::String}, {"CARIKOD", Col::String}, {"CARIADI", Col::String},
            {"DURUM", Col::String}, {"KARGOADI", Col::String}, {"VERGI", Col::Float}, {"NETTUTAR", Col::Float},
            {"TUTAR", Col::Float}};
    const auto [from, to] = DayRange(tarih1, tarih2);
    // Orders without a customer row are dropped by the inner JOIN; a missing seller, user,
    // delivery, cargo or carrier only gives ''. Only DURUM 0 and 5 have their own text, and every
    // other value shows as 'İşlemde'. The three zeros are placeholders for the amounts.
    QSqlQuery q = db.Exec(
        QStringLiteral("SELECT COALESCE(sa.ADI, ''), s.SIRANO, s.CARINO, s.TARIH, 'TL', 1, s.VERENID,"
                       " COALESCE(ka.ADI, ''), COALESCE(te.ADI, ''), COALESCE(k.ADI, ''), c.CARIKOD, c.CARIADI,"
                       " CASE s.DURUM WHEN 0 THEN 'Beklemede' WHEN 5 THEN 'Tamamlandı' ELSE 'İşlemde' END,"
                       " COALESCE(kf.ADI, ''), 0, 0, 0"
                       " FROM siparis s JOIN cari c ON c.CARINO = s.CARINO LEFT JOIN satici sa ON sa.SATICINO = c.SATICINO"
                       " LEFT JOIN kullanici k ON k.SIRANO = s.VERENID LEFT JOIN teslim te ON te.TESLIMNO = s.TESLIM"
                       " LEFT JOIN kargo ka ON ka.KARGONO = s.KARGO LEFT JOIN kargofirma kf ON kf.SIRANO = s.KARGOYENI"
                       " WHERE s.TARIH >= ? AND s.TARIH < ? ORDER BY sa.ADI, s.TARIH, s.SIRANO"),
        {from, to});
    // VERGI, NETTUTAR and TUTAR (with VAT): the sums of the order's lines.
    const std::map<int, LineAmounts> totals = OrderTotals(db, QStringLiteral("s.TARIH >= ? AND s.TARIH < ?"), {from, to});
    while (q.next()) {
        std::vector<QVariant> cells = RowCells(q);
        // Column 1 is the order number, which is the key of the totals map. An order with no lines
        // is not in the map and gets a zero LineAmounts.
        const auto total = totals.find(q.value(1).toInt());
        const LineAmounts sum = total == totals.end() ? LineAmounts() : total->second;
        cells[14] = sum.Vat;
        cells[15] = sum.Net;
        // The gross is rebuilt as net plus VAT and then passed through Money; for example a net of
        // 100 and VAT of 20 give 120.
        cells[16] = Money(sum.Net + sum.Vat);
        t.Row(cells);
    }
    return t;
}

// Works in two passes over the same date filter. First it sums the line amounts in C++ per (stock
// number, barcode); then it lets SQL group the quantities under that same key. The amounts are
// then looked up for each group.
Table SoldStocks(Database &db, double tarih1, double tarih2)
{
    Table t{{"BARKOD", Col::String}, {"KOD", Col::String}, {"ADI", Col::String}, {"DEPARTMAN", Col::String},
            {"MIKTAR", Col::Float}, {"NETTUTAR", Col::Float}, {"TLVERGI", Col::Float}, {"TUTAR", Col::Float}};
    const auto [from, to] = DayRange(tarih1, tarih2);
    // NETTUTAR, TLVERGI and TUTAR (with VAT): the sums of the stock's lines.
    std::map<std::pair<int, QString>, LineAmounts> sums;
    // The line columns from LineColumnsSql start at result position 2, after STOKNO and BARKOD,
    // which is where LineAt is told to read.
    QSqlQuery lines = db.Exec(QStringLiteral("SELECT ss.STOKNO, ss.BARKOD, ") + LineColumnsSql() +
                                  QStringLiteral(" FROM siparis_satir ss JOIN siparis s ON s.SIRANO = ss.SIPARISNO"
                                                 " WHERE s.TARIH >= ? AND s.TARIH < ?"),
                              {from, to});
    // The first line of a key default-constructs its entry in the map, and each further line with
    // the same stock number and barcode adds to it.
    while (lines.next())
        sums[{lines.value(0).toInt(), lines.value(1).toString()}] += LineAt(lines, 2);
    // Without a stock record, the name stored on the line is used instead. Rows come out with the
    // highest summed quantity first, and ties go by barcode.
    QSqlQuery q = db.Exec(
        QStringLiteral("SELECT ss.BARKOD, COALESCE(st.URETICIKODU, ''), COALESCE(st.ADI, ss.STOKADI),"
                       " COALESCE(st.ANAGRUP, ''), SUM(ss.MIKTAR), ss.STOKNO"
                       " FROM siparis_satir ss JOIN siparis s ON s.SIRANO = ss.SIPARISNO"
                       " LEFT JOIN stok st ON st.STOKNO = ss.STOKNO"
                       " WHERE s.TARIH >= ? AND s.TARIH < ? GROUP BY ss.STOKNO, ss.BARKOD"
                       " ORDER BY SUM(ss.MIKTAR) DESC, ss.BARKOD"),
        {from, to});
    while (q.next()) {
        // The map is indexed with the query's STOKNO (column 5) and BARKOD (column 0), the same
        // pair used while summing.
        const LineAmounts sum = sums[{q.value(5).toInt(), q.value(0).toString()}];
        t.Row({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), sum.Net, sum.Vat, Money(sum.Net + sum.Vat)});
    }
    return t;
}

}  // namespace

// The two mail operations take 16 and 17 strings, read none of them and always return 1. The two
// reports ignore their RecordIn argument and cover every seller's data for the days given.
void RegisterFormOperations(Registry &r, Database &db)
{
    r.Add("MailGonserCari", [](const QString &, const QString &, const QString &, const QString &, const QString &,
                               const QString &, const QString &, const QString &, const QString &, const QString &,
                               const QString &, const QString &, const QString &, const QString &, const QString &,
                               const QString &) { return 1; });
    r.Add("MailGonserCariNormal", [](const QString &, const QString &, const QString &, const QString &,
                                     const QString &, const QString &, const QString &, const QString &,
                                     const QString &, const QString &, const QString &, const QString &,
                                     const QString &, const QString &, const QString &, const QString &,
                                     const QString &) { return 1; });
    r.Add("RaporAlinanSiparisler", [&db](const RecordIn &, double tarih1, double tarih2) {
        return ReceivedOrders(db, tarih1, tarih2);
    });
    r.Add("RaporEnCokSatilanStoklar", [&db](const RecordIn &, double tarih1, double tarih2) {
        return SoldStocks(db, tarih1, tarih2);
    });
}

}  // namespace standin
