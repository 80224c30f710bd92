// The stand-in's basket selection and deletion, overdue warning, order options and order sending,
// through the program's connection and proxy, with the data file read back after each change.
#include <QtTest>

#include "baglantiu.h"
#include "clientdataset.h"
#include "errors.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "standinprocess.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Reads one column of every record as text, in record order, so that a whole column can be
// compared with one expected list.
QStringList Column(const TClientDataSet &t, int col)
{
    QStringList values;
    for (int r = 0; r < t.RecordCount(); ++r)
        values << t.GetString(r, col);
    return values;
}

}  // namespace

// QtTest runs the private slots in the order they are declared, and these cases share one server
// and one data file. A later case can depend on what an earlier one left behind, so reordering or
// skipping a case can change what the next one finds.
class TestStandinOrder : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Started once in initTestCase on a new database file inside FDir with --seed, so every case
    // begins from the same seeded data.
    StandinServer FServer;
    // Created after the server has exported its client environment. It is released in
    // cleanupTestCase before the server stops.
    std::unique_ptr<TSQLConnection> FCon;
    // Built on FCon's DBXConnection, so it must be released before FCon, as cleanupTestCase does.
    std::unique_ptr<TServerMethods1Client> FProxy;

    // One value of the data file.
    QVariant Scalar(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("inspect")));
        q.prepare(sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (!q.exec())
            qFatal("%s", qPrintable(sql));
        return q.next() ? q.value(0) : QVariant();
    }
    // Unlike Scalar, ignores a failed statement, which yields an empty list instead of stopping
    // the run.
    QList<int> Ints(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("inspect")));
        q.prepare(sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        q.exec();
        QList<int> values;
        while (q.next())
            values << q.value(0).toInt();
        return values;
    }
    // A login record with only CARINO and Sirano set. The methods that take the caller's identity
    // get it by pointer.
    TSonucBilgisi Login(int carino)
    {
        TSonucBilgisi b;
        b.SetCARINO(carino);
        b.SetSirano(1);
        return b;
    }

