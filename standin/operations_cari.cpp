// The customer chooser and the order balances: customer search and lists, the chooser's counters,
// the account reports as PDF, the open order balances with the footer of their order, and the
// changes of a balance (delete, new quantity, new price and discount).
//
// Order states (siparis.DURUM): 0 received, 1 approved, 2 seen, 3 partly prepared, 4 prepared,
// 5 shipped. The chooser's lists 2 to 7 are these states in that order; list 1 is the customers
// with basket lines. A representative of type 1 sees the customers of his own sales person; the
// other types see every customer.
#include "database.h"
#include "lineamounts.h"
#include "operations.h"
#include "turkishcollator.h"

#include <QBuffer>
#include <QDate>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace standin {

namespace {

// Serves the customer chooser, the open order balances and the account reports, each registered by
// name on the Registry with handlers that read the database and return a Table, a RecordOut, a
// count or PDF bytes. Customer lists pass the login record through VisibleCustomers, which yields
// a WHERE fragment on alias c plus its bindings; CustomerTable then runs one query with per-state
// order counts and re-sorts the rows by Turkish collation. Each balance change first calls
// CheckBalanceLine, which refuses an order line not owned by the record's FCARINO, and only then
// updates siparis_satir. Each report builds header lines and string rows and hands them to
// DrawReport, which paints a paged A4 PDF into a memory buffer. Dates are day numbers whose whole
// part is the day and whose fraction is the time of day.
const char *const kOrderStates[] = {"Alındı", "Onaylandı", "Görüldü", "Parçalı Hazırlandı", "Hazırlandı",
                                    "Sevk Edildi"};

QString OrderStateText(int durum)
{
    // An index outside the array gives an empty string rather than a failure; for example 6 or -1
    // both yield "" in DURUM-derived texts.
    return durum >= 0 && durum < int(std::size(kOrderStates)) ? QString::fromUtf8(kOrderStates[durum]) : QString();
}

// Upper case for searching: every kind of i (i, ı, İ, I) counts as I, so "şahin" typed as
// "ŞAHIN" finds "Şahin".
QString SearchFold(const QString &s)
{
    // QChar::toUpper maps one character to one, so the folded text has the input's length and
    // contains() compares position for position.
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        // The four i's are mapped to one character first, so toUpper's per-character rules play no
        // part and both sides of a search fold them alike.
        if (c == u'i' || c == u'ı' || c == u'İ')
            c = u'I';
        out.append(c.toUpper());
    }
    return out;
}

// The customers a login may see: "1 = 1" or a condition on c.SATICINO with its binding.
struct Visibility {
    QString Where;
    std::vector<QVariant> Binds;
};

// A null record throws instead of falling back to every customer.
Visibility VisibleCustomers(const RecordIn &bil)
{
    if (bil.IsNull())
        throw Failure(QStringLiteral("Kullanıcı bilgisi gelmedi"));
    // The fragment names alias c, so callers must query cari as c, and its binding has to follow
    // any placeholders that appear earlier in the SQL.
    if (bil.Int("FMusteriTipi") == 1)
        return {QStringLiteral("c.SATICINO = ?"), {bil.Int("FSaticiNo")}};
    return {QStringLiteral("1 = 1"), {}};
}

// Puts rows in Turkish alphabetical order of the text that name gives for a row, as the server's
// database orders names; rows of the same name keep their order.
template <class Row, class Name>
void SortByName(std::vector<Row> &rows, Name name)
{
    // stable_sort keeps the incoming order, here CARINO order from the SQL, among rows whose names
    // compare equal.
    const QCollator collator = TurkishCollator();
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Row &a, const Row &b) { return collator.compare(name(a), name(b)) < 0; });
}

