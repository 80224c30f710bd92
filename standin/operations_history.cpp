// A customer's history: the previous orders, the account statement, the lines of one order, one
// invoice with its totals, one collection, and the PDF receipt of a virtual-POS payment.
//
// The statement lists the invoices as debits ("Satış Faturası") and the collections as credits
// ("Tahsilat"), by date; IDNO is the invoice's or the collection's number.
#include "database.h"
#include "lineamounts.h"
#include "operations.h"

#include <QBuffer>
#include <QDate>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace standin {

namespace {

// Spliced into the PreviousOrders query as the DURUM column. States 0 to 5 each have a name, and
// any other value gives ''.
const char *const kStateSql = "CASE s.DURUM WHEN 0 THEN 'Alındı' WHEN 1 THEN 'Onaylandı' WHEN 2 THEN 'Görüldü'"
                              " WHEN 3 THEN 'Parçalı Hazırlandı' WHEN 4 THEN 'Hazırlandı' WHEN 5 THEN 'Sevk Edildi'"
                              " ELSE '' END";

// Lists all orders of one customer, newest first; ties on the same time go by the higher order
// number. The tax, net and gross columns are zero in SQL and are filled from line sums limited to
// that same customer.
Table PreviousOrders(Database &db, int carino)
{
    Table t{{"CARINO", Col::Int32},      {"IDNO", Col::Int32},         {"TARIH", Col::DateTime},
            {"KUR", Col::String},        {"KURTL", Col::Float},        {"VERENIDNO", Col::Int32},
            {"KARGO", Col::String},      {"TESLIM", Col::String},      {"VEREN", Col::String},
            {"CARIKOD", Col::String},    {"CARIADI", Col::String},     {"VERGI", Col::Float},
            {"NETTUTAR", Col::Float},    {"TUTAR", Col::Float},        {"DURUM", Col::String},
            {"KARGOADI", Col::String},   {"VERENINNOTU", Col::String}, {"ALANNOTU", Col::String}};
    // The state expression is inserted between column 13 and the carrier name, so it becomes
    // column 14 (DURUM). Columns 11 to 13 are zero placeholders.
    QSqlQuery q = db.Exec(
        QStringLiteral("SELECT s.CARINO, s.SIRANO, s.TARIH, 'TL', 1.0, s.VERENID, COALESCE(ka.ADI, ''),"
                       " COALESCE(te.ADI, ''), COALESCE(k.ADI, ''), c.CARIKOD, c.CARIADI, 0, 0, 0, ")
            + QString::fromUtf8(kStateSql)
            + QStringLiteral(", COALESCE(kf.ADI, ''), COALESCE(s.ACIKLAMA, ''), COALESCE(s.BIZIMMESAJ, '')"
                             " FROM siparis s JOIN cari c ON c.CARINO = s.CARINO"
                             " LEFT JOIN kullanici k ON k.SIRANO = s.VERENID LEFT JOIN teslim te ON te.TESLIMNO = s.TESLIM"
                             " LEFT JOIN kargo ka ON ka.KARGONO = s.KARGO LEFT JOIN kargofirma kf ON kf.SIRANO = s.KARGOYENI"
                             " WHERE s.CARINO = ? ORDER BY s.TARIH DESC, s.SIRANO DESC"),
        {carino});
    // VERGI, NETTUTAR and TUTAR: the sums of the order's lines.
    const std::map<int, LineAmounts> totals = OrderTotals(db, QStringLiteral("s.CARINO = ?"), {carino});
    while (q.next()) {
        std::vector<QVariant> cells = RowCells(q);
        // The order number in column 1 is the key. An order with no lines gets zeros.
        const auto total = totals.find(q.value(1).toInt());
        const LineAmounts sum = total == totals.end() ? LineAmounts() : total->second;
        cells[11] = sum.Vat;
        cells[12] = sum.Net;
        // TUTAR takes the Gross sum straight from the totals.
        cells[13] = sum.Gross;
        t.Row(cells);
    }
    return t;
}

// Merges invoices, as debits from TOPLAM, and collections, as credits from TUTAR, into one list.
// The hidden K column puts an invoice before a collection on the same date, and then IDNO orders
// them. BAKIYE stays 0.0 and D stays empty.
Table Statement(Database &db, int carino)
{
    Table t{{"CARINO", Col::Int32},  {"TARIH", Col::Date},  {"TURADI", Col::String}, {"EVRAK", Col::String},
            {"BORC", Col::Float},    {"ALACAK", Col::Float}, {"KUR", Col::String},   {"BAKIYE", Col::Float},
            {"D", Col::String},      {"IDNO", Col::Int32},  {"GENELACIKLAMA", Col::String}};
    // Each part of the UNION has its own CARINO placeholder, which is why the customer number is
    // bound twice.
    QSqlQuery q = db.Exec(
        QStringLiteral("SELECT CARINO, TARIH, TURADI, EVRAK, BORC, ALACAK, 'TL', 0.0, '', IDNO, ACIKLAMA FROM ("
                       " SELECT CARINO, TARIH, 'Satış Faturası' AS TURADI, BELGENO AS EVRAK, TOPLAM AS BORC,"
                       "  0.0 AS ALACAK, SIRANO AS IDNO, 'Sipariş ' || COALESCE(SIPARISNO, '') AS ACIKLAMA, 0 AS K"
                       "  FROM fatura WHERE CARINO = ?"
                       " UNION ALL SELECT CARINO, TARIH, 'Tahsilat', BELGENO, 0.0, TUTAR, SIRANO,"
                       "  TUR || ' - ' || COALESCE(ACIKLAMA, ''), 1 FROM tahsilat WHERE CARINO = ?)"
                       " ORDER BY TARIH, K, IDNO"),
        {carino, carino});
    // The outer SELECT leaves out K and yields exactly the table's eleven columns in the table's
    // order.
    t.Rows(q);
    return t;
}

// Returns the lines of one order, only when the order belongs to the given customer; otherwise it
// returns no rows. ComputeLine works out each line's amounts from the stored quantity, price, VAT
// and up to four discount rates, so nothing in it comes from stored totals.
Table OrderLines(Database &db, int carino, int idno)
{
    Table t{{"VERILISTARIHI", Col::DateTime}, {"SIRANO", Col::Int32},      {"SIPARISNO", Col::Int32},
            {"CARINO", Col::Int32},           {"TARIH", Col::Date},        {"STOKNO", Col::Int32},
            {"BARKOD", Col::String},          {"FINISHKOD", Col::String},  {"OEMNO", Col::String},
            {"STOKADI", Col::String},         {"MIKTAR", Col::Float},      {"BIRIMFIYAT", Col::Float},
            {"TUTAR", Col::Float},            {"INDIRIMYAZI", Col::String}, {"INDIRIMORANI1", Col::Float},
            {"INDIRIMTUTAR", Col::Float},     {"NETBIRIMFIYAT", Col::Float}, {"KDV", Col::Float},
            {"VERGITUTARI", Col::Float},      {"NETTUTAR", Col::Float},    {"VEREN", Col::String},
            {"MARKA", Col::String},           {"MODEL", Col::String},      {"ANAGRUP", Col::String},
            {"OZELKOD", Col::String},         {"TESLIMEDILEN", Col::Float}, {"KALAN", Col::Float}};
    QSqlQuery q = db.Exec(
        QStringLiteral("SELECT s.TARIH, ss.SIRANO, s.SIRANO, s.CARINO, ss.STOKNO, ss.BARKOD, st.FINISHKOD, st.OEMNO,"
                       " ss.STOKADI, ss.MIKTAR, ss.FIYAT, COALESCE(ss.IND1, 0), ss.KDV, COALESCE(k.ADI, ''),"
                       " st.MARKA, st.MODEL, st.ANAGRUP, st.OZELKOD, COALESCE(ss.GELEN, 0), COALESCE(ss.IND2, 0),"
                       " COALESCE(ss.IND3, 0), COALESCE(ss.IND4, 0)"
                       " FROM siparis_satir ss JOIN siparis s ON s.SIRANO = ss.SIPARISNO"
                       " LEFT JOIN stok st ON st.STOKNO = ss.STOKNO LEFT JOIN kullanici k ON k.SIRANO = s.VERENID"
                       " WHERE s.SIRANO = ? AND s.CARINO = ? ORDER BY ss.SIRANO"),
        {idno, carino});
    while (q.next()) {
        auto v = [&](int i) { return q.value(i); };
        // Result positions: 9 is the quantity, 10 the unit price and 12 the VAT rate. The four
        // discounts are at 11, 19, 20 and 21, each defaulting to 0 through COALESCE.
        const double miktar = v(9).toDouble(), fiyat = v(10).toDouble(), kdv = v(12).toDouble();
        const std::vector<double> rates{v(11).toDouble(), v(19).toDouble(), v(20).toDouble(), v(21).toDouble()};
        const LineAmounts a = ComputeLine(miktar, fiyat, kdv, rates);
        // The discount text gets a '%' in front only when DiscountText returns something;
        // otherwise the cell holds a null string.
        const QString discounts = DiscountText(rates);
        // TARIH is the order's date-time with the time of day dropped. KALAN is the ordered
        // quantity minus the delivered GELEN: for example 10 ordered and 4 delivered leave 6.
        t.Row({v(0), v(1), v(2), v(3), std::floor(v(0).toDouble()), v(4), v(5), v(6), v(7), v(8), miktar, fiyat,
               a.Gross, discounts.isEmpty() ? QString() : u'%' + discounts, rates[0], a.Discount, a.NetUnit, kdv,
               a.Vat, a.Net, v(13), v(14), v(15), v(16), v(17), v(18), miktar - v(18).toDouble()});
    }
    return t;
}

// Returns the lines of one invoice, only when it belongs to the given customer. The unit defaults
// to 'Adet'. STOKHAR_VADE is the due date minus the invoice date, cast to whole days.
Table InvoiceLines(Database &db, int carino, int idno)
{
    Table t{{"OEMNO", Col::String},  {"STOKADI", Col::String},  {"FINISHKOD", Col::String},
            {"MARKA", Col::String},  {"MODEL", Col::String},    {"ANAGRUP", Col::String},
            {"BIRIM", Col::String},  {"STOKHAR_MIKTAR", Col::Float}, {"STOKHAR_TLBIRIMFIYATI", Col::Float},
            {"STOKHAR_TLTUTAR", Col::Float}, {"STOKHAR_INDIRIM1", Col::Float}, {"STOKHAR_INDIRIM2", Col::Float},
            {"KDV", Col::Float}, {"STOKHAR_TOPLAMINDIRIM", Col::Float}, {"STOKHAR_TOPLAMMASRAF", Col::Float},
            {"STOKHAR_NETTLBIRIMFIYATI", Col::Float}, {"STOKHAR_NETTLTUTAR", Col::Float},
            {"OZELKOD", Col::String}, {"BARKOD", Col::String}, {"STOKHAR_HAREKETTARIHI", Col::Date},
            {"STOKHAR_HAREKETTIPI2", Col::String}, {"EVRAKNO", Col::String}, {"STOKHAR_TLVERGI", Col::Float},
            {"STOKHAR_VADE", Col::Int32}, {"SATICIADI", Col::String}, {"IDNO", Col::Int32}};
    QSqlQuery q = db.Exec(
        QStringLiteral("SELECT st.OEMNO, fs.STOKADI, st.FINISHKOD, st.MARKA, st.MODEL, st.ANAGRUP,"
                       " COALESCE(st.BIRIM, 'Adet'), fs.MIKTAR, fs.FIYAT, COALESCE(fs.IND1, 0), fs.KDV, fs.TUTAR,"
                       " st.OZELKOD, fs.BARKOD, f.TARIH, f.BELGENO, CAST(f.VADE - f.TARIH AS INTEGER),"
                       " COALESCE(sa.ADI, ''), f.SIRANO"
                       " FROM fatura_satir fs JOIN fatura f ON f.SIRANO = fs.FATURANO"
                       " JOIN cari c ON c.CARINO = f.CARINO LEFT JOIN satici sa ON sa.SATICINO = c.SATICINO"
                       " LEFT JOIN stok st ON st.STOKNO = fs.STOKNO"
                       " WHERE f.SIRANO = ? AND f.CARINO = ? ORDER BY fs.SIRANO"),
        {idno, carino});
    while (q.next()) {
        auto v = [&](int i) { return q.value(i); };
        // ind, the first discount, is only copied into STOKHAR_INDIRIM1.
        const double miktar = v(7).toDouble(), fiyat = v(8).toDouble(), ind = v(9).toDouble();
        // The net the line was invoiced with.
        const LineAmounts a = LineWithNet(miktar, fiyat, v(10).toDouble(), v(11).toDouble());
        // The second discount and the expense total are always 0.0, and the movement type is
        // always 'Satış Faturası'.
        t.Row({v(0), v(1), v(2), v(3), v(4), v(5), v(6), miktar, fiyat, a.Gross, ind, 0.0, v(10), a.Discount, 0.0,
               a.NetUnit, a.Net, v(12), v(13), v(14), QStringLiteral("Satış Faturası"), v(15), a.Vat, v(16), v(17),
               v(18)});
    }
    return t;
}

// Gives one row for a known invoice and no row otherwise. TOPLAM is the sum of each line's
// quantity times price, each rounded to 2 decimals, and TOPLAMINDIRIM is that gross minus
// ARATOPLAM. For example a gross of 1000 and an ARATOPLAM of 900 give a discount of 100.
Table InvoiceFooter(Database &db, int idno)
{
    Table t{{"TOPLAM", Col::Float}, {"TOPLAMINDIRIM", Col::Float}, {"MATRAH", Col::Float},
            {"KDVTUTAR", Col::Float}, {"KDVDAHIL", Col::Float}};
    QSqlQuery q = db.Exec(QStringLiteral("SELECT (SELECT COALESCE(SUM(ROUND(MIKTAR * FIYAT, 2)), 0) FROM fatura_satir"
                                         " WHERE FATURANO = f.SIRANO), ARATOPLAM, KDVTUTAR, TOPLAM"
                                         " FROM fatura f WHERE f.SIRANO = ?"),
                          {idno});
    if (q.next()) {
        const double brut = q.value(0).toDouble(), matrah = q.value(1).toDouble();
        t.Row({brut, Money(brut - matrah), matrah, q.value(2), q.value(3)});
    }
    return t;
}

// Reads one collection by its number. Vade repeats TARIH, Saat is always '10:00', Ref is the
// number as text, and the foreign amount equals TUTAR at a rate of 1.
Table Collection(Database &db, int idno)
{
    Table t{{"Tarih", Col::Date},    {"Türü", Col::String},   {"Cins", Col::String},   {"Vade", Col::Date},
            {"Tutar", Col::Float},   {"Açıklama", Col::String}, {"EvrakNo", Col::String}, {"Ref", Col::String},
            {"Saat", Col::String},   {"Kur", Col::String},    {"KurTL", Col::Float},   {"Döviz Tutar", Col::Float}};
    QSqlQuery q = db.Exec(QStringLiteral("SELECT TARIH, 'Tahsilat', TUR, TARIH, TUTAR, COALESCE(ACIKLAMA, ''), BELGENO,"
                                         " CAST(SIRANO AS TEXT), '10:00', 'TL', 1.0, TUTAR FROM tahsilat WHERE SIRANO = ?"),
                          {idno});
    t.Rows(q);
    return t;
}

// A one-page receipt of a virtual-POS payment.
QByteArray Receipt(Database &db, int sirano)
{
    // The lookup goes by the virtual-POS number (SANALPOS), not by the collection's own number.
    // When nothing matches, an empty byte array is returned and no PDF is built.
    QSqlQuery q = db.Exec(QStringLiteral("SELECT t.BELGENO, t.TARIH, t.TUTAR, c.CARIADI FROM tahsilat t"
                                         " JOIN cari c ON c.CARINO = t.CARINO WHERE t.SANALPOS = ?"),
                          {sirano});
    if (!q.next())
        return {};
    QByteArray bytes;
    // The PDF writer streams into this buffer, so bytes collects the document as it is written.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A5));
    pdf.setResolution(96);
    QPainter p(&pdf);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
    p.drawText(QPointF(30, 50), QStringLiteral("Sanal Pos Ödeme Dekontu"));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    // TARIH is a count of days from 1899-12-30. The cast to qint64 drops the time-of-day fraction
    // before the days are added.
    const QString date = QDate(1899, 12, 30).addDays(qint64(q.value(1).toDouble())).toString(QStringLiteral("dd.MM.yyyy"));
    const QStringList lines = {QStringLiteral("İşlem No: %1").arg(sirano),
                               QStringLiteral("Belge No: %1").arg(q.value(0).toString()),
                               QStringLiteral("Tarih: %1").arg(date), QStringLiteral("Cari: %1").arg(q.value(3).toString()),
                               QStringLiteral("Tutar: %1 TL")
                                   .arg(QLocale(QLocale::Turkish, QLocale::Turkey).toString(q.value(2).toDouble(), 'f', 2))};
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(30, 90 + i * 24), lines[i]);
    // Ending the painter finishes the PDF into the buffer. It has to happen before bytes is
    // returned, or the document would be incomplete.
    p.end();
    return bytes;
}

}  // namespace

