// Stock operations: the stock search of the main window and the stock pictures.
#include "database.h"
#include "operations.h"
#include "pictures.h"

namespace standin {

namespace {

// Folds a text the way the client folds typed search text: the Turkish letters to their ASCII
// base letters, then upper case (SQLite's UPPER handles ASCII only, which is all that is left).
QString FoldSql(const QString &expr)
{
    static const char *const pairs[][2] = {{"ğ", "G"}, {"Ğ", "G"}, {"ü", "U"}, {"Ü", "U"}, {"ş", "S"}, {"Ş", "S"},
                                           {"ı", "I"}, {"İ", "I"}, {"ö", "O"}, {"Ö", "O"}, {"ç", "C"}, {"Ç", "C"}};
    QString s = expr;
    for (const auto &p : pairs)
        s = QStringLiteral("REPLACE(%1,'%2','%3')").arg(s, QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
    return QStringLiteral("UPPER(%1)").arg(s);
}

QString FoldText(const QString &text)
{
    QString s = text;
    static const std::pair<char16_t, char16_t> pairs[] = {{u'ğ', u'G'}, {u'Ğ', u'G'}, {u'ü', u'U'}, {u'Ü', u'U'},
                                                          {u'ş', u'S'}, {u'Ş', u'S'}, {u'ı', u'I'}, {u'İ', u'I'},
                                                          {u'ö', u'O'}, {u'Ö', u'O'}, {u'ç', u'C'}, {u'Ç', u'C'}};
    for (const auto &[from, to] : pairs)
        s.replace(QChar(from), QChar(to));
    QString upper;
    upper.reserve(s.size());
    for (QChar c : s)
        upper += c.unicode() < 128 ? c.toUpper() : c;
    return upper;
}

// What a search word is looked for in: codes, names, OEM numbers (also without their blanks) and
// the brand.
const QString &SearchText()
{
    static const QString text = FoldSql(QStringLiteral(
        "COALESCE(BARKOD,'')||' '||COALESCE(ADI,'')||' '||COALESCE(DIGERADI,'')||' '||COALESCE(MARKA,'')||' '||"
        "COALESCE(OEM1,'')||' '||REPLACE(COALESCE(OEM1,''),' ','')||' '||COALESCE(OEM2,'')||' '||"
        "COALESCE(OEM3,'')||' '||COALESCE(OEM4,'')||' '||COALESCE(OEMNO,'')||' '||COALESCE(URETICIKODU,'')||' '||"
        "REPLACE(COALESCE(URETICIKODU,''),'-','')||' '||COALESCE(FINISHKOD,'')"));
    return text;
}

QString LikeEscaped(const QString &word)
{
    QString s = word;
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'%', QStringLiteral("\\%"));
    s.replace(u'_', QStringLiteral("\\_"));
    return s;
}

// The stock list's columns, in the order the packet carries them. Prices: FIYAT is the unit price
// of an order line (the campaign price on campaign stocks), LISTEFIYAT1 the list price, NETFIYAT
// FIYAT after the discounts, KDVDAHIL NETFIYAT with VAT.
Table StockSearch(Database &db, const QString &kod)
{
    Table t{{"STOK_STOKNO", Col::Int32},  {"DURUM", Col::Int32},       {"TolvarDURUM", Col::Int32},
            {"OEM1", Col::String},        {"OEM2", Col::String},       {"OEM3", Col::String},
            {"BARKOD", Col::String},      {"ADI", Col::String},        {"OEM4", Col::String},
            {"FINISHKOD", Col::String},   {"URETICIKODU", Col::String}, {"RESIM", Col::Int32},
            {"BARKOD_BARKODNO", Col::String}, {"DIGERADI", Col::String}, {"DPKOD", Col::String},
            {"OEMNO", Col::String},       {"BIRIM", Col::String},      {"MARKA", Col::String},
            {"MODEL", Col::String},       {"ANAGRUP", Col::String},    {"OZELKOD", Col::String},
            {"KALAN", Col::Float},        {"PKOD", Col::String},       {"KDV", Col::Float},
            {"ALINANSIPARIS", Col::Float}, {"VERILENSIPARIS", Col::Float}, {"LISTEFIYAT1", Col::Float},
            {"KAMPFIYAT", Col::Float},    {"FIYAT", Col::Float},       {"Y", Col::Int32},
            {"K", Col::Int32},            {"INDIRIMYAZI", Col::String}, {"IND1", Col::Float},
            {"IND2", Col::Float},         {"IND3", Col::Float},        {"IND4", Col::Float},
            {"NETFIYAT", Col::Float},     {"KDVDAHIL", Col::Float}};
    const QString unit = QStringLiteral("(CASE WHEN KAMPANYA = 1 AND KAMPFIYAT > 0 THEN KAMPFIYAT ELSE FIYAT END)");
    auto keep = [](const char *d) { return QStringLiteral("(1 - MAX(COALESCE(%1,0),0) / 100.0)").arg(QLatin1String(d)); };
    const QString net = QStringLiteral("ROUND(%1 * %2 * %3 * %4 * %5, 2)")
                            .arg(unit, keep("IND1"), keep("IND2"), keep("IND3"), keep("IND4"));
    auto part = [](const char *d) {
        return QStringLiteral("CASE WHEN %1 > 0 THEN '+' || printf('%g', %1) ELSE '' END").arg(QLatin1String(d));
    };
    const QString discountText =
        QStringLiteral("COALESCE(NULLIF(SUBSTR(%1 || %2 || %3 || %4, 2), ''), '0')")
            .arg(part("IND1"), part("IND2"), part("IND3"), part("IND4"));
    QString sql = QStringLiteral(
                      "SELECT STOKNO, DURUM, TOLVARDURUM, OEM1, OEM2, OEM3, BARKOD, ADI, OEM4, FINISHKOD, URETICIKODU,"
                      " RESIM, BARKOD, DIGERADI, DPKOD, OEMNO, BIRIM, MARKA, MODEL, ANAGRUP, OZELKOD, KALAN, PKOD,"
                      " KDV, ALINANSIPARIS, VERILENSIPARIS, FIYAT,"
                      " CASE WHEN KAMPANYA = 1 THEN KAMPFIYAT ELSE 0 END, %1, YENI, KAMPANYA, %2,"
                      " IND1, IND2, IND3, IND4, %3, ROUND(%3 * (1 + KDV / 100.0), 2) FROM stok WHERE 1 = 1")
                      .arg(unit, discountText, net);
    std::vector<QVariant> binds;
    for (const QString &word : FoldText(kod).split(u' ', Qt::SkipEmptyParts)) {
        sql += QStringLiteral(" AND %1 LIKE ? ESCAPE '\\'").arg(SearchText());
        binds.emplace_back(QStringLiteral("%") + LikeEscaped(word) + QStringLiteral("%"));
    }
    sql += QStringLiteral(" ORDER BY BARKOD");
    QSqlQuery q = db.Exec(sql, binds);
    return t.Rows(q);
}

}  // namespace

void RegisterStockOperations(Registry &r, Database &db)
{
    // The stock search: every word of kod (blank-separated, Turkish letters folded) must occur in
    // the stock's codes, names, OEM numbers or brand; an empty kod lists every stock.
    r.Add("Tolvar", [&db](const QString &kod, const RecordIn &) { return StockSearch(db, kod); });

    // The stock's picture as JPEG, its length in boy; empty (0) when the stock has none.
    r.Add("ResimVer5", [&db](int stokno, qint64 &boy) {
        QSqlQuery q = db.Exec(QStringLiteral("SELECT ADI, MARKA, ANAGRUP FROM stok WHERE STOKNO = ? AND RESIM = 1"), {stokno});
        Stream s;
        if (q.next())
            s.Bytes = DrawStockPicture({stokno, q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}, "JPEG");
        boy = s.Bytes.size();
        return s;
    });
}

}  // namespace standin
