// The login record registered for a computer, the customer record behind it, and the two plain
// text operations.
#include "database.h"
#include "operations.h"

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

// Looks up the user registered for a computer ID and, when found, takes the first matching row.
// The values are picked by SELECT position, not in the order of the record's fields, so each index
// below must stay in step with the column list.
RecordOut LoginRecord(Database &db, const QString &computerId)
{
    QSqlQuery q = db.Exec(QStringLiteral(
                              "SELECT k.SIRANO, k.ADI, k.SIFRE, k.AKTIF, k.MUSTERITIPI, k.CARINO, k.SATICINO, k.MAIL,"
                              " COALESCE(c.CARIADI, ''), COALESCE(c.CARIKOD, ''), COALESCE(s.ADI, ''),"
                              " COALESCE(s.TELEFON, ''), COALESCE(s.MAIL, '')"
                              " FROM kullanici k LEFT JOIN cari c ON c.CARINO = k.CARINO"
                              " LEFT JOIN satici s ON s.SATICINO = k.SATICINO WHERE k.BILGISAYARID = ?"),
                          {computerId});
    const bool known = q.next();
    // Without a match every string field is empty and every number is 0, FVarmi is false, and
    // FMusteriTipi becomes 1.
    auto str = [&](int i) { return known ? q.value(i).toString() : QString(); };
    auto num = [&](int i) { return known ? q.value(i).toInt() : 0; };
    // The computer facts (name, addresses, Windows user) are the client's own; it fills them in.
    return RecordOut("baglantiu", "TSonucBilgisi")
        .Str("FBILGISAYARID", computerId)
        .Str("FSaticiMail", str(12))
        .Int("FSirano", num(0))
        .Str("FCariAdi", str(8))
        .Str("FSIFRE", str(2))
        .Int("FSaticiNo", num(6))
        .Int("FCARINO", num(5))
        .Int("FAKTIF", num(3))
        .Str("FKullanicimail", str(7))
        .Str("FADI", str(1))
        .Str("FSaticiTelefon", str(11))
        .Str("Fcarikod", str(9))
        .Bool("FVarmi", known)
        .Str("FSaticiAdi", str(10))
        .Str("FBilgiSayarAdi", QString())
        .Str("FDisip", QString())
        .Str("FIcip", QString())
        .Str("FBilgisayarKullanici", QString())
        .Int("FMusteriTipi", known ? num(4) : 1)
        // Also for an unknown computer: the client checks the version before it looks at Varmi.
        .Int("FVersion", db.ClientVersion);
}

// The customer account registered for a computer (or for the user number sirano when given):
// an empty record when there is none.
RecordOut CustomerRecord(Database &db, int sirano, const QString &computerId)
{
    // sirano is bound three times: when it is above 0 the user number decides, otherwise the
    // computer ID does. For example sirano = 0 with computer ID "X" matches only users whose
    // BILGISAYARID is "X".
    QSqlQuery q = db.Exec(QStringLiteral(
                              "SELECT k.BILGISAYARID, c.SEHIR, c.FAX1, s.MAIL, s.ADI, c.CARIADI, c.EMAIL, c.VERGIDAIRESI,"
                              " c.YETKILI, c.ALTGRUP, c.TEL2, k.SIFRE, c.GSM, c.TEL1, c.ADRES2, c.TLBORC, c.TLALACAK,"
                              " c.ADRES1, c.ULKE, c.ANAGRUP, k.CARINO, c.MAIL, c.VERGINO, c.OZELKOD, k.ADI, s.TELEFON,"
                              " c.CARIKOD, c.FAX2, c.ILCE"
                              " FROM kullanici k LEFT JOIN cari c ON c.CARINO = k.CARINO"
                              " LEFT JOIN satici s ON s.SATICINO = k.SATICINO"
                              " WHERE (? > 0 AND k.SIRANO = ?) OR (? <= 0 AND k.BILGISAYARID = ?)"),
                          {sirano, sirano, sirano, computerId});
    // Only the first matching row is read. Without one, the strings are empty, the numbers are 0
    // and FBILGISAYARID echoes the ID passed in.
    const bool known = q.next();
    auto str = [&](int i) { return known ? q.value(i).toString() : QString(); };
    auto dbl = [&](int i) { return known ? q.value(i).toDouble() : 0.0; };
    // FTLBAKIYE is debit minus credit, rounded to two decimals: for example 150.456 − 50.1 =
    // 100.356 becomes 100.36.
    const double debit = dbl(15), credit = dbl(16);
    return RecordOut("mobilstokunit", "TMobilCariBilgisi")
        .Str("FBILGISAYARID", known ? str(0) : computerId)
        .Str("FSEHIR", str(1))
        .Str("FFAX1", str(2))
        .Str("FSATICIMAIL", str(3))
        .Str("FSATICIADI", str(4))
        .Str("FCARIADI", str(5))
        .Str("FEMAIL", str(6))
        .Str("FVERGIDAIRESI", str(7))
        .Str("FYETKILI", str(8))
        .Str("FAltGrup", str(9))
        .Str("FTEL2", str(10))
        .Str("FSIFRE", str(11))
        .Str("FGSM", str(12))
        .Str("FTEL1", str(13))
        .Str("FADRES2", str(14))
        .Dbl("FTLBORC", debit)
        .Dbl("FTLALACAK", credit)
        .Str("FADRES1", str(17))
        .Str("FULKE", str(18))
        .Str("FAnaGrup", str(19))
        .Int("FCARINO", known ? q.value(20).toInt() : 0)
        .Dbl("FTLBAKIYE", std::round((debit - credit) * 100) / 100)
        .Str("FVERGINO", str(22))
        .Str("FMAIL", str(21))
        .Str("FOzelKod", str(23))
        .Str("FKULLANICIADI", str(24))
        .Str("FSATICITELEFON", str(25))
        .Str("FCARIKOD", str(26))
        .Str("FFAX2", str(27))
        .Str("FILCE", str(28));
}

}  // namespace

void RegisterLoginOperations(Registry &r, Database &db)
{
    // Returns its argument unchanged.
    r.Add("EchoString", [](const QString &value) { return value; });
    r.Add("ReverseString", [](const QString &value) {
        QList<uint> codePoints = value.toUcs4();  // surrogate pairs stay whole
        // Reversing the UTF-16 units directly would split surrogate pairs, so whole code points
        // are reversed instead.
        std::reverse(codePoints.begin(), codePoints.end());
        // uint and char32_t are both 32-bit here, so the code point list can be read as char32_t
        // when the string is rebuilt.
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size());
    });
    r.Add("BuyukGetir", [&db](const QString &idsi) { return LoginRecord(db, idsi); });
    r.Add("MobilCariBilgisiGetir", [&db](int sirano, const QString &idsi) { return CustomerRecord(db, sirano, idsi); });
}

}  // namespace standin
