// Stock operations: the stock search of the main window and the stock pictures.
#include "database.h"
#include "operations.h"
#include "pictures.h"

#include <memory>

namespace standin {

// The stock list's columns, in the order the packet carries them. Prices: FIYAT is the unit price
// of an order line (the campaign price on campaign stocks), LISTEFIYAT1 the list price, NETFIYAT
// FIYAT after the discounts, KDVDAHIL NETFIYAT with VAT.
Table StockColumns()
{
    return Table{{"STOK_STOKNO", Col::Int32},     {"DURUM", Col::Int32},           {"TolvarDURUM", Col::Int32},
                 {"OEM1", Col::String},           {"OEM2", Col::String},           {"OEM3", Col::String},
                 {"BARKOD", Col::String},         {"ADI", Col::String},            {"OEM4", Col::String},
                 {"FINISHKOD", Col::String},      {"URETICIKODU", Col::String},    {"RESIM", Col::Int32},
                 {"BARKOD_BARKODNO", Col::String}, {"DIGERADI", Col::String},      {"DPKOD", Col::String},
                 {"OEMNO", Col::String},          {"BIRIM", Col::String},          {"MARKA", Col::String},
                 {"MODEL", Col::String},          {"ANAGRUP", Col::String},        {"OZELKOD", Col::String},
                 {"KALAN", Col::Float},           {"PKOD", Col::String},           {"KDV", Col::Float},
                 {"ALINANSIPARIS", Col::Float},   {"VERILENSIPARIS", Col::Float},  {"LISTEFIYAT1", Col::Float},
                 {"KAMPFIYAT", Col::Float},       {"FIYAT", Col::Float},           {"Y", Col::Int32},
                 {"K", Col::Int32},               {"INDIRIMYAZI", Col::String},    {"IND1", Col::Float},
                 {"IND2", Col::Float},            {"IND3", Col::Float},            {"IND4", Col::Float},
                 {"NETFIYAT", Col::Float},        {"KDVDAHIL", Col::Float}};
}

// The query of the stock packet rows (StockColumns order), without ORDER BY.
QString StockPacketSelect()
{
    const QString unit = QStringLiteral("(CASE WHEN KAMPANYA = 1 AND KAMPFIYAT > 0 THEN KAMPFIYAT ELSE FIYAT END)");
    auto keep = [](const char *d) { return QStringLiteral("(1 - MAX(COALESCE(%1,0),0) / 100.0)").arg(QLatin1String(d)); };
    const QString net = QStringLiteral("ROUND(%1 * %2 * %3 * %4 * %5, 2)")
                            .arg(unit, keep("IND1"), keep("IND2"), keep("IND3"), keep("IND4"));
    auto part = [](const char *d) {
        return QStringLiteral("CASE WHEN %1 > 0 THEN '+' || printf('%g', %1) ELSE '' END").arg(QLatin1String(d));
    };
    const QString discountText = QStringLiteral("COALESCE(NULLIF(SUBSTR(%1 || %2 || %3 || %4, 2), ''), '0')")
                                     .arg(part("IND1"), part("IND2"), part("IND3"), part("IND4"));
    return QStringLiteral("SELECT STOKNO, DURUM, TOLVARDURUM, OEM1, OEM2, OEM3, BARKOD, ADI, OEM4, FINISHKOD,"
                          " URETICIKODU, RESIM, BARKOD, DIGERADI, DPKOD, OEMNO, BIRIM, MARKA, MODEL, ANAGRUP, OZELKOD,"
                          " KALAN, PKOD, KDV, ALINANSIPARIS, VERILENSIPARIS, FIYAT,"
                          " CASE WHEN KAMPANYA = 1 THEN KAMPFIYAT ELSE 0 END, %1, YENI, KAMPANYA, %2,"
                          " IND1, IND2, IND3, IND4, %3, ROUND(%3 * (1 + KDV / 100.0), 2) FROM stok")
        .arg(unit, discountText, net);
}

namespace {

// Folds a text the way the client folds typed search text: the Turkish letters to their ASCII
// base letters, ASCII letters to upper case; other characters stay.
QString FoldText(const QString &text)
{
    QString s = text;
    for (QChar &c : s) {
        switch (c.unicode()) {
        case u'ğ': case u'Ğ': c = u'G'; break;
        case u'ü': case u'Ü': c = u'U'; break;
        case u'ş': case u'Ş': c = u'S'; break;
        case u'ı': case u'İ': case u'i': c = u'I'; break;
        case u'ö': case u'Ö': c = u'O'; break;
        case u'ç': case u'Ç': c = u'C'; break;
        default:
            if (c.unicode() >= u'a' && c.unicode() <= u'z')
                c = QChar(c.unicode() - 32);
        }
    }
    return s;
}

// The stock search keeps every stock's packet row and its folded search text, so that a search
// over many stocks costs one pass over texts in memory. The kept rows are built again whenever
// the stock table has changed (a trigger counts the changes).
class StockSearch {
public:
    Table Run(Database &db, const QString &kod)
    {
        Refresh(db);
        Table t = StockColumns();
        const QStringList words = FoldText(kod).split(u' ', Qt::SkipEmptyParts);
        for (size_t i = 0; i < FRows.size(); ++i) {
            bool match = true;
            for (const QString &w : words)
                if (!FSearchText[i].contains(w)) {
                    match = false;
                    break;
                }
            if (match)
                t.RawRow(FRows[i]);
        }
        return t;
    }

private:
    void Refresh(Database &db)
    {
        if (!FTriggers) {
            for (const char *event : {"INSERT", "UPDATE", "DELETE"})
                db.Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS stok_surum_%1 AFTER %1 ON stok BEGIN"
                                       " INSERT OR REPLACE INTO ayar (ANAHTAR, DEGER) VALUES ('stok_surum',"
                                       " COALESCE((SELECT DEGER FROM ayar WHERE ANAHTAR = 'stok_surum'), 0) + 1); END")
                            .arg(QLatin1String(event)));
            FTriggers = true;
        }
        const qint64 version =
            db.Scalar(QStringLiteral("SELECT DEGER FROM ayar WHERE ANAHTAR = 'stok_surum'")).toLongLong();
        if (FBuilt && version == FVersion)
            return;
        Build(db);
        FVersion = version;
        FBuilt = true;
    }

