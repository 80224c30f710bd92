/*
 * Keeps the SQLite data behind a named Qt connection that every method looks up by name, so Close
 * can remove it. Open replaces any earlier connection, creates each table and index of kSchema
 * inside one savepoint, and seeds demo data only when the database is in memory or seeding was
 * asked for, and only while neither users nor stocks exist. Begin, Commit and Rollback share one
 * savepoint name, which SQLite stacks, so the calls must pair up from the innermost level outward.
 */
#include "database.h"

#include "values.h"

#include <QFileInfo>
#include <QSqlError>
#include <atomic>

namespace standin {

namespace {

// Tables of the stand-in. Names and columns follow the server's own column names, so the
// operations can hand most columns on as they are. Dates are day numbers since 1899-12-30.
const char *const kSchema[] = {
    // sales representatives
    "CREATE TABLE IF NOT EXISTS satici (SATICINO INTEGER PRIMARY KEY, ADI TEXT NOT NULL, TELEFON TEXT NOT NULL,"
    " MAIL TEXT NOT NULL)",
    // customer accounts
    "CREATE TABLE IF NOT EXISTS cari (CARINO INTEGER PRIMARY KEY, CARIKOD TEXT NOT NULL, CARIADI TEXT NOT NULL,"
    " SATICINO INTEGER NOT NULL, ADRES1 TEXT, ADRES2 TEXT, ILCE TEXT, SEHIR TEXT, ULKE TEXT, TEL1 TEXT, TEL2 TEXT,"
    " GSM TEXT, FAX1 TEXT, FAX2 TEXT, EMAIL TEXT, MAIL TEXT, VERGIDAIRESI TEXT, VERGINO TEXT, YETKILI TEXT,"
    " ANAGRUP TEXT, ALTGRUP TEXT, OZELKOD TEXT, TLBORC REAL DEFAULT 0, TLALACAK REAL DEFAULT 0,"
    " VADEUYARI TEXT DEFAULT '', ODEME TEXT DEFAULT '')",
    // users, one per computer identifier
    "CREATE TABLE IF NOT EXISTS kullanici (BILGISAYARID TEXT PRIMARY KEY, SIRANO INTEGER UNIQUE NOT NULL,"
    " ADI TEXT NOT NULL, SIFRE TEXT NOT NULL, AKTIF INTEGER NOT NULL, MUSTERITIPI INTEGER NOT NULL,"
    " CARINO INTEGER NOT NULL, SATICINO INTEGER NOT NULL, MAIL TEXT)",
    // stocks
    "CREATE TABLE IF NOT EXISTS stok (STOKNO INTEGER PRIMARY KEY, BARKOD TEXT NOT NULL, ADI TEXT NOT NULL,"
    " DIGERADI TEXT, MARKA TEXT, MODEL TEXT, ANAGRUP TEXT, OZELKOD TEXT, FINISHKOD TEXT, URETICIKODU TEXT,"
    " OEM1 TEXT, OEM2 TEXT, OEM3 TEXT, OEM4 TEXT, OEMNO TEXT, BIRIM TEXT, DPKOD TEXT, PKOD TEXT,"
    " DURUM INTEGER, TOLVARDURUM INTEGER, RESIM INTEGER, YENI INTEGER, KAMPANYA INTEGER,"
    " FIYAT REAL, KAMPFIYAT REAL, KDV REAL, IND1 REAL, IND2 REAL, IND3 REAL, IND4 REAL,"
    " KALAN REAL, ALINANSIPARIS REAL, VERILENSIPARIS REAL)",
    // basket lines
    "CREATE TABLE IF NOT EXISTS sepet (SIRANO INTEGER PRIMARY KEY AUTOINCREMENT, CARINO INTEGER NOT NULL,"
    " STOKNO INTEGER NOT NULL, BARKOD TEXT, STOKADI TEXT, MIKTAR REAL, KDV REAL, FIYAT REAL, IND1 REAL,"
    " IND2 REAL, IND3 REAL, IND4 REAL, VERENID INTEGER, K INTEGER, SEC INTEGER DEFAULT 1, TARIH REAL,"
    " ACIKLAMA TEXT DEFAULT '')",
    // orders and their lines (GELEN: the quantity delivered so far)
    "CREATE TABLE IF NOT EXISTS siparis (SIRANO INTEGER PRIMARY KEY AUTOINCREMENT, CARINO INTEGER NOT NULL,"
    " TARIH REAL, DURUM INTEGER, TESLIM INTEGER, KARGO INTEGER, KARGOYENI INTEGER, ACIKLAMA TEXT,"
    " BIZIMMESAJ TEXT DEFAULT '', SATICINOTU TEXT DEFAULT '', VERENID INTEGER)",
    "CREATE TABLE IF NOT EXISTS siparis_satir (SIRANO INTEGER PRIMARY KEY AUTOINCREMENT,"
    " SIPARISNO INTEGER NOT NULL, STOKNO INTEGER, BARKOD TEXT, STOKADI TEXT, MIKTAR REAL, GELEN REAL,"
    " FIYAT REAL, KDV REAL, IND1 REAL, IND2 REAL, IND3 REAL, IND4 REAL)",
    // invoices, their lines, collections
    "CREATE TABLE IF NOT EXISTS fatura (SIRANO INTEGER PRIMARY KEY AUTOINCREMENT, CARINO INTEGER NOT NULL,"
    " SIPARISNO INTEGER, BELGENO TEXT, TARIH REAL, VADE REAL, ARATOPLAM REAL, KDVTUTAR REAL, TOPLAM REAL)",
    "CREATE TABLE IF NOT EXISTS fatura_satir (SIRANO INTEGER PRIMARY KEY AUTOINCREMENT,"
    " FATURANO INTEGER NOT NULL, STOKNO INTEGER, BARKOD TEXT, STOKADI TEXT, MIKTAR REAL, FIYAT REAL,"
    " KDV REAL, IND1 REAL, TUTAR REAL)",
    "CREATE TABLE IF NOT EXISTS tahsilat (SIRANO INTEGER PRIMARY KEY AUTOINCREMENT, CARINO INTEGER NOT NULL,"
    " BELGENO TEXT, TARIH REAL, TUR TEXT, TUTAR REAL, ACIKLAMA TEXT, SANALPOS INTEGER DEFAULT 0)",
    // order options: delivery kinds, cargo kinds and their carriers
    "CREATE TABLE IF NOT EXISTS teslim (TESLIMNO INTEGER PRIMARY KEY, ADI TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS kargo (KARGONO INTEGER PRIMARY KEY, ADI TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS kargofirma (SIRANO INTEGER PRIMARY KEY, KARGONO INTEGER NOT NULL,"
    " ADI TEXT NOT NULL, UYARI TEXT NOT NULL DEFAULT '')",
    // announcements and opening adverts (REKLAM 1); pictures are drawn when asked for
    "CREATE TABLE IF NOT EXISTS duyuru (SIRANO INTEGER PRIMARY KEY, SIRA INTEGER, BASLIK TEXT NOT NULL,"
    " ARAMA TEXT NOT NULL, REKLAM INTEGER DEFAULT 0)",
    // settings: the news text and the like
    "CREATE TABLE IF NOT EXISTS ayar (ANAHTAR TEXT PRIMARY KEY, DEGER TEXT)",
    // the look-ups of every call: a customer's basket, orders, invoices and collections, an
    // order's or an invoice's lines, a stock's order lines, a cargo kind's carriers
    "CREATE INDEX IF NOT EXISTS sepet_carino ON sepet (CARINO)",
    "CREATE INDEX IF NOT EXISTS siparis_carino ON siparis (CARINO)",
    "CREATE INDEX IF NOT EXISTS siparis_satir_siparisno ON siparis_satir (SIPARISNO)",
    "CREATE INDEX IF NOT EXISTS siparis_satir_stokno ON siparis_satir (STOKNO)",
    "CREATE INDEX IF NOT EXISTS fatura_carino ON fatura (CARINO)",
    "CREATE INDEX IF NOT EXISTS fatura_satir_faturano ON fatura_satir (FATURANO)",
    "CREATE INDEX IF NOT EXISTS tahsilat_carino ON tahsilat (CARINO)",
    "CREATE INDEX IF NOT EXISTS kargofirma_kargono ON kargofirma (KARGONO)",
};

// Numbers each Database's connection name so that two instances never share a Qt connection; the
// atomic increment keeps the numbers distinct across threads, e.g. the first instance gets suffix
// 1 and the second gets 2.
std::atomic<int> gConnectionNo{0};

}  // namespace

Database::Database() : FConnection(QStringLiteral("tolvar-standin-%1").arg(++gConnectionNo)) {}

Database::~Database() { Close(); }

void Database::Open(const QString &file, bool seed)
{
    // Closing first lets Open run again on the same object without addDatabase meeting its own
    // connection name still registered.
    Close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
    db.setDatabaseName(file.isEmpty() ? QStringLiteral(":memory:") : file);
    if (!db.open())
        throw Failure(QStringLiteral("Veritabanı açılamadı (%1): %2").arg(file, db.lastError().text()));
    FSource = file.isEmpty() ? QStringLiteral("bellek") : QFileInfo(file).absoluteFilePath();
    // Every CREATE runs inside one savepoint, which SQLite turns into a single transaction when
    // none is open, so the statements are committed together at Commit.
    Begin();
    for (const char *sql : kSchema)
        Exec(QString::fromUtf8(sql));
    Commit();
    // An opened file is seeded only on request, and the HasData check keeps a rerun with seed from
    // adding the demo rows a second time.
    if ((file.isEmpty() || seed) && !HasData()) {
        Begin();
        Seed();
        Commit();
    }
}

void Database::Close()
{
    // Closing a connection that was never opened, or closing it twice, does nothing, which the
    // destructor relies on.
    if (!QSqlDatabase::contains(FConnection))
        return;
    {
        // The handle lives in its own block so that it is destroyed before removeDatabase, because
        // Qt warns that a connection is still in use while any QSqlDatabase copy of it exists.
        QSqlDatabase db = QSqlDatabase::database(FConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnection);
}

bool Database::HasData()
{
    // True as soon as either table holds a row; no other table is consulted, so a file holding
    // only orders counts as empty.
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM kullanici")).toInt() > 0 ||
           Scalar(QStringLiteral("SELECT COUNT(*) FROM stok")).toInt() > 0;
}

QSqlQuery Database::Exec(const QString &sql, const std::vector<QVariant> &binds)
{
    // The false argument looks the connection up without reopening it.
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    // Forward-only suits the callers, which read each row once with next(), and it spares the
    // driver from caching rows.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw Failure(QStringLiteral("Sorgu hazırlanamadı: %1").arg(q.lastError().text()));
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw Failure(QStringLiteral("Sorgu çalışmadı: %1").arg(q.lastError().text()));
    // The query comes back positioned before its first row, and callers step through it with
    // next().
    return q;
}

QVariant Database::Scalar(const QString &sql, const std::vector<QVariant> &binds)
{
    QSqlQuery q = Exec(sql, binds);
    // No row gives an invalid QVariant, whose toInt() yields 0 and whose toString() yields an
    // empty string.
    return q.next() ? q.value(0) : QVariant();
}

void Database::Begin()
{
    // Reusing one savepoint name is what makes the calls nest: SQLite stacks same-named
    // savepoints, and the outermost one opens the transaction itself.
    Exec(QStringLiteral("SAVEPOINT islem"));
}

void Database::Commit()
{
    // RELEASE pops the innermost savepoint of that name, and releasing the outermost one commits
    // the transaction.
    Exec(QStringLiteral("RELEASE islem"));
}

void Database::Rollback()
{
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so the RELEASE that
    // follows is needed to close this level; without it, the next Commit would pair with this
    // Begin.
    Exec(QStringLiteral("ROLLBACK TO islem"));
    Exec(QStringLiteral("RELEASE islem"));
}

}  // namespace standin
