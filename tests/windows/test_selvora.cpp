// The "Selvora" look: applied from the program's resources, refused for an unknown name.
#include "common/selvora.h"
#include "iconcontrast.h"
#include "main/startup.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QtTest>
#include <algorithm>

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

    // The login background is computed pixel by pixel; it must look as QPainter draws it: the
    // gradient, the antialiased diagonal stripes, the white band with the logo and the red line.
    void loginBackgroundAsPainted_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("login window") << QSize(344, 548);
        QTest::newRow("wide and low") << QSize(500, 140);
    }

    void loginBackgroundAsPainted()
    {
        QFETCH(QSize, size);
        QImage painted(size, QImage::Format_RGB32);
        {
            QPainter p(&painted);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, 0, size.height());
            g.setColorAt(0, QColor(61, 65, 74));
            g.setColorAt(0.55, QColor(43, 46, 52));
            g.setColorAt(1, QColor(228, 230, 234));
            p.fillRect(painted.rect(), g);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 18));
            for (int x = -size.height(); x < size.width(); x += 46)
                p.drawPolygon(QPolygonF{{qreal(x), qreal(size.height())},
                                        {x + 18.0, qreal(size.height())},
                                        {x + 18 + size.height() * 0.6, 0},
                                        {x + size.height() * 0.6, 0}});
            const QPixmap logo = selvora::Logo(64);
            p.fillRect(QRect(0, 24, size.width(), 88), QColor(255, 255, 255, 235));
            p.drawPixmap((size.width() - logo.width()) / 2, 36, logo);
            p.fillRect(QRect(0, 112, size.width(), 4), selvora::MarkaKirmizi);
        }
        const QImage computed =
            selvora::LoginBackground(size).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(computed.size(), size);
        int worst = 0;
        QPoint at;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = painted.pixel(x, y), b = computed.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                if (d > worst) {
                    worst = d;
                    at = QPoint(x, y);
                }
            }
        QVERIFY2(worst <= 2, qPrintable(QString("%1 apart at %2,%3").arg(worst).arg(at.x()).arg(at.y())));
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
