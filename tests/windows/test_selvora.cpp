// The "Selvora" look: applied from the program's resources, refused for an unknown name.
#include "common/selvora.h"
#include "iconcontrast.h"
#include "main/startup.h"
#include "uiservices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <algorithm>

// Checks the Selvora look and the pictures it provides. TrySetStyle refuses an unknown name with a
// Turkish message and leaves the style sheet as it was; with Selvora it sets the sheet, the
// highlight colour and the password character. The login background is compared pixel by pixel
// with a reference drawn by QPainter, and the button glyphs are checked for contrast. The file
// dialog is checked as the program opens it, with Qt's Turkish translation and the style loaded.
// All tests share qApp and nothing here resets the style, so a style set by one test stays set for
// the tests that follow.
class TestSelvora : public QObject {
    Q_OBJECT

private slots:
    void unknownStyleLeavesTheDefaultLook()
    {
        // The style sheet is kept so that the refusal can be shown to have changed nothing.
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
        // The style sheet sets the password character property to 42.
        QVERIFY(qApp->styleSheet().contains("lineedit-password-character: 42"));
        QCOMPARE(qApp->palette().color(QPalette::Highlight), selvora::SecimRengi);

        // Password fields show "*".
        QLineEdit edit;
        edit.setEchoMode(QLineEdit::Password);
        edit.setText("AB");
        edit.show();
        // The hint is asked of the edit's own style, with the widget, so the style sheet's value
        // is the one that applies.
        QCOMPARE(edit.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &edit), 42);
    }

    void picturesAreDrawn()
    {
        QCOMPARE(selvora::Logo(60).height(), 60);
        QVERIFY(!selvora::LoginBackground(QSize(344, 548)).isNull());
        // The logo has colour, not only shades of grey.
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
            // Three gradient stops from top to bottom: dark, darker at 55 percent, light at the
            // bottom.
            QLinearGradient g(0, 0, 0, size.height());
            g.setColorAt(0, QColor(61, 65, 74));
            g.setColorAt(0.55, QColor(43, 46, 52));
            g.setColorAt(1, QColor(228, 230, 234));
            p.fillRect(painted.rect(), g);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 18));
            // Stripes repeat every 46 pixels and start one height to the left, because each stripe
            // leans right by 0.6 times the height: at height 548 a stripe starting at -548 reaches
            // 328.8 at the top.
            for (int x = -size.height(); x < size.width(); x += 46)
                p.drawPolygon(QPolygonF{{qreal(x), qreal(size.height())},
                                        {x + 18.0, qreal(size.height())},
                                        {x + 18 + size.height() * 0.6, 0},
                                        {x + size.height() * 0.6, 0}});
            const QPixmap logo = selvora::Logo(64);
            // A white band 88 pixels high from y 24, the 64-pixel logo centred at y 36, and a
            // 4-pixel red line at y 112, just below the band.
            p.fillRect(QRect(0, 24, size.width(), 88), QColor(255, 255, 255, 235));
            p.drawPixmap((size.width() - logo.width()) / 2, 36, logo);
            p.fillRect(QRect(0, 112, size.width(), 4), selvora::MarkaKirmizi);
        }
        const QImage computed =
            selvora::LoginBackground(size).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(computed.size(), size);
        // The largest channel difference and where it occurs, for the failure message.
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
        // Up to 2 per channel is allowed, for rounding in the antialiased edges.
        QVERIFY2(worst <= 2, qPrintable(QString("%1 apart at %2,%3").arg(worst).arg(at.x()).arg(at.y())));
    }

    // The glyphs on the dark buttons stand out from the buttons' face; the search row's
    // magnifier, on the light row, is dark.
    void buttonGlyphsAreVisible()
    {
        QVERIFY(testsupport::IconContrast(selvora::SearchIcon(), selvora::DugmeYuzu) >= 3);
        // The clear glyph needs a contrast of only 2, while the magnifiers need 3.
        QVERIFY(testsupport::IconContrast(selvora::ClearIcon(), selvora::DugmeYuzu) >= 2);
        // This is the light colour of the search row.
        QVERIFY(testsupport::IconContrast(QIcon(selvora::SearchRowIcon()), QColor(0xe9, 0xeb, 0xef)) >= 3);
    }

    // Qt's own texts (the file dialog's among them) in Turkish, and icons for its tool buttons.
    void qtDialogsInTurkishWithIcons()
    {
        const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_tr.qm");
        // Skipped when Qt's Turkish file is missing, because the checked texts would then stay in
        // English.
        if (!QFile::exists(qm))
            QSKIP("Qt's Turkish translation (qt6-translations-l10n) is not installed");
        QVERIFY(LoadQtTranslations(*qApp));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Farklı Kaydet"));
        // Called before the go-up icon is looked up in the theme.
        UseIconTheme();
        if (!QIcon::hasThemeIcon(QStringLiteral("go-up")))
            QSKIP("no icon theme with the file dialog's icons is installed (adwaita-icon-theme)");
        QVERIFY(!QIcon::fromTheme(QStringLiteral("go-up")).pixmap(16, 16).isNull());
    }

    // The Excel save dialog on a full documents folder: a folder's type reads "Klasör", and the
    // date column shows its whole caption and its dates beside the scroll bar, the name column
    // what is left; also when Qt's dialog kept narrow columns from an earlier use.
    void saveDialogShowsTurkishTypesAndWholeDates()
    {
        // Test mode keeps the dialog's stored column widths away from the user's own settings.
        QStandardPaths::setTestModeEnabled(true);   // Qt's dialog keeps its column widths in its settings
        {
            QFileDialog earlier(nullptr, QStringLiteral("Aç"), QDir::tempPath());
            // The non-native dialog is needed because only it has the tree view that is looked for
            // by name.
            earlier.setOption(QFileDialog::DontUseNativeDialog);
            earlier.show();
            auto *view = earlier.findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            // Section 3 is the date column; narrowing it to 60 copies a dialog that kept narrow
            // columns.
            view->header()->resizeSection(3, 60);
            earlier.reject();
        }   // closing stores the columns for the next dialog
        const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_tr.qm");
        if (!QFile::exists(qm))
            QSKIP("Qt's Turkish translation (qt6-translations-l10n) is not installed");
        QVERIFY(LoadQtTranslations(*qApp));
        QString error;
        QVERIFY2(TrySetStyle(*qApp, "Selvora", &error), qPrintable(error));   // as the program shows it
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
                 QStringLiteral("Klasör"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Farklı Kaydet"));

        QTemporaryDir dir;
        // One folder and 40 files give 41 rows, enough to show the vertical scroll bar.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Eski Listeler")));
        for (int i = 1; i <= 40; ++i) {
            QFile file(dir.path() + QStringLiteral("/stok-%1.xlsx").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }

        const std::unique_ptr<QFileDialog> d =
            NewSaveFileDialog(nullptr, {QStringLiteral("Kaydet"), dir.path(), QStringLiteral("liste.xlsx"),
                                        QStringLiteral("Excel|*.xls*")});
        d->show();
        auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        QAbstractItemModel *model = view->model();
        // The dialog's file model fills in the background, so the count is polled until it is
        // reached.
        QTRY_COMPARE(model->rowCount(view->rootIndex()), 41);
        QTRY_VERIFY(view->verticalScrollBar()->isVisible());
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("liste.xlsx"));

        QModelIndex folder;
        for (int r = 0; r < 41; ++r)
            if (model->index(r, 0, view->rootIndex()).data().toString() == QStringLiteral("Eski Listeler"))
                folder = model->index(r, 0, view->rootIndex());
        QVERIFY(folder.isValid());
        // Column 2 holds the type, and a folder's type must be the Turkish word.
        QCOMPARE(folder.siblingAtColumn(2).data().toString(), QStringLiteral("Klasör"));

        QHeaderView *header = view->header();
        // Widths settle after the dialog is shown, so the check is retried until it holds.
        QTRY_VERIFY2(header->sectionSize(3) >= header->sectionSizeHint(3),   // the whole caption
                     qPrintable(QStringLiteral("%1 < %2").arg(header->sectionSize(3)).arg(header->sectionSizeHint(3))));
        for (int r = 0; r < 41; ++r) {                                       // every date whole
            const QString date = model->index(r, 3, view->rootIndex()).data().toString();
            // Every date in the column must fit, with 8 pixels to spare.
            QVERIFY2(header->sectionSize(3) >= view->fontMetrics().horizontalAdvance(date) + 8, qPrintable(date));
        }
        QVERIFY(header->sectionSize(0) >= header->sectionSizeHint(0));
        // The date column ends inside the viewport, beside the scroll bar rather than under it.
        QVERIFY(header->sectionViewportPosition(3) + header->sectionSize(3) <= view->viewport()->width());
    }
};

// Creates the QApplication that the tests reach through qApp; the moc include serves the Q_OBJECT
// class declared in this file.
QTEST_MAIN(TestSelvora)
#include "test_selvora.moc"
