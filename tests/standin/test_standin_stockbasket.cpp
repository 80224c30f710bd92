// The stock search and the basket operations of the stand-in, through the program's connection
// and proxy: what the stock list and the basket read, and what adding and changing a line keep.
#include "baglantiu.h"
#include "clientdataset.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "standinprocess.h"

#include <QtTest>
#include <cmath>

class TestStandinStockBasket : public QObject {
    Q_OBJECT

    StandinServer FServer;
    // Made only after FServer has started, since the port it needs is known only then; released
    // before the server stops.
    std::unique_ptr<TSQLConnection> FCon;
    std::unique_ptr<TServerMethods1Client> FProxy;
    // Sent with each stock search and basket change: customer 1001, row 1.
    TSonucBilgisi FLogin;

    // An empty code returns the whole stock list, as the tests below rely on.
    std::unique_ptr<TClientDataSet> Search(const QString &kod) { return FProxy->Tolvar(kod, &FLogin); }

    // Walks the packet from First to Eof, so the cursor ends past the last row; a caller that
    // reads the packet again must move it back first.
    static QStringList Column(TClientDataSet &ds, const char *field)
    {
        QStringList values;
        for (ds.First(); !ds.Eof(); ds.Next())
            values << ds.FieldByName(QString::fromLatin1(field)).AsString();
        return values;
    }

private slots:
    void initTestCase()
    {
        // Start must succeed first: ExportClientEnvironment writes the ports that Start read from
        // the server, and only then are the connection and the proxy made.
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FServer.ExportClientEnvironment();
        FCon = std::make_unique<TSQLConnection>();
        FCon->Open();
        FProxy = std::make_unique<TServerMethods1Client>(FCon->DBXConnection());
        FLogin.SetCARINO(1001);
        FLogin.SetSirano(1);
    }
    void cleanupTestCase()
    {
        // The proxy goes first, as it was built on the connection's DBX connection.
        FProxy.reset();
        FCon.reset();
        QVERIFY(FServer.Stop());
    }

    void searchCarriesTheStockListColumns()
    {
        auto all = Search(QString());
        // At least 300 rows; addAndChangeBasketLines later picks the fifth of them.
        QVERIFY(all->RecordCount() >= 300);
        const char *const fields[] = {"STOK_STOKNO", "DURUM", "TolvarDURUM", "BARKOD", "ADI", "MARKA", "MODEL",
                                      "OZELKOD", "FINISHKOD", "URETICIKODU", "OEM1", "OEM2", "OEM3", "OEM4",
                                      "OEMNO", "DIGERADI", "ANAGRUP", "BIRIM", "BARKOD_BARKODNO", "DPKOD", "PKOD",
                                      "RESIM", "Y", "K", "INDIRIMYAZI", "IND1", "IND2", "IND3", "IND4", "FIYAT",
                                      "LISTEFIYAT1", "KAMPFIYAT", "NETFIYAT", "KDVDAHIL", "KDV", "KALAN",
                                      "ALINANSIPARIS", "VERILENSIPARIS"};
        for (const char *f : fields)
            QVERIFY2(all->ColumnIndex(QString::fromLatin1(f)) >= 0, f);
        QCOMPARE(all->ColumnType(all->ColumnIndex(u"STOK_STOKNO")), TFieldType::Int32);
        QCOMPARE(all->ColumnType(all->ColumnIndex(u"FIYAT")), TFieldType::Float);
        // Prices hang together: campaign rows sell at the campaign price, NETFIYAT is FIYAT after
        // the discounts, KDVDAHIL NETFIYAT with VAT.
        int campaigns = 0;
        // Example: FIYAT 100 with IND1 10 and IND2 5 gives rest 100 → 90 → 85.5 and the text
        // "10+5". NETFIYAT must then be 85.5, and with KDV 20 KDVDAHIL must be 102.6. Discounts of
        // 0 are skipped, and a row with no discount must read "0".
        for (all->First(); !all->Eof(); all->Next()) {
            const double price = all->FieldByName(u"FIYAT").AsFloat();
            const bool k = all->FieldByName(u"K").AsInteger() == 1;
            campaigns += k;
            QCOMPARE(price, k ? all->FieldByName(u"KAMPFIYAT").AsFloat() : all->FieldByName(u"LISTEFIYAT1").AsFloat());
            double rest = price;
            QString text;
            for (const char *d : {"IND1", "IND2", "IND3", "IND4"}) {
                const double v = all->FieldByName(QString::fromLatin1(d)).AsFloat();
                if (v > 0) {
                    rest -= rest * v / 100;
                    text += (text.isEmpty() ? QString() : QStringLiteral("+")) + QString::number(v);
                }
            }
            QCOMPARE(all->FieldByName(u"INDIRIMYAZI").AsString(), text.isEmpty() ? QStringLiteral("0") : text);
            // The 0.006 margin leaves room for amounts rounded to two decimals.
            QVERIFY(qAbs(all->FieldByName(u"NETFIYAT").AsFloat() - rest) < 0.006);
            const double vat = all->FieldByName(u"KDV").AsFloat();
            QVERIFY(qAbs(all->FieldByName(u"KDVDAHIL").AsFloat() - all->FieldByName(u"NETFIYAT").AsFloat() * (1 + vat / 100)) < 0.006);
        }
        // Some campaign rows must exist, so the KAMPFIYAT side of the price check is exercised.
        QVERIFY(campaigns > 0);
    }

