// The "Selvora" look: applied from the program's resources, refused for an unknown name.
#include "selvora.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QtTest>

class TestSelvora : public QObject {
    Q_OBJECT

private slots:
    void unknownStyleLeavesTheDefaultLook()
    {
        const QString sheetBefore = qApp->styleSheet();
        QString error;
        QVERIFY(!TrySetStyle(*qApp, "Karanlik", &error));
        QCOMPARE(error, QString("Stil bulunamadı: Karanlik"));
        QCOMPARE(qApp->styleSheet(), sheetBefore);
    }

    void selvoraApplies()
    {
        QString error;
        QVERIFY2(TrySetStyle(*qApp, "Selvora", &error), qPrintable(error));
        QVERIFY(qApp->styleSheet().contains("lineedit-password-character: 42"));
        QCOMPARE(qApp->palette().color(QPalette::Highlight), selvora::SecimRengi);

        // Password fields show "*".
        QLineEdit edit;
        edit.setEchoMode(QLineEdit::Password);
        edit.setText("AB");
        edit.show();
        QCOMPARE(edit.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &edit), 42);
    }

    void picturesAreDrawn()
    {
        QCOMPARE(selvora::Logo(60).height(), 60);
        QVERIFY(!selvora::LoginBackground(QSize(344, 548)).isNull());
        QVERIFY(!selvora::Logo(60).toImage().allGray());
        QVERIFY(!selvora::SearchIcon().isNull());
    }
};

QTEST_MAIN(TestSelvora)
#include "test_selvora.moc"
