#include <QtTest>

#include "errors.h"

// The error types carry the Turkish text both as QString and as UTF-8 for what().
class TestErrors : public QObject {
    Q_OBJECT
private slots:
    void messageRoundTrip()
    {
        try {
            throw EDatabaseError(QStringLiteral("Alan bulunamadı: ŞĞİ"));
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Alan bulunamadı: ŞĞİ"));
            QCOMPARE(QString::fromUtf8(e.what()), e.Message());
        }
    }
};

QTEST_GUILESS_MAIN(TestErrors)
#include "test_errors.moc"