    void searchMatchesCodesNamesOemAndBrand()
    {
        auto all = Search(QString());
        // The first row's barcode, OEM number and brand serve as known search terms.
        all->First();
        const QString barkod = all->FieldByName(u"BARKOD").AsString();
        const QString oem = all->FieldByName(u"OEM1").AsString();       // "1234 567 890"
        const QString brand = all->FieldByName(u"MARKA").AsString();
        auto byCode = Search(barkod);
        // An exact barcode finds that one row and no other.
        QCOMPARE(Column(*byCode, "BARKOD"), QStringList{barkod});
        // An OEM number stored with spaces is still found when searched without them.
        auto byOem = Search(QString(oem).remove(u' '));
        QVERIFY(Column(*byOem, "OEM1").contains(oem));
        // The search ignores case: the brand in upper case still finds rows with the stored
        // spelling.
        auto byBrand = Search(brand.toUpper());
        QVERIFY(byBrand->RecordCount() > 0);
        QVERIFY(Column(*byBrand, "MARKA").contains(brand));
        // Folded words find the Turkish spelling; every word must match.
        auto fren = Search(QStringLiteral("FREN"));
        auto balata = Search(QStringLiteral("FREN BALATASI"));
        // Adding a word can only narrow the result, since every word must match.
        QVERIFY(fren->RecordCount() >= balata->RecordCount());
        QVERIFY(balata->RecordCount() > 0);
        auto triger = Search(QStringLiteral("TRIGER SETI"));
        QVERIFY(triger->RecordCount() > 0);
        for (const QString &name : Column(*triger, "ADI"))
            QVERIFY2(name.contains(QStringLiteral("TRİGER SETİ")), qPrintable(name));
        // No match: an empty packet that still carries its columns; wildcards are plain text.
        for (const QString &kod : {QStringLiteral("YOKBOYLEBIRPARCA"), QStringLiteral("%"), QStringLiteral("_")}) {
            // The LIKE wildcards % and _ must match only themselves, so here they find nothing,
            // just like an unknown code.
            auto none = Search(kod);
            QCOMPARE(none->RecordCount(), 0);
            QVERIFY(none->ColumnIndex(u"STOK_STOKNO") >= 0);
        }
    }