// The chooser's customer rows: the customers that pass `where` (on cari c), by name.
Table CustomerTable(Database &db, const QString &where, std::vector<QVariant> binds)
{
    Table t{{"CARIKOD", Col::String},   {"CARIADI", Col::String},        {"SATICISI", Col::String},
            {"TLBAKIYE", Col::Float},   {"DURUM", Col::String},          {"SEPET", Col::Int32},
            {"ALINDI", Col::Int32},     {"ONAYLANDI", Col::Int32},       {"GORULDU", Col::Int32},
            {"HAZIRLANDI", Col::Int32}, {"PARCALIHAZIRLANDI", Col::Int32}, {"CARINO", Col::Int32},
            {"OZELKOD", Col::String},   {"KOD1", Col::String},           {"KOD2", Col::String},
            {"KOD3", Col::String},      {"KOD4", Col::String},           {"KOD5", Col::String},
            {"TEL1", Col::String},      {"TEL2", Col::String},           {"ILCE", Col::String},
            {"IL", Col::String},        {"GSM", Col::String},            {"YETKILI", Col::String},
            {"INDIRIM", Col::Float},    {"VADE", Col::Int32},            {"VADEKONTROLGUN", Col::Int32},
            {"VADEKONTROLAY", Col::Int32}, {"VERGIDAIRESI", Col::String}, {"VERGINO", Col::String},
            {"ADRES1", Col::String},    {"ADRES2", Col::String},         {"ANAGRUP", Col::String},
            {"ALTGRUP", Col::String},   {"FAX1", Col::String},           {"FAX2", Col::String},
            {"EMAIL", Col::String}};
    auto count = [](int state) {
        // The state is formatted into the SQL as an integer literal, so these subqueries add no
        // bindings and `binds` serves only `where`.
        return QStringLiteral("(SELECT COUNT(*) FROM siparis o WHERE o.CARINO = c.CARINO AND o.DURUM = %1)").arg(state);
    };
    // The counts go in as states 0, 1, 2, 4, 3 so HAZIRLANDI (4) lands before PARCALIHAZIRLANDI
    // (3) as the columns expect; `where` is spliced last, after the subqueries, which bind
    // nothing.
    QSqlQuery q = db.Exec(
        QStringLiteral("SELECT c.CARIKOD, c.CARIADI, COALESCE(s.ADI, ''), c.TLBORC - c.TLALACAK,"
                       " (SELECT COUNT(*) FROM sepet b WHERE b.CARINO = c.CARINO), %1, %2, %3, %4, %5, c.CARINO,"
                       " c.OZELKOD, c.TEL1, c.TEL2, c.ILCE, c.SEHIR, c.GSM, c.YETKILI, c.VERGIDAIRESI, c.VERGINO,"
                       " c.ADRES1, c.ADRES2, c.ANAGRUP, c.ALTGRUP, c.FAX1, c.FAX2, c.EMAIL, c.ODEME"
                       " FROM cari c LEFT JOIN satici s ON s.SATICINO = c.SATICINO WHERE %6"
                       " ORDER BY c.CARINO")
            .arg(count(0), count(1), count(2), count(4), count(3), where),
        binds);
    std::vector<std::vector<QVariant>> rows;
    while (q.next()) {
        // The balance is TLBORC minus TLALACAK, passed through Money; its sign becomes DURUM and
        // its size TLBAKIYE. For example, 150 owed against 200 received gives -50, so TLBAKIYE 50
        // and DURUM "A".
        const double balance = Money(q.value(3).toDouble());
        // Only the payment text "Açık hesap" gives INDIRIM 5, VADE 60, VADEKONTROLGUN 15 and
        // VADEKONTROLAY 1; any other value, or none, gives zeros.
        const bool open = q.value(27).toString() == QStringLiteral("Açık hesap");
        auto v = [&](int i) { return q.value(i); };
        // Cells follow the 37 columns in order: KOD1 to KOD5 are always empty, c.SEHIR (v(15))
        // fills IL, and the payment-derived values sit between YETKILI and VERGIDAIRESI.
        rows.push_back({v(0), v(1), v(2), std::abs(balance),
               balance > 0 ? QStringLiteral("B") : balance < 0 ? QStringLiteral("A") : QString(), v(4), v(5), v(6),
               v(7), v(8), v(9), v(10), v(11), QString(), QString(), QString(), QString(), QString(), v(12), v(13), v(14),
               v(15), v(16), v(17), open ? 5.0 : 0.0, open ? 60 : 0, open ? 15 : 0, open ? 1 : 0, v(18), v(19), v(20),
               v(21), v(22), v(23), v(24), v(25), v(26)});
    }
    // The SQL orders by CARINO; this re-sort on CARIADI gives the chooser's order.
    SortByName(rows, [](const std::vector<QVariant> &row) { return row[1].toString(); });
    for (const std::vector<QVariant> &row : rows)
        t.Row(row);
    return t;
}

// ---- balances

