// The history around a stock for one customer: the customer's order lines (of one stock or of
// every stock), and the sales documents (invoice lines) of one stock.
#include "database.h"
#include "lineamounts.h"
#include "operations.h"

#include <QTime>
#include <cmath>

namespace standin {

namespace {

// Every order line of the customer, newest order first; stokno 0 means every stock.
Table OrderLineTable(Database &db, int carino, int stokno)
{
    // Cells are placed by position, so this column order must match the order of the values passed
    // to t.Row below; change both together.
    Table t{{"VERILISTARIHI", Col::Date}, {"BARKOD", Col::String}, {"FINISHKOD", Col::String},
            {"OEMNO", Col::String}, {"STOKADI", Col::String}, {"MIKTAR", Col::Float}, {"BIRIMFIYAT", Col::Float},
            {"TUTAR", Col::Float}, {"INDIRIMORANI1", Col::Float}, {"NETBIRIMFIYAT", Col::Float}, {"KDV", Col::Float},
            {"VERGITUTARI", Col::Float}, {"NETTUTAR", Col::Float}, {"VEREN", Col::String},
            {"TESLIMEDILEN", Col::Float}, {"KALAN", Col::Float}, {"DURUM", Col::Int32}, {"TARIH", Col::DateTime},
            {"KUR", Col::String}, {"SAAT", Col::String}, {"ACIKLAMA", Col::String}, {"OEM1", Col::String},
            {"OEM3", Col::String}, {"OEM2", Col::String}, {"OEM4", Col::String}, {"DIGERADI", Col::String},
            {"DPKOD", Col::String}, {"MARKA", Col::String}, {"MODEL", Col::String}, {"ANAGRUP", Col::String},
            {"OZELKOD", Col::String}, {"PKOD", Col::String}, {"SIRANO", Col::Int32}, {"SIPARISNO", Col::Int32},
            {"AKTAR", Col::Int32}, {"STOKNO", Col::Int32}, {"ILKFIYAT", Col::Float}, {"INDIRIMORANI2", Col::Float},
            {"INDIRIMORANI3", Col::Float}, {"INDIRIMTUTAR", Col::Float}, {"KURTL", Col::Float},
            {"VERENIDNO", Col::Int32}, {"TESLIMID", Col::Int32}, {"KARGOID", Col::Int32}, {"IDNO", Col::Int32},
            {"VERENSIRANO", Col::Int32}, {"CARIKOD", Col::String}, {"CARIADI", Col::String},
            {"STOK_STOKNO", Col::Int32}, {"URETICIKODU", Col::String}, {"TESLIM", Col::String},
            {"KARGO", Col::String}, {"STOKHAR_NO", Col::Int32}, {"ELDEKI", Col::Float},
            {"ALINANSIPARIS", Col::Float}, {"VERILENSIPARIS", Col::Float}};
    // stokno is bound twice, so "? = 0 OR ss.STOKNO = ?" makes 0 select every stock. The inner
    // joins drop lines without an order or a customer. Missing stock, user, delivery or cargo rows
    // come back null, or as empty text or 0 where COALESCE wraps them.
    QSqlQuery q = db.Exec(
        QStringLiteral("SELECT s.TARIH, ss.BARKOD, st.FINISHKOD, st.OEMNO, ss.STOKADI, ss.MIKTAR, ss.FIYAT,"
                       " COALESCE(ss.IND1, 0), COALESCE(ss.IND2, 0), COALESCE(ss.IND3, 0), COALESCE(ss.IND4, 0),"
                       " ss.KDV, COALESCE(k.ADI, ''), COALESCE(ss.GELEN, 0), st.DURUM, s.ACIKLAMA, st.OEM1, st.OEM3,"
                       " st.OEM2, st.OEM4, st.DIGERADI, st.DPKOD, st.MARKA, st.MODEL, st.ANAGRUP, st.OZELKOD, st.PKOD,"
                       " ss.SIRANO, s.SIRANO, ss.STOKNO, st.FIYAT, s.VERENID, s.TESLIM, s.KARGO, c.CARIKOD,"
                       " c.CARIADI, st.URETICIKODU, COALESCE(te.ADI, ''), COALESCE(ka.ADI, ''), st.KALAN,"
                       " st.ALINANSIPARIS, st.VERILENSIPARIS"
                       " FROM siparis_satir ss JOIN siparis s ON s.SIRANO = ss.SIPARISNO"
                       " JOIN cari c ON c.CARINO = s.CARINO LEFT JOIN stok st ON st.STOKNO = ss.STOKNO"
                       " LEFT JOIN kullanici k ON k.SIRANO = s.VERENID LEFT JOIN teslim te ON te.TESLIMNO = s.TESLIM"
                       " LEFT JOIN kargo ka ON ka.KARGONO = s.KARGO"
                       " WHERE s.CARINO = ? AND (? = 0 OR ss.STOKNO = ?)"
                       " ORDER BY s.TARIH DESC, ss.SIRANO"),
        {carino, stokno, stokno});
    while (q.next()) {
        // Indices follow the SELECT list, not the table; v(7) to v(10) are the four discount
        // rates.
        auto v = [&](int i) { return q.value(i); };
        // TARIH is a day number whose fraction is the time of day. std::floor gives the date
        // column, while the TARIH column keeps the full value.
        const double tarih = v(0).toDouble();
        const double miktar = v(5).toDouble();
        const double fiyat = v(6).toDouble();
        const double kdv = v(11).toDouble();
        const LineAmounts a =
            ComputeLine(miktar, fiyat, kdv, {v(7).toDouble(), v(8).toDouble(), v(9).toDouble(), v(10).toDouble()});
        // GELEN is the delivered quantity, so KALAN is what stays open: 10 ordered and 4 delivered
        // leave 6.
        const double gelen = v(13).toDouble();
        // The fraction becomes milliseconds of the day: 0.75 gives 64800000, shown as 18:00. The
        // modulo turns a fraction that rounds up to a whole day into 00:00 rather than an
        // out-of-range time.
        const QTime time =
            QTime::fromMSecsSinceStartOfDay(int(std::round((tarih - std::floor(tarih)) * 86400000.0)) % 86400000);
        // Some fields fill two columns: the order number (SIPARISNO, IDNO), the line number
        // (SIRANO, STOKHAR_NO), the giver id (VERENIDNO, VERENSIRANO) and the stock number
        // (STOKNO, STOK_STOKNO). The fourth discount only feeds the amounts. KUR and KURTL are
        // fixed at TL and 1, and ELDEKI is the stock's KALAN.
        t.Row({std::floor(tarih), v(1), v(2), v(3), v(4), miktar, fiyat, a.Gross, v(7), a.NetUnit, kdv, a.Vat, a.Net,
               v(12), gelen, miktar - gelen, v(14), tarih, QStringLiteral("TL"),
               time.toString(QStringLiteral("HH:mm")), v(15), v(16), v(17), v(18), v(19), v(20), v(21), v(22), v(23),
               v(24), v(25), v(26), v(27), v(28), 0, v(29), v(30), v(8), v(9), a.Discount, 1.0, v(31),
               v(32), v(33), v(28), v(31), v(34), v(35), v(29), v(36), v(37), v(38), v(27), v(39), v(40), v(41)});
    }
    return t;
}

// The invoice lines of stock stokno for the customer, oldest first. The document number's
// letters are its series, its digits the sequence.
Table MovementTable(Database &db, int carino, int stokno)
{
    Table t{{"TARIH", Col::Date}, {"TURU", Col::String}, {"EVRAKSERI", Col::String}, {"EVRAKSIRA", Col::String},
            {"MIKTAR", Col::Float}, {"TLBIRIMFIYAT", Col::Float}, {"TLVERGI", Col::Float}, {"TLTUTAR", Col::Float},
            {"TOPLAMINDIRIM", Col::Float}, {"NETBIRIMFIYAT", Col::Float}, {"NETTLTUTAR", Col::Float},
            {"KDVDAHILBIRIMFIYAT", Col::Float}, {"KDVDAHILTUTAR", Col::Float}, {"BARKOD", Col::String},
            {"INDIRIM1", Col::Float}, {"INDIRIM2", Col::Float}, {"INDIRIM3", Col::Float}, {"INDIRIM4", Col::Float},
            {"INDIRIM5", Col::Float}, {"INDIRIM6", Col::Float}, {"INDIRIM7", Col::Float}, {"INDIRIM8", Col::Float},
            {"MASRAF1", Col::Float}, {"MASRAF2", Col::Float}, {"TOPLAMMASRAF", Col::Float}, {"VADE", Col::Date},
            {"STOKCARIKOD", Col::String}, {"SATICI", Col::String}};
    // Only one stock is matched, so stokno 0 finds only lines stored with stock 0. A customer
    // without a seller still yields rows, with SATICI empty. A null BELGENO gives an empty series
    // and sequence.
    QSqlQuery q = db.Exec(QStringLiteral("SELECT f.TARIH, COALESCE(f.BELGENO, ''), fs.MIKTAR, fs.FIYAT, fs.KDV,"
                                         " COALESCE(fs.IND1, 0), fs.BARKOD, f.VADE, c.CARIKOD, COALESCE(sa.ADI, ''),"
                                         " fs.TUTAR"
                                         " FROM fatura_satir fs JOIN fatura f ON f.SIRANO = fs.FATURANO"
                                         " JOIN cari c ON c.CARINO = f.CARINO"
                                         " LEFT JOIN satici sa ON sa.SATICINO = c.SATICINO"
                                         " WHERE f.CARINO = ? AND fs.STOKNO = ? ORDER BY f.TARIH, fs.SIRANO"),
                          {carino, stokno});
    while (q.next()) {
        auto v = [&](int i) { return q.value(i); };
        const QString belge = v(1).toString();
        // digits ends at the first digit, after every leading non-digit: "SF000123" gives 2, so
        // the series is "SF" and the sequence "000123". A number without digits is all series, and
        // one starting with a digit is all sequence.
        qsizetype digits = 0;
        while (digits < belge.size() && !belge.at(digits).isDigit())
            ++digits;
        const double miktar = v(2).toDouble();
        const double fiyat = v(3).toDouble();
        const double kdv = v(4).toDouble();
        const double ind = v(5).toDouble();
        // The net the line was invoiced with.
        const LineAmounts a = LineWithNet(miktar, fiyat, kdv, v(10).toDouble());
        // KDVDAHILBIRIMFIYAT is the net unit price with VAT: a net unit of 50 at 20 percent passes
        // 60 to Money. Only the first discount is read; INDIRIM2 to INDIRIM8 and both costs are
        // always 0, and VADE keeps only the day.
        t.Row({std::floor(v(0).toDouble()), QStringLiteral("Satış Faturası"), belge.left(digits), belge.mid(digits),
               miktar, fiyat, a.Vat, a.Gross, a.Discount, a.NetUnit, a.Net, Money(a.NetUnit * (1 + kdv / 100)),
               Money(a.Net + a.Vat), v(6), ind, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
               std::floor(v(7).toDouble()), v(8), v(9)});
    }
    return t;
}

} // namespace

// Both lambdas hold db by reference, so the database must outlive every later call through the
// registry.
void RegisterMovementOperations(Registry &r, Database &db)
{
    r.Add("TumSiparislerVer", [&db](int carino, int stokno) { return OrderLineTable(db, carino, stokno); });
    r.Add("StokHareketVer", [&db](int carino, int stokno) { return MovementTable(db, carino, stokno); });
}

}  // namespace standin
