// Excel export of a grid, read back from the written .xlsx with the unzip tool.
#include "gridexport.h"
#include "gridmodel.h"
#include "gridview.h"
#include "recordingui.h"
#include "test_grid_fixture.h"
#include "testsupport.h"

#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace gridfixture;

namespace {

// A cell as read back from the sheet XML; shared and inline strings are both stored as type "s",
// so tests compare one form of text.
struct TCell {
    QString Type;   // "n" number, "s" text, "b" boolean
    QString Value;
};
using TSheet = QMap<QString, TCell>;   // "A1" -> cell

// Runs "unzip -p", which writes the member to standard output; after a ten-second timeout or a
// non-zero exit it returns an empty array, so the XML reader below finds nothing to read.
QByteArray Unzip(const QString &file, const QString &member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    if (!unzip.waitForFinished(10000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// Cells of the first sheet; shared and inline strings both read as text.
TSheet ReadSheet(const QString &file)
{
    // Every <t> element is appended in document order, so a list position equals the index that
    // "s" cells store in their <v>.
    QStringList shared;
    QXmlStreamReader strings(Unzip(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared << strings.readElementText();

    TSheet sheet;
    QXmlStreamReader xml(Unzip(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Reference and type come from the latest <c> start element and carry over to the <v> or <t>
    // that follows, because those elements have neither.
    QString ref, type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // For "s" the value is an index into the shared list; an index past its end gives an
            // empty text. A missing t attribute ends up as "n" below.
            if (type == QLatin1String("s"))
                sheet[ref] = {QStringLiteral("s"), shared.value(v.toInt())};
            else
                sheet[ref] = {type.isEmpty() ? QStringLiteral("n") : type, v};
        } else if (xml.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            sheet[ref] = {QStringLiteral("s"), xml.readElementText()};
        }
    }
    // Cells with neither a value nor inline text never enter the map, so the tests read absence as
    // an empty cell.
    return sheet;
}

// References use a single letter, so only columns A to Z are reachable; row 2 with three columns
// reads A2, B2 and C2, and a missing cell gives an empty string.
QStringList RowTexts(const TSheet &sheet, int row, int columns)
{
    QStringList texts;
    for (int c = 0; c < columns; ++c)
        texts << sheet.value(QString(QChar('A' + c)) + QString::number(row)).Value;
    return texts;
}

}  // namespace

class TestGridExport : public QObject {
    Q_OBJECT

private:
    // One folder holds the files of every test, so the leftover check in the last test also sees
    // the files of all earlier ones.
    QTemporaryDir FDir;

    // Each test builds its own grid over a fresh table, so the sort, filter and group settings of
    // one test never reach another.
    std::unique_ptr<TGridView> MakeGrid()
    {
        auto grid = std::make_unique<TGridView>();
        grid->SetColumns(StockColumns());
        grid->SetDataSet(MakeTable());
        grid->resize(900, 300);
        return grid;
    }

private slots:
    void initTestCase()
    {
        // The Turkish locale uses a decimal comma, yet the expected values below use a dot, so the
        // export must not format numbers by locale.
        testsupport::UseTurkishLocale();
        QVERIFY(FDir.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(), "unzip is needed");
    }

    // The naming rule: the xlsx suffix matches in any case, ".xls" is completed, and any other
    // suffix, digits included, stays with ".xlsx" added after it.
    void fileNameGetsTheXlsxSuffix_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "/tmp/sepet" << "/tmp/sepet.xlsx";
        QTest::newRow("other suffix") << "/tmp/sepet.txt" << "/tmp/sepet.txt.xlsx";
        QTest::newRow("xlsx kept") << "/tmp/sepet.xlsx" << "/tmp/sepet.xlsx";
        QTest::newRow("XLSX kept") << "/tmp/SEPET.XLSX" << "/tmp/SEPET.XLSX";
        QTest::newRow("xls completed") << "/tmp/sepet.xls" << "/tmp/sepet.xlsx";
        QTest::newRow("dotted name") << "/tmp/sepet.2024.01" << "/tmp/sepet.2024.01.xlsx";
    }

    void fileNameGetsTheXlsxSuffix()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(ExcelFileName(chosen), written);
    }

    // The sort by STOKNO descending puts stock 5 in sheet row 2 and stock 1 in sheet row 6.
    void visibleColumnsInDisplayOrderWithNumbersAsNumbers()
    {
        auto grid = MakeGrid();
        grid->SetColumnVisible(QStringLiteral("TARIH"), true);
        grid->SetColumnVisible(QStringLiteral("SEC"), false);
        // The user dragged "Miktar" to the front.
        QHeaderView *header = grid->Header();
        // Moves the section now showing MIKTAR to visual position 0, as a header drag would, so
        // the export must follow visual rather than logical order.
        header->moveSection(header->visualIndex(grid->FindColumn(QStringLiteral("MIKTAR"))), 0);
        grid->SetFooterVisible(true);
        grid->SetFooterSummaries({{TSummaryKind::Sum, QStringLiteral("MIKTAR")},
                                  {TSummaryKind::Count, QStringLiteral("ADI")}});
        grid->SortBy(QStringLiteral("STOKNO"), Qt::DescendingOrder);

        const QString file = FDir.filePath(QStringLiteral("liste.xlsx"));
        QString error;
        QVERIFY2(grid->ExportToExcel(file, &error), qPrintable(error));
        const TSheet sheet = ReadSheet(file);
        QVERIFY(!sheet.isEmpty());

        // Captions as headers in display order; SEC (hidden) and STOKNO (hidden) are absent.
        QCOMPARE(RowTexts(sheet, 1, 6), (QStringList{"Miktar", "Açıklama", "Satıcı", "Durum", "Tarih", ""}));
        // Rows in the displayed (sorted) order; numbers as numbers, icons by their description.
        QCOMPARE(RowTexts(sheet, 2, 5), (QStringList{"50", "CİVATA M10", "MEHMET", "Telefon Açınız", "45004"}));
        // The date 45004 also comes back as a number cell; only its style makes it a date.
        QCOMPARE(sheet.value("A2").Type, QStringLiteral("n"));
        QCOMPARE(sheet.value("E2").Type, QStringLiteral("n"));
        QCOMPARE(sheet.value("B2").Type, QStringLiteral("s"));
        // An empty quantity stays an empty cell.
        QVERIFY(!sheet.contains("A3"));
        QCOMPARE(sheet.value("B3").Value, QStringLiteral("IŞIK SENSÖRÜ"));
        QCOMPARE(sheet.value("A4").Value, QStringLiteral("0.25"));
        QCOMPARE(RowTexts(sheet, 6, 3), (QStringList{"1234.5", "CIVATA M8", "AHMET"}));
        // The footer: the sum under Miktar, the count under Açıklama, as numbers.
        QCOMPARE(RowTexts(sheet, 7, 2), (QStringList{"1384.75", "5"}));
        QCOMPARE(sheet.value("A7").Type, QStringLiteral("n"));
        // 5 header cells, 5 rows of 5 cells less the one empty quantity, and 2 footer cells make
        // 31, so no extra cell may be written.
        QCOMPARE(sheet.size(), 5 + 5 * 5 - 1 + 2);

        // The amount column carries a grouped two-decimal format, the date column a date format.
        const QByteArray styles = Unzip(file, QStringLiteral("xl/styles.xml"));
        // The fixture sets "#,###,##0.00" on MIKTAR, yet the workbook must carry "#,##0.00".
        QVERIFY(styles.contains("formatCode=\"#,##0.00\""));
        QVERIFY(styles.contains("formatCode=\"dd.mm.yyyy\""));
    }

    void onlyFilteredRowsAndGroupsExpanded()
    {
        auto grid = MakeGrid();
        grid->SetColumnFilter(QStringLiteral("DURUM"), {QStringLiteral("Var"), QStringLiteral("Yolda"),
                                                        QStringLiteral("Telefon Açınız")});
        grid->SetGroupFooters(TGroupFooterMode::Always);
        grid->SetGroupSummaries({{TSummaryKind::Sum, QStringLiteral("MIKTAR")}});
        grid->SetGroupColumn(QStringLiteral("SATICI"));
        grid->FullCollapse();
        // The filter matches the icon descriptions, not the stored codes, and keeps stocks 1, 3
        // and 5; the collapsed grid shows four rows, yet the export below writes every data row of
        // every group.
        QCOMPARE(grid->RowCount(), 4);

        const QString file = FDir.filePath(QStringLiteral("gruplu.xlsx"));
        QVERIFY(grid->ExportToExcel(file));
        const TSheet sheet = ReadSheet(file);
        // Columns: Seç, Açıklama, Miktar, Durum (Satıcı is the grouping column).
        QCOMPARE(RowTexts(sheet, 1, 4), (QStringList{"Seç", "Açıklama", "Miktar", "Durum"}));
        QCOMPARE(sheet.value("A2").Value, QStringLiteral("Satıcı : AHMET"));
        QCOMPARE(RowTexts(sheet, 3, 4), (QStringList{"1", "CIVATA M8", "1234.5", "Var"}));
        QCOMPARE(RowTexts(sheet, 4, 4), (QStringList{"1", "ŞAFT KAPAĞI", "0.25", "Yolda"}));
        // The AHMET group footer sums 1234.5 + 0.25 = 1234.75 under Miktar; the MEHMET footer in
        // C8 holds only 50.
        QCOMPARE(sheet.value("C5").Value, QStringLiteral("1234.75"));
        QCOMPARE(sheet.value("A6").Value, QStringLiteral("Satıcı : MEHMET"));
        QCOMPARE(RowTexts(sheet, 7, 4), (QStringList{"1", "CİVATA M10", "50", "Telefon Açınız"}));
        QCOMPARE(sheet.value("C8").Value, QStringLiteral("50"));
        QVERIFY(!sheet.contains("A9"));
    }

    void saveAsksForTheNameWithTheExcelFilter()
    {
        auto grid = MakeGrid();
        // TRecordingUi answers each save dialog with the next queued name and records each save
        // request and message.
        TRecordingUi ui;
        ui.QueueFileName(FDir.filePath(QStringLiteral("sepet")));
        // The queued name has no suffix, so the file is written as sepet.xlsx.
        QCOMPARE(grid->SaveToExcel(), TExportResult::Saved);
        QCOMPARE(ui.SaveRequests().size(), 1);
        QCOMPARE(ui.SaveRequests().first().Filter, QStringLiteral("Excel|*.xls*"));
        QVERIFY(QFile::exists(FDir.filePath(QStringLiteral("sepet.xlsx"))));
        QCOMPARE(ReadSheet(FDir.filePath(QStringLiteral("sepet.xlsx"))).value("B2").Value, QStringLiteral("CIVATA M8"));
        QVERIFY(ui.Messages().isEmpty());

        // Cancelled (no name): nothing written, nothing said.
        QCOMPARE(grid->SaveToExcel(), TExportResult::Cancelled);
        QVERIFY(ui.Messages().isEmpty());

        // A folder that does not exist: the Turkish error in the program's error box.
        ui.QueueFileName(FDir.filePath(QStringLiteral("yok/klasor/sepet.xlsx")));
        QCOMPARE(grid->SaveToExcel(), TExportResult::Failed);
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages().first().What, TRecordedMessage::Error);
        QVERIFY2(ui.Messages().first().Text.startsWith(QStringLiteral("Excel dosyası kaydedilemedi")),
                 qPrintable(ui.Messages().first().Text));
        // A failed export does not create the missing folder.
        QVERIFY(!QFileInfo::exists(FDir.filePath(QStringLiteral("yok"))));
    }

    // After DetachData only the header row is written, in default column order with hidden columns
    // left out.
    void detachedViewExportsHeadersOnly()
    {
        auto grid = MakeGrid();
        grid->DetachData();
        const QString file = FDir.filePath(QStringLiteral("bos.xlsx"));
        QVERIFY(grid->ExportToExcel(file));
        const TSheet sheet = ReadSheet(file);
        QCOMPARE(RowTexts(sheet, 1, 2), (QStringList{"Seç", "Açıklama"}));
        QVERIFY(!sheet.contains("A2"));
    }

    void replacesAnOldFileButLosesNothingOnFailure()
    {
        auto grid = MakeGrid();
        // An existing file is replaced by the export.
        const QString file = FDir.filePath(QStringLiteral("eski.xlsx"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The file holding "old" must be replaced by a complete workbook for stock 1's name to
        // read back.
        QVERIFY(grid->ExportToExcel(file));
        QCOMPARE(ReadSheet(file).value("B2").Value, QStringLiteral("CIVATA M8"));

        // A target that cannot be replaced (here a folder of that name): an error, the folder and
        // its content as they were, and no half-written file left next to it.
        const QString folder = FDir.filePath(QStringLiteral("klasor.xlsx"));
        QVERIFY(QDir().mkpath(folder));
        QFile inside(folder + QStringLiteral("/icerik.txt"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write("kalsin");
        inside.close();
        QString error;
        QVERIFY(!grid->ExportToExcel(folder, &error));
        // Why, in a sentence, not the library's or the system's own text.
        QCOMPARE(error, QStringLiteral("Excel dosyası kaydedilemedi: %1\n\"%1\" bir klasörün adı. Lütfen dosya için "
                                       "başka bir ad seçin.")
                            .arg(folder));
        QVERIFY(inside.open(QIODevice::ReadOnly));
        QCOMPARE(inside.readAll(), QByteArray("kalsin"));
        // Only the folder's top level is listed, hidden entries included, since names starting
        // with a dot are hidden on Unix-like systems.
        const QStringList left = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : left)
            QVERIFY2(!name.startsWith(QLatin1String(".excel-")), qPrintable(name));
    }
};

QTEST_MAIN(TestGridExport)
#include "test_grid_export.moc"