    void Build(Database &db)
    {
        QSqlQuery q = db.Exec(StockPacketSelect() + QStringLiteral(" ORDER BY BARKOD"));
        const Table columns = StockColumns();
        constexpr int n = 38;
        // What a search word is looked for in: codes, names, OEM numbers (the first also without
        // its blanks), the maker's code (also without its dashes) and the brand.
        const int searched[] = {6, 7, 13, 17, 3, 4, 5, 8, 15, 10, 9};
        FRows.clear();
        FSearchText.clear();
        std::vector<QVariant> cells(n);
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                cells[size_t(i)] = q.isNull(i) ? QVariant() : q.value(i);
            FRows.push_back(columns.RowText(cells));
            QString text;
            for (int i : searched)
                text += cells[size_t(i)].toString() + u' ';
            text += cells[3].toString().remove(u' ') + u' ' + cells[10].toString().remove(u'-');
            FSearchText.push_back(FoldText(text));
        }
    }

    bool FTriggers = false;
    bool FBuilt = false;
    qint64 FVersion = 0;
    std::vector<QByteArray> FRows;
    std::vector<QString> FSearchText;
};

}  // namespace

void RegisterStockOperations(Registry &r, Database &db)
{
    // The stock search: every word of kod (blank-separated, Turkish letters folded) must occur in
    // the stock's codes, names, OEM numbers or brand; an empty kod lists every stock.
    auto search = std::make_shared<StockSearch>();
    r.Add("Tolvar", [&db, search](const QString &kod, const RecordIn &) { return search->Run(db, kod); });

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
