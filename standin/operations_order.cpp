// Basket selection and deletion, the overdue-balance warning, the order options and the order
// itself: a sent order takes the selected basket lines into a new order with its lines (nothing
// delivered yet, so they are open balances) and removes them from the basket, in one transaction.
#include "database.h"
#include "operations.h"

#include <QDateTime>

namespace standin {

namespace {

double NowAsDayNumber()
{
    const QDateTime now = QDateTime::currentDateTime();
    return double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

bool Exists(Database &db, const QString &sql, const std::vector<QVariant> &binds)
{
    return db.Scalar(sql, binds).isValid();
}

// Stores the order; false when the basket has no selected line or a choice is unknown.
bool SaveOrder(Database &db, int carino, int teslim, int kargo, const QString &aciklama, int verenid, int kargoyeni)
{
    if (!Exists(db, QStringLiteral("SELECT 1 FROM sepet WHERE CARINO = ? AND SEC = 1"), {carino}) ||
        !Exists(db, QStringLiteral("SELECT 1 FROM teslim WHERE TESLIMNO = ?"), {teslim}) ||
        !Exists(db, QStringLiteral("SELECT 1 FROM kargofirma WHERE SIRANO = ? AND KARGONO = ?"), {kargoyeni, kargo}))
        return false;
    db.Begin();
    try {
        db.Exec(QStringLiteral("INSERT INTO siparis (CARINO, TARIH, DURUM, TESLIM, KARGO, KARGOYENI, ACIKLAMA, VERENID)"
                               " VALUES (?,?,0,?,?,?,?,?)"),
                {carino, NowAsDayNumber(), teslim, kargo, kargoyeni, aciklama, verenid});
        const int orderNo = db.Scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
        db.Exec(QStringLiteral("INSERT INTO siparis_satir (SIPARISNO, STOKNO, BARKOD, STOKADI, MIKTAR, GELEN, FIYAT,"
                               " KDV, IND1, IND2, IND3, IND4) SELECT ?, STOKNO, BARKOD, STOKADI, MIKTAR, 0, FIYAT, KDV,"
                               " IND1, IND2, IND3, IND4 FROM sepet WHERE CARINO = ? AND SEC = 1 ORDER BY SIRANO"),
                {orderNo, carino});
        db.Exec(QStringLiteral("DELETE FROM sepet WHERE CARINO = ? AND SEC = 1"), {carino});
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
    return true;
}

}  // namespace

void RegisterOrderOperations(Registry &r, Database &db)
{
    // The selection flag of a basket line (1 selected for the order, 0 not).
    r.Add("SepetSecimGuncelle", [&db](int sirano, int secim) {
        if (secim != 0 && secim != 1)
            throw Failure(QStringLiteral("Geçersiz seçim değeri: %1").arg(secim));
        QSqlQuery q = db.Exec(QStringLiteral("UPDATE sepet SET SEC = ? WHERE SIRANO = ?"), {secim, sirano});
        if (q.numRowsAffected() == 0)
            throw Failure(QStringLiteral("Sepet satırı bulunamadı: %1").arg(sirano));
    });

    // Deletes one line of the caller's basket: the number of lines deleted (0 or 1).
    r.Add("SepetSatirSil", [&db](const RecordIn &bilgi, int satirno, const QString &) {
        QSqlQuery q = db.Exec(QStringLiteral("DELETE FROM sepet WHERE SIRANO = ? AND CARINO = ?"),
                              {satirno, bilgi.Int("FCARINO")});
        return q.numRowsAffected();
    });

    // Deletes the caller's whole basket: the number of lines deleted.
    r.Add("SepetHepsiniSil", [&db](const RecordIn &bilgi) {
        QSqlQuery q = db.Exec(QStringLiteral("DELETE FROM sepet WHERE CARINO = ?"), {bilgi.Int("FCARINO")});
        return q.numRowsAffected();
    });

    // The overdue-balance warning of a customer account; empty when there is none.
    r.Add("CariVadeGunGecmismiBul", [&db](int carino) {
        return db.Scalar(QStringLiteral("SELECT COALESCE(VADEUYARI, '') FROM cari WHERE CARINO = ?"), {carino}).toString();
    });

    // Delivery kinds and cargo kinds: id, then name (the client reads them by position).
    r.Add("TeslimVer", [&db] {
        Table t{{"TESLIMNO", Col::Int32}, {"ADI", Col::String}};
        QSqlQuery q = db.Exec(QStringLiteral("SELECT TESLIMNO, ADI FROM teslim ORDER BY TESLIMNO"));
        return t.Rows(q);
    });
    r.Add("KargoVer", [&db] {
        Table t{{"KARGONO", Col::Int32}, {"ADI", Col::String}};
        QSqlQuery q = db.Exec(QStringLiteral("SELECT KARGONO, ADI FROM kargo ORDER BY KARGONO"));
        return t.Rows(q);
    });

    // The carriers of cargo kind gn with their warnings.
    r.Add("KargolarVer", [&db](int gn) {
        Table t{{"SIRANO", Col::Int32}, {"ADI", Col::String}, {"UYARI", Col::String}, {"KARGONO", Col::Int32}};
        QSqlQuery q = db.Exec(QStringLiteral("SELECT SIRANO, ADI, UYARI, KARGONO FROM kargofirma WHERE KARGONO = ?"
                                             " ORDER BY SIRANO"),
                              {gn});
        return t.Rows(q);
    });

    // Turns the selected lines of the basket of _carino into an order: True when it was stored.
    r.Add("SiparisKaydet", [&db](const RecordIn &, int carino, int teslim, int kargo, const QString &aciklama,
                                 int verenid, int kargoyeni) {
        return SaveOrder(db, carino, teslim, kargo, aciklama, verenid, kargoyeni);
    });
}

}  // namespace standin