// The order line siparissirano when it belongs to the customer of the record; refuses otherwise.
void CheckBalanceLine(Database &db, const RecordIn &k, int siparissirano)
{
    // A null record throws before any lookup.
    if (k.IsNull())
        throw Failure(QStringLiteral("Kullanıcı bilgisi gelmedi"));
    const QVariant owner = db.Scalar(QStringLiteral("SELECT s.CARINO FROM siparis_satir ss"
                                                    " JOIN siparis s ON s.SIRANO = ss.SIPARISNO WHERE ss.SIRANO = ?"),
                                     {siparissirano});
    // A missing line and a line of another customer give the same message, so the caller cannot
    // tell which happened.
    if (!owner.isValid() || owner.toInt() != k.Int("FCARINO"))
        throw Failure(QStringLiteral("Sipariş bakiyesi bulunamadı"));
}

Table BalanceTable(Database &db, int carino)
{
    Table t{{"VERILISTARIHI", Col::Date}, {"BARKOD", Col::String}, {"FINISHKOD", Col::String},
            {"OEMNO", Col::String}, {"STOKADI", Col::String}, {"MIKTAR", Col::Float}, {"BIRIMFIYAT", Col::Float},
            {"TUTAR", Col::Float}, {"INDIRIMYAZI", Col::String}, {"NETBIRIMFIYAT", Col::Float}, {"KDV", Col::Float},
            {"VERGITUTARI", Col::Float}, {"NETTUTAR", Col::Float}, {"VEREN", Col::String},
            {"TESLIMEDILEN", Col::Float}, {"KALAN", Col::Float}, {"DURUM", Col::Int32}, {"TARIH", Col::DateTime},
            {"INDIRIMORANI1", Col::Float}, {"INDIRIMORANI2", Col::Float}, {"INDIRIMORANI3", Col::Float},
            {"INDIRIMORANI4", Col::Float}, {"KUR", Col::String}, {"SAAT", Col::String}, {"ACIKLAMA", Col::String},
            {"OEM1", Col::String}, {"OEM3", Col::String}, {"OEM2", Col::String}, {"OEM4", Col::String},
            {"DIGERADI", Col::String}, {"DPKOD", Col::String}, {"MARKA", Col::String}, {"MODEL", Col::String},
            {"ANAGRUP", Col::String}, {"OZELKOD", Col::String}, {"PKOD", Col::String}, {"ILKFIYAT", Col::Float},
            {"ELDEKI", Col::Float}, {"ALINANSIPARIS", Col::Float}, {"VERILENSIPARIS", Col::Float},
            {"SIRANO", Col::Int32}, {"SIPARISNO", Col::Int32}, {"AKTAR", Col::Int32}, {"STOKNO", Col::Int32},
            {"INDIRIMTUTAR", Col::Float}, {"KURTL", Col::Float}, {"VERENIDNO", Col::Int32}, {"TESLIMID", Col::Int32},
            {"KARGOID", Col::Int32}, {"IDNO", Col::Int32}, {"VERENSIRANO", Col::Int32}, {"CARIKOD", Col::String},
            {"CARIADI", Col::String}, {"STOK_STOKNO", Col::Int32}, {"URETICIKODU", Col::String},
            {"TESLIM", Col::String}, {"KARGO", Col::String}, {"STOKHAR_NO", Col::Int32}};
    // Only orders with DURUM below 5 (not shipped) and lines with something left to deliver are
    // listed, oldest order first and by line number within an order.
    QSqlQuery q = db.Exec(
        QStringLiteral("SELECT s.TARIH, ss.BARKOD, st.FINISHKOD, st.OEMNO, ss.STOKADI, ss.MIKTAR, ss.FIYAT,"
                       " COALESCE(ss.IND1, 0), COALESCE(ss.IND2, 0), COALESCE(ss.IND3, 0), COALESCE(ss.IND4, 0),"
                       " ss.KDV, COALESCE(k.ADI, ''), COALESCE(ss.GELEN, 0), st.DURUM, st.ADI, st.OEM1, st.OEM3,"
                       " st.OEM2, st.OEM4, st.DIGERADI, st.DPKOD, st.MARKA, st.MODEL, st.ANAGRUP, st.OZELKOD, st.PKOD,"
                       " st.FIYAT, st.KALAN, st.ALINANSIPARIS, st.VERILENSIPARIS, ss.SIRANO, s.SIRANO, ss.STOKNO,"
                       " s.VERENID, s.TESLIM, s.KARGO, c.CARIKOD, c.CARIADI, st.URETICIKODU,"
                       " COALESCE(te.ADI, ''), COALESCE(ka.ADI, '')"
                       " FROM siparis_satir ss JOIN siparis s ON s.SIRANO = ss.SIPARISNO"
                       " JOIN cari c ON c.CARINO = s.CARINO LEFT JOIN stok st ON st.STOKNO = ss.STOKNO"
                       " LEFT JOIN kullanici k ON k.SIRANO = s.VERENID LEFT JOIN teslim te ON te.TESLIMNO = s.TESLIM"
                       " LEFT JOIN kargo ka ON ka.KARGONO = s.KARGO"
                       " WHERE s.CARINO = ? AND s.DURUM < 5 AND ss.MIKTAR - COALESCE(ss.GELEN, 0) > 0"
                       " ORDER BY s.TARIH, ss.SIRANO"),
        {carino});
    while (q.next()) {
        auto v = [&](int i) { return q.value(i); };
        // tarih keeps its fraction: the floor fills VERILISTARIHI, the full value TARIH, and the
        // fraction SAAT.
        const double tarih = v(0).toDouble();
        const double miktar = v(5).toDouble();
        const double fiyat = v(6).toDouble();
        const std::vector<double> rates = {v(7).toDouble(), v(8).toDouble(), v(9).toDouble(), v(10).toDouble()};
        const double kdv = v(11).toDouble();
        // Gross, discount, net unit, VAT and net all come from ComputeLine with the four discount
        // rates, NULL rates having been read as 0.
        const LineAmounts a = ComputeLine(miktar, fiyat, kdv, rates);
        const int line = v(31).toInt();
        // The fraction is turned into whole milliseconds; the modulo turns a fraction that rounds
        // up to a full day into 00:00 instead of an invalid time. For example, 45000.75 gives
        // 64800000 ms, shown as 18:00.
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::round((tarih - std::floor(tarih)) * 86400000.0)) % 86400000);
        // KALAN is the ordered quantity minus the delivered one (GELEN, 0 when NULL); for example,
        // 10 ordered and 4 delivered gives 6.
        t.Row({std::floor(tarih), v(1), v(2), v(3), v(4), miktar, fiyat, a.Gross, DiscountText(rates), a.NetUnit, kdv,
               a.Vat, a.Net, v(12), v(13), miktar - v(13).toDouble(), v(14), tarih, rates[0],
               rates[1], rates[2], rates[3], QStringLiteral("TL"), time.toString(QStringLiteral("HH:mm")), v(15), v(16),
               v(17), v(18), v(19), v(20), v(21), v(22), v(23), v(24), v(25), v(26), v(27), v(28), v(29), v(30),
               // the basket line the order line was made from
               900000 + line, v(32), 0, v(33), a.Discount, 1.0, v(34), v(35), v(36), v(32), v(34), v(37),
               v(38), v(33), v(39), v(40), v(41), line});
    }
    return t;
}

