/*
 * Checks the record JSON form end to end: MarshalRecord writes a TRecordObject as an object with
 * type, id and fields, and UnmarshalRecord, UnmarshalRecordOf and ReadRecordJson read one back as
 * the class the caller expects. The global data rows run every test under the C and then the
 * Turkish default locale set in init, so each exact text compared must be the same under both.
 * Fixed texts pin member order, the number and string format, and the numbering of objects met
 * twice. CheckRoundTrip, roundTripOf and listRoundTrip write, read and write again, and badReplies
 * feeds malformed texts and matches part of each EJsonError message.
 */
#include <QtTest>

#include "baglantiu.h"
#include "errors.h"
#include "jsontext.h"
#include "mobilstokunit.h"
#include "recordjson.h"
#include "test_recordsupport.h"
#include "testsupport.h"

#include <clocale>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// MarshalRecord takes a pointer; this wrapper passes the record's address, so it never writes the
// "null" that nullRecord checks.
QByteArray Json(const TRecordObject &obj) { return MarshalRecord(&obj); }

// Whole days from the 1899-12-30 epoch; 2024-01-01 gives 45292, the value basketLineWithDates
// asserts.
double DayNumber(QDate d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// Items are made as shared_ptr because SetEkranlar takes shared items; Resim is fixed to "FFD8FF"
// so the expected texts can spell it out.
std::shared_ptr<TAcilisEkran> Ekran(int sira, const QString &baslik, const QString &arama = {})
{
    auto e = std::make_shared<TAcilisEkran>();
    e->SetSiraNo(sira);
    e->SetBaslik(baslik);
    e->SetArama(arama);
    e->SetResim(QStringLiteral("FFD8FF"));
    return e;
}

// Marshals, reads back, and checks that the copy equals the original and writes the same text.
template <class C>
void CheckRoundTrip(const C &original)
{
    const QByteArray text = MarshalRecord(&original);
    const std::unique_ptr<C> back = UnmarshalRecord<C>(text);
    QVERIFY2(back, C::StaticClassName());
    QVERIFY2(*back == original, C::StaticClassName());
    // Equal records alone are not enough: the copy must also write byte for byte the same text, so
    // a member that reads back equal but writes differently still fails.
    QCOMPARE(MarshalRecord(back.get()), text);
}

}  // namespace

