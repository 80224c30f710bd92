/*
 * Checks the record classes through their accessors and the recordtest helpers: default values,
 * the size of each class's static FieldTable, property round trips, Kopyala copying, registered
 * type names, and how the two container kinds hold their items. The Kopyala checks fill a record
 * through its field table with recordtest::Fill, copy it, then refill the source with another
 * seed. The copy's equality and non-emptiness then show that every field was copied by value. Each
 * slot builds its own objects, so the slots can run in any order.
 */
#include <QtTest>

#include "baglantiu.h"
#include "mobilstokunit.h"
#include "test_recordsupport.h"

// True when T has a Kopyala member that accepts another T. The static_assert in kopyala uses it to
// show that TMobilCariBilgisi offers copying and TAcilisEkran does not.
template <class T>
concept HasKopyala = requires(T a) { a.Kopyala(a); };

// The record classes: defaults, Kopyala, type names and the ownership of the containers.
class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        TSonucBilgisi s;
        QCOMPARE(s.MusteriTipi(), 1);
        QCOMPARE(s.Version(), 1);
        QCOMPARE(s.Varmi(), false);
        QCOMPARE(s.CARINO(), 0);

        TMobilStok m;
        QCOMPARE(m.Birim(), QStringLiteral("ADET"));
        QCOMPARE(m.KDV(), 20.0);

        // Every other field of every record starts empty, 0 or false.
        QCOMPARE(recordtest::NonEmptyFields(s), QStringList({"FMusteriTipi", "FVersion"}));
        // TMobilStok starts with FBirim and FKDV set, matching the ADET and 20.0 checked above, so
        // a new non-empty default would have to be added to this list.
        QCOMPARE(recordtest::NonEmptyFields(m), QStringList({"FBirim", "FKDV"}));
        QVERIFY(recordtest::NonEmptyFields(TSiparisDipAyrinti()).isEmpty());
        QVERIFY(recordtest::NonEmptyFields(TTusSonuclari()).isEmpty());
        QVERIFY(recordtest::NonEmptyFields(TMobilSepet()).isEmpty());
        QVERIFY(recordtest::NonEmptyFields(TMobilCariBilgisi()).isEmpty());
        QVERIFY(recordtest::NonEmptyFields(TAcilisEkran()).isEmpty());
    }

    void fieldCounts()
    {
        // These are counts of FieldTable entries. Fill and NonEmptyFields walk exactly these
        // tables, so a field left out of a table is neither filled nor checked by the Kopyala
        // test.
        QCOMPARE(TSonucBilgisi::FieldTable().size(), 20u);
        QCOMPARE(TSiparisDipAyrinti::FieldTable().size(), 8u);
        QCOMPARE(TTusSonuclari::FieldTable().size(), 6u);
        QCOMPARE(TMobilStok::FieldTable().size(), 35u);
        QCOMPARE(TMobilSepet::FieldTable().size(), 53u);
        QCOMPARE(TMobilCariBilgisi::FieldTable().size(), 30u);
        QCOMPARE(TAcilisEkran::FieldTable().size(), 4u);
    }

    void propertiesReadAndWriteTheirField()
    {
        TSonucBilgisi s;
        s.SetCARINO(7);
        // The text holds a non-ASCII letter, so the round trip is checked beyond ASCII.
        s.Setcarikod(QStringLiteral("120.01.İ"));
        s.SetVarmi(true);
        QCOMPARE(s.CARINO(), 7);
        QCOMPARE(s.carikod(), QStringLiteral("120.01.İ"));
        QVERIFY(s.Varmi());

        TMobilSepet p;
        // A fraction and a negative number check that double and qint32 properties keep both sign
        // and fraction.
        p.SetTARIH(45292.25);
        p.SetSTOK_STOKNO(-3);
        QCOMPARE(p.TARIH(), 45292.25);
        QCOMPARE(p.STOK_STOKNO(), -3);
    }

    // Kopyala copies every field; a later change of the source leaves the copy alone.
    void kopyala()
    {
        checkKopyala<TSonucBilgisi>();
        checkKopyala<TSiparisDipAyrinti>();
        checkKopyala<TTusSonuclari>();
        checkKopyala<TMobilStok>();
        checkKopyala<TMobilSepet>();
        checkKopyala<TMobilCariBilgisi>();

        TMobilStok source;
        source.SetPKod(QStringLiteral("P-1"));
        source.SetDpKod(QStringLiteral("D-2"));
        TMobilStok copy;
        copy.Kopyala(source);
        QCOMPARE(copy.PKod(), QStringLiteral("P-1"));
        QCOMPARE(copy.DpKod(), QStringLiteral("D-2"));

        static_assert(HasKopyala<TMobilCariBilgisi> && !HasKopyala<TAcilisEkran>);
    }

    void typeNames()
    {
        // Each object is held as a TRecordObject, so TypeName is reached through the base class.
        // The expected names pair a unit prefix with the class name, while StaticClassName below
        // gives the bare class name.
        const std::pair<std::unique_ptr<TRecordObject>, const char *> cases[] = {
            {std::make_unique<TSonucBilgisi>(), "baglantiu.TSonucBilgisi"},
            {std::make_unique<TSiparisDipAyrinti>(), "baglantiu.TSiparisDipAyrinti"},
            {std::make_unique<TTusSonuclari>(), "baglantiu.TTusSonuclari"},
            {std::make_unique<TMobilStok>(), "mobilstokunit.TMobilStok"},
            {std::make_unique<TMobilStoklar>(), "mobilstokunit.TMobilStoklar"},
            {std::make_unique<TMobilSepet>(), "mobilstokunit.TMobilSepet"},
            {std::make_unique<TMobilSepetler>(), "mobilstokunit.TMobilSepetler"},
            {std::make_unique<TMobilCariBilgisi>(), "mobilstokunit.TMobilCariBilgisi"},
            {std::make_unique<TAcilisEkran>(), "mobilstokunit.TAcilisEkran"},
            {std::make_unique<TAcilisEkranlar>(), "mobilstokunit.TAcilisEkranlar"},
            {std::make_unique<TAcilisEkranlariki>(), "mobilstokunit.TAcilisEkranlariki"},
        };
        for (const auto &[obj, type] : cases)
            QCOMPARE(obj->TypeName(), std::string(type));
        QCOMPARE(TSonucBilgisi::StaticClassName(), "TSonucBilgisi");
    }

    // TAcilisEkranlariki does not own its items: they outlive it while someone else holds them,
    // and SetEkranlar keeps the very objects it is given.
    void ekranlarikiSharesItems()
    {
        auto item = std::make_shared<TAcilisEkran>();
        item->SetBaslik(QStringLiteral("Duyuru"));
        // The weak pointer observes the item without keeping it alive, so expired() tells whether
        // any owner is left.
        std::weak_ptr<TAcilisEkran> watch = item;
        {
            TAcilisEkranlariki container;
            // The same item is passed twice and both slots must point at that one object.
            // SetEkranlar therefore neither copies its items nor drops duplicates.
            container.SetEkranlar({item, item});
            QCOMPARE(container.Ekranlar().size(), 2u);
            QCOMPARE(container.Ekranlar()[0].get(), item.get());
            QCOMPARE(container.Ekranlar()[1].get(), item.get());
        }
        // The container has been destroyed, yet the item lives on because this test still holds
        // item.
        QVERIFY(!watch.expired());
        QCOMPARE(item->Baslik(), QStringLiteral("Duyuru"));
        item.reset();
        QVERIFY(watch.expired());
    }

    void objectListOwnsItems()
    {
        TAcilisEkranlar list;
        QVERIFY(list.OwnsObjects());
        TAcilisEkran *a = list.Add(std::make_unique<TAcilisEkran>());
        a->SetSiraNo(1);
        list.Add(std::make_unique<TAcilisEkran>())->SetSiraNo(2);
        // A null entry is accepted and counted, so Count is 3 and index 2 reads back as null.
        list.Add(nullptr);
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list[0], a);
        QCOMPARE(list.Items(1)->SiraNo(), 2);
        QVERIFY(list[2] == nullptr);
        // Deleting index 0 shifts the rest down, so the item numbered 2 moves to index 0.
        list.Delete(0);
        QCOMPARE(list.Items(0)->SiraNo(), 2);
        // An index past the end and a negative index both throw std::out_of_range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.Items(5));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.Delete(-1));
        list.Clear();
        QVERIFY(list.IsEmpty());
    }

private:
    template <class C>
    void checkKopyala()
    {
        C source;
        recordtest::Fill(source, 1);
        C copy;
        copy.Kopyala(source);
        QVERIFY2(copy == source, C::StaticClassName());
        // Snapshot of the copy, compared after the source is refilled to show that the copy did
        // not follow it.
        const C before = copy;
        // Seed 2 changes every non-bool field. A qint32 third field goes from -100003 to -200003,
        // and a double third field goes from 1003.25 to 2003.25. Bools stay true, so the
        // inequality depends on each record having at least one other field.
        recordtest::Fill(source, 2);
        QVERIFY2(!(copy == source), C::StaticClassName());
        QVERIFY2(copy == before, C::StaticClassName());
        // Fill leaves nothing empty, 0 or false: texts are non-empty, numbers are nonzero for a
        // positive seed and bools become true. A full count therefore shows that every table field
        // reached the copy.
        QVERIFY2(recordtest::NonEmptyFields(copy).size() == qsizetype(C::FieldTable().size()), C::StaticClassName());
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