RecordOut OrderFooter(Database &db, int siranosu)
{
    QSqlQuery q = db.Exec(QStringLiteral("SELECT COALESCE(s.ACIKLAMA, ''), s.DURUM, COALESCE(k.ADI, ''),"
                                         " COALESCE(kf.ADI, ''), COALESCE(s.BIZIMMESAJ, ''), COALESCE(te.ADI, ''),"
                                         " COALESCE(ka.ADI, ''), COALESCE(s.SATICINOTU, '')"
                                         " FROM siparis s LEFT JOIN kullanici k ON k.SIRANO = s.VERENID"
                                         " LEFT JOIN kargofirma kf ON kf.SIRANO = s.KARGOYENI"
                                         " LEFT JOIN teslim te ON te.TESLIMNO = s.TESLIM"
                                         " LEFT JOIN kargo ka ON ka.KARGONO = s.KARGO WHERE s.SIRANO = ?"),
                          {siranosu});
    // A null RecordOut is the answer for an unknown order number.
    if (!q.next())
        return RecordOut();   // no such order: a null footer
    return RecordOut("baglantiu", "TSiparisDipAyrinti")
        .Str("FSizinMesaj", q.value(0).toString())
        .Str("FDurumu", OrderStateText(q.value(1).toInt()))
        .Str("FVeren", q.value(2).toString())
        .Str("FKargo", q.value(3).toString())
        .Str("FBizimMesaj", q.value(4).toString())
        .Str("FTeslimCinsi", q.value(5).toString())
        .Str("FKargoCinsi", q.value(6).toString())
        .Str("FSaticiNotu", q.value(7).toString());
}

