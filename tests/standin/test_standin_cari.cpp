#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "baglantiu.h"
#include "clientdataset.h"
#include "errors.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "standinprocess.h"

// The customer chooser's and the balances window's operations of the stand-in, through the
// program's own connection and proxy: who sees which customers, the lists and counters agreeing
// with each other, the reports, and balance changes that stay.
class TestStandinCari : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Started once in initTestCase and stopped in cleanupTestCase; every test talks to this one
    // process.
    StandinServer FServer;
    std::unique_ptr<TSQLConnection> FCon;
    // Built from FCon's DBX connection, so it must be reset before FCon, as cleanupTestCase does.
    std::unique_ptr<TServerMethods1Client> FProxy;

    // Lies inside FDir, so the data file goes away with the temporary directory.
    QString DataFile() const { return FDir.filePath(QStringLiteral("standin.db")); }
    // Runs one statement on the server's data file.
    void Exec(const QString &sql, const QVariantList &binds)
    {
        {
            // Uses a named connection of its own so the default connection is untouched; it is
            // added and removed on each call, so repeated calls can reuse the name.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("caridata"));
            db.setDatabaseName(DataFile());
            QVERIFY(db.open());
            QSqlQuery q(db);
            q.prepare(sql);
            // Binds are positional and fill the ? placeholders in order.
            for (const QVariant &b : binds)
                q.addBindValue(b);
            QVERIFY(q.exec());
        }
        // Runs after the inner block has destroyed db and q, because Qt's removeDatabase expects
        // no QSqlDatabase or QSqlQuery of that connection to be left.
        QSqlDatabase::removeDatabase(QStringLiteral("caridata"));
    }

    TSonucBilgisi Login(const QString &computerId)
    {
        // The owned record is copied out, so tests can keep it by value and, as
        // balancesChangeAndStay does, copy it and alter the copy.
        std::unique_ptr<TSonucBilgisi> b = FProxy->BuyukGetir(computerId);
        return *b;
    }
    static QStringList Column(TClientDataSet &t, const char *field)
    {
        QStringList out;
        // The column is looked up once by name, then every row is read as text in the dataset's
        // order.
        const int col = t.ColumnIndex(QString::fromLatin1(field));
        for (int r = 0; r < t.RecordCount(); ++r)
            out << t.GetString(r, col);
        return out;
    }
    // Counts the rows whose value is above zero instead of adding the values: for SEPET values 0,
    // 3 and 1 the result is 2. The counters such as SepetSayisi are compared against this count.
    static int Sum(TClientDataSet &t, const char *field)
    {
        int n = 0;
        const int col = t.ColumnIndex(QString::fromLatin1(field));
        for (int r = 0; r < t.RecordCount(); ++r)
            n += t.GetInt(r, col) > 0 ? 1 : 0;
        return n;
    }