private slots:
    void initTestCase()
    {
        const QString file = FDir.filePath(QStringLiteral("standin.db"));
        // --db points the server at the file that the "inspect" connection opens below. --seed
        // fills it with the demo data that the cases count on, such as customers 1001, 1005 and
        // 1006 and their basket lines.
        QVERIFY2(FServer.Start({QStringLiteral("--db"), file, QStringLiteral("--seed")}), qPrintable(FServer.LastError()));
        FServer.ExportClientEnvironment();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        // The program's own connection and proxy are created only after ExportClientEnvironment,
        // in this order.
        FCon = std::make_unique<TSQLConnection>();
        FCon->Open();
        FProxy = std::make_unique<TServerMethods1Client>(FCon->DBXConnection());
    }
    // Tears down in the reverse of setup: the proxy, then its connection, then the inspect
    // connection's registration, and only then the server.
    void cleanupTestCase()
    {
        FProxy.reset();
        FCon.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
        QVERIFY(FServer.Stop());
    }

    void orderOptions()
    {
        // Delivery kinds, cargo kinds and carriers are fixed lists from the seeded data. Column 0
        // holds the codes and column 1 the names, in the server's order.
        const auto teslim = FProxy->TeslimVer();
        QCOMPARE(Column(*teslim, 0), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(*teslim, 1), (QStringList{"Adrese Teslim", "Depodan Teslim", "Kargo ile Gönderim"}));
        const auto kargo = FProxy->KargoVer();
        QCOMPARE(Column(*kargo, 1), (QStringList{"Alıcı Ödemeli", "Gönderici Ödemeli", "Ambar"}));
        const auto carriers = FProxy->KargolarVer(2);
        QCOMPARE(Column(*carriers, carriers->ColumnIndex(u"ADI")), (QStringList{"Hızır Kargo", "Ege Nakliyat"}));
        QCOMPARE(Column(*carriers, carriers->ColumnIndex(u"SIRANO")), (QStringList{"3", "4"}));
        QCOMPARE(carriers->GetString(0, carriers->ColumnIndex(u"UYARI")),
                 QStringLiteral("Gönderici ödemeli gönderilerde kargo ücreti faturaya eklenir."));
        // An unknown cargo kind gives an empty dataset, not an error.
        QCOMPARE(FProxy->KargolarVer(99)->RecordCount(), 0);
    }

    void overdueWarning()
    {
        // Only customer 1005 has an overdue balance. Customer 1001 and the unknown number 424242
        // both get an empty string, so the client cannot tell them apart.
        QCOMPARE(FProxy->CariVadeGunGecmismiBul(1005),
                 QStringLiteral("Vadesi geçmiş bakiyeniz bulunmaktadır. Lütfen ödeme yapınız."));
        QCOMPARE(FProxy->CariVadeGunGecmismiBul(1001), QString());
        QCOMPARE(FProxy->CariVadeGunGecmismiBul(424242), QString());
    }

    void selectionIsStored()
    {
        const int line = Scalar(QStringLiteral("SELECT MIN(SIRANO) FROM sepet WHERE CARINO = 1001")).toInt();
        // The lowest basket line of 1001 is switched off and then back on, and the file is read
        // after each step.
        FProxy->SepetSecimGuncelle(line, 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT SEC FROM sepet WHERE SIRANO = ?"), {line}).toInt(), 0);
        FProxy->SepetSecimGuncelle(line, 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT SEC FROM sepet WHERE SIRANO = ?"), {line}).toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(EServerError, FProxy->SepetSecimGuncelle(999999, 1));
        // SEC accepts only 0 and 1, and an unknown line number is refused as well. The check after
        // these two calls shows that neither refusal changed the stored value.
        QVERIFY_THROWS_EXCEPTION(EServerError, FProxy->SepetSecimGuncelle(line, 2));
        QCOMPARE(Scalar(QStringLiteral("SELECT SEC FROM sepet WHERE SIRANO = ?"), {line}).toInt(), 1);
    }

    // Only the selected lines become the order; the others stay in the basket.
    void sentOrderTakesTheSelectedLines()
    {
        // At least three lines are needed so that one line is sent and at least two stay behind.
        // Every line but the lowest is unselected, which leaves lines[0] as the only selected
        // line.
        const QList<int> lines = Ints(QStringLiteral("SELECT SIRANO FROM sepet WHERE CARINO = 1001 ORDER BY SIRANO"));
        QVERIFY(lines.size() >= 3);
        for (int i = 1; i < lines.size(); ++i)
            FProxy->SepetSecimGuncelle(lines[i], 0);
        const int stokno = Scalar(QStringLiteral("SELECT STOKNO FROM sepet WHERE SIRANO = ?"), {lines[0]}).toInt();
        const int before = Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt();
        const TSonucBilgisi b = Login(1001);
        // The arguments map onto the stored columns checked below: delivery kind 2 becomes TESLIM,
        // cargo kind 3 becomes KARGO, the note becomes ACIKLAMA, 1 becomes VERENID and carrier 5
        // becomes KARGOYENI. The note's CR LF and non-ASCII letters must come back unchanged.
        QVERIFY(FProxy->SiparisKaydet(&b, 1001, 2, 3, QStringLiteral("Acil\r\nKapıda ödeme"), 1, 5));

        // The sent line is removed from the basket and every unselected line is kept, in the same
        // order.
        QCOMPARE(Ints(QStringLiteral("SELECT SIRANO FROM sepet WHERE CARINO = 1001 ORDER BY SIRANO")), lines.mid(1));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt(), before + 1);
        const int order = Scalar(QStringLiteral("SELECT MAX(SIRANO) FROM siparis WHERE CARINO = 1001")).toInt();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("inspect")));
        q.prepare(QStringLiteral("SELECT TESLIM, KARGO, KARGOYENI, ACIKLAMA, VERENID, DURUM FROM siparis WHERE SIRANO = ?"));
        q.addBindValue(order);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toInt(), 3);
        QCOMPARE(q.value(2).toInt(), 5);
        QCOMPARE(q.value(3).toString(), QStringLiteral("Acil\r\nKapıda ödeme"));
        QCOMPARE(q.value(4).toInt(), 1);
        // A new order is stored with DURUM 0.
        QCOMPARE(q.value(5).toInt(), 0);
        // The order's one line, nothing delivered yet: an open balance.
        QCOMPARE(Ints(QStringLiteral("SELECT STOKNO FROM siparis_satir WHERE SIPARISNO = ?"), {order}), QList<int>{stokno});
        QCOMPARE(Scalar(QStringLiteral("SELECT GELEN FROM siparis_satir WHERE SIPARISNO = ?"), {order}).toDouble(), 0.0);

        // What the client reads back: the basket no longer holds the line, the open balances do.
        const std::unique_ptr<TClientDataSet> basket = FProxy->SepetVer2(1001);
        // The count read through the proxy must agree with the file: one line fewer than before
        // the order.
        QCOMPARE(basket->RecordCount(), int(lines.size()) - 1);
        QVERIFY(!Column(*basket, basket->ColumnIndex(u"SIRANO")).contains(QString::number(lines[0])));
        const std::unique_ptr<TClientDataSet> balances = FProxy->BakiyelerVer2(1001);
        const int orderCol = balances->ColumnIndex(u"SIPARISNO");
        QVERIFY(orderCol >= 0);
        QList<int> orderStocks;
        for (int r = 0; r < balances->RecordCount(); ++r)
            if (balances->GetInt(r, orderCol) == order)
                orderStocks << int(balances->GetInt(r, balances->ColumnIndex(u"STOKNO")));
        QCOMPARE(orderStocks, QList<int>{stokno});
    }

    // Takes the order and basket totals first. Each refused SiparisKaydet must leave both totals
    // unchanged, so a refusal adds no order and deletes no basket line.
    void refusedOrdersChangeNothing()
    {
        const TSonucBilgisi b = Login(1001);
        const int orders = Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis")).toInt();
        const int basket = Scalar(QStringLiteral("SELECT COUNT(*) FROM sepet")).toInt();
        // Nothing selected in 1001's basket any more (the previous case sent the only selected line).
        QCOMPARE(FProxy->SiparisKaydet(&b, 1001, 2, 3, QString(), 1, 5), false);
        // Selects a line again, so the next two refusals are caused by the cargo kind and the
        // delivery kind and not by an empty selection.
        FProxy->SepetSecimGuncelle(Scalar(QStringLiteral("SELECT MIN(SIRANO) FROM sepet WHERE CARINO = 1001")).toInt(), 1);
        QCOMPARE(FProxy->SiparisKaydet(&b, 1001, 2, 1, QString(), 1, 5), false);   // carrier 5 is not of cargo kind 1
        QCOMPARE(FProxy->SiparisKaydet(&b, 1001, 9, 3, QString(), 1, 5), false);   // no delivery kind 9
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis")).toInt(), orders);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM sepet")).toInt(), basket);
    }

    void deletingLines()
    {
        const TSonucBilgisi own = Login(1005);
        const QList<int> lines = Ints(QStringLiteral("SELECT SIRANO FROM sepet WHERE CARINO = 1005 ORDER BY SIRANO"));
        QCOMPARE(lines.size(), 2);
        // Another customer's line is not touched.
        const TSonucBilgisi other = Login(1006);
        // A login for customer 1006 cannot delete 1005's line and gets 0 rows deleted. The owner's
        // login then deletes exactly that one line.
        QCOMPARE(FProxy->SepetSatirSil(&other, lines[0], QStringLiteral("X-Y")), 0);
        QCOMPARE(FProxy->SepetSatirSil(&own, lines[0], QStringLiteral("X-Y")), 1);
        QCOMPARE(Ints(QStringLiteral("SELECT SIRANO FROM sepet WHERE CARINO = 1005")), lines.mid(1));

        const int othersBefore = Scalar(QStringLiteral("SELECT COUNT(*) FROM sepet WHERE CARINO <> 1006")).toInt();
        // Empties 1006's whole basket, which holds two lines, and leaves every other customer's
        // lines alone. A second call finds nothing and returns 0.
        QCOMPARE(FProxy->SepetHepsiniSil(&other), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM sepet WHERE CARINO = 1006")).toInt(), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM sepet WHERE CARINO <> 1006")).toInt(), othersBefore);
        QCOMPARE(FProxy->SepetHepsiniSil(&other), 0);
    }

    // One line with two discounts costs the same wherever it is shown: in the basket, in the order
    // list and the order's detail, the open balances, the order-line history and the reports.
    // 3 x 555,55 = 1.666,65; less 10 % and 5 %: 1.424,99 (the first discount alone would give
    // 1.499,98); 475,00 a piece; VAT 285,00.
    void oneNetAmountPerLine()
    {
        const int carino = 1003;
        const TSonucBilgisi b = Login(carino);
        // Empties this customer's basket first, so the single line added next is the only record
        // in every list below.
        Scalar(QStringLiteral("DELETE FROM sepet WHERE CARINO = ?"), {carino});
        // A barcode of its own, by which the stock report finds the line.
        QCOMPARE(FProxy->SepetEkle2(&b, carino, 10007, QStringLiteral("TEK-NET"), QStringLiteral("A"), 3, 20, 555.55, 10,
                                    1, 0, 5, 0, -4),
                 1);
        // Every table's line (or order, or stock) of the line: its amounts as the client reads them.
        auto amounts = [](const TClientDataSet &t, int r, const char *net, const char *unit, const char *vat,
                          const char *discount, const char *gross) {
            QStringList values;
            for (const char *f : {net, unit, vat, discount, gross})
                values << (f ? QString::number(t.GetDouble(r, t.ColumnIndex(QString::fromLatin1(f))), 'f', 2)
                             : QString());
            return values;
        };
        // These values follow from the comment above the case. The discount 241.66 is 1666.65 −
        // 1424.99. The VAT 285.00 is 20 % of 1424.99 (284.998 rounded). The unit price 475.00 is
        // 1424.99 / 3 (474.9967 rounded).
        const QStringList line{"1424.99", "475.00", "285.00", "241.66", "1666.65"};

        const std::unique_ptr<TClientDataSet> basket = FProxy->SepetVer2(carino);
        QCOMPARE(basket->RecordCount(), 1);
        QCOMPARE(amounts(*basket, 0, "NETTUTAR", "NETBIRIMFIYAT", "VERGITUTARI", "INDIRIMTUTAR", "TUTAR"), line);

        // Sent with delivery kind 1, cargo kind 1 and carrier 1. The line is the only one in the
        // basket and is selected, or the order would be refused.
        QVERIFY(FProxy->SiparisKaydet(&b, carino, 1, 1, QString(), 1, 1));
        const int order = Scalar(QStringLiteral("SELECT MAX(SIRANO) FROM siparis WHERE CARINO = ?"), {carino}).toInt();
        const std::unique_ptr<TClientDataSet> detail = FProxy->SiparisAyrintisi2(carino, order);
        QCOMPARE(detail->RecordCount(), 1);
        QCOMPARE(amounts(*detail, 0, "NETTUTAR", "NETBIRIMFIYAT", "VERGITUTARI", "INDIRIMTUTAR", "TUTAR"), line);
        // The discount text joins the two rates after a percent sign.
        QCOMPARE(detail->GetString(0, detail->ColumnIndex(u"INDIRIMYAZI")), QStringLiteral("%10+5"));

        // Returns the first row whose field equals the value exactly, or −1. The field is read as
        // a double and compared with an int.
        auto find = [](const TClientDataSet &t, const char16_t *field, int value) {
            for (int r = 0; r < t.RecordCount(); ++r)
                if (t.GetDouble(r, t.ColumnIndex(field)) == value)
                    return r;
            return -1;
        };
        const std::unique_ptr<TClientDataSet> orders = FProxy->OncekiSiparisler(carino);
        const int listed = find(*orders, u"IDNO", order);
        QVERIFY(listed >= 0);
        // The order list has no unit-price or discount column, and its VAT column is named VERGI.
        QCOMPARE(amounts(*orders, listed, "NETTUTAR", nullptr, "VERGI", nullptr, "TUTAR"),
                 (QStringList{"1424.99", "", "285.00", "", "1666.65"}));

        const std::unique_ptr<TClientDataSet> balances = FProxy->BakiyelerVer2(carino);
        const int open = find(*balances, u"SIPARISNO", order);
        QVERIFY(open >= 0);
        QCOMPARE(amounts(*balances, open, "NETTUTAR", "NETBIRIMFIYAT", "VERGITUTARI", "INDIRIMTUTAR", "TUTAR"), line);

        const std::unique_ptr<TClientDataSet> history = FProxy->TumSiparislerVer(carino, 10007);
        const int past = find(*history, u"SIPARISNO", order);
        QVERIFY(past >= 0);
        QCOMPARE(amounts(*history, past, "NETTUTAR", "NETBIRIMFIYAT", "VERGITUTARI", "INDIRIMTUTAR", "TUTAR"), line);

        // The reports of the order's day: the order, and the stock.
        const double day = std::floor(Scalar(QStringLiteral("SELECT TARIH FROM siparis WHERE SIRANO = ?"), {order}).toDouble());
        // The reports show the total including VAT, 1424.99 + 285.00 = 1709.99, where the other
        // lists show the pre-discount gross 1666.65.
        const QStringList withVat{"1424.99", "", "285.00", "", "1709.99"};
        const std::unique_ptr<TClientDataSet> received = FProxy->RaporAlinanSiparisler(&b, day, day);
        const int reported = find(*received, u"IDNO", order);
        QVERIFY(reported >= 0);
        QCOMPARE(amounts(*received, reported, "NETTUTAR", nullptr, "VERGI", nullptr, "TUTAR"), withVat);
        const std::unique_ptr<TClientDataSet> sold = FProxy->RaporEnCokSatilanStoklar(&b, day, day);
        int stock = -1;
        // Finds the stock row by the line's own barcode. If several rows matched, the last one
        // would be kept.
        for (int r = 0; r < sold->RecordCount(); ++r)
            if (sold->GetString(r, sold->ColumnIndex(u"BARKOD")) == QLatin1String("TEK-NET"))
                stock = r;
        QVERIFY(stock >= 0);
        // The stock report names its VAT column TLVERGI.
        QCOMPARE(amounts(*sold, stock, "NETTUTAR", nullptr, "TLVERGI", nullptr, "TUTAR"), withVat);
    }
};

// QtTest's main without a GUI application; the case needs none.
QTEST_GUILESS_MAIN(TestStandinOrder)
#include "test_standin_order.moc"