    void addAndChangeBasketLines()
    {
        // Account 1001 may already hold seeded or earlier lines, so only the change in count is
        // checked.
        auto before = FProxy->SepetVer2(1001);
        const int lines = before->RecordCount();
        for (const char *f : {"SIRANO", "STOKNO", "SEC", "TUTAR", "INDIRIMTUTAR", "VERGITUTARI", "NETTUTAR",
                              "BARKOD", "STOKADI", "MARKA", "FINISHKOD", "MODEL", "KDV", "INDIRIMORANI1",
                              "INDIRIMORANI2", "INDIRIMORANI3", "INDIRIMORANI4", "BIRIMFIYAT", "MIKTAR",
                              "VERILISTARIHI", "INDIRIMYAZI", "NETBIRIMFIYAT", "VEREN", "DURUM", "KALAN"})
            QVERIFY2(before->ColumnIndex(QString::fromLatin1(f)) >= 0, f);

        auto stock = Search(QString());
        // The fifth stock row gives a real stock number for the new line.
        stock->SetRecNo(5);
        const int stokno = stock->FieldByName(u"STOK_STOKNO").AsInteger();
        // Three pieces at 100 with VAT 20 and discounts 10 and 5. The unit price goes 100 → 90 →
        // 85.5, so net is 3 × 85.5 = 256.5 and the discount is 300 − 256.5 = 43.5. VAT is 20% of
        // 256.5 = 51.3. A return of 1 means the line was added.
        QCOMPARE(FProxy->SepetEkle2(&FLogin, 1001, stokno, QStringLiteral("KOD"), QStringLiteral("ADI"), 3, 20, 100, 10, 1,
                                    0, 5, 0, 0),
                 1);
        auto after = FProxy->SepetVer2(1001);
        QCOMPARE(after->RecordCount(), lines + 1);
        // The new line comes last in the basket packet.
        after->Last();
        QCOMPARE(after->FieldByName(u"STOKNO").AsInteger(), stokno);
        QCOMPARE(after->FieldByName(u"MIKTAR").AsFloat(), 3.0);
        QCOMPARE(after->FieldByName(u"BIRIMFIYAT").AsFloat(), 100.0);
        QCOMPARE(after->FieldByName(u"TUTAR").AsFloat(), 300.0);
        QCOMPARE(after->FieldByName(u"INDIRIMTUTAR").AsFloat(), 43.5);
        QCOMPARE(after->FieldByName(u"NETTUTAR").AsFloat(), 256.5);
        QCOMPARE(after->FieldByName(u"VERGITUTARI").AsFloat(), 51.3);
        QCOMPARE(after->FieldByName(u"NETBIRIMFIYAT").AsFloat(), 85.5);
        QCOMPARE(after->FieldByName(u"INDIRIMYAZI").AsString(), QStringLiteral("10+5"));
        QCOMPARE(after->FieldByName(u"SEC").AsInteger(), 1);
        QCOMPARE(after->FieldByName(u"VEREN").AsString(), QStringLiteral("BAYI"));
        // The order date is the day alone, like the seeded lines'; the time of adding is SAAT.
        const double added = after->FieldByName(u"VERILISTARIHI").AsFloat();
        // A day count with no fraction: the time of day is not kept here. The one-day margin
        // covers a run that crosses midnight.
        QCOMPARE(added, std::floor(added));
        QVERIFY(qAbs(added - double(QDate(1899, 12, 30).daysTo(QDate::currentDate()))) <= 1);
        QVERIFY(QTime::fromString(after->FieldByName(u"SAAT").AsString(), QStringLiteral("HH:mm")).isValid());
        // SIRANO identifies this line for the change and the refused change below.
        const int sirano = after->FieldByName(u"SIRANO").AsInteger();

        // The line is named by sirano, with 0 where the stock number went. Seven pieces at 50 with
        // no discount give NETTUTAR 350 and INDIRIMYAZI "0".
        QCOMPARE(FProxy->SepetGuncelle2(&FLogin, 1001, 0, QStringLiteral("KOD"), QStringLiteral("ADI"), 7, 20, 50, 0, 1,
                                        sirano, 0, 0, 0),
                 1);
        auto changed = FProxy->SepetVer2(1001);
        // A change keeps the line count; it does not add a second line.
        QCOMPARE(changed->RecordCount(), lines + 1);
        QVERIFY(changed->Locate(u"SIRANO", sirano));
        QCOMPARE(changed->FieldByName(u"MIKTAR").AsFloat(), 7.0);
        QCOMPARE(changed->FieldByName(u"NETTUTAR").AsFloat(), 350.0);
        QCOMPARE(changed->FieldByName(u"INDIRIMYAZI").AsString(), QStringLiteral("0"));

        // Refused: another account's line, no such stock, a quantity that is not positive.
        QCOMPARE(FProxy->SepetGuncelle2(&FLogin, 1002, 0, {}, {}, 1, 20, 1, 0, 1, sirano, 0, 0, 0), 0);
        QCOMPARE(FProxy->SepetEkle2(&FLogin, 1001, -5, {}, {}, 1, 20, 1, 0, 1, 0, 0, 0, 0), 0);
        QCOMPARE(FProxy->SepetEkle2(&FLogin, 1001, stokno, {}, {}, 0, 20, 1, 0, 1, 0, 0, 0, 0), 0);
        // None of the three refused calls changed the basket.
        QCOMPARE(FProxy->SepetVer2(1001)->RecordCount(), lines + 1);
        // An account with no lines gets an empty packet.
        QCOMPARE(FProxy->SepetVer2(99999)->RecordCount(), 0);

        const QList<StandinCall> adds = FServer.Calls(QStringLiteral("SepetEkle2"));
        QVERIFY(!adds.isEmpty());
        // The 14 logged inputs are the login record followed by the 13 other arguments, so the
        // stock number sits at index 2.
        QCOMPARE(adds.first().Inputs.size(), 14);
        QCOMPARE(adds.first().Inputs[2].toInt(), stokno);
    }
};

// QTEST_MAIN supplies main, which runs the private slots in the order they are declared.
QTEST_MAIN(TestStandinStockBasket)
#include "test_standin_stockbasket.moc"