// ---- reports

QString DayText(double day)
{
    // Only the whole day counts; a fraction such as .9 does not move the date.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(day))).toString(QStringLiteral("dd.MM.yyyy"));
}

QString Amount(double v)
{
    // The Turkish locale writes a decimal comma and dot grouping, so 1234.5 becomes "1.234,50".
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v, 'f', 2);
}

// A plain report page: title, header lines, a table with right-aligned number columns, and
// further pages when the rows do not fit.
QByteArray DrawReport(const QString &title, const QStringList &header, const QStringList &columns,
                      const QList<QStringList> &rows)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PDF is written into `bytes` through the buffer, so no file is touched.
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dpi one device unit is one point, so the fixed pixel sizes and row heights below are
    // in points.
    pdf.setResolution(72);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Tolvar Otomotiv"));
    QPainter p(&pdf);
    const int width = pdf.width();
    const int height = pdf.height();
    QFont font(QStringLiteral("DejaVu Sans"));
    int y = 0;
    // newPage draws the title, the header lines and the bold column headings with a rule under
    // them, leaving y at the first row; with first false it starts a new PDF page before drawing.
    auto newPage = [&](bool first) {
        if (!first)
            pdf.newPage();
        y = 10;
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, y, width, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tolvar Otomotiv — ") + title);
        y += 30;
        font.setPixelSize(10);
        font.setBold(false);
        p.setFont(font);
        for (const QString &line : header) {
            p.drawText(QRect(0, y, width, 14), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += 14;
        }
        y += 8;
        font.setBold(true);
        p.setFont(font);
        // The divisor is at least 1, so an empty column list gives one full-width column instead
        // of a division by zero.
        const int colWidth = width / int(std::max<qsizetype>(1, columns.size()));
        for (int i = 0; i < columns.size(); ++i)
            p.drawText(QRect(i * colWidth, y, colWidth - 4, 16), i == 0 ? Qt::AlignLeft : Qt::AlignRight, columns[i]);
        y += 18;
        p.drawLine(0, y - 2, width, y - 2);
        font.setBold(false);
        p.setFont(font);
    };
    // The first page is already open on the painter, so it must not call newPage on the writer.
    newPage(true);
    // This repeats the width computed inside newPage so that rows align with their headings.
    const int colWidth = width / int(std::max<qsizetype>(1, columns.size()));
    for (const QStringList &row : rows) {
        // A row is 15 high, but a new page starts once 16 more would pass the page height, which
        // repeats the headings on each page.
        if (y + 16 > height)
            newPage(false);
        for (int i = 0; i < row.size(); ++i)
            p.drawText(QRect(i * colWidth, y, colWidth - 4, 14), (i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                       row[i]);
        y += 15;
    }
    // An empty list still yields a page with the headings and this note.
    if (rows.isEmpty())
        p.drawText(QRect(0, y, width, 14), Qt::AlignLeft, QStringLiteral("Kayıt bulunamadı."));
    // The painter is ended before returning so that the PDF is finished into `bytes`.
    p.end();
    return bytes;
}

QString UserName(Database &db, int idno)
{
    return db.Scalar(QStringLiteral("SELECT ADI FROM kullanici WHERE SIRANO = ?"), {idno}).toString();
}

QByteArray CustomerSummary(Database &db, int idno, int carino, const QString &saticiadi, double day)
{
    QSqlQuery c = db.Exec(QStringLiteral("SELECT CARIKOD, CARIADI, TLBORC, TLALACAK FROM cari WHERE CARINO = ?"), {carino});
    // An unknown customer throws rather than producing an empty report.
    if (!c.next())
        throw Failure(QStringLiteral("Cari bulunamadı"));
    const QStringList header = {
        QStringLiteral("Cari: %1 %2").arg(c.value(0).toString(), c.value(1).toString()),
        QStringLiteral("Satıcı: %1").arg(saticiadi), QStringLiteral("Tarih: %1").arg(DayText(day)),
        QStringLiteral("Hazırlayan: %1").arg(UserName(db, idno))};
    QList<QStringList> rows;
    rows << QStringList{QStringLiteral("Borç"), Amount(c.value(2).toDouble())}
         << QStringList{QStringLiteral("Alacak"), Amount(c.value(3).toDouble())}
         << QStringList{QStringLiteral("Bakiye"), Amount(c.value(2).toDouble() - c.value(3).toDouble())};
    // Orders dated before the next midnight are counted, so all of the given day is included; a
    // day of 45000.6 bounds TARIH below 45001.
    QSqlQuery o = db.Exec(QStringLiteral("SELECT DURUM, COUNT(*) FROM siparis WHERE CARINO = ? AND TARIH < ?"
                                         " GROUP BY DURUM ORDER BY DURUM"),
                          {carino, std::floor(day) + 1});
    while (o.next())
        rows << QStringList{QStringLiteral("Sipariş (%1)").arg(OrderStateText(o.value(0).toInt())), o.value(1).toString()};
    return DrawReport(QStringLiteral("Cari Özeti"), header, {QStringLiteral("Kalem"), QStringLiteral("Değer")}, rows);
}

QByteArray BulkReceivables(Database &db, int idno, const QString &saticiadi, double day)
{
    QString where = QStringLiteral("1 = 1");
    std::vector<QVariant> binds;
    // "." selects every customer; any other text is a name matched both as a user's and as a sales
    // person's, bound once for each half of the UNION.
    if (saticiadi != QStringLiteral(".")) {
        // A representative's own customers: the sales person of the user, or of that name.
        where = QStringLiteral("c.SATICINO IN (SELECT SATICINO FROM kullanici WHERE ADI = ?"
                               " UNION SELECT SATICINO FROM satici WHERE ADI = ?)");
        binds = {saticiadi, saticiadi};
    }
    // Only customers who owe something (debt above receipts) are listed.
    QSqlQuery q = db.Exec(QStringLiteral("SELECT c.CARIKOD, c.CARIADI, c.TLBORC - c.TLALACAK FROM cari c WHERE ")
                              + where + QStringLiteral(" AND c.TLBORC - c.TLALACAK > 0 ORDER BY c.CARINO"),
                          binds);
    // The plain name is kept apart for sorting because the row's first cell starts with the
    // customer code.
    std::vector<std::pair<QString, QStringList>> named;   // name, row
    double total = 0;
    while (q.next()) {
        total += q.value(2).toDouble();
        named.push_back({q.value(1).toString(),
                         QStringList{q.value(0).toString() + u' ' + q.value(1).toString(),
                                     Amount(q.value(2).toDouble()), DayText(day + 30)}});
    }
    SortByName(named, [](const std::pair<QString, QStringList> &row) { return row.first; });
    QList<QStringList> rows;
    for (const auto &row : named)
        rows << row.second;
    // The total is appended after sorting so it stays the last row.
    rows << QStringList{QStringLiteral("Toplam"), Amount(total), QString()};
    return DrawReport(QStringLiteral("Cari Toplu Alacak Vadeleri"),
                      {QStringLiteral("Satıcı: %1").arg(saticiadi), QStringLiteral("Tarih: %1").arg(DayText(day)),
                       QStringLiteral("Hazırlayan: %1").arg(UserName(db, idno))},
                      {QStringLiteral("Cari"), QStringLiteral("Alacak"), QStringLiteral("Vade")}, rows);
}

QByteArray PurchasesAndSales(Database &db, int idno, int carino, const QString &saticiadi, double from, double to)
{
    // Unknown customers give an empty text here, which is refused below.
    const QString cari = db.Scalar(QStringLiteral("SELECT CARIKOD || ' ' || CARIADI FROM cari WHERE CARINO = ?"),
                                   {carino}).toString();
    if (cari.isEmpty())
        throw Failure(QStringLiteral("Cari bulunamadı"));
    // The range runs from the start of `from`'s day up to, but not including, the day after `to`;
    // 45000.7 to 45010.2 covers [45000, 45011).
    const double lo = std::floor(from), hi = std::floor(to) + 1;
    // Invoices fill the sales column and collections the payment column, zero in the other; UNION
    // ALL keeps duplicates and ORDER BY 1 sorts by date.
    QSqlQuery q = db.Exec(QStringLiteral("SELECT TARIH, 'Fatura ' || BELGENO, TOPLAM, 0 FROM fatura"
                                         " WHERE CARINO = ? AND TARIH >= ? AND TARIH < ?"
                                         " UNION ALL SELECT TARIH, TUR || ' ' || BELGENO, 0, TUTAR FROM tahsilat"
                                         " WHERE CARINO = ? AND TARIH >= ? AND TARIH < ? ORDER BY 1"),
                          {carino, lo, hi, carino, lo, hi});
    QList<QStringList> rows;
    double sales = 0, payments = 0;
    while (q.next()) {
        sales += q.value(2).toDouble();
        payments += q.value(3).toDouble();
        rows << QStringList{DayText(q.value(0).toDouble()) + u' ' + q.value(1).toString(), Amount(q.value(2).toDouble()),
                            Amount(q.value(3).toDouble())};
    }
    rows << QStringList{QStringLiteral("Toplam"), Amount(sales), Amount(payments)};
    return DrawReport(QStringLiteral("Cari Alış Satış Tablosu"),
                      {QStringLiteral("Cari: %1").arg(cari), QStringLiteral("Satıcı: %1").arg(saticiadi),
                       QStringLiteral("Tarih: %1 - %2").arg(DayText(from), DayText(to)),
                       QStringLiteral("Hazırlayan: %1").arg(UserName(db, idno))},
                      {QStringLiteral("Belge"), QStringLiteral("Satış"), QStringLiteral("Tahsilat")}, rows);
}

}  // namespace