void RegisterHistoryOperations(Registry &r, Database &db)
{
    r.Add("OncekiSiparisler", [&db](int carino) { return PreviousOrders(db, carino); });
    r.Add("CariEkstreVerClevrin", [&db](int carino) { return Statement(db, carino); });
    r.Add("SiparisAyrintisi2", [&db](int carino, int idnosu) { return OrderLines(db, carino, idnosu); });
    r.Add("FaturaGetir", [&db](int carino, int idnosu) { return InvoiceLines(db, carino, idnosu); });
    r.Add("FaturaAltGetir", [&db](int idnosu) { return InvoiceFooter(db, idnosu); });
    r.Add("Tahsilat", [&db](int idnosu) { return Collection(db, idnosu); });
    // COALESCE turns a collection without a virtual-POS number into 0.
    r.Add("SanalposSiranoVer", [&db](int idnosu) {
        return db.Scalar(QStringLiteral("SELECT COALESCE(SANALPOS, 0) FROM tahsilat WHERE SIRANO = ?"), {idnosu}).toInt();
    });
    // boy is an out-parameter that gets the receipt's byte length; it is 0 when Receipt found no
    // payment.
    r.Add("SAnalPosPdfVer", [&db](int sirano, qint64 &boy) {
        Stream s;
        s.Bytes = Receipt(db, sirano);
        boy = s.Bytes.size();
        return s;
    });
}

}  // namespace standin
