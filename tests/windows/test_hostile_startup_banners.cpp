// The start-up loads of the three banners against a hostile server (hostilestartup.h).
#include "hostilestartup.h"

class TestHostileStartupBanners : public QObject {
    Q_OBJECT
    hostile::TStandinAndWindow S;

private slots:
    void initTestCase() { QVERIFY(S.Start()); }
    void cleanupTestCase() { QVERIFY(S.Finish()); }

    // One data row per banner operation, named after it, so loads runs once for each of the three
    // and a failure names its operation.
    void loads_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *op : {"BannerResimVer", "BannerResimVer2", "BannerResimVer3"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void loads()
    {
        QFETCH(QString, operation);
        // An empty list passes; otherwise each fault goes on its own line of the failure message.
        const QStringList faults = hostile::CheckLoad(S, operation);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TestHostileStartupBanners)
#include "test_hostile_startup_banners.moc"