void RegisterCariOperations(Registry &r, Database &db)
{
    r.Add("CariAra", [&db](const RecordIn &bil, const QString &aranan) {
        const Visibility vis = VisibleCustomers(bil);
        // An empty search after trimming lists every customer the login may see.
        const QString text = SearchFold(aranan.trimmed());
        if (text.isEmpty())
            return CustomerTable(db, vis.Where, vis.Binds);
        // The match is made here, with the Turkish i's folded, on code, name, contact and place.
        QSqlQuery q = db.Exec(QStringLiteral("SELECT c.CARINO, c.CARIKOD, c.CARIADI, c.YETKILI, c.ILCE, c.SEHIR"
                                             " FROM cari c WHERE ") + vis.Where,
                              vis.Binds);
        QStringList found;
        while (q.next()) {
            for (int i = 1; i <= 5; ++i) {
                // Code, name, contact, district and city are folded in C++ and tested as
                // substrings; the break adds a customer once even when several fields match.
                if (SearchFold(q.value(i).toString()).contains(text)) {
                    found << q.value(0).toString();
                    break;
                }
            }
        }
        // The found numbers are written into the SQL as literals, so no bindings are passed; with
        // no match, "IN (0)" keeps the statement well-formed.
        return CustomerTable(db, QStringLiteral("c.CARINO IN (%1)").arg(found.isEmpty() ? QStringLiteral("0") : found.join(u',')),
                             {});
    });
    r.Add("SepetSayisi", [&db](const RecordIn &bil) {
        const Visibility vis = VisibleCustomers(bil);
        // Counts distinct visible customers that have at least one basket line, not the lines
        // themselves.
        return db.Scalar(QStringLiteral("SELECT COUNT(DISTINCT b.CARINO) FROM sepet b JOIN cari c ON c.CARINO = b.CARINO"
                                        " WHERE ") + vis.Where,
                         vis.Binds)
            .toInt();
    });
    r.Add("TusSonuclariVer", [&db](const RecordIn &bil) {
        const Visibility vis = VisibleCustomers(bil);
        auto customers = [&](int state) {
            // The state binding comes first because o.DURUM's placeholder precedes those of the
            // visibility fragment.
            std::vector<QVariant> binds = {state};
            binds.insert(binds.end(), vis.Binds.begin(), vis.Binds.end());
            return db.Scalar(QStringLiteral("SELECT COUNT(DISTINCT o.CARINO) FROM siparis o JOIN cari c"
                                            " ON c.CARINO = o.CARINO WHERE o.DURUM = ? AND ") + vis.Where,
                             binds)
                .toInt();
        };
        // Each counter is the number of distinct visible customers with at least one order in that
        // state.
        return RecordOut("baglantiu", "TTusSonuclari")
            .Int("FAlindi", customers(0))
            .Int("FOnaylandi", customers(1))
            .Int("FParcaliHazirlandi", customers(3))
            .Int("FSevkEdildi", customers(5))
            .Int("FHazirlandi", customers(4))
            .Int("FGoruldu", customers(2));
    });
    r.Add("CariSepetVer", [&db](const RecordIn &bil, int n) {
        const Visibility vis = VisibleCustomers(bil);
        // Visibility is checked first, so a null record fails before the list number is judged.
        if (n < 1 || n > 7)
            throw Failure(QStringLiteral("Geçersiz liste: %1").arg(n));
        // List 1 is customers with basket lines; lists 2 to 7 are order states n-2, so n=4 selects
        // DURUM 2 (Görüldü).
        const QString in = n == 1 ? QStringLiteral("c.CARINO IN (SELECT CARINO FROM sepet)")
                                  : QStringLiteral("c.CARINO IN (SELECT CARINO FROM siparis WHERE DURUM = %1)").arg(n - 2);
        return CustomerTable(db, in + QStringLiteral(" AND ") + vis.Where, vis.Binds);
    });
    r.Add("RaporGetir", [&db](int raporno, int bolum, int idno, int carino, const QString &saticiadi, double tarih1,
                              double tarih2, qint64 &size) {
        Q_UNUSED(bolum);
        Stream s;
        // Report 6 is a single customer's summary when carino is positive and the bulk receivables
        // list otherwise; report 7 is purchases and sales; any other number throws.
        if (raporno == 6 && carino > 0)
            s.Bytes = CustomerSummary(db, idno, carino, saticiadi, tarih1);
        else if (raporno == 6)
            s.Bytes = BulkReceivables(db, idno, saticiadi, tarih1);
        else if (raporno == 7)
            s.Bytes = PurchasesAndSales(db, idno, carino, saticiadi, tarih1, tarih2);
        else
            throw Failure(QStringLiteral("Rapor bulunamadı: %1").arg(raporno));
        // The caller receives the byte count through `size` alongside the stream.
        size = s.Bytes.size();
        return s;
    });
    r.Add("BakiyelerVer2", [&db](int carino) { return BalanceTable(db, carino); });
    r.Add("SiparisAytintisiDip", [&db](int carino, int siranosu) {
        // The footer is found by order number alone.
        Q_UNUSED(carino);
        return OrderFooter(db, siranosu);
    });
    // Deleting a balance closes the undelivered part of the line: the ordered quantity becomes
    // what was delivered.
    // The line is named by its order line number; the other identifiers are not needed here.
    r.Add("BakiyeDuzenle", [&db](const RecordIn &k, int /*stokno*/, int /*sepetsirano*/, int siparissirano,
                                 double /*Adet*/, double /*Bakiye*/, const QString & /*barkod*/) {
        // Ownership is checked before any change, so a foreign line is never updated.
        CheckBalanceLine(db, k, siparissirano);
        // Setting MIKTAR to GELEN leaves nothing to deliver: 10 ordered with 4 delivered becomes
        // 4, and the line drops out of BalanceTable, which needs a positive remainder.
        db.Exec(QStringLiteral("UPDATE siparis_satir SET MIKTAR = COALESCE(GELEN, 0) WHERE SIRANO = ?"), {siparissirano});
        return 1;
    });
    // A new balance: the ordered quantity becomes the delivered one plus the new balance.
    r.Add("BakiyeDegistir", [&db](const RecordIn &k, int /*stokno*/, int /*sepetsirano*/, int siparissirano,
                                  double /*Adet*/, double Bakiye, const QString & /*barkod*/) {
        CheckBalanceLine(db, k, siparissirano);
        // The negated test also refuses NaN.
        if (!(Bakiye >= 0))
            throw Failure(QStringLiteral("Geçersiz bakiye"));
        // For example, 4 delivered and a new balance of 3 gives MIKTAR 7.
        db.Exec(QStringLiteral("UPDATE siparis_satir SET MIKTAR = COALESCE(GELEN, 0) + ? WHERE SIRANO = ?"),
                {Bakiye, siparissirano});
        return 1;
    });
    r.Add("BakiyeFiyatDegistir", [&db](const RecordIn &k, int /*stokno*/, int /*sepetsirano*/, int siparissirano,
                                       double /*Adet*/, double /*Bakiye*/, const QString & /*barkod*/, double fiyat,
                                       double ind) {
        CheckBalanceLine(db, k, siparissirano);
        // The negated tests refuse NaN as well as a negative price or a rate outside 0 to 100.
        if (!(fiyat >= 0) || !(ind >= 0 && ind <= 100))
            throw Failure(QStringLiteral("Geçersiz fiyat veya indirim oranı"));
        // Only IND1 is replaced; IND2 to IND4 keep their values, and the price is passed through
        // Money before it is stored.
        db.Exec(QStringLiteral("UPDATE siparis_satir SET FIYAT = ?, IND1 = ? WHERE SIRANO = ?"),
                {Money(fiyat), ind, siparissirano});
        return 1;
    });
}

}  // namespace standin
