#pragma once
// The stand-in's data: an SQLite database (a file, or a fresh in-memory one filled with the demo
// data), its schema and the demo users. Used only on the data thread (DataThread).
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <vector>

namespace standin {

// A login registered to a computer identifier.
struct DemoUser {
    QString ComputerId;
    QString Name;
    QString Password;
    int CustomerType;
    bool Active;
    QString Role;  // what the user is, for the start-up listing
};

// The demo users of the seed data, in the order they are printed.
const std::vector<DemoUser> &DemoUsers();

class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the data. An empty file name gives a fresh in-memory database with the demo data; a
    // file gets the schema when it lacks it, and the demo data only with seed and only while it
    // holds no data. Throws Failure with the reason.
    void Open(const QString &file, bool seed);
    void Close();
    // "bellek" or the file name; and whether the demo data is in.
    QString Source() const { return FSource; }
    bool HasData();

    // Runs a statement with positional bindings ("?"); throws Failure with the driver's text.
    QSqlQuery Exec(const QString &sql, const std::vector<QVariant> &binds = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant Scalar(const QString &sql, const std::vector<QVariant> &binds = {});
    // Transactions nest (savepoints): Commit keeps the changes since the matching Begin, Rollback
    // undoes them; the outermost level writes to the file.
    void Begin();
    void Commit();
    void Rollback();
    // Runs f and undoes every change it made, whether it returns or throws.
    template <class F>
    auto Discarding(F f) -> decltype(f())
    {
        Begin();
        try {
            auto result = f();
            Rollback();
            return result;
        } catch (...) {
            Rollback();
            throw;
        }
    }

    // The client version that BuyukGetir reports (the client's own is 5).
    int ClientVersion = 5;
    bool NoAdverts = false;   // AcilisReklamAdet answers 0 (--no-adverts)

private:
    void CreateSchema();
    void Seed();
    QString FConnection;
    QString FSource;
};

}  // namespace standin