// The record JSON form: exact text of the writer (in the C and the Turkish locale), what the reader
// accepts and what it refuses, and round trips of every record class.
class TestRecordJson : public QObject {
    Q_OBJECT
private slots:
    // Every test runs once with the C locale and once with the Turkish one (decimal comma).
    void initTestCase_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::newRow("C") << false;
        QTest::newRow("tr_TR") << true;
    }
    void init()
    {
        QFETCH_GLOBAL(bool, turkish);
        // Setting the C locale in the else branch undoes a Turkish default left by an earlier run.
        if (turkish)
            testsupport::UseTurkishLocale();
        else
            QLocale::setDefault(QLocale::c());
    }

    void freshRecords_data()
    {
        // A QSharedPointer of the base class lets rows of different record classes share one
        // column.
        QTest::addColumn<QSharedPointer<TRecordObject>>("record");
        QTest::addColumn<QByteArray>("json");
        // Texts are compared byte for byte, so member order, the outermost id 1 and non-zero
        // defaults such as FMusteriTipi and FVersion 1, FBirim "ADET" and FKDV 20 are all fixed
        // here.
        QTest::newRow("TSonucBilgisi")
            << QSharedPointer<TRecordObject>(new TSonucBilgisi)
            << QByteArray(R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FBILGISAYARID":"","FSaticiMail":"",)"
                          R"("FSirano":0,"FCariAdi":"","FSIFRE":"","FSaticiNo":0,"FCARINO":0,"FAKTIF":0,"FKullanicimail":"",)"
                          R"("FADI":"","FSaticiTelefon":"","Fcarikod":"","FVarmi":false,"FSaticiAdi":"","FBilgiSayarAdi":"",)"
                          R"("FDisip":"","FIcip":"","FBilgisayarKullanici":"","FMusteriTipi":1,"FVersion":1}})");
        QTest::newRow("TSiparisDipAyrinti")
            << QSharedPointer<TRecordObject>(new TSiparisDipAyrinti)
            << QByteArray(R"({"type":"baglantiu.TSiparisDipAyrinti","id":1,"fields":{"FSizinMesaj":"","FDurumu":"",)"
                          R"("FVeren":"","FKargo":"","FBizimMesaj":"","FTeslimCinsi":"","FKargoCinsi":"","FSaticiNotu":""}})");
        QTest::newRow("TTusSonuclari")
            << QSharedPointer<TRecordObject>(new TTusSonuclari)
            << QByteArray(R"({"type":"baglantiu.TTusSonuclari","id":1,"fields":{"FAlindi":0,"FOnaylandi":0,)"
                          R"("FParcaliHazirlandi":0,"FSevkEdildi":0,"FHazirlandi":0,"FGoruldu":0}})");
        QTest::newRow("TMobilStok")
            << QSharedPointer<TRecordObject>(new TMobilStok)
            << QByteArray(R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{"FStokNo":0,"FResimVar":0,"FResim":"",)"
                          R"("FYeni":0,"FDepartman":"","FVerilenSiparis":0,"FAltGrup":"","FDurum":0,"FRenk":"","FBirim":"ADET",)"
                          R"("FKDV":20,"FAlinanSiparis":0,"FIsk2":0,"FAnaGrup":"","FKod":"","FIsk3":0,"FListeFiyati":0,)"
                          R"("FBeden":"","FNetFiyat":0,"FIsk1":0,"FKDVliFiyat":0,"FIsk4":0,"FOzelKod":"","FKampnayali":0,)"
                          R"("FBarkod":"","FIndirimOran":0,"FKalan":0,"FUreticiKod":"","FKampanyaliFiyat":0,"FOemNo":"",)"
                          R"("FBarkodNo":0,"FPKod":"","FDpKod":"","FAdi":"","FFiyat":0}})");
        QTest::newRow("TMobilCariBilgisi")
            << QSharedPointer<TRecordObject>(new TMobilCariBilgisi)
            << QByteArray(R"({"type":"mobilstokunit.TMobilCariBilgisi","id":1,"fields":{"FBILGISAYARID":"","FSEHIR":"",)"
                          R"("FFAX1":"","FSATICIMAIL":"","FSATICIADI":"","FCARIADI":"","FEMAIL":"","FVERGIDAIRESI":"",)"
                          R"("FYETKILI":"","FAltGrup":"","FTEL2":"","FSIFRE":"","FGSM":"","FTEL1":"","FADRES2":"","FTLBORC":0,)"
                          R"("FTLALACAK":0,"FADRES1":"","FULKE":"","FAnaGrup":"","FCARINO":0,"FTLBAKIYE":0,"FVERGINO":"",)"
                          R"("FMAIL":"","FOzelKod":"","FKULLANICIADI":"","FSATICITELEFON":"","FCARIKOD":"","FFAX2":"","FILCE":""}})");
        QTest::newRow("TAcilisEkran")
            << QSharedPointer<TRecordObject>(new TAcilisEkran)
            << QByteArray(R"({"type":"mobilstokunit.TAcilisEkran","id":1,"fields":{"FSiraNo":0,"FResim":"","FBaslik":"","FArama":""}})");
        // An empty TAcilisEkranlariki writes only its FEkranlar array, while list classes like
        // TMobilStoklar also write FOwnsObjects true and keep their items under FListHelper.
        QTest::newRow("empty TAcilisEkranlariki")
            << QSharedPointer<TRecordObject>(new TAcilisEkranlariki)
            << QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[]}})");
        QTest::newRow("empty TMobilStoklar")
            << QSharedPointer<TRecordObject>(new TMobilStoklar)
            << QByteArray(R"({"type":"mobilstokunit.TMobilStoklar","id":1,"fields":{"FOwnsObjects":true,"FListHelper":[]}})");
    }
    void freshRecords()
    {
        QFETCH(QSharedPointer<TRecordObject>, record);
        QFETCH(QByteArray, json);
        // Each Json call is a conversion of its own, so every expected text starts its numbering
        // at id 1.
        QCOMPARE(Json(*record), json);
    }

    // Dates are day numbers since 1899-12-30 with the time of day as the fraction.
    void basketLineWithDates()
    {
        TMobilSepet line;
        // A whole day (45292.0) is written without a fraction as 45292; adding 0.5, half a day,
        // gives 45292.5.
        line.SetTARIH(DayNumber(QDate(2024, 1, 1)));
        line.SetVERILISTARIHI(DayNumber(QDate(2024, 1, 1)) + 0.5);
        QCOMPARE(line.TARIH(), 45292.0);
        QCOMPARE(Json(line),
                 QByteArray(R"({"type":"mobilstokunit.TMobilSepet","id":1,"fields":{"FKARGOID":0,"FStokNo":0,"FTARIH":45292,)"
                            R"("FSIRANO":0,"FCARIADI":"","FVERILISTARIHI":45292.5,"FDurum":0,"FMIKTAR":0,"FVERENIDNO":0,)"
                            R"("FNETTUTAR":0,"FKDVLITUTAR":0,"FKDV":0,"FAKTAR":0,"FSAAT":"","FVERGITUTARI":0,"FPKod":"",)"
                            R"("FMODEL":"","FINDIRIMTUTAR":0,"FSTOK_STOKNO":0,"FBIRIMFIYAT":0,"FSEC":0,"FOEM2":"","FOEM3":"",)"
                            R"("FAnaGrup":"","FMARKA":"","FVEREN":"","FSTOKADI":"","FOEM1":"","FCARINO":0,"FVERENSIRANO":0,)"
                            R"("FACIKLAMA":0,"FINDIRIMORANI2":0,"FOEM4":"","FKUR":"","FINDIRIMORANI3":0,"FSIPARISNO":0,)"
                            R"("FIDNO":0,"FOzelKod":"","FDpKod":"","FKURTL":0,"FINDIRIMORANI1":0,"FDIGERADI":"","FBarkod":"",)"
                            R"("FTUTAR":0,"FURETICIKODU":"","FKalan":0,"FFINISHKOD":"","FCARIKOD":"","FNETBIRIMFIYAT":0,)"
                            R"("FOemNo":"","FTESLIMID":0,"FResimVar":0,"FResim":""}})"));
    }

    // Double members: at most 15 significant digits, a full stop, no trailing zeros, plain digits
    // between 1e-5 and 1e15 and the exponent form outside; read back to the same values.
    void doubleMembers()
    {
        TMobilCariBilgisi cari;
        cari.SetTLBORC(0.5);
        cari.SetTLALACAK(0.1);
        cari.SetTLBAKIYE(1e-7);
        TMobilSepet line;
        line.SetMIKTAR(1e21);
        line.SetNETTUTAR(-3);
        line.SetKDVLITUTAR(1234567.5);
        // 0.1 + 0.2 is 0.30000000000000004 as a double; cut to 15 significant digits it becomes
        // 0.3, which is what the text must hold.
        line.SetKDV(0.1 + 0.2);
        const QByteArray cariJson = Json(cari);
        const QByteArray lineJson = Json(line);
        // Fragments include their neighbours, so each value is checked in its place: 0.5 not 0.50,
        // 1e-7 below the 1e-5 bound in exponent form, 1e21 above 1e15 likewise, and -3 without a
        // fraction.
        QVERIFY2(cariJson.contains(R"("FTLBORC":0.5,"FTLALACAK":0.1,)") && cariJson.contains(R"("FTLBAKIYE":1e-7,)"),
                 cariJson.constData());
        QVERIFY2(lineJson.contains(R"("FMIKTAR":1e21,"FVERENIDNO":0,"FNETTUTAR":-3,"FKDVLITUTAR":1234567.5,"FKDV":0.3,)"),
                 lineJson.constData());
        // Reading the texts back gives the same doubles, including 1e21 and 1e-7 from their
        // exponent forms.
        const auto cariBack = UnmarshalRecord<TMobilCariBilgisi>(cariJson);
        QCOMPARE(cariBack->TLBORC(), 0.5);
        QCOMPARE(cariBack->TLALACAK(), 0.1);
        QCOMPARE(cariBack->TLBAKIYE(), 1e-7);
        const auto lineBack = UnmarshalRecord<TMobilSepet>(lineJson);
        QCOMPARE(lineBack->MIKTAR(), 1e21);
        QCOMPARE(lineBack->NETTUTAR(), -3.0);
        QCOMPARE(lineBack->KDVLITUTAR(), 1234567.5);
        QCOMPARE(lineBack->KDV(), 0.3);
    }

    void nonFiniteDoubleRaises()
    {
        TMobilCariBilgisi cari;
        // A NaN must raise EJsonError naming class and member, TMobilCariBilgisi.FTLBAKIYE, rather
        // than write a number JSON cannot hold; negative infinity below is refused the same way.
        cari.SetTLBAKIYE(qQNaN());
        try {
            Json(cari);
            QFAIL("a NaN was written");
        } catch (const EJsonError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("TMobilCariBilgisi.FTLBAKIYE")), e.what());
        }
        cari.SetTLBAKIYE(-qInf());
        QVERIFY_THROWS_EXCEPTION(EJsonError, Json(cari));
    }

    // Texts go out as UTF-8 with JSON escapes; an empty text is "" and never null.
    void strings()
    {
        TSiparisDipAyrinti dip;
        dip.SetSizinMesaj(QStringLiteral("Acil \"gönderin\"\nTeşekkürler"));
        dip.SetSaticiNotu(QStringLiteral("İĞÜŞÖÇığüşöç"));
        const QByteArray json = Json(dip);
        // In the C++ literal each \\\" stands for the JSON escape \" and \\n for the JSON escape
        // \n; the empty FDurumu that follows shows the member ended there.
        const QByteArray escaped = "\"FSizinMesaj\":\"Acil \\\"gönderin\\\"\\nTeşekkürler\",\"FDurumu\":\"\",";
        QVERIFY2(json.contains(escaped), json.constData());
        QVERIFY(json.contains(QByteArray(R"("FSaticiNotu":"İĞÜŞÖÇığüşöç"})")));
        QVERIFY(!json.contains("null"));
        CheckRoundTrip(dip);
    }

    void listWithThreeItems()
    {
        // TAcilisEkranlar owns its items, taking each as a unique_ptr; ids follow the order of
        // writing, the list 1 and its items 2, 3 and 4.
        TAcilisEkranlar list;
        for (int i = 1; i <= 3; ++i) {
            auto e = std::make_unique<TAcilisEkran>();
            e->SetSiraNo(i);
            e->SetBaslik(QStringLiteral("Duyuru %1").arg(i));
            list.Add(std::move(e));
        }
        QCOMPARE(Json(list),
                 QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlar","id":1,"fields":{"FOwnsObjects":true,"FListHelper":[)"
                            R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{"FSiraNo":1,"FResim":"","FBaslik":"Duyuru 1","FArama":""}},)"
                            R"({"type":"mobilstokunit.TAcilisEkran","id":3,"fields":{"FSiraNo":2,"FResim":"","FBaslik":"Duyuru 2","FArama":""}},)"
                            R"({"type":"mobilstokunit.TAcilisEkran","id":4,"fields":{"FSiraNo":3,"FResim":"","FBaslik":"Duyuru 3","FArama":""}}]}})"));

        TAcilisEkranlariki container;
        // The shared-item container numbers its items the same way; FArama with a non-ASCII letter
        // checks UTF-8 inside nested objects too.
        container.SetEkranlar({Ekran(1, "A", "#KAMPANYA#"), Ekran(2, "B", u"#YENİ#"_s), Ekran(3, "C")});
        QCOMPARE(Json(container),
                 QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[)"
                            R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{"FSiraNo":1,"FResim":"FFD8FF","FBaslik":"A","FArama":"#KAMPANYA#"}},)"
                            R"({"type":"mobilstokunit.TAcilisEkran","id":3,"fields":{"FSiraNo":2,"FResim":"FFD8FF","FBaslik":"B","FArama":"#YENİ#"}},)"
                            R"({"type":"mobilstokunit.TAcilisEkran","id":4,"fields":{"FSiraNo":3,"FResim":"FFD8FF","FBaslik":"C","FArama":""}}]}})"));
    }

    // An object met a second time in one conversion is written as a reference to its number, and
    // read back as the very same object. Each conversion numbers from 1 again.
    void objectMetTwice()
    {
        const auto a = Ekran(1, "A");
        const auto b = Ekran(2, "B");
        TAcilisEkranlariki container;
        // a sits at positions 0 and 2 and a null at 3: the first a is written in full with id 2,
        // its second appearance only as a ref to 2, and the null as null.
        container.SetEkranlar({a, b, a, nullptr});
        const QByteArray json = Json(container);
        QCOMPARE(json,
                 QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[)"
                            R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{"FSiraNo":1,"FResim":"FFD8FF","FBaslik":"A","FArama":""}},)"
                            R"({"type":"mobilstokunit.TAcilisEkran","id":3,"fields":{"FSiraNo":2,"FResim":"FFD8FF","FBaslik":"B","FArama":""}},)"
                            R"({"type":"mobilstokunit.TAcilisEkran","ref":2},null]}})"));
        QCOMPARE(Json(container), json);

        const auto back = UnmarshalRecord<TAcilisEkranlariki>(json);
        const TAcilisEkranArray &items = back->Ekranlar();
        QCOMPARE(items.size(), 4u);
        // The ref is resolved to the very object made for id 2, not to a copy of it.
        QCOMPARE(items[0].get(), items[2].get());
        QVERIFY(items[0].get() != items[1].get());
        QVERIFY(items[3] == nullptr);
        QCOMPARE(items[1]->Baslik(), QStringLiteral("B"));
        std::weak_ptr<TAcilisEkran> first = items[0];
        // held is a second strong owner of item 0, so after SetEkranlar({}) drops the container's
        // references the weak_ptr must still see the object.
        const auto held = items[0];
        back->SetEkranlar({});
        QVERIFY(!first.expired());  // whoever holds an item keeps it
    }

    void nullRecord()
    {
        QCOMPARE(MarshalRecord(nullptr), QByteArray("null"));
        // Whitespace around the literal is allowed, and null reads as nullptr whatever class is
        // asked for.
        QVERIFY(UnmarshalRecord<TSonucBilgisi>(" null ") == nullptr);
        QVERIFY(UnmarshalRecord<TAcilisEkranlariki>("null") == nullptr);
    }

    // A member that is missing keeps the constructor's default; unknown members are ignored;
    // the members of an object may come in any order.
    void lenientReading()
    {
        // The unknown top-level member extra and the unknown field FYeniAlan are skipped even with
        // nested arrays, objects and null; 5.0 is taken as Integer 5 because it is whole, and
        // -2147483648 is the lowest qint32 and still accepted.
        const auto s = UnmarshalRecord<TSonucBilgisi>(
            R"({"type":"baglantiu.TSonucBilgisi","id":1,"extra":[1,{"a":null}],)"
            R"("fields":{"FADI":"ALİ","FYeniAlan":{"x":[1,2]},"FCARINO":5.0,"FSirano":-2147483648,"FVarmi":true}})");
        QCOMPARE(s->ADI(), QStringLiteral("ALİ"));
        QCOMPARE(s->CARINO(), 5);
        QCOMPARE(s->Sirano(), std::numeric_limits<qint32>::min());
        QVERIFY(s->Varmi());
        // Neither member was in the text, so both keep the constructor's 1.
        QCOMPARE(s->Version(), 1);
        QCOMPARE(s->MusteriTipi(), 1);

        // Here fields comes before id and type; FBirim is missing and keeps "ADET", while FKDV 10
        // replaces the default 20.
        const auto m = UnmarshalRecord<TMobilStok>(R"({"fields":{"FAdi":"FREN BALATASI","FKDV":10},"id":7,"type":"mobilstokunit.TMobilStok"})");
        QCOMPARE(m->Adi(), QStringLiteral("FREN BALATASI"));
        QCOMPARE(m->KDV(), 10.0);
        QCOMPARE(m->Birim(), QStringLiteral("ADET"));

        // A null array is read as empty, unlike {} in the items-not-an-array row, which is
        // refused.
        const auto e = UnmarshalRecord<TAcilisEkranlariki>(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":null}})");
        QVERIFY(e->Ekranlar().empty());
        // The record may also be read out of a larger text, one value at a time.
        JsonReader r(QByteArray(R"([{"type":"baglantiu.TTusSonuclari","id":1,"fields":{"FGoruldu":4}},null])"));
        r.Expect(JsonReader::BeginArray);
        // ReadRecordJson consumes exactly one value and leaves the reader after it, so the second
        // call meets null and EndArray then confirms nothing was left.
        QCOMPARE(ReadRecordJson<TTusSonuclari>(r)->Goruldu(), 4);
        QVERIFY(ReadRecordJson<TTusSonuclari>(r) == nullptr);
        r.Expect(JsonReader::EndArray);
    }

    void badReplies_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected");  // class the caller asks for
        QTest::addColumn<QString>("message");      // part of the error text

        const QByteArray sonuc = "TSonucBilgisi";
        auto login = [](const char *fields) {
            return QByteArray(R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{)") + fields + "}}";
        };
        QTest::newRow("empty text") << QByteArray("") << sonuc << u"Geçersiz veri"_s;
        // An array, a string or a number where an object is expected is named by its kind in the
        // message.
        QTest::newRow("array") << QByteArray("[]") << sonuc << u"TSonucBilgisi beklenirken dizi geldi"_s;
        QTest::newRow("string") << QByteArray(R"("x")") << sonuc << u"TSonucBilgisi beklenirken metin geldi"_s;
        QTest::newRow("number") << QByteArray("5") << sonuc << u"beklenirken sayı geldi"_s;
        // chopped(2) cuts the closing }} so the text ends inside the object.
        QTest::newRow("truncated") << login("\"FADI\":\"A\"").chopped(2) << sonuc << u"Geçersiz veri"_s;
        // A complete record followed by anything but whitespace is refused.
        QTest::newRow("text after") << login("") + " x" << sonuc << u"Geçersiz veri"_s;
        QTest::newRow("unknown type") << QByteArray(R"({"type":"baglantiu.TYok","id":1,"fields":{}})") << sonuc
                                      << u"bilinmeyen kayıt türü \"baglantiu.TYok\""_s;
        // The type must carry its unit: the bare class name and the same class under another unit
        // are both unknown.
        QTest::newRow("class without unit") << QByteArray(R"({"type":"TSonucBilgisi","id":1,"fields":{}})") << sonuc
                                            << u"bilinmeyen kayıt türü \"TSonucBilgisi\""_s;
        QTest::newRow("class in other unit") << QByteArray(R"({"type":"mobilstokunit.TSonucBilgisi","id":1,"fields":{}})")
                                             << sonuc << u"bilinmeyen kayıt türü"_s;
        QTest::newRow("other class") << QByteArray(R"({"type":"baglantiu.TTusSonuclari","id":1,"fields":{}})") << sonuc
                                     << u"TSonucBilgisi bekleniyordu, TTusSonuclari geldi"_s;
        QTest::newRow("no type") << QByteArray(R"({"id":1,"fields":{}})") << sonuc << u"\"type\" yok"_s;
        QTest::newRow("no id") << QByteArray(R"({"type":"baglantiu.TSonucBilgisi","fields":{}})") << sonuc << u"\"id\" yok"_s;
        QTest::newRow("no fields") << QByteArray(R"({"type":"baglantiu.TSonucBilgisi","id":1})") << sonuc << u"\"fields\" yok"_s;
        QTest::newRow("fields not object") << QByteArray(R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":[]})") << sonuc
                                           << u"\"fields\" nesne beklenirken dizi geldi"_s;
        // ids must be positive integers, so 0 is refused.
        QTest::newRow("id zero") << QByteArray(R"({"type":"baglantiu.TSonucBilgisi","id":0,"fields":{}})") << sonuc
                                 << u"\"id\" pozitif bir tam sayı olmalı"_s;
        QTest::newRow("string for Integer") << login(R"("FCARINO":"12")") << sonuc
                                            << u"TSonucBilgisi.FCARINO alanında tam sayı beklenirken metin geldi"_s;
        QTest::newRow("fraction for Integer") << login(R"("FSirano":1.5)") << sonuc
                                              << u"TSonucBilgisi.FSirano alanında tam sayı beklenirken 1.5 geldi"_s;
        // 2147483648 is one above the qint32 maximum and -2147483649 one below its minimum; 1e10
        // is refused by range though whole, and a 24-digit number beyond Int64 gives the same
        // range error.
        QTest::newRow("Integer too large") << login(R"("FVersion":2147483648)") << sonuc
                                           << u"FVersion alanında 2147483648 değeri tam sayı sınırlarının dışında"_s;
        QTest::newRow("Integer too small") << login(R"("FAKTIF":-2147483649)") << sonuc << u"sınırlarının dışında"_s;
        QTest::newRow("Integer exponent") << login(R"("FAKTIF":1e10)") << sonuc << u"sınırlarının dışında"_s;
        QTest::newRow("Integer beyond Int64") << login(R"("FAKTIF":123456789012345678901234)") << sonuc << u"sınırlarının dışında"_s;
        QTest::newRow("null for string") << login(R"("FSIFRE":null)") << sonuc
                                         << u"TSonucBilgisi.FSIFRE alanında metin beklenirken null geldi"_s;
        QTest::newRow("number for string") << login(R"("FADI":5)") << sonuc << u"FADI alanında metin beklenirken sayı geldi"_s;
        QTest::newRow("number for Boolean") << login(R"("FVarmi":1)") << sonuc << u"true ya da false beklenirken sayı geldi"_s;
        QTest::newRow("string for Double")
            << QByteArray(R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{"FKDV":"20"}})") << QByteArray("TMobilStok")
            << u"TMobilStok.FKDV alanında sayı beklenirken metin geldi"_s;
        // 1e400 is beyond the range of a double and is refused.
        QTest::newRow("Double overflow")
            << QByteArray(R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{"FFiyat":1e400}})") << QByteArray("TMobilStok")
            << u"1e400 değeri sayı sınırlarının dışında"_s;
        // An outermost ref can point at nothing, since no object has been read yet.
        QTest::newRow("outermost ref") << QByteArray(R"({"type":"baglantiu.TSonucBilgisi","ref":1})") << sonuc
                                       << u"\"ref\" 1 bilinmeyen ya da henüz okunmamış"_s;

        const QByteArray ekranlar = "TAcilisEkranlariki";
        auto items = [](const char *array) {
            return QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[)") + array + "]}}";
        };
        const char *item2 = R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{}})";
        // Refs only point back: ref 2 before the object with id 2 is refused, as is ref 9, which
        // no object carries.
        QTest::newRow("forward ref") << items(R"({"type":"mobilstokunit.TAcilisEkran","ref":2},)" + QByteArray(item2))
                                     << ekranlar << u"\"ref\" 2 bilinmeyen ya da henüz okunmamış"_s;
        QTest::newRow("unknown ref") << items(item2 + QByteArray(R"(,{"type":"mobilstokunit.TAcilisEkran","ref":9})"))
                                     << ekranlar << u"\"ref\" 9 bilinmeyen"_s;
        // Ref 1 is the container itself, which is of another class than the item expected.
        QTest::newRow("ref to the container") << items(R"({"type":"mobilstokunit.TAcilisEkran","ref":1})") << ekranlar
                                              << u"\"ref\" 1 bir TAcilisEkranlariki nesnesini gösteriyor"_s;
        QTest::newRow("ref with fields")
            << items(item2 + QByteArray(R"(,{"type":"mobilstokunit.TAcilisEkran","ref":2,"fields":{}})")) << ekranlar
            << u"\"ref\" taşıyan bir nesnede"_s;
        QTest::newRow("id used twice") << items(item2 + QByteArray(",") + item2) << ekranlar << u"\"id\" 2 iki nesnede"_s;
        QTest::newRow("item of other class")
            << items(R"({"type":"mobilstokunit.TMobilStok","id":2,"fields":{}})") << ekranlar
            << u"TAcilisEkran bekleniyordu, TMobilStok geldi"_s;
        QTest::newRow("items not an array")
            << QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":{}}})") << ekranlar
            << u"FEkranlar alanında dizi beklenirken nesne geldi"_s;
        // TAcilisEkranlar owns its items, so a second reference to the same item is refused there,
        // while TAcilisEkranlariki accepts one.
        QTest::newRow("ref in an owning list")
            << QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlar","id":1,"fields":{"FOwnsObjects":true,"FListHelper":[)"
                          R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{}},{"type":"mobilstokunit.TAcilisEkran","ref":2}]}})")
            << QByteArray("TAcilisEkranlar") << u"TAcilisEkranlar öğelerinin sahibidir"_s;
        QTest::newRow("owns flag not Boolean")
            << QByteArray(R"({"type":"mobilstokunit.TMobilStoklar","id":1,"fields":{"FOwnsObjects":1,"FListHelper":[]}})")
            << QByteArray("TMobilStoklar") << u"TMobilStoklar.FOwnsObjects alanında"_s;
        // Member name and value both with escapes: the name must still be known once the value
        // has been read (the reader decodes both into one buffer).
        QTest::newRow("escaped owns flag, escaped string")
            << QByteArray(R"({"type":"mobilstokunit.TMobilStoklar","id":1,"fields":{"F\u004fwnsObjects":)"
                          R"("\u0041BCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz","FListHelper":[]}})")
            << QByteArray("TMobilStoklar") << u"TMobilStoklar.FOwnsObjects alanında"_s;
        // An error inside a list item names the item's class and member, not the list's.
        QTest::newRow("bad field in list item")
            << QByteArray(R"({"type":"mobilstokunit.TMobilSepetler","id":1,"fields":{"FOwnsObjects":true,"FListHelper":[)"
                          R"({"type":"mobilstokunit.TMobilSepet","id":2,"fields":{"FTARIH":"2024-01-01"}}]}})")
            << QByteArray("TMobilSepetler") << u"TMobilSepet.FTARIH alanında sayı beklenirken metin geldi"_s;
    }
    void badReplies()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        QFETCH(QString, message);
        try {
            // UnmarshalRecordOf takes the expected class by name, letting one data table cover
            // many classes; each row must throw EJsonError, and only the distinctive part of its
            // message is matched.
            UnmarshalRecordOf(json, expected.constData());
            QFAIL("the reply was accepted");
        } catch (const EJsonError &e) {
            QVERIFY2(e.Message().contains(message), e.what());
        }
    }

    void roundTrips()
    {
        roundTripOf<TSonucBilgisi>();
        roundTripOf<TSiparisDipAyrinti>();
        roundTripOf<TTusSonuclari>();
        roundTripOf<TMobilStok>();
        roundTripOf<TMobilSepet>();
        roundTripOf<TMobilCariBilgisi>();
        roundTripOf<TAcilisEkran>();
        listRoundTrip<TMobilStoklar>();
        listRoundTrip<TMobilSepetler>();
        listRoundTrip<TAcilisEkranlar>();

        TAcilisEkranlariki container;
        auto shared = Ekran(5, u"Yeni ürünler"_s, u"#YENİ#"_s);
        // shared at positions 1 and 3 must come back as one object, and the null between them as
        // null.
        container.SetEkranlar({Ekran(1, "A"), shared, nullptr, shared});
        const auto back = UnmarshalRecord<TAcilisEkranlariki>(Json(container));
        QCOMPARE(back->Ekranlar().size(), 4u);
        QVERIFY(*back->Ekranlar()[0] == *container.Ekranlar()[0]);
        QVERIFY(*back->Ekranlar()[1] == *shared);
        QVERIFY(back->Ekranlar()[2] == nullptr);
        QCOMPARE(back->Ekranlar()[3].get(), back->Ekranlar()[1].get());
        // The copy writes the same text as the original, so the ref and the null position survived
        // the trip.
        QCOMPARE(Json(*back), Json(container));
    }

    // printf-style formatting follows the C library's locale, which Qt sets from the environment on
    // start (LANG=tr_TR.UTF-8 gives a decimal comma there): the record form must not depend on it.
    void cLibraryLocaleWithDecimalComma()
    {
        QTemporaryDir dir;
        // If the system lacks tr_TR.UTF-8, it is built with localedef into the temporary directory
        // and LOCPATH points the C library there; dir is declared first so the files outlive every
        // use.
        if (!std::setlocale(LC_NUMERIC, "tr_TR.UTF-8")) {
            const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
            if (localedef.isEmpty())
                QSKIP("no tr_TR.UTF-8 locale and no localedef to build one");
            QProcess::execute(localedef, {"-i", "tr_TR", "-f", "UTF-8", dir.filePath("tr_TR.UTF-8")});
            qputenv("LOCPATH", QFile::encodeName(dir.path()));
            if (!std::setlocale(LC_NUMERIC, "tr_TR.UTF-8"))
                QSKIP("the tr_TR.UTF-8 locale could not be built");
        }
        char probe[16];
        // The probe confirms snprintf really prints a decimal comma, so the test cannot pass
        // without exercising one.
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        const bool comma = QByteArray(probe) == "0,5";
        TMobilStok stok;
        stok.SetFiyat(1234.5);
        stok.SetIsk1(1e-7);
        const QByteArray json = Json(stok);
        // The C locale and LOCPATH are restored before any check, so a failing QVERIFY2 cannot
        // leave the process formatting with a comma.
        std::setlocale(LC_NUMERIC, "C");
        qunsetenv("LOCPATH");
        QVERIFY2(comma, probe);
        // 1e-7 keeps the exponent form, FKDV's default 20 stays whole, and FFiyat, the last
        // member, ends the text with a full stop.
        QVERIFY2(json.contains(R"("FIsk1":1e-7,)") && json.contains(R"("FKDV":20,)") && json.endsWith(R"("FFiyat":1234.5}})"),
                 json.constData());
    }

private:
    template <class C>
    void roundTripOf()
    {
        // A default record and one filled by recordtest::Fill with seed 3 must both survive a
        // round trip.
        C fresh;
        CheckRoundTrip(fresh);
        C filled;
        recordtest::Fill(filled, 3);
        CheckRoundTrip(filled);
    }

    template <class L>
    void listRoundTrip()
    {
        using T = typename L::ItemType;
        L list;
        for (int seed = 1; seed <= 2; ++seed)
            recordtest::Fill(*list.Add(std::make_unique<T>()), seed);
        list.Add(nullptr);
        list.Add(std::make_unique<T>());
        const QByteArray text = Json(list);
        const auto back = UnmarshalRecord<L>(text);
        QCOMPARE(back->Count(), 4);
        QVERIFY(*back->Items(0) == *list.Items(0));
        QVERIFY(*back->Items(1) == *list.Items(1));
        QVERIFY(back->Items(2) == nullptr);
        // The last item must read back equal to a freshly constructed T.
        QVERIFY(*back->Items(3) == T());
        QCOMPARE(Json(*back), text);
    }
};

QTEST_GUILESS_MAIN(TestRecordJson)
#include "test_recordjson.moc"
