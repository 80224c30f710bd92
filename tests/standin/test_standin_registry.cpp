/*
 * Exercises the operation registry, the value encoders and the demo database through Qt Test. A
 * handler given to Registry::Add is matched against its catalogue entry from FindOperation, and a
 * mismatch throws std::logic_error. Registry::Run decodes the raw JSON inputs, calls the handler
 * and returns an Answer whose Values hold the out parameters first and the result last. Run
 * refuses bad input or output with a Failure, and the Refusal helper turns that into its message
 * so expected texts can be compared. The database tests open a Database with an empty path and
 * with a temporary file, then check the seeded content and how seeding behaves on reopening.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "database.h"
#include "operations.h"
#include "registry.h"

using namespace standin;

// The operation registry checks every handler against the catalogue when it is added and every
// input when it is called; the answer values are written in the wire form. The demo data is
// complete and only seeded where it should be.
class TestStandinRegistry : public QObject {
    Q_OBJECT

    static const TOperationDecl &Op(const char *name) { return *FindOperation(QString::fromUtf8(name)); }

    // Returns the Failure text, or a marker that cannot match any expected message when Run
    // succeeds, so a missing refusal fails the QCOMPARE. Exceptions other than Failure are not
    // caught and fail the test.
    static QString Refusal(const Registry &r, const char *op, const std::vector<QByteArray> &inputs)
    {
        try {
            r.Run(Op(op), inputs);
        } catch (const Failure &e) {
            return e.Message();
        }
        return QStringLiteral("(no error)");
    }

private slots:
    void everyOperationMatchesTheCatalogue()
    {
        Registry r;
        Database db;  // not opened: registering runs no handler
        // Checks a sample of catalogue names through Has after the full registration.
        RegisterAllOperations(r, db);
        for (const char *name : {"BuyukGetir", "MobilCariBilgisiGetir", "EchoString", "ReverseString", "ResimVer5"})
            QVERIFY2(r.Has(QString::fromUtf8(name)), name);
    }

    void wrongHandlersAreRefusedWhenAdded()
    {
        Registry r;
        // Yields the logic_error text when Add refuses, or an empty string when it accepts, so an
        // empty result means the handler was accepted.
        auto refused = [&](auto add) {
            try {
                add();
            } catch (const std::logic_error &e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        QVERIFY(refused([&] { r.Add("NoSuchOperation", [] { return 1; }); }).contains(QStringLiteral("NoSuchOperation")));
        // A parameter type that differs from the catalogue is refused, and the message names the
        // parameter.
        QVERIFY(refused([&] { r.Add("EchoString", [](int v) { return QString::number(v); }); }).contains(QStringLiteral("'value'")));
        // A return type that differs from the catalogue result is refused.
        QVERIFY(refused([&] { r.Add("EchoString", [](const QString &v) { return v.isEmpty(); }); }).contains(QStringLiteral("sonuç")));
        // A parameter count that differs from the catalogue is refused.
        QVERIFY(refused([&] { r.Add("EchoString", [] { return QString(); }); }).contains(QStringLiteral("1 parametre")));
        // An out parameter must be a reference, an input must not be one.
        QVERIFY(!refused([&] { r.Add("ResimVer5", [](int, qint64) { return Stream(); }); }).isEmpty());
        // A text input taken as a non-const reference would look like an out parameter, so it is
        // refused.
        QVERIFY(!refused([&] { r.Add("EchoString", [](QString &v) { return v; }); }).isEmpty());
        // A record argument is a RecordIn; the login record copy cannot be taken as text.
        QVERIFY(!refused([&] { r.Add("SepetHepsiniSil", [](const QString &) { return 1; }); }).isEmpty());
        // This first registration is accepted and returns an empty string.
        QVERIFY(refused([&] { r.Add("SepetHepsiniSil", [](const RecordIn &) { return 1; }); }).isEmpty());
        // Adding the same operation a second time is refused.
        QVERIFY(refused([&] { r.Add("SepetHepsiniSil", [](const RecordIn &) { return 2; }); }).contains(QStringLiteral("iki kez")));
    }

    void inputsAreChecked()
    {
        Registry r;
        // The handler sums its inputs, so each answer shows how every input was decoded.
        r.Add("SepetSatirSil", [](const RecordIn &bilgi, int satirno, const QString &aciklama) {
            return bilgi.Int("FCARINO") + satirno + int(aciklama.size());
        });
        const QByteArray login = R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":1000}})";
        // Inputs arrive as JSON texts, so the string is quoted. Here 1000 + 2 + 3 gives 1005.
        QCOMPARE(r.Run(Op("SepetSatirSil"), {login, "2", "\"abc\""}).Values, std::vector<QByteArray>{"1005"});
        // A null record is accepted, and the -2147483648 result shows that Int on it gave 0. The
        // int32 minimum also passes.
        QCOMPARE(r.Run(Op("SepetSatirSil"), {"null", "-2147483648", "\"\""}).Values, std::vector<QByteArray>{"-2147483648"});
        // A whole number written as 2.0 is taken as 2, giving 1000 + 2 + 0 = 1002.
        QCOMPARE(r.Run(Op("SepetSatirSil"), {login, "2.0", "\"\""}).Values, std::vector<QByteArray>{"1002"});
        // One past the int32 maximum is refused instead of wrapping.
        QCOMPARE(Refusal(r, "SepetSatirSil", {login, "2147483648", "\"\""}),
                 QStringLiteral("TServerMethods1.SepetSatirSil: 'satirno' parametresi 32 bitlik bir tamsayı olmalı"));
        // The record's type must be the catalogue's class, and the message names both classes.
        QCOMPARE(Refusal(r, "SepetSatirSil", {R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{}})", "1", "\"\""}),
                 QStringLiteral("TServerMethods1.SepetSatirSil: 'bilgi' parametresi baglantiu.TSonucBilgisi olmalı, mobilstokunit.TMobilStok geldi"));
        QCOMPARE(Refusal(r, "SepetSatirSil", {"[1]", "1", "\"\""}),
                 QStringLiteral("TServerMethods1.SepetSatirSil: 'bilgi' parametresi bir kayıt nesnesi ya da null olmalı"));
        // Parameter names in messages come from the catalogue, not from the handler's own names.
        QCOMPARE(Refusal(r, "SepetSatirSil", {login, "1", "true"}),
                 QStringLiteral("TServerMethods1.SepetSatirSil: 'aciklamam' parametresi bir metin olmalı"));
        QCOMPARE(Refusal(r, "SepetSatirSil", {login, "1"}),
                 QStringLiteral("TServerMethods1.SepetSatirSil: 3 girdi bekleniyordu, 2 geldi"));
        // This registry has no EchoString handler yet, so the operation is reported as
        // unsupported.
        QCOMPARE(Refusal(r, "EchoString", {"\"a\""}), QStringLiteral("TServerMethods1.EchoString bu sunucuda desteklenmiyor"));
        // A handler's own refusal reaches the client as its text.
        r.Add("EchoString", [](const QString &) -> QString { throw Failure(QStringLiteral("Olmaz")); });
        // A handler's Failure text is passed on unchanged, without the operation prefix the
        // registry adds to its own refusals.
        QCOMPARE(Refusal(r, "EchoString", {"\"a\""}), QStringLiteral("Olmaz"));
    }

    void outParametersThenResult()
    {
        Registry r;
        // BelgeIndir: sirano, out size, out adi; the stream follows the out values.
        r.Add("BelgeIndir", [](int sirano, qint64 &size, QString &adi) {
            Stream s{QByteArray("%PDF-", 5)};
            size = s.Bytes.size();
            adi = QStringLiteral("belge%1.pdf").arg(sirano);
            return s;
        });
        // Only sirano is sent, because the out parameters are not inputs.
        const Answer a = r.Run(Op("BelgeIndir"), {"7"});
        // Values hold size, then adi, then the stream as base64 of its bytes.
        QCOMPARE(a.Values, (std::vector<QByteArray>{"5", "\"belge7.pdf\"", R"({"stream":"JVBERi0="})"}));
        // SizeIndex points at the out value that carries the stream size, and ResultIndex points
        // at the result.
        QCOMPARE(a.SizeIndex, 0);
        QCOMPARE(a.ResultIndex, 2);
        QCOMPARE(a.StreamSize, qint64(5));
        // KurlariAl: two Double outs and an Integer result; no stream.
        r.Add("KurlariAl", [](double &usd, double &eur) {
            usd = 32.5;
            eur = 35.125;
            return 1;
        });
        const Answer k = r.Run(Op("KurlariAl"), {});
        // Doubles are written without trailing zeros.
        QCOMPARE(k.Values, (std::vector<QByteArray>{"32.5", "35.125", "1"}));
        // Without a stream there is no size slot, so the index is -1.
        QCOMPARE(k.SizeIndex, -1);
        // An operation without a result answers its outs only (here: nothing).
        r.Add("SepetSecimGuncelle", [](int, int) {});
        // A handler returning void has no result value, so its ResultIndex is -1.
        QCOMPARE(r.Run(Op("SepetSecimGuncelle"), {"1", "0"}).Values, std::vector<QByteArray>{});
        QCOMPARE(r.Run(Op("SepetSecimGuncelle"), {"1", "0"}).ResultIndex, -1);
    }

    void tables()
    {
        Registry r;
        r.Add("SepetVer2", [](int carino) {
            Table t{{"SIRANO", Col::Int32}, {"STOKADI", Col::String}, {"FIYAT", Col::Currency}, {"SEC", Col::Boolean},
                    {"TARIH", Col::Date}, {"RESIM", Col::Blob}};
            // The cells are QVariants in column order. The quotes inside the text must come out
            // escaped in the JSON.
            t.Row({carino, QStringLiteral("FREN \"DİSKİ\""), 1234.5, true, QDate(2024, 1, 1), QByteArray("ab")});
            // An invalid QVariant in any column type is written as null.
            t.Row({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
            return t;
        });
        // The blob bytes "ab" appear as base64, the Boolean as true, and Currency keeps its
        // fraction.
        QCOMPARE(r.Run(Op("SepetVer2"), {"1001"}).Values.at(0),
                 QByteArray(R"({"table":{"columns":[{"name":"SIRANO","type":"int32"},{"name":"STOKADI","type":"string"},)"
                            R"({"name":"FIYAT","type":"currency"},{"name":"SEC","type":"boolean"},{"name":"TARIH","type":"date"},)"
                            R"({"name":"RESIM","type":"blob"}],"rows":[[1001,)"
                            "\"FREN \\\"DİSKİ\\\"\""
                            R"(,1234.5,true,45292,"YWI="],)"
                            R"([null,null,null,null,null,null]]}})"));
        Table empty{{"A", Col::Int32}};
        // A table with no rows still lists its columns, with an empty rows array.
        QCOMPARE(empty.Json(), QByteArray(R"({"table":{"columns":[{"name":"A","type":"int32"}],"rows":[]}})"));
        // A row whose cell count differs from the column count throws Failure.
        QVERIFY_THROWS_EXCEPTION(Failure, empty.Row({1, 2}));
    }

    void records()
    {
        // Items of a list are numbered after the list, depth first.
        std::vector<RecordOut> items;
        for (int i = 1; i <= 2; ++i)
            items.push_back(RecordOut("mobilstokunit", "TAcilisEkran").Int("FSiraNo", i).Str("FBaslik", QStringLiteral("B%1").arg(i)));
        // The list takes id 1 and its items take 2 and 3. ObjectList adds FOwnsObjects and wraps
        // the items in FListHelper.
        const RecordOut list = RecordOut::ObjectList("mobilstokunit", "TAcilisEkranlar", items);
        QCOMPARE(list.Json(),
                 QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlar","id":1,"fields":{"FOwnsObjects":true,"FListHelper":[)"
                            R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{"FSiraNo":1,"FBaslik":"B1"}},)"
                            R"({"type":"mobilstokunit.TAcilisEkran","id":3,"fields":{"FSiraNo":2,"FBaslik":"B2"}}]}})"));
        const RecordOut container = RecordOut("mobilstokunit", "TAcilisEkranlariki").Array("FEkranlar", {});
        QCOMPARE(container.Json(), QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[]}})"));
        // A default RecordOut is written as JSON null.
        QCOMPARE(RecordOut().Json(), QByteArray("null"));

        // A handler answering another class than the catalogue's is caught.
        Registry r;
        // The result class is checked at Run, not at Add.
        r.Add("SiparisAytintisiDip", [](int, int) { return RecordOut("baglantiu", "TTusSonuclari"); });
        QCOMPARE(Refusal(r, "SiparisAytintisiDip", {"1", "2"}),
                 QStringLiteral("TServerMethods1.SiparisAytintisiDip: sonuç TSiparisDipAyrinti olmalıydı, TTusSonuclari üretildi"));
        // Numbers in the record form: a full stop, at most 15 digits; NaN is refused.
        r.Add("TusSonuclariVer", [](const RecordIn &) { return RecordOut("baglantiu", "TTusSonuclari").Dbl("FAlindi", std::nan("")); });
        // Only the operation prefix is checked, not the wording of the NaN refusal.
        QVERIFY(Refusal(r, "TusSonuclariVer", {"null"}).startsWith(QStringLiteral("TServerMethods1.TusSonuclariVer: ")));
    }

    void demoData()
    {
        Database db;
        // An empty path without the seed flag still yields the demo data that the checks below
        // expect.
        db.Open(QString(), false);
        // One user per customer type, names and passwords in upper case.
        QSqlQuery q = db.Exec(QStringLiteral("SELECT BILGISAYARID, ADI, SIFRE, MUSTERITIPI, AKTIF FROM kullanici ORDER BY SIRANO"));
        QSet<int> types;
        int count = 0;
        while (q.next()) {
            ++count;
            QCOMPARE(q.value(1).toString(), q.value(1).toString().toUpper());
            QCOMPARE(q.value(2).toString(), q.value(2).toString().toUpper());
            // Only active users count toward the set of customer types.
            if (q.value(4).toInt() == 1)
                types.insert(q.value(3).toInt());
        }
        QCOMPARE(types, (QSet<int>{0, 1, 2, 3, 4}));
        // The row count includes inactive users and must equal DemoUsers().
        QCOMPARE(count, int(DemoUsers().size()));
        // The active user with type 0 must be DEMO-PC.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT BILGISAYARID FROM kullanici WHERE MUSTERITIPI = 0 AND AKTIF = 1")).toString(),
                 QStringLiteral("DEMO-PC"));
        // A few hundred stocks with Turkish names, prices, VAT, discounts, states, campaigns, new items.
        QVERIFY(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM stok")).toInt() >= 300);
        QVERIFY(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM stok WHERE ADI LIKE '%İ%' OR ADI LIKE '%Ş%' OR ADI LIKE '%Ö%'")).toInt() > 50);
        // No stock may have a price of zero or less, and every stock must have KDV 20.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM stok WHERE FIYAT <= 0 OR KDV <> 20")).toInt(), 0);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(DISTINCT DURUM) FROM stok")).toInt(), 6);
        QVERIFY(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM stok WHERE KAMPANYA = 1 AND KAMPFIYAT < FIYAT AND KAMPFIYAT > 0")).toInt() > 10);
        QVERIFY(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM stok WHERE YENI = 1")).toInt() > 10);
        QVERIFY(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM stok WHERE IND1 > 0")).toInt() > 100);
        // Customers for the representatives, and the rest of a working account.
        QVERIFY(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM cari WHERE SATICINO = 1")).toInt() >= 10);
        QVERIFY(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM cari WHERE SATICINO = 2")).toInt() >= 10);
        // Each of these tables must hold at least one row.
        for (const char *table : {"sepet", "siparis", "siparis_satir", "fatura", "fatura_satir", "tahsilat", "teslim", "kargo",
                                  "kargofirma", "duyuru", "ayar"})
            QVERIFY2(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1StringView(table))).toInt() > 0, table);
        // Delivered orders have their invoice.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis s WHERE DURUM = 5 AND NOT EXISTS"
                                          " (SELECT 1 FROM fatura f WHERE f.SIPARISNO = s.SIRANO)")).toInt(), 0);
        db.Close();
    }

    void seedingAFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tolvar.sqlite"));
        {
            Database db;
            db.Open(file, false);  // a new file gets the tables, no data
            QVERIFY(!db.HasData());
            // Reopening the same object with the seed flag fills the file that was created empty.
            db.Open(file, true);   // --seed fills it
            QVERIFY(db.HasData());
        }
        Database db;
        // The user count still equals DemoUsers(), so a second seed adds no duplicates.
        db.Open(file, true);  // seeding again adds nothing
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM kullanici")).toInt(), int(DemoUsers().size()));
        db.Exec(QStringLiteral("INSERT INTO sepet (CARINO, STOKNO) VALUES (1001, 10001)"));
        const int lines = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM sepet")).toInt();
        db.Close();
        // Reopening without the seed flag must still show the inserted row.
        db.Open(file, false);  // the data stays in the file
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM sepet")).toInt(), lines);
        // A file that cannot be opened is a clear error.
        QVERIFY_THROWS_EXCEPTION(Failure, db.Open(dir.filePath(QStringLiteral("yok/yok.sqlite")), false));
    }
};

QTEST_GUILESS_MAIN(TestStandinRegistry)
#include "test_standin_registry.moc"
