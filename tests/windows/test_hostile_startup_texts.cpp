// The start-up loads of the news line, the count of opening adverts and the tab counters against
// a hostile server (hostilestartup.h).
#include "hostilestartup.h"

class TestHostileStartupTexts : public QObject {
    Q_OBJECT
    hostile::TStandinAndWindow S;

private slots:
    void initTestCase() { QVERIFY(S.Start()); }
    void cleanupTestCase() { QVERIFY(S.Finish()); }

    void loads_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *op : {"KayanYaziGetir", "AcilisReklamAdet", "BalonGetir"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void loads()
    {
        QFETCH(QString, operation);
        const QStringList faults = hostile::CheckLoad(S, operation);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TestHostileStartupTexts)
#include "test_hostile_startup_texts.moc"