private slots:
    // --db puts the data in DataFile so that Exec can change it; --seed fills it with the demo
    // data behind the expected counts, such as the 40 customers.
    void initTestCase()
    {
        // The demo data in a file, which the tests may change beside the server.
        QVERIFY2(FServer.Start({QStringLiteral("--db"), DataFile(), QStringLiteral("--seed")}),
                 qPrintable(FServer.LastError()));
        // Exported before the connection below is opened, so the connection opened next reaches
        // the server just started.
        FServer.ExportClientEnvironment();
        FCon = std::make_unique<TSQLConnection>();
        FCon->Open();
        FProxy = std::make_unique<TServerMethods1Client>(FCon->DBXConnection());
    }
    void cleanupTestCase()
    {
        // Release order: first the proxy, then the connection it was built from, then the server.
        FProxy.reset();
        FCon.reset();
        QVERIFY(FServer.Stop());
    }

    void customersByRepresentative()
    {
        // The listing call filters by the record passed in, so the same empty search gives the
        // representative a strict subset of the manager's 40.
        const TSonucBilgisi rep = Login(QStringLiteral("DEMO-PC-1"));     // type 1: own customers
        const TSonucBilgisi manager = Login(QStringLiteral("DEMO-PC-2")); // type 2: all
        auto mine = FProxy->CariAra(&rep, QString());
        auto all = FProxy->CariAra(&manager, QString());
        QCOMPARE(all->RecordCount(), 40);
        QVERIFY(mine->RecordCount() > 0 && mine->RecordCount() < all->RecordCount());
        // Each of the representative's customers names him as its seller, checked against
        // SaticiAdi from his own login record.
        for (const QString &name : Column(*mine, "SATICISI"))
            QCOMPARE(name, rep.SaticiAdi());
        // Every column the chooser reads, with its type.
        for (const char *f : {"CARIKOD", "CARIADI", "SATICISI", "TLBAKIYE", "DURUM", "SEPET", "ALINDI", "ONAYLANDI",
                              "GORULDU", "HAZIRLANDI", "PARCALIHAZIRLANDI", "CARINO", "OZELKOD", "KOD1", "KOD5", "TEL1",
                              "TEL2", "ILCE", "IL", "GSM", "YETKILI", "INDIRIM", "VADE", "VADEKONTROLGUN",
                              "VADEKONTROLAY", "VERGIDAIRESI", "VERGINO", "ADRES1", "ADRES2", "ANAGRUP", "ALTGRUP",
                              "FAX1", "FAX2", "EMAIL"})
            QVERIFY2(all->ColumnIndex(QString::fromLatin1(f)) >= 0, f);
        // Beyond being present, the two numeric columns must come with these exact types.
        QCOMPARE(all->ColumnType(all->ColumnIndex(u"CARINO")), TFieldType::Int32);
        QCOMPARE(all->ColumnType(all->ColumnIndex(u"TLBAKIYE")), TFieldType::Float);
        // By name in Turkish alphabetical order: Çakır after Bozkurt and before Demir, Ünal after Uçar.
        const QString alphabet = QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ");
        // Only the first letters of neighbouring names are compared, by their position in the
        // alphabet string. Names with the same first letter may therefore come in any order among
        // themselves.
        const QStringList names = Column(*all, "CARIADI");
        for (int i = 1; i < names.size(); ++i)
            QVERIFY2(alphabet.indexOf(names[i - 1].front()) <= alphabet.indexOf(names[i].front()),
                     qPrintable(names[i - 1] + " / " + names[i]));

        // The search folds the Turkish i's: the client's "ŞAHIN" (and "şahin") finds "Şahin ...".
        // (The contact person is searched too: "Hasan Şahin" counts.)
        QStringList first;
        // The third spelling has surrounding spaces and a dotted capital İ. All three spellings
        // must return the same rows.
        for (const QString &text : {QStringLiteral("ŞAHIN"), QStringLiteral("şahin"), QStringLiteral("  ŞAHİN ")}) {
            auto found = FProxy->CariAra(&manager, text);
            const QStringList names = Column(*found, "CARIADI");
            // At least one customer name starts with Şahin. The next loop then requires every row
            // to match either by its name or by its contact person.
            QVERIFY2(names.filter(QRegularExpression(QStringLiteral("^Şahin "))).size() >= 1, qPrintable(text));
            const QStringList contacts = Column(*found, "YETKILI");
            for (int i = 0; i < names.size(); ++i)
                QVERIFY(names[i].startsWith(QStringLiteral("Şahin")) || contacts[i].endsWith(QStringLiteral("Şahin")));
            // The first spelling's names become the reference; the later spellings must give the
            // identical list, order included.
            if (first.isEmpty())
                first = names;
            QCOMPARE(names, first);
        }
        // A search that matches nothing gives an empty dataset, not an error.
        QCOMPARE(FProxy->CariAra(&manager, QStringLiteral("YOKBÖYLEBİRCARİ"))->RecordCount(), 0);
    }

    // The demo data gives every customer an order history of every stock, so the stock list's
    // "Siparişleri Göster" has lines to show whichever stock and customer a user tries.
    void everyStockHasOrderLinesForEveryCustomer()
    {
        const TSonucBilgisi manager = Login(QStringLiteral("DEMO-PC-2"));
        auto customers = FProxy->CariAra(&manager, QString());
        // Fetched with the manager's record. More than 100 rows keeps the middle and last indexes
        // apart from the first.
        auto stocks = FProxy->Tolvar(QString(), &manager);
        QVERIFY(stocks->RecordCount() > 100);
        const int stokCol = stocks->ColumnIndex(u"STOK_STOKNO");
        const int cariCol = customers->ColumnIndex(u"CARINO");
        // Samples every seventh customer: of the 40 seeded rows that is 0, 7, 14, 21, 28 and 35.
        // Each is tried with the first, middle and last stock, 18 calls in all.
        for (int c = 0; c < customers->RecordCount(); c += 7) {
            const int carino = int(customers->GetInt(c, cariCol));
            for (int r : {0, stocks->RecordCount() / 2, stocks->RecordCount() - 1}) {
                const int stokno = int(stocks->GetInt(r, stokCol));
                auto lines = FProxy->TumSiparislerVer(carino, stokno);
                QVERIFY2(lines->RecordCount() > 0, qPrintable(QStringLiteral("customer %1, stock %2").arg(carino).arg(stokno)));
            }
        }
    }

    void listsAndCountersAgree()
    {
        const TSonucBilgisi manager = Login(QStringLiteral("DEMO-PC-2"));
        auto all = FProxy->CariAra(&manager, QString());
        // Customers with a positive SEPET value; both the basket counter and list 1 must agree
        // with this count.
        const int withBasket = Sum(*all, "SEPET");
        QCOMPARE(FProxy->SepetSayisi(&manager), withBasket);
        QCOMPARE(FProxy->CariSepetVer(&manager, 1)->RecordCount(), withBasket);

        std::unique_ptr<TTusSonuclari> c = FProxy->TusSonuclariVer(&manager);
        QVERIFY(c);
        // Each list number is paired with its counter from TusSonuclariVer and, where one exists,
        // the status column marking its customers. List 7 has no such column, so only its length
        // is checked.
        const struct {
            int List;
            int Counter;
            const char *Column;
        } lists[] = {{2, c->Alindi(), "ALINDI"},           {3, c->Onaylandi(), "ONAYLANDI"},
                     {4, c->Goruldu(), "GORULDU"},         {5, c->ParcaliHazirlandi(), "PARCALIHAZIRLANDI"},
                     {6, c->Hazirlandi(), "HAZIRLANDI"},   {7, c->SevkEdildi(), nullptr}};
        int total = 0;
        for (const auto &l : lists) {
            auto list = FProxy->CariSepetVer(&manager, l.List);
            QCOMPARE(list->RecordCount(), l.Counter);
            if (l.Column)
                QCOMPARE(Sum(*list, l.Column), l.Counter);
            total += l.Counter;
        }
        // Without at least one non-zero counter, every comparison above would pass on empty lists.
        QVERIFY(total > 0);
        // Valid list numbers run from 1 to 7; the values just outside, 8 and 0, are refused with a
        // server error.
        QVERIFY_THROWS_EXCEPTION(EServerError, FProxy->CariSepetVer(&manager, 8));
        QVERIFY_THROWS_EXCEPTION(EServerError, FProxy->CariSepetVer(&manager, 0));

        // A representative of type 1 counts only his own customers.
        const TSonucBilgisi rep = Login(QStringLiteral("DEMO-PC-1"));
        // The representative's count cannot exceed the manager's, and his own list 1 must agree
        // with his own counter.
        QVERIFY(FProxy->SepetSayisi(&rep) <= withBasket);
        QCOMPARE(FProxy->CariSepetVer(&rep, 1)->RecordCount(), FProxy->SepetSayisi(&rep));
    }

    void reports()
    {
        // Day number of today's date, so the range passed below covers the last 30 days.
        const double today = DateToDayNumber(QDate::currentDate());
        // Reports 6 and 7 for customer 1005 with a seller name, then report 6 with no customer
        // under two other seller values; each must produce a PDF.
        const struct {
            int No;
            int Carino;
            const char *Satici;
        } cases[] = {{6, 1005, "Elif Karaca"}, {7, 1005, "Elif Karaca"}, {6, 0, "."}, {6, 0, "TEMSILCI"}};
        for (const auto &c : cases) {
            int64_t size = -1;
            const QByteArray pdf = FProxy->RaporGetir(c.No, c.No, 3, c.Carino, QString::fromUtf8(c.Satici),
                                                      today - 30, today, size);
            QVERIFY(pdf.startsWith("%PDF"));
            // The size handed back through the last argument must equal the PDF's byte count
            // exactly.
            QCOMPARE(size, int64_t(pdf.size()));
        }
        int64_t size = 0;
        // Both report number 9 and the unknown customer 99999 are refused.
        QVERIFY_THROWS_EXCEPTION(EServerError, FProxy->RaporGetir(9, 9, 3, 1005, QStringLiteral("."), today, today, size));
        QVERIFY_THROWS_EXCEPTION(EServerError, FProxy->RaporGetir(6, 6, 3, 99999, QStringLiteral("."), today, today, size));
    }

    void balancesChangeAndStay()
    {
        TSonucBilgisi k = Login(QStringLiteral("DEMO-PC"));   // the dealer, customer 1001
        auto lines = FProxy->BakiyelerVer2(k.CARINO());
        QVERIFY(lines->RecordCount() >= 3);
        for (const char *f : {"VERILISTARIHI", "BARKOD", "FINISHKOD", "OEMNO", "STOKADI", "MIKTAR", "BIRIMFIYAT",
                              "TUTAR", "INDIRIMYAZI", "NETBIRIMFIYAT", "KDV", "VERGITUTARI", "NETTUTAR", "VEREN",
                              "TESLIMEDILEN", "KALAN", "DURUM", "ILKFIYAT", "ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS",
                              "SIRANO", "STOKHAR_NO", "STOK_STOKNO", "IDNO", "INDIRIMTUTAR", "INDIRIMORANI1",
                              "ACIKLAMA", "MARKA", "MODEL"})
            QVERIFY2(lines->ColumnIndex(QString::fromLatin1(f)) >= 0, f);
        auto value = [](TClientDataSet &t, int row, const char *f) { return t.GetValue(row, t.ColumnIndex(QString::fromLatin1(f))); };
        // Every open balance line must still have something left to deliver.
        for (int r = 0; r < lines->RecordCount(); ++r)
            QVERIFY(value(*lines, r, "KALAN").toDouble() > 0);

        // The footer of the first line's order; an unknown order has none.
        std::unique_ptr<TSiparisDipAyrinti> dip = FProxy->SiparisAytintisiDip(0, value(*lines, 0, "IDNO").toInt());
        QVERIFY(dip);
        QVERIFY(!dip->Durumu().isEmpty());
        QVERIFY(!dip->TeslimCinsi().isEmpty());
        QVERIFY(!FProxy->SiparisAytintisiDip(0, 987654));

        // Line numbers and the barcode are read before any change, because the lines are fetched
        // again afterwards and line2 is gone by then.
        const int line0 = value(*lines, 0, "STOKHAR_NO").toInt();
        const int line1 = value(*lines, 1, "STOKHAR_NO").toInt();
        const int line2 = value(*lines, 2, "STOKHAR_NO").toInt();
        const QString barkod = value(*lines, 0, "BARKOD").toString();
        // The new balance goes to a partly delivered line: 12 ordered, 5 delivered, which stay
        // delivered.
        Exec(QStringLiteral("UPDATE siparis_satir SET MIKTAR = 12, GELEN = 5 WHERE SIRANO = ?"), {line0});
        // Worked example: the direct update leaves 12 ordered and 5 delivered. Setting the balance
        // to 7 must keep the 5 and give MIKTAR 5 + 7 = 12 with KALAN 7.
        const double delivered = 5;
        // line1 gets a new unit price together with rate 12.5, and line2 goes through
        // BakiyeDuzenle with 1 and 1.
        FProxy->BakiyeDegistir(&k, 0, 0, line0, 7, 7, barkod);
        FProxy->BakiyeFiyatDegistir(&k, 0, 0, line1, 1, 1, barkod, 123.456, 12.5);
        FProxy->BakiyeDuzenle(&k, 0, 0, line2, 1, 1, barkod);
        // Another customer's line, or a rate above 100, is refused.
        TSonucBilgisi other = k;
        // A copy of the dealer record with only the customer number changed, so the refusal rests
        // on who owns the line.
        other.SetCARINO(1002);
        QVERIFY_THROWS_EXCEPTION(EServerError, FProxy->BakiyeDegistir(&other, 0, 0, line0, 3, 3, barkod));
        // Both refusals come before the lines are read again. The values checked below show the
        // refusals changed nothing: line0 keeps 7, not 3.
        QVERIFY_THROWS_EXCEPTION(EServerError, FProxy->BakiyeFiyatDegistir(&k, 0, 0, line1, 1, 1, barkod, 10, 101));

        auto after = FProxy->BakiyelerVer2(k.CARINO());
        // One line fewer: line2 disappears after BakiyeDuzenle and the other two remain.
        QCOMPARE(after->RecordCount(), lines->RecordCount() - 1);
        // Locate moves to the matching row, which the FieldByName reads below then use.
        QVERIFY(after->Locate(u"STOKHAR_NO", line0));
        QCOMPARE(after->FieldByName(u"KALAN").AsFloat(), 7.0);
        QCOMPARE(after->FieldByName(u"TESLIMEDILEN").AsFloat(), delivered);
        QCOMPARE(after->FieldByName(u"MIKTAR").AsFloat(), delivered + 7);
        QVERIFY(after->Locate(u"STOKHAR_NO", line1));
        // The server was sent 123.456; the stored price reads back with two decimals.
        QCOMPARE(after->FieldByName(u"BIRIMFIYAT").AsFloat(), 123.46);
        QCOMPARE(after->FieldByName(u"INDIRIMORANI1").AsFloat(), 12.5);
        QVERIFY(!after->Locate(u"STOKHAR_NO", line2));
    }
};

// Runs without a GUI application object, since these tests use only sockets and SQL.
QTEST_GUILESS_MAIN(TestStandinCari)
#include "test_standin_cari.moc"
