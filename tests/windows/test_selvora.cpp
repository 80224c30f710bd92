// The "Selvora" look: applied from the program's resources, refused for an unknown name.
#include "common/selvora.h"
#include "iconcontrast.h"
#include "main/startup.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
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

    // The glyphs on the dark buttons stand out from the buttons' face; the search row's
    // magnifier, on the light row, is dark.
    void buttonGlyphsAreVisible()
    {
        QVERIFY(testsupport::IconContrast(selvora::SearchIcon(), selvora::DugmeYuzu) >= 3);
        QVERIFY(testsupport::IconContrast(selvora::ClearIcon(), selvora::DugmeYuzu) >= 2);
        QVERIFY(testsupport::IconContrast(QIcon(selvora::SearchRowIcon()), QColor(0xe9, 0xeb, 0xef)) >= 3);
    }

    // Qt's own texts (the file dialog's among them) in Turkish, and icons for its tool buttons.
    void qtDialogsInTurkishWithIcons()
    {
        const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_tr.qm");
        if (!QFile::exists(qm))
            QSKIP("Qt's Turkish translation (qt6-translations-l10n) is not installed");
        QVERIFY(LoadQtTranslations(*qApp));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Farklı Kaydet"));
        UseIconTheme();
        if (!QIcon::hasThemeIcon(QStringLiteral("go-up")))
            QSKIP("no icon theme with the file dialog's icons is installed (adwaita-icon-theme)");
        QVERIFY(!QIcon::fromTheme(QStringLiteral("go-up")).pixmap(16, 16).isNull());
    }
};

QTEST_MAIN(TestSelvora)
#include "test_selvora.moc"
