// The grid view driven through real widgets and events on the offscreen platform.
#include "gridlayout.h"
#include "gridmodel.h"
#include "gridview.h"
#include "gridview_p.h"
#include "test_grid_fixture.h"
#include "testsupport.h"
#include "turkishcollator.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QThreadPool>
#include <QtTest>
#include <climits>
#include <optional>
#include <numeric>

using namespace gridfixture;

namespace {

QPoint CellCenter(const TGridView &grid, int row, int column)
{
    QTableView *table = grid.TableView();
    return table->visualRect(table->model()->index(row, column)).center();
}

// The table rows shown, top to bottom, by their STOKNO (group rows as 0).
QList<int> ShownStoknos(const TGridView &grid)
{
    QList<int> list;
    for (int row = 0; row < grid.RowCount(); ++row) {
        const int record = grid.Model()->RecordAt(row);
        list << (record < 0 ? 0 : int(grid.DataSet()->GetInt(record, 0)));
    }
    return list;
}

// A wrapping description, then "10+5" discounts, amounts and dates: three columns of figures.
QVector<TGridColumn> FigureColumns()
{
    return {TGridColumn(QStringLiteral("ADI"), QStringLiteral("Açıklama"), 3).Wrap(),
            TGridColumn(QStringLiteral("SATICI"), QStringLiteral("İskonto"), 1),
            TGridColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 1),
            TGridColumn(QStringLiteral("TARIH"), QStringLiteral("Tarih"), 1)};
}

// The columns' widths, left to right.
QVector<int> Widths(const TGridView &grid, int count)
{
    QVector<int> list;
    for (int c = 0; c < count; ++c)
        list << grid.ColumnWidth(c);
    return list;
}

int Sum(const QVector<int> &list)
{
    return std::accumulate(list.begin(), list.end(), 0);
}

// Every visible column lies inside the viewport.
bool InsideView(const TGridView &grid)
{
    for (int c : grid.VisibleColumns())
        if (grid.Header()->sectionViewportPosition(c) < 0
            || grid.Header()->sectionViewportPosition(c) + grid.Header()->sectionSize(c)
                   > grid.TableView()->viewport()->width())
            return false;
    return true;
}

// An order-balance table as the balances windows show it: descriptions that wrap, codes, brands,
// discount rates written as text ("5+5") and amounts.
struct TBalanceRow {
    QString Adi, Barkod, Marka, Oran;
    double Tutar;
};

QVector<TBalanceRow> BalanceRows()
{
    return {
        {QStringLiteral("KATALİTİK KONVERTÖR RENAULT CLIO 1.6 DİZEL"), QStringLiteral("TLV20942"),
         QStringLiteral("VOLKSWAGEN"), QStringLiteral("15"), 97034.10},
        {QStringLiteral("DEBRİYAJ TELİ FIAT FIORINO 1.6 TDCI"), QStringLiteral("TLV20783"), QStringLiteral("EGEMEN"),
         QStringLiteral("5+5"), 1617.91},
        {QStringLiteral("ARKA FREN BALATASI FORD FOCUS 1.6 HDI"), QStringLiteral("TLV20339"),
         QStringLiteral("TUNÇPARÇA"), QStringLiteral("10"), 1307.16},
        {QStringLiteral("SİS FARI PEUGEOT 301 1.3 MULTIJET"), QStringLiteral("TLV20069"), QStringLiteral("ATLAS"),
         QStringLiteral("%20+5"), 869.61},
    };
}

TClientDataSetPtr BalanceTable(const QVector<TBalanceRow> &rows = BalanceRows())
{
    auto ds = std::make_shared<TClientDataSet>();
    const int adi = ds->AddColumn(QStringLiteral("STOKADI"), TFieldType::String);
    const int barkod = ds->AddColumn(QStringLiteral("BARKOD"), TFieldType::String);
    const int marka = ds->AddColumn(QStringLiteral("MARKA"), TFieldType::String);
    const int oran = ds->AddColumn(QStringLiteral("INDIRIMYAZI"), TFieldType::String);
    const int tutar = ds->AddColumn(QStringLiteral("TUTAR"), TFieldType::Float);
    for (const TBalanceRow &r : rows) {
        const int i = ds->AppendRow();
        ds->SetString(i, adi, r.Adi);
        ds->SetString(i, barkod, r.Barkod);
        ds->SetString(i, marka, r.Marka);
        ds->SetString(i, oran, r.Oran);
        ds->SetDouble(i, tutar, r.Tutar);
    }
    ds->SetDisplayFormat(tutar, QStringLiteral("#,###,##0.00"));
    ds->Open();
    return ds;
}

// Description 3, code 2, brand 1, rate 2 (a centred text), amount 1: the balances' weights.
QVector<TGridColumn> BalanceColumns()
{
    return {TGridColumn(QStringLiteral("STOKADI"), QStringLiteral("Stok Açıklama"), 3).Wrap(),
            TGridColumn(QStringLiteral("BARKOD"), QStringLiteral("Barkod"), 2),
            TGridColumn(QStringLiteral("MARKA"), QStringLiteral("Marka"), 1),
            TGridColumn(QStringLiteral("INDIRIMYAZI"), QStringLiteral("İn.Oranı%"), 2).Center(),
            TGridColumn(QStringLiteral("TUTAR"), QStringLiteral("Masraf Toplamı"), 1)};
}

// What a user reads in the grid's text columns at their widths, as the cells draw them: the
// texts cut short (more lines than the row holds) and those broken inside a word.
struct TTextReading {
    QStringList Elided;
    QStringList Broken;
};

TTextReading ReadTexts(const TGridView &grid)
{
    TTextReading reading;
    const QFontMetrics metrics(grid.Style().Font);
    const int lines = (grid.Style().RowHeight - 4) / metrics.lineSpacing();
    for (int c : grid.VisibleColumns()) {
        if (grid.IsFigureColumn(c) || grid.Column(c).Kind != TColumnKind::Text)
            continue;
        const int room = grid.ColumnWidth(c) - 2 * GridMetrics::CellPadding;
        for (int row = 0; row < grid.Model()->rowCount(); ++row) {
            const QString text = grid.Model()->CellText(grid.Model()->RecordAt(row), c);
            for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
                if (metrics.horizontalAdvance(word) > room)
                    reading.Broken << word;
            if (GridText::LineCount(grid.Style().Font, room, text) > lines)
                reading.Elided << text;
        }
    }
    return reading;
}

// The columns that could be narrower by a few pixels with their values still whole and their
// caption still inside the header's lines: width beyond their content.
QStringList Roomy(const TGridView &grid)
{
    constexpr int kFew = 6;
    QStringList roomy;
    const QFontMetrics metrics(grid.Style().Font);
    const QFontMetrics header(grid.Style().HeaderFont);
    const int lines = (grid.Style().RowHeight - 4) / metrics.lineSpacing();
    const int headerLines = (grid.Style().HeaderHeight - 2 * GridMetrics::CaptionVertical) / header.lineSpacing();
    for (int c : grid.VisibleColumns()) {
        const int narrower = grid.ColumnWidth(c) - kFew;
        bool fits = GridText::LineCount(grid.Style().HeaderFont,
                                        narrower - GridMetrics::CaptionLeft - GridMetrics::CaptionRight,
                                        grid.Column(c).HeaderText())
                    <= headerLines;
        for (int row = 0; row < grid.Model()->rowCount() && fits; ++row) {
            const QString text = grid.Model()->CellText(grid.Model()->RecordAt(row), c);
            const int room = narrower - 2 * GridMetrics::CellPadding;
            if (grid.IsFigureColumn(c))
                fits = metrics.horizontalAdvance(text) <= room;
            else
                for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
                    fits = fits && metrics.horizontalAdvance(word) <= room;
            fits = fits && (grid.IsFigureColumn(c) || GridText::LineCount(grid.Style().Font, room, text) <= lines);
        }
        if (fits)
            roomy << grid.Column(c).HeaderText();
    }
    return roomy;
}

// A paint device that keeps the lines of text drawn on it, top to bottom.
class TDrawnLines final : public QPaintDevice {
public:
    QStringList Lines() const
    {
        QStringList lines;
        for (const QString &line : std::as_const(FEngine.Lines))
            lines << line;
        return lines;
    }
    QPaintEngine *paintEngine() const override { return &FEngine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: case PdmHeight: return 1000;
        case PdmWidthMM: case PdmHeightMM: return 264;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY:
            return int(QGuiApplication::primaryScreen()->logicalDotsPerInch());
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class TEngine final : public QPaintEngine {
    public:
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override { Lines[qRound(at.y())] += item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QMap<int, QString> Lines;   // by baseline
    };
    mutable TEngine FEngine;
};

QWidget *WaitForPopup()
{
    for (int i = 0; i < 200 && !QApplication::activePopupWidget(); ++i)
        QTest::qWait(10);
    return QApplication::activePopupWidget();
}

}  // namespace

class TestGrid : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TGridView> MakeGrid(const TClientDataSetPtr &ds = MakeTable())
    {
        auto grid = std::make_unique<TGridView>();
        grid->SetColumns(StockColumns());
        grid->SetDataSet(ds);
        grid->resize(900, 400);
        grid->show();
        if (!QTest::qWaitForWindowExposed(grid.get()))
            qFatal("grid window not exposed");
        return grid;
    }

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
    }

    void columnSpecsAndChooser()
    {
        auto grid = MakeGrid();
        QHeaderView *header = grid->Header();
        QCOMPARE(grid->VisibleColumns(), (QVector<int>{0, 2, 3, 4, 5}));
        QVERIFY(header->isSectionHidden(1));
        QCOMPARE(grid->Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("STOKNO"));
        QCOMPARE(grid->Model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Açıklama"));

        // The chooser lists offered columns only, hidden ones unchecked.
        QMenu *chooser = grid->ColumnChooserMenu();
        QStringList captions;
        for (QAction *a : chooser->actions())
            captions << a->text() + (a->isChecked() ? "+" : "-");
        QCOMPARE(captions, (QStringList{"Seç+", "Açıklama+", "Satıcı+", "Miktar+", "Durum+", "Tarih-"}));

        // A right click on the header opens it; clicking "Tarih" shows that column.
        QSignalSpy shown(grid.get(), &TGridView::ColumnVisibilityChanged);
        const QPoint onHeader(header->sectionViewportPosition(2) + 10, header->height() / 2);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onHeader, header->viewport()->mapToGlobal(onHeader));
        QApplication::sendEvent(header->viewport(), &menuEvent);
        auto *menu = qobject_cast<QMenu *>(WaitForPopup());
        QVERIFY(menu);
        QAction *tarih = menu->actions().last();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(tarih).center());
        QVERIFY(!header->isSectionHidden(6));
        QVERIFY(grid->ColumnVisible(6));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().at(0).toInt(), 6);

        // Hiding by program; a column taken out of the chooser is no longer listed.
        grid->SetColumnVisible(QStringLiteral("SATICI"), false);
        QVERIFY(header->isSectionHidden(3));
        grid->SetColumnOffered(QStringLiteral("DURUM"), false);
        captions.clear();
        for (QAction *a : grid->ColumnChooserMenu()->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"Seç", "Açıklama", "Satıcı", "Miktar", "Tarih"}));

        // A column bound to a field the table lacks shows empty cells.
        QVector<TGridColumn> cols = StockColumns();
        cols << TGridColumn(QStringLiteral("YOKALAN"), QStringLiteral("Yok"));
        grid->SetColumns(cols);
        grid->SetDataSet(MakeTable());
        QCOMPARE(grid->Model()->index(0, 7).data().toString(), QString());
    }

    void proportionalWidths_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<QVector<int>>("tags");
        QTest::addColumn<bool>("proportional");
        QTest::newRow("20 weights, 1630 px: unit 80") << 1630 << QVector<int>{3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1} << true;
        QTest::newRow("unit truncated") << 1000 << QVector<int>{3, 2, 2} << true;   // 970 / 7 = 138.57
        QTest::newRow("zero weight sum: best fit") << 1630 << QVector<int>{0, 0, 0} << false;
        QTest::newRow("narrower than 30 px: best fit") << 29 << QVector<int>{3, 2, 2} << false;
        QTest::newRow("exactly 30 px: unit 0, every column hidden") << 30 << QVector<int>{3, 2, 2} << true;
    }

    void proportionalWidths()
    {
        QFETCH(int, gridWidth);
        QFETCH(QVector<int>, tags);
        QFETCH(bool, proportional);
        auto ds = std::make_shared<TClientDataSet>();
        QVector<TGridColumn> cols;
        for (int i = 0; i < tags.size(); ++i) {
            ds->AddColumn(QStringLiteral("F%1").arg(i), TFieldType::String);
            cols << TGridColumn(QStringLiteral("F%1").arg(i), QStringLiteral("Sütun %1").arg(i), tags[i]).WithWidth(55);
        }
        // A hidden column's weight does not count.
        ds->AddColumn(QStringLiteral("GIZLI"), TFieldType::String);
        cols << TGridColumn(QStringLiteral("GIZLI"), QStringLiteral("Gizli"), 5).Hidden();
        ds->SetString(ds->AppendRow(), 0, QStringLiteral("UZUN BİR AÇIKLAMA METNİ"));
        ds->Open();

        TGridView grid;
        grid.SetColumns(cols);
        grid.SetDataSet(ds);
        grid.resize(gridWidth, 300);
        QCOMPARE(grid.width(), gridWidth);
        QCOMPARE(grid.ApplyProportionalWidths(), proportional);
        int sum = 0;
        for (int t : tags)
            sum += t;
        if (proportional) {
            const int unit = int((gridWidth - 30) / double(sum));
            for (int i = 0; i < tags.size(); ++i)
                QCOMPARE(grid.ColumnWidth(i), tags[i] * unit);
            if (gridWidth == 1630) {
                QCOMPARE(unit, 80);
                QCOMPARE(grid.ColumnWidth(0), 240);
            }
        } else {
            // Best fit: each column as wide as its header text (or content), not the declared 55.
            const QFontMetrics headerMetrics(grid.Style().HeaderFont);
            for (int i = 0; i < tags.size(); ++i)
                QVERIFY(grid.ColumnWidth(i) > headerMetrics.horizontalAdvance(QStringLiteral("Sütun 0")));
            QVERIFY(grid.ColumnWidth(0) > QFontMetrics(grid.Style().Font).horizontalAdvance("UZUN BİR AÇIKLAMA METNİ"));
        }
        // The hidden column keeps its own width for when it is shown.
        QCOMPARE(grid.ColumnWidth(tags.size()), 100);
        QCOMPARE(ProportionalUnit(1630, 20), std::optional<int>(80));
        QCOMPARE(ProportionalUnit(1630, 0), std::optional<int>());
        QCOMPARE(ProportionalUnit(29, 20), std::optional<int>());
    }

    void hiddenColumnWidthAndAutoWidth()
    {
        auto grid = MakeGrid();
        // A width set while hidden applies when the column is shown.
        grid->SetColumnWidth(QStringLiteral("TARIH"), 120);
        QCOMPARE(grid->ColumnWidth(6), 120);
        grid->SetColumnVisible(6, true);
        QCOMPARE(grid->Header()->sectionSize(6), 120);
        // A width the user dragged survives hiding and showing.
        grid->Header()->resizeSection(6, 130);
        grid->SetColumnVisible(6, false);
        QCOMPARE(grid->ColumnWidth(6), 130);
        grid->SetColumnVisible(6, true);
        QCOMPARE(grid->Header()->sectionSize(6), 130);

        // Columns fitted to the view's width: they fill it, keeping their proportions.
        grid->SetColumnAutoWidth(true);
        auto filled = [&] {
            int sum = 0;
            for (int c : grid->VisibleColumns())
                sum += grid->ColumnWidth(c);
            return sum;
        };
        QCOMPARE(filled(), grid->TableView()->viewport()->width());
        grid->resize(700, 400);
        QTRY_COMPARE(grid->TableView()->viewport()->width(), 700);
        QCOMPARE(filled(), 700);
        QCOMPARE(grid->ColumnWidth(2), grid->ColumnWidth(0));
        // The last column takes what rounding leaves over.
        QVERIFY(qAbs(grid->ColumnWidth(6) - grid->ColumnWidth(0) * 1.3) <= 8);
    }

    // The proportional widths mended: amounts and dates whole, the pixels from the text column
    // with the largest share, no sideways scrolling unless the figures alone are wider.
    void figuresWholeTextsGiveWay()
    {
        QVector<Row> rows = StockRows();
        rows[0].Miktar = 9876543.21;
        TGridView grid;
        grid.SetColumns({TGridColumn(QStringLiteral("ADI"), QStringLiteral("Ad"), 3).Wrap(),
                         TGridColumn(QStringLiteral("SATICI"), QStringLiteral("Sat"), 2),
                         TGridColumn(QStringLiteral("MIKTAR"), QStringLiteral("Mk"), 1),
                         TGridColumn(QStringLiteral("TARIH"), QStringLiteral("Tr"), 1)});
        grid.SetFooterVisible(true);
        grid.SetFooterSummaries({{TSummaryKind::Sum, QStringLiteral("MIKTAR")}});
        grid.SetDataSet(MakeTable(rows));
        grid.resize(1400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QScrollBar *scroll = grid.TableView()->horizontalScrollBar();
        QVERIFY(grid.IsFigureColumn(2) && grid.IsFigureColumn(3));
        QVERIFY(!grid.IsFigureColumn(0) && !grid.IsFigureColumn(1));
        // The widest value is the footer's sum.
        const QFontMetrics metrics(grid.Style().Font);
        QVERIFY(grid.FigureWidth(2) > metrics.horizontalAdvance(grid.FooterText(0)));

        // Wide: the rule's widths as they are.
        QVERIFY(grid.ApplyProportionalWidths());
        int unit = (1400 - 30) / 7;
        QCOMPARE(Widths(grid, 4), (QVector<int>{3 * unit, 2 * unit, unit, unit}));

        // Narrower: the amount and the date get their values' width; the texts give the pixels
        // from their width beyond their values, so nothing is cut; the columns together keep the
        // rule's width.
        grid.resize(420, 300);
        QVERIFY(grid.ApplyProportionalWidths());
        unit = (420 - 30) / 7;
        QVERIFY(grid.FigureWidth(2) > unit && grid.FigureWidth(3) > unit);
        QCOMPARE(grid.ColumnWidth(2), grid.FigureWidth(2));
        QCOMPARE(grid.ColumnWidth(3), grid.FigureWidth(3));
        // What the view's spare width (the rule leaves at least 30 px) does not cover.
        const int over = 5 * unit + grid.FigureWidth(2) + grid.FigureWidth(3) - grid.TableView()->viewport()->width();
        QVERIFY(over > 0);
        QCOMPARE(grid.ColumnWidth(0) + grid.ColumnWidth(1), 5 * unit - over);
        QVERIFY(grid.ColumnWidth(0) < 3 * unit || grid.ColumnWidth(1) < 2 * unit);
        QVERIFY(ReadTexts(grid).Elided.isEmpty() && ReadTexts(grid).Broken.isEmpty());
        QTRY_VERIFY(!scroll->isVisible());
        QVERIFY(InsideView(grid));

        // Narrower still: both texts give, each keeping its longest word; still no scrolling.
        grid.resize(340, 300);
        QVERIFY(grid.ApplyProportionalWidths());
        unit = (340 - 30) / 7;
        QCOMPARE(grid.ColumnWidth(2), grid.FigureWidth(2));
        QCOMPARE(grid.ColumnWidth(3), grid.FigureWidth(3));
        QVERIFY(grid.ColumnWidth(1) < 2 * unit);
        QVERIFY(grid.ColumnWidth(0) >= metrics.horizontalAdvance(QStringLiteral("SENSÖRÜ")));
        QVERIFY(grid.ColumnWidth(1) >= metrics.horizontalAdvance(QStringLiteral("MEHMET")));
        QTRY_VERIFY(!scroll->isVisible());
        QVERIFY(InsideView(grid));

        // Narrower than the figures alone: they stay whole and the rows scroll sideways.
        grid.resize(150, 300);
        QVERIFY(grid.ApplyProportionalWidths());
        QCOMPARE(grid.ColumnWidth(2), grid.FigureWidth(2));
        QCOMPARE(grid.ColumnWidth(3), grid.FigureWidth(3));
        QTRY_VERIFY(scroll->isVisible());

        // A larger footer sum widens its column when the rows change.
        grid.resize(420, 300);
        QVERIFY(grid.ApplyProportionalWidths());
        const int before = grid.ColumnWidth(2);
        grid.DataSet()->SetDouble(1, grid.DataSet()->ColumnIndex(u"MIKTAR"), 9876543210.0);
        grid.DataChanged();
        QVERIFY(grid.ColumnWidth(2) > before);
        QCOMPARE(grid.ColumnWidth(2), grid.FigureWidth(2));
        QTRY_VERIFY(!scroll->isVisible());
    }

    // A cell's text wraps at spaces (and at its own line breaks), never after a hyphen; a word
    // alone wider than its cell breaks inside; a text with more lines than the cell holds ends
    // its last line in "…".
    void cellTextsWrapAtSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widthOf");   // the cell is as wide as this text
        QTest::addColumn<int>("lines");         // that the cell holds
        QTest::addColumn<QStringList>("drawn");
        QTest::newRow("whole on one line") << QStringLiteral("ŞAFT KAPAĞI") << QStringLiteral("ŞAFT KAPAĞI") << 2
                                           << QStringList{QStringLiteral("ŞAFT KAPAĞI")};
        QTest::newRow("at the space") << QStringLiteral("ŞAFT KAPAĞI") << QStringLiteral("KAPAĞI") << 2
                                      << QStringList{QStringLiteral("ŞAFT"), QStringLiteral("KAPAĞI")};
        QTest::newRow("not after a hyphen") << QStringLiteral("CITROEN C-ELYSEE") << QStringLiteral("CITROEN C-E") << 2
                                            << QStringList{QStringLiteral("CITROEN"), QStringLiteral("C-ELYSEE")};
        QTest::newRow("own line breaks") << QStringLiteral("SATIR BİR\r\nİKİ") << QStringLiteral("SATIR BİR İKİ") << 2
                                         << QStringList{QStringLiteral("SATIR BİR"), QStringLiteral("İKİ")};
        QTest::newRow("a word wider than the cell") << QStringLiteral("MMMMMM") << QStringLiteral("MMM") << 2
                                                    << QStringList{QStringLiteral("MMM"), QStringLiteral("MMM")};
        // "…" first: the rest of the text from that line on, elided to the cell's width.
        QTest::newRow("more lines than room: the last elided")
            << QStringLiteral("EGZOZ SUSTURUCU VOLKSWAGEN POLO") << QStringLiteral("VOLKSWAGEN") << 2
            << QStringList{QStringLiteral("EGZOZ"), QStringLiteral("…SUSTURUCU VOLKSWAGEN POLO")};
    }

    void cellTextsWrapAtSpaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, widthOf);
        QFETCH(int, lines);
        QFETCH(QStringList, drawn);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(13);
        const QFontMetrics metrics(font);
        const QRect cell(0, 0, metrics.horizontalAdvance(widthOf) + 1, lines * metrics.lineSpacing());
        TDrawnLines device;
        {
            QPainter painter(&device);
            painter.setFont(font);
            GridText::DrawWrapped(&painter, cell, Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        const bool elided = drawn.last().startsWith(QChar(0x2026));
        if (elided) {
            drawn.last() = metrics.elidedText(drawn.last().mid(1), Qt::ElideRight, cell.width());
            QVERIFY(drawn.last().endsWith(QChar(0x2026)));
        }
        QCOMPARE(device.Lines(), drawn);
        if (!elided)
            QCOMPARE(GridText::LineCount(font, cell.width(), text), drawn.size());
    }

    // The proportional rule and its mend on a balances-like grid, case by case: the rule's
    // widths stay where nothing is cut; figures take their pixels first from the width columns
    // have beyond their content (codes, rates, a figure sized by its caption), then from the
    // description, which keeps its longest word; a description cut short or a word broken takes
    // the width others have beyond their content.
    void widthsOfTheMend_data()
    {
        QTest::addColumn<int>("percent");   // the rule's unit in percent of what the amounts need
        QTest::addColumn<QString>("expect");
        // Wide: every column has room; nothing moves.
        QTest::newRow("nothing cut: the rule's widths") << 200 << QStringLiteral("rule");
        // The amount and the brand need some pixels: the spare width, the code and the rate give
        // them; the description keeps its share.
        QTest::newRow("figures take from the codes and rates first") << 75 << QStringLiteral("description keeps");
        // Far narrower: the description gives too, keeping its words; no word is broken.
        QTest::newRow("then from the description, keeping its words") << 60 << QStringLiteral("description gives");
    }

    void widthsOfTheMend()
    {
        QFETCH(int, percent);
        QFETCH(QString, expect);
        TGridView grid;
        grid.SetColumns(BalanceColumns());
        grid.SetDataSet(BalanceTable());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int amount = grid.FigureWidth(4);
        QVERIFY(amount > 0 && grid.IsFigureColumn(3) && !grid.IsFigureColumn(1));
        const int unit = amount * percent / 100;
        grid.resize(30 + 9 * unit, 300);
        QTRY_COMPARE(grid.width(), 30 + 9 * unit);
        QVERIFY(grid.ApplyProportionalWidths());
        const QVector<int> rule{3 * unit, 2 * unit, unit, 2 * unit, unit};
        const QVector<int> widths = Widths(grid, 5);
        const TTextReading reading = ReadTexts(grid);
        QVERIFY2(reading.Broken.isEmpty(), qPrintable(reading.Broken.join(u',')));
        QVERIFY(Sum(widths) <= grid.TableView()->viewport()->width());
        QVERIFY(grid.ColumnWidth(4) >= amount);
        if (expect == QStringLiteral("rule")) {
            QCOMPARE(widths, rule);
        } else if (expect == QStringLiteral("description keeps")) {
            QVERIFY(widths[0] >= rule[0]);
            QCOMPARE(widths[4], amount);
            QVERIFY(widths[1] < rule[1] || widths[3] < rule[3]);
            QVERIFY(reading.Elided.isEmpty());
        } else {
            // The code, the brand and the rate keep what their values and captions need, not more;
            // the description has given the rest.
            QVERIFY(widths[0] < rule[0]);
            QVERIFY2(Roomy(grid).isEmpty() || reading.Elided.isEmpty(), qPrintable(Roomy(grid).join(u',')));
        }
    }

    // Whatever the width, what the user reads holds: figures whole; no scrolling unless the
    // figures alone are wider; no word broken and no text cut short while a column has width
    // beyond its content; and where the rule's own widths cut nothing, they are what the grid
    // shows (a caption may only take the view's spare width).
    void widthsOfTheMendAtEveryWidth()
    {
        for (const bool bestFit : {false, true}) {
            TGridView grid;
            grid.SetColumns(BalanceColumns());
            grid.SetDataSet(BalanceTable());
            grid.SetColumnAutoWidth(bestFit);
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
            for (int width = 260; width <= 1500; width += 20) {
                const QByteArray at = QByteArray(bestFit ? "best fit, " : "proportional, ") + QByteArray::number(width);
                grid.resize(width, 300);
                QTRY_COMPARE(grid.width(), width);
                if (bestFit)
                    grid.BestFit();
                else
                    QVERIFY(grid.ApplyProportionalWidths());
                const QVector<int> widths = Widths(grid, 5);
                int figures = 0;
                for (int c : {3, 4}) {
                    QVERIFY2(grid.ColumnWidth(c) >= grid.FigureWidth(c), at);
                    figures += grid.FigureWidth(c);
                }
                const int viewport = grid.TableView()->viewport()->width();
                if (figures <= viewport)
                    QVERIFY2(Sum(widths) <= viewport, at);
                const TTextReading reading = ReadTexts(grid);
                const QStringList roomy = Roomy(grid);
                QVERIFY2(roomy.isEmpty() || (reading.Elided.isEmpty() && reading.Broken.isEmpty()),
                         at + ": " + roomy.join(u',').toUtf8() + " / " + (reading.Elided + reading.Broken).join(u',').toUtf8());
                if (bestFit)
                    continue;
                // The rule's widths, and whether they cut anything.
                const int unit = (width - 30) / 9;
                const QVector<int> rule{3 * unit, 2 * unit, unit, 2 * unit, unit};
                TGridView plain;
                plain.SetColumns(BalanceColumns());
                plain.SetDataSet(BalanceTable());
                for (int c = 0; c < 5; ++c)
                    plain.Header()->resizeSection(c, rule[c]);
                const TTextReading atRule = ReadTexts(plain);
                const QFontMetrics header(grid.Style().HeaderFont);
                const int headerLines =
                    (grid.Style().HeaderHeight - 2 * GridMetrics::CaptionVertical) / header.lineSpacing();
                bool captionsFit = true;
                for (int c = 0; c < 5; ++c)
                    captionsFit = captionsFit
                                  && GridText::LineCount(grid.Style().HeaderFont,
                                                         rule[c] - GridMetrics::CaptionLeft - GridMetrics::CaptionRight,
                                                         grid.Column(c).HeaderText())
                                         <= headerLines;
                if (captionsFit && atRule.Elided.isEmpty() && atRule.Broken.isEmpty() && rule[3] >= grid.FigureWidth(3)
                    && rule[4] >= grid.FigureWidth(4))
                    for (int c = 0; c < 5; ++c)
                        QVERIFY2(widths[c] == rule[c] || (widths[c] > rule[c] && grid.Column(c).Kind == TColumnKind::Text
                                                          && Sum(widths) <= viewport),
                                 at + " column " + QByteArray::number(c));
            }
        }
    }

    // Where the rule's widths cut nothing, a caption wider than its column keeps its words whole
    // only with the view's spare width: the other columns keep the rule's widths, figures and
    // descriptions alike.
    void captionWordsTakeOnlyTheSpareWidth()
    {
        TGridView grid;
        grid.SetColumns({TGridColumn(QStringLiteral("ADI"), QStringLiteral("Açıklama"), 3).Wrap(),
                         TGridColumn(QStringLiteral("MIKTAR"), QStringLiteral("KDVDAHILBIRIMFIYATI"), 1),
                         TGridColumn(QStringLiteral("TARIH"), QStringLiteral("Tarih"), 1)});
        grid.SetDataSet(MakeTable());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int unit = qMax(grid.FigureWidth(1), grid.FigureWidth(2)) + 10;
        grid.resize(30 + 5 * unit, 300);
        QTRY_COMPARE(grid.width(), 30 + 5 * unit);
        QVERIFY(grid.ApplyProportionalWidths());
        const int caption = QFontMetrics(grid.Style().HeaderFont).horizontalAdvance(QStringLiteral("KDVDAHILBIRIMFIYATI"));
        const int spare = grid.TableView()->viewport()->width() - 5 * unit;
        QVERIFY(caption > unit + spare);   // the spare width cannot make it whole
        QCOMPARE(grid.ColumnWidth(0), 3 * unit);
        QCOMPARE(grid.ColumnWidth(2), unit);
        QCOMPARE(grid.ColumnWidth(1), unit + spare);
    }

    // A best fit that the view cannot hold (the invoice's lines): the description gives, the
    // brands and groups keep their words, the figure sized by its long caption gives its room.
    void bestFitNarrowerThanItsContent()
    {
        TGridView grid;
        grid.SetColumns(BalanceColumns());
        grid.SetDataSet(BalanceTable());
        grid.SetColumnAutoWidth(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.resize(2000, 300);
        grid.BestFit();
        const QVector<int> fitted = Widths(grid, 5);
        const int needed = Sum(fitted);
        grid.resize(needed - 80, 300);
        QTRY_VERIFY(grid.TableView()->viewport()->width() < needed - 60);
        const QVector<int> widths = Widths(grid, 5);
        QCOMPARE(Sum(widths), grid.TableView()->viewport()->width());
        QVERIFY(widths[0] < fitted[0]);                 // the description gave
        QVERIFY(widths[4] >= grid.FigureWidth(4));      // "Masraf Toplamı" keeps its figures
        const TTextReading reading = ReadTexts(grid);
        QVERIFY2(reading.Broken.isEmpty(), qPrintable(reading.Broken.join(u',')));
        QVERIFY2(reading.Elided.isEmpty(), qPrintable(reading.Elided.join(u',')));
    }

    // Many rows: the columns are measured side by side on helper threads, each with a font of
    // its own; every figure column gets the width of its widest value among the first 1000 rows
    // shown, as the grid's own font measures it, and new rows are measured anew.
    void figureWidthsOfManyRows()
    {
        const auto rowsFrom = [](int first) {
            QVector<Row> rows;
            for (int i = first; i < first + 3000; ++i)
                rows.append({i, QStringLiteral("ŞAFT %1 KAPAĞI").arg(i * 7919 % 100000),
                             QStringLiteral("%1+%2").arg(i % 97).arg(i % 13), (i * 37 % 9973) * 113.17,
                             0, 0, 40000.0 + i % 5000});
            return rows;
        };
        TGridView grid;
        grid.SetColumns(FigureColumns());
        // The amounts' sum is wider than any amount by three characters: its column is sized
        // for it, with the footer box's padding.
        grid.SetFooterVisible(true);
        grid.SetFooterSummaries({{TSummaryKind::Sum, QStringLiteral("MIKTAR")}});
        grid.resize(300, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QFontMetrics metrics(grid.Style().Font);
        for (const int first : {1, 50000}) {
            grid.SetDataSet(MakeTable(rowsFrom(first)));
            for (int c = 1; c <= 3; ++c) {
                int widest = 0;
                for (int row = 0; row < 1000; ++row)
                    widest = qMax(widest, metrics.horizontalAdvance(grid.Model()->CellText(grid.Model()->RecordAt(row), c)));
                if (c == 2) {
                    const int footer = metrics.horizontalAdvance(grid.FooterText(0));
                    QVERIFY2(footer > widest + 12, qPrintable(grid.FooterText(0)));
                    widest = footer;
                    QVERIFY(grid.ColumnWidth(c) - GridMetrics::FooterTextPadding >= footer);   // drawn whole
                }
                QCOMPARE(grid.FigureWidth(c), widest + 12);
                QVERIFY(grid.ColumnWidth(c) >= grid.FigureWidth(c));
            }
            QCOMPARE(grid.FigureWidth(0), -1);
            QVERIFY(grid.ColumnWidth(0) >= metrics.horizontalAdvance(QStringLiteral("KAPAĞI")));
        }
    }

    // Widths measured ahead of attaching a table (off the grid's thread) are the widths attaching
    // it would measure, and serve only while what they were measured under holds: a sort, a font
    // or another table since then is measured anew.
    void widthsMeasuredAhead()
    {
        // The widest amount lies beyond the first 1,000 rows, and comes first sorted descending.
        QVector<Row> rows;
        for (int i = 0; i < 3000; ++i)
            rows.append({i, QStringLiteral("ŞAFT %1 KAPAĞI").arg(i * 7919 % 100000),
                         QStringLiteral("%1+%2").arg(i % 97).arg(i % 13), double(i % 900), 0, 0, 45000.0 + i % 50});
        rows[2500].Miktar = 123456789.5;
        const auto makeGrid = [](TGridView &grid) {
            grid.SetColumns(FigureColumns());
            grid.resize(400, 300);
            grid.show();
        };
        enum class TMeanwhile { Nothing, Sorted, Font, OtherTable, ChangedInPlace };
        int plainAmounts = 0;   // the amounts' width without a change
        for (const auto &[meanwhile, label] :
             {std::pair{TMeanwhile::Nothing, "nothing"}, std::pair{TMeanwhile::Sorted, "sorted"},
              std::pair{TMeanwhile::Font, "font"}, std::pair{TMeanwhile::OtherTable, "other table"},
              std::pair{TMeanwhile::ChangedInPlace, "changed in place"}}) {
            const TClientDataSetPtr table = MakeTable(rows);
            TGridView ahead, reference;
            makeGrid(ahead);
            makeGrid(reference);
            bool ready = false;
            ahead.MeasureAhead(table, [&ready] { ready = true; });
            QTRY_VERIFY2(ready, label);
            const auto change = [&, meanwhile = meanwhile](TGridView &grid) {
                TGridStyle style = grid.Style();
                switch (meanwhile) {
                case TMeanwhile::Sorted:
                    grid.SortBy(u"MIKTAR", Qt::DescendingOrder);
                    break;
                case TMeanwhile::Font:
                    style.Font.setPixelSize(19);
                    grid.SetStyle(style);
                    break;
                default:
                    break;
                }
            };
            change(ahead);
            change(reference);
            TClientDataSetPtr shown = table;
            if (meanwhile == TMeanwhile::OtherTable)
                shown = MakeTable(rows.mid(2000));
            // Against the rule (the table must not change until attached), and only to show that
            // the widths measured ahead are the ones taken: the new amount goes unseen.
            if (meanwhile == TMeanwhile::ChangedInPlace)
                table->SetDouble(0, 3, 987654321.25);
            ahead.SetDataSet(shown);
            reference.SetDataSet(shown);
            if (meanwhile == TMeanwhile::Nothing)
                plainAmounts = reference.FigureWidth(2);
            QVERIFY2(meanwhile == TMeanwhile::Nothing || reference.FigureWidth(2) > plainAmounts, label);
            if (meanwhile == TMeanwhile::ChangedInPlace) {
                QCOMPARE(ahead.FigureWidth(2), plainAmounts);
                continue;
            }
            for (int c = 0; c < 4; ++c) {
                QCOMPARE(ahead.FigureWidth(c), reference.FigureWidth(c));
                QCOMPARE(ahead.ColumnWidth(c), reference.ColumnWidth(c));
            }
        }
    }

    // The view goes while its measuring ahead waits (its pool held): the measuring ends on
    // its own, ready does not run, and the table is let go.
    void measuringAheadOutlivesItsView()
    {
        bool ready = false;
        TClientDataSetPtr table = MakeTable();
        const std::weak_ptr<TClientDataSet> held = table;
        {
            testsupport::TPoolHold hold(GridText::MeasuringPool());
            auto grid = std::make_unique<TGridView>();
            grid->SetColumns(StockColumns());
            grid->MeasureAhead(table, [&ready] { ready = true; });
            table.reset();
            grid.reset();
        }
        GridText::MeasuringPool()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!ready);
        QVERIFY(held.expired());
    }

    // A grid fitted to its view's width mends the same way, and so do widths a window set; a
    // text field whose values read as figures ("10+5") counts as figures.
    void autoAndSetWidthsKeepFiguresWhole()
    {
        QVector<Row> rows = StockRows();
        rows[1].Miktar = 1234567.89;
        rows[2].Satici = QStringLiteral("10+5+2,5");
        for (Row &r : rows)
            if (r.Satici != rows[2].Satici)
                r.Satici = QStringLiteral("20");
        TGridView grid;
        grid.SetColumns({TGridColumn(QStringLiteral("ADI"), QStringLiteral("Açıklama"), 1).WithWidth(400).Wrap(),
                         TGridColumn(QStringLiteral("SATICI"), QStringLiteral("İnd"), 1).WithWidth(20),
                         TGridColumn(QStringLiteral("MIKTAR"), QStringLiteral("Mk"), 1).WithWidth(20),
                         TGridColumn(QStringLiteral("TARIH"), QStringLiteral("Tr"), 1).WithWidth(20)});
        grid.SetDataSet(MakeTable(rows));
        grid.SetColumnAutoWidth(true);
        const QScrollBar *scroll = grid.TableView()->horizontalScrollBar();
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(grid.IsFigureColumn(1));
        QCOMPARE(grid.Model()->CellText(1, 2), QStringLiteral("1.234.567,89"));
        for (int c = 1; c < 4; ++c)
            QCOMPARE(grid.ColumnWidth(c), grid.FigureWidth(c));
        QTRY_COMPARE(Sum(Widths(grid, 4)), grid.TableView()->viewport()->width());
        QVERIFY(!scroll->isVisible());

        grid.resize(120, 300);
        QTRY_VERIFY(scroll->isVisible());
        for (int c = 1; c < 4; ++c)
            QCOMPARE(grid.ColumnWidth(c), grid.FigureWidth(c));

        // Widths a window set: the figures raised, the description gives what runs past the view.
        grid.SetColumnAutoWidth(false);
        grid.resize(400, 300);
        grid.SetColumnWidth(QStringLiteral("ADI"), 600);
        QTRY_COMPARE(Sum(Widths(grid, 4)), grid.TableView()->viewport()->width());
        QTRY_VERIFY(!scroll->isVisible());
        QVERIFY(InsideView(grid));
        for (int c = 1; c < 4; ++c)
            QCOMPARE(grid.ColumnWidth(c), grid.FigureWidth(c));
        // The description's own width stays the one the window set, for a wider view.
        grid.resize(1000, 300);
        QTRY_COMPARE(grid.ColumnWidth(0), 600);
    }

    void wideAndNarrowTests()
    {
        QVERIFY(!IsWideLayout(1152));
        QVERIFY(IsWideLayout(1153));
        QWidget window;
        window.resize(1152, 600);
        QVERIFY(!IsWideWindow(&window));
        window.resize(1153, 600);
        QVERIFY(IsWideWindow(&window));

        // The other grids look at the screen; offscreen it is 800 px unless pinned.
        SetScreenWidthForTests(0);
        QCOMPARE(ScreenWidth(), QGuiApplication::primaryScreen()->geometry().width());
        QCOMPARE(IsWideScreen(), ScreenWidth() > 1152);
        SetScreenWidthForTests(1152);
        QVERIFY(!IsWideScreen());
        SetScreenWidthForTests(1153);
        QVERIFY(IsWideScreen());
        SetScreenWidthForTests(0);
    }

    void footerSummariesUnderTurkishLocale()
    {
        auto grid = MakeGrid();
        grid->SetFooterVisible(true);
        grid->SetFooterSummaries({{TSummaryKind::Count, QStringLiteral("ADI")},
                                  {TSummaryKind::Sum, QStringLiteral("MIKTAR")},
                                  {TSummaryKind::Average, QStringLiteral("MIKTAR")},
                                  {TSummaryKind::Sum, QStringLiteral("STOKNO")},
                                  {TSummaryKind::Count, {}}});
        QCOMPARE(grid->FooterText(0), QStringLiteral("5"));
        QCOMPARE(grid->FooterText(1), QStringLiteral("1.384,75"));
        // The average skips the empty quantity: 1384.75 / 4.
        QCOMPARE(grid->FooterText(2), QStringLiteral("346,19"));
        QCOMPARE(grid->FooterText(3), QStringLiteral("15"));   // integers sum as whole numbers
        QCOMPARE(grid->Model()->FooterColumn(4), 0);           // no column: under the first visible
        QVERIFY(grid->FooterWidget()->isVisible());
        QTRY_COMPARE(grid->FooterWidget()->height(), grid->FooterWidget()->sizeHint().height());
        // Two summaries under MIKTAR: the footer grows to two lines.
        QVERIFY(grid->FooterWidget()->sizeHint().height() > 2 * grid->fontMetrics().height());

        // Summaries follow the filter.
        grid->SetColumnFilter(QStringLiteral("SATICI"), {QStringLiteral("MEHMET")});
        QCOMPARE(grid->FooterText(0), QStringLiteral("2"));
        QCOMPARE(grid->FooterText(1), QStringLiteral("150,00"));
        QCOMPARE(grid->FooterText(2), QStringLiteral("75,00"));

        // A big count groups its digits.
        QVector<Row> many;
        for (int i = 0; i < 1234; ++i)
            many << Row{i, "A", "B", 1.5, 0, 0, 0};
        grid->ClearFilter();
        grid->SetDataSet(MakeTable(many));
        QCOMPARE(grid->FooterText(0), QStringLiteral("1.234"));
        QCOMPARE(grid->FooterText(1), QStringLiteral("1.851,00"));

        // Nothing to average: an empty cell, not a division by zero.
        grid->SetDataSet(MakeTable({}));
        QCOMPARE(grid->FooterText(0), QStringLiteral("0"));
        QCOMPARE(grid->FooterText(1), QStringLiteral("0,00"));
        QCOMPARE(grid->FooterText(2), QString());
    }

    void headerFilterByMouseAndKeys()
    {
        auto grid = MakeGrid();
        auto *header = qobject_cast<QHeaderView *>(grid->Header());
        const int satici = grid->FindColumn(QStringLiteral("SATICI"));

        auto openFilter = [&]() -> QListWidget * {
            // Cast through the grid's header to reach the button's place.
            const QRect button = [&] {
                const int x = header->sectionViewportPosition(satici);
                const int w = header->sectionSize(satici);
                return QRect(x + w - 17, header->height() / 2 - 7, 14, 14);
            }();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
            QWidget *popup = WaitForPopup();
            return popup ? popup->findChild<QListWidget *>() : nullptr;
        };

        QListWidget *list = openFilter();
        QVERIFY(list);
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        QCOMPARE(items, (QStringList{"(Tümü)", "AHMET", "AYŞE", "MEHMET"}));
        // The click opened the list; it did not sort.
        QCOMPARE(grid->Model()->SortColumn(), -1);

        // Down twice and Enter: "AYŞE".
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(grid->IsFiltered());
        QCOMPARE(ShownStoknos(*grid), (QList<int>{4}));

        // A second column's list offers only what the first filter lets through.
        grid->SetColumnFilter(QStringLiteral("SATICI"), {QStringLiteral("AHMET")});
        QCOMPARE(grid->Model()->FilterValues(grid->FindColumn(QStringLiteral("ADI"))),
                 (QStringList{"CIVATA M8", "ŞAFT KAPAĞI"}));
        // Picture columns filter by the value's description.
        QCOMPARE(grid->Model()->FilterValues(grid->FindColumn(QStringLiteral("DURUM"))),
                 (QStringList{"Var", "Yolda"}));

        // "(Tümü)" by mouse clears the column's filter.
        list = openFilter();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(!grid->IsFiltered());
        QCOMPARE(grid->RowCount(), 5);

        // Blank cells are offered as "(Boş)".
        QVector<Row> rows = StockRows();
        rows[1].Satici.clear();
        grid->SetDataSet(MakeTable(rows));
        list = openFilter();
        QCOMPARE(list->item(1)->text(), QStringLiteral("(Boş)"));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{2}));
        grid->ClearFilter();
        QCOMPARE(grid->RowCount(), 5);
    }

    void incrementalSearchByTyping()
    {
        auto grid = MakeGrid();
        QTableView *table = grid->TableView();
        table->setFocus();
        const int adi = grid->FindColumn(QStringLiteral("ADI"));
        grid->SetFocusedColumn(adi);
        QCOMPARE(grid->FocusedRecord(), 0);

        QSignalSpy focus(grid.get(), &TGridView::FocusedRecordChanged);
        QTest::keyClicks(table, "SO");
        QCOMPARE(grid->FocusedRecord(), 1);
        QCOMPARE(grid->IncrementalSearchText(), QStringLiteral("SO"));
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.first().at(0).toInt(), 1);
        // The table's cursor follows the focus.
        QCOMPARE(grid->DataSet()->RecNo(), 2);

        // A key that matches nothing is not taken; the focus stays.
        QTest::keyClick(table, Qt::Key_X);
        QCOMPARE(grid->IncrementalSearchText(), QStringLiteral("SO"));
        QCOMPARE(grid->FocusedRecord(), 1);

        // Backspace shortens the text, Escape drops it.
        QTest::keyClick(table, Qt::Key_Backspace);
        QCOMPARE(grid->IncrementalSearchText(), QStringLiteral("S"));
        QTest::keyClick(table, Qt::Key_Escape);
        QCOMPARE(grid->IncrementalSearchText(), QString());

        // Turkish letters: "ş" finds "ŞAFT", a dotless "ı" finds "IŞIK"; lower case finds upper.
        QTest::sendKeyEvent(QTest::KeyAction::Click, table, Qt::Key_unknown, QStringLiteral("ş"), Qt::NoModifier);
        QCOMPARE(grid->FocusedRecord(), 2);
        QTest::keyClick(table, Qt::Key_Escape);
        QTest::sendKeyEvent(QTest::KeyAction::Click, table, Qt::Key_unknown, QStringLiteral("ı"), Qt::NoModifier);
        QCOMPARE(grid->FocusedRecord(), 3);
        QTest::keyClick(table, Qt::Key_Escape);

        // From the focused row on: "ci" from row 3 wraps past the end to "CİVATA M10".
        QTest::keyClicks(table, "ci");
        QCOMPARE(grid->FocusedRecord(), 4);
        // Ctrl+Down goes to the next match, wrapping to "CIVATA M8".
        QTest::keyClick(table, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(grid->FocusedRecord(), 0);
        // Moving by arrow ends the search.
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(grid->FocusedRecord(), 1);
        QCOMPARE(grid->IncrementalSearchText(), QString());

        // Off: typing does nothing.
        grid->SetIncrementalSearch(false);
        QTest::keyClicks(table, "CI");
        QCOMPARE(grid->FocusedRecord(), 1);
    }

    void sortingOnAndOff()
    {
        auto grid = MakeGrid();
        QHeaderView *header = grid->Header();
        const int miktar = grid->FindColumn(QStringLiteral("MIKTAR"));
        const QPoint onCaption(header->sectionViewportPosition(miktar) + 8, header->height() / 2);

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onCaption);
        // Ascending by number; the empty quantity first.
        QCOMPARE(ShownStoknos(*grid), (QList<int>{4, 3, 5, 2, 1}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onCaption);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{1, 2, 5, 3, 4}));

        // Text sorts by the Turkish alphabet: C < Ç < I < İ < S < Ş.
        grid->SortBy(QStringLiteral("ADI"));
        QCOMPARE(ShownStoknos(*grid), (QList<int>{1, 5, 4, 2, 3}));

        // Sorting off (the statement grid): the table's own order, header clicks ignored.
        grid->SetSortingEnabled(false);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{1, 2, 3, 4, 5}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onCaption);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(grid->Model()->SortColumn(), -1);
    }

    // Numbers sort by value whatever their sign or size, nulls before them all; equal values
    // (0 and -0 among them) keep their order in the table, up and down, and a grouping after
    // the sort keeps the sort inside each group.
    void numberSortIsByValueAndStable()
    {
        struct Cell {
            int Stokno;
            std::optional<double> Price;
            int64_t Group;
        };
        const QVector<Cell> cells{{1, 2.5, 1},     {2, -1, 2},   {3, std::nullopt, 1}, {4, 0.0, 2},
                                  {5, 1e308, 1},   {6, -0.0, 1}, {7, -1e308, 2},       {8, 2.5, 2},
                                  {9, 3, 1},       {10, -1, 1},  {11, std::nullopt, 2}, {12, 1e-300, 2}};
        auto ds = std::make_shared<TClientDataSet>();
        ds->AddColumn(QStringLiteral("STOKNO"), TFieldType::Int32);
        ds->AddColumn(QStringLiteral("FIYAT"), TFieldType::Float);
        ds->AddColumn(QStringLiteral("GRUP"), TFieldType::Int64);
        for (const Cell &c : cells) {
            const int r = ds->AppendRow();
            ds->SetInt(r, 0, c.Stokno);
            if (c.Price)
                ds->SetDouble(r, 1, *c.Price);
            ds->SetInt(r, 2, c.Group);
        }
        ds->Open();
        TGridView grid;
        grid.SetColumns({TGridColumn(QStringLiteral("STOKNO"), QStringLiteral("No"), 1),
                         TGridColumn(QStringLiteral("FIYAT"), QStringLiteral("Fiyat"), 1),
                         TGridColumn(QStringLiteral("GRUP"), QStringLiteral("Grup"), 1)});
        grid.SetDataSet(ds);

        grid.SortBy(QStringLiteral("FIYAT"), Qt::AscendingOrder);
        QCOMPARE(ShownStoknos(grid), (QList<int>{3, 11, 7, 2, 10, 4, 6, 12, 1, 8, 9, 5}));
        grid.SortBy(QStringLiteral("FIYAT"), Qt::DescendingOrder);
        QCOMPARE(ShownStoknos(grid), (QList<int>{5, 9, 1, 8, 12, 4, 6, 2, 10, 7, 3, 11}));
        grid.SetGroupColumn(QStringLiteral("GRUP"));
        grid.FullExpand();
        QCOMPARE(ShownStoknos(grid), (QList<int>{0, 5, 9, 1, 6, 10, 3, 0, 8, 12, 4, 2, 7, 11}));
    }

    // Text sorts, groups and lists its filter values in Turkish alphabetical order, letter case
    // ignored, also on a machine whose own locale is not Turkish.
    void turkishOrderWhateverTheMachineLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

        // STOKNO is the name's place in Turkish order; the table holds them shuffled.
        const QStringList turkish{"Cem",  "çakır", "Çelik",   "Demir", "Güneş", "Ilgaz", "Işık",     "İnce",
                                  "Oğuz", "Özdemir", "Sarı", "Şahin", "Uçar",  "Ünal",  "Yıldırım", "Zeki"};
        const QList<int> shuffled{15, 14, 8, 13, 9, 3, 7, 4, 0, 12, 6, 10, 2, 11, 5, 1};
        QVector<Row> rows;
        for (int i : shuffled)
            rows.push_back({i + 1, turkish[i], turkish[i], 1.0, 1, 1, 45000});
        auto grid = MakeGrid(MakeTable(rows));
        QList<int> ascending;
        for (int i = 1; i <= turkish.size(); ++i)
            ascending << i;

        // A click on the caption of "Açıklama" sorts ascending, a second click descending.
        QHeaderView *header = grid->Header();
        const int adi = grid->FindColumn(QStringLiteral("ADI"));
        const QPoint onCaption(header->sectionViewportPosition(adi) + 8, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onCaption);
        QCOMPARE(ShownStoknos(*grid), ascending);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onCaption);
        QList<int> descending(ascending.rbegin(), ascending.rend());
        QCOMPARE(ShownStoknos(*grid), descending);

        // The filter list offers the values in the same order.
        QCOMPARE(grid->Model()->FilterValues(adi), turkish);

        // Grouped by "Satıcı": the groups follow the Turkish alphabet too.
        grid->ClearSorting();
        grid->SetGroupColumn(QStringLiteral("SATICI"));
        QStringList groups;
        for (int g = 0; g < grid->GroupCount(); ++g)
            groups << grid->Model()->GroupText(g).section(QStringLiteral(" : "), 1);
        QCOMPARE(groups, turkish);
    }

    // Texts that collate alike (letter case aside, the same text, empty and null) keep the
    // table's order between them, up and down. What a sort learnt of the texts is forgotten when
    // the data change, so the next sort follows the new texts.
    void textSortKeepsAlikeTextsInOrderAndFollowsChangedData()
    {
        auto ds = MakeTable({{1, QStringLiteral("BALATA"), {}, 1.0, 1, 1, 45000},
                             {2, QStringLiteral("balata"), {}, 1.0, 1, 1, 45000},
                             {3, QString(), {}, 1.0, 1, 1, 45000},
                             {4, QStringLiteral("ABC"), {}, 1.0, 1, 1, 45000},
                             {5, QStringLiteral("BALATA"), {}, 1.0, 1, 1, 45000},
                             {6, QStringLiteral("ZAMAN"), {}, 1.0, 1, 1, 45000}});
        ds->SetNull(5, 1);
        auto grid = MakeGrid(ds);
        grid->SortBy(QStringLiteral("ADI"), Qt::AscendingOrder);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{3, 6, 4, 1, 2, 5}));
        grid->SortBy(QStringLiteral("ADI"), Qt::DescendingOrder);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{1, 2, 5, 4, 3, 6}));

        ds->SetString(3, 1, QStringLiteral("ÇİVİ"));
        grid->RecordChanged(3);
        grid->SortBy(QStringLiteral("ADI"), Qt::AscendingOrder);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{3, 6, 1, 2, 5, 4}));

        ds->SetString(0, 1, QStringLiteral("AKÜ"));
        const int r = ds->AppendRow();
        ds->SetInt(r, 0, 7);
        ds->SetString(r, 1, QStringLiteral("AAA"));
        grid->DataChanged();
        QCOMPARE(ShownStoknos(*grid), (QList<int>{3, 6, 7, 1, 2, 5, 4}));
    }

    // Many distinct texts are collated in parts on several threads and merged: the rows still come
    // out in Turkish order, up and down.
    void manyDistinctTextsSortInTurkishOrder()
    {
        const QString letters = QStringLiteral("abcçdefgğhıijklmnoöprsştuüvyzABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ ");
        QVector<Row> rows;
        quint64 seed = 7;
        for (int i = 0; i < 30000; ++i) {
            QString text;
            for (int k = 0; k < 8; ++k) {
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                text += letters[int((seed >> 33) % quint64(letters.size()))];
            }
            rows.push_back({i + 1, text, {}, 1.0, 1, 1, 45000});
        }
        auto grid = MakeGrid(MakeTable(rows));
        const QCollator collator = TurkishCollator();
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            grid->SortBy(QStringLiteral("ADI"), order);
            QCOMPARE(grid->RowCount(), rows.size());
            for (int row = 1; row < grid->RowCount(); ++row) {
                const int a = grid->Model()->RecordAt(row - 1), b = grid->Model()->RecordAt(row);
                const int c = collator.compare(rows[a].Adi, rows[b].Adi);
                QVERIFY2(order == Qt::AscendingOrder ? c <= 0 : c >= 0, qPrintable(rows[a].Adi + " / " + rows[b].Adi));
                if (c == 0)
                    QVERIFY(a < b);  // alike texts keep the table's order
            }
        }
    }

    void groupingWithFootersAndCollapse()
    {
        auto grid = MakeGrid();
        grid->SetFooterVisible(true);
        grid->SetFooterSummaries({{TSummaryKind::Sum, QStringLiteral("MIKTAR")}});
        grid->SetGroupSummaries({{TSummaryKind::Sum, QStringLiteral("MIKTAR")},
                                 {TSummaryKind::Count, QStringLiteral("ADI")}});
        grid->SetGroupFooters(TGroupFooterMode::Always);
        grid->SetGroupColumn(QStringLiteral("SATICI"));

        // The grouping column leaves the visible columns; groups sort ascending.
        QVERIFY(grid->Header()->isSectionHidden(grid->FindColumn(QStringLiteral("SATICI"))));
        QCOMPARE(grid->GroupCount(), 3);
        QCOMPARE(grid->Model()->GroupText(0), QStringLiteral("Satıcı : AHMET"));
        QCOMPARE(grid->Model()->GroupText(1), QStringLiteral("Satıcı : AYŞE"));
        QCOMPARE(ShownStoknos(*grid), (QList<int>{0, 1, 3, 0, 0, 4, 0, 0, 2, 5, 0}));
        QCOMPARE(grid->Model()->RowKind(3), TGridModel::GroupFooterRow);
        const int miktar = grid->FindColumn(QStringLiteral("MIKTAR"));
        const int adi = grid->FindColumn(QStringLiteral("ADI"));
        QCOMPARE(grid->Model()->index(3, miktar).data().toString(), QStringLiteral("1.234,75"));
        QCOMPARE(grid->Model()->index(3, adi).data().toString(), QStringLiteral("2"));
        QCOMPARE(grid->Model()->index(10, miktar).data().toString(), QStringLiteral("150,00"));
        QCOMPARE(grid->FooterText(0), QStringLiteral("1.384,75"));

        // Collapsed: one row and its always-visible footer per group.
        grid->FullCollapse();
        QCOMPARE(grid->RowCount(), 6);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{0, 0, 0, 0, 0, 0}));
        QCOMPARE(grid->Model()->index(1, miktar).data().toString(), QStringLiteral("1.234,75"));

        // A double click on a group row opens it; Left closes it again.
        QTest::mouseDClick(grid->TableView()->viewport(), Qt::LeftButton, {}, CellCenter(*grid, 2, adi));
        QVERIFY(grid->GroupExpanded(1));
        QCOMPARE(ShownStoknos(*grid), (QList<int>{0, 0, 0, 4, 0, 0, 0}));
        QCOMPARE(grid->FocusedRow(), 2);
        QTest::keyClick(grid->TableView(), Qt::Key_Left);
        QVERIFY(!grid->GroupExpanded(1));
        QTest::keyClick(grid->TableView(), Qt::Key_Right);
        QVERIFY(grid->GroupExpanded(1));

        // A click on the group's +/- box toggles it too.
        const QRect first = grid->TableView()->visualRect(grid->Model()->index(0, adi));
        const int left = grid->Header()->sectionViewportPosition(grid->VisibleColumns().first());
        QTest::mouseClick(grid->TableView()->viewport(), Qt::LeftButton, {}, QPoint(left + 10, first.center().y()));
        QVERIFY(grid->GroupExpanded(0));

        // Footers only under expanded groups.
        grid->SetGroupFooters(TGroupFooterMode::WhenExpanded);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{0, 1, 3, 0, 0, 4, 0, 0}));

        // Ungrouped again: the column comes back.
        grid->SetGroupColumn({});
        QVERIFY(!grid->Header()->isSectionHidden(grid->FindColumn(QStringLiteral("SATICI"))));
        QCOMPARE(grid->RowCount(), 5);
    }

    void pictureColumnShowsTheValuesIcon()
    {
        auto grid = MakeGrid();
        const int durum = grid->FindColumn(QStringLiteral("DURUM"));
        for (int row = 0; row < 5; ++row) {
            const int value = int(grid->DataSet()->GetInt(grid->Model()->RecordAt(row), 4));
            const QIcon icon = grid->Model()->index(row, durum).data(Qt::DecorationRole).value<QIcon>();
            QCOMPARE(icon.cacheKey(), GridIcons::Status(value).cacheKey());
            QCOMPARE(grid->Model()->index(row, durum).data(Qt::DisplayRole).toString(), QString());
        }
        // Each state has a picture of its own.
        QSet<qint64> keys;
        for (int v = 0; v <= 5; ++v)
            keys.insert(GridIcons::Status(v).cacheKey());
        QCOMPARE(keys.size(), 6);
        QVERIFY(GridIcons::Status(6).isNull());

        // What the user sees: the centre of the cell is the icon's colour (green "Var", red "Yok").
        grid->SetFocusedRecord(2);
        const QImage shot = grid->TableView()->viewport()->grab().toImage();
        const QColor var = shot.pixelColor(CellCenter(*grid, 0, durum) + QPoint(0, -6));
        const QColor yok = shot.pixelColor(CellCenter(*grid, 1, durum) + QPoint(0, -6));
        QVERIFY2(var.green() > 150 && var.red() < 100, qPrintable(var.name()));
        QVERIFY2(yok.red() > 180 && yok.green() < 100, qPrintable(yok.name()));

        // An image column shows the picture held in the row's bytes.
        auto pictures = std::make_shared<TClientDataSet>();
        pictures->AddColumn(QStringLiteral("RESIM"), TFieldType::Blob);
        QImage blue(64, 32, QImage::Format_RGB32);
        blue.fill(QColor(0, 0, 255));
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(blue.save(&buffer, "PNG"));
        pictures->SetBlob(pictures->AppendRow(), 0, png);
        pictures->AppendRow();   // no picture
        pictures->Open();
        TGridView board;
        board.SetColumns({TGridColumn::Image(QStringLiteral("RESIM")).WithWidth(300)});
        board.SetHeaderVisible(false);
        board.SetRowHeight(120);
        board.SetDataSet(pictures);
        board.resize(320, 300);
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        board.SetFocusedRecord(1);
        const QImage boardShot = board.TableView()->viewport()->grab().toImage();
        QCOMPARE(boardShot.pixelColor(CellCenter(board, 0, 0)), QColor(0, 0, 255));
        QCOMPARE(boardShot.pixelColor(CellCenter(board, 1, 0)), board.Style().Selection);

        // A value without an item draws nothing.
        QVector<Row> rows = StockRows();
        rows[0].Durum = 9;
        grid->SetDataSet(MakeTable(rows));
        QVERIFY(grid->Model()->index(0, durum).data(Qt::DecorationRole).isNull());
    }

    void checkBoxClicksFocusAndPopup()
    {
        auto grid = MakeGrid();
        QTableView *table = grid->TableView();
        const int sec = grid->FindColumn(QStringLiteral("SEC"));
        const int adi = grid->FindColumn(QStringLiteral("ADI"));
        QCOMPARE(grid->Model()->index(0, sec).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(grid->Model()->index(1, sec).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        QSignalSpy focus(grid.get(), &TGridView::FocusedRecordChanged);
        QSignalSpy clicked(grid.get(), &TGridView::CellClicked);
        QSignalSpy doubled(grid.get(), &TGridView::CellDoubleClicked);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellCenter(*grid, 2, sec));
        QCOMPARE(grid->FocusedRecord(), 2);
        QCOMPARE(grid->FocusedColumn(), sec);
        QCOMPARE(focus.count(), 1);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first(), (QList<QVariant>{2, sec}));
        // The whole row is selected.
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table->selectionModel()->selectedRows().first().row(), 2);

        // The grid does not tick the box itself: the window toggles SEC and says so.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, CellCenter(*grid, 2, sec));
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled.first(), (QList<QVariant>{2, sec}));
        QCOMPARE(grid->Model()->index(2, sec).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        grid->DataSet()->SetInt(2, 5, 0);
        grid->RecordChanged(2);
        QCOMPARE(grid->Model()->index(2, sec).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(grid->Column(grid->FocusedColumn()).Caption, QStringLiteral("Seç"));

        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, CellCenter(*grid, 3, adi));
        QCOMPARE(doubled.last(), (QList<QVariant>{3, adi}));
        QCOMPARE(grid->FocusedValue(QStringLiteral("ADI")).toString(), QStringLiteral("IŞIK SENSÖRÜ"));

        // A right click focuses the row under the mouse, then asks for the popup menu.
        QMenu menu;
        menu.addAction(QStringLiteral("Sepete Ekle"));
        grid->SetPopupMenu(&menu);
        QSignalSpy popup(grid.get(), &TGridView::PopupRequested);
        const QPoint at = CellCenter(*grid, 4, adi);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
        QCOMPARE(grid->FocusedRecord(), 4);
        QCOMPARE(popup.count(), 1);
        QTRY_COMPARE(QApplication::activePopupWidget(), &menu);
        menu.close();
    }

    void detachAttachAndUpdates()
    {
        auto grid = MakeGrid();
        grid->SetFooterVisible(true);
        grid->SetFooterSummaries({{TSummaryKind::Count, QStringLiteral("ADI")}});
        grid->SortBy(QStringLiteral("MIKTAR"), Qt::DescendingOrder);
        grid->SetColumnFilter(QStringLiteral("SATICI"), {QStringLiteral("AHMET"), QStringLiteral("MEHMET")});
        grid->SetColumnWidth(QStringLiteral("ADI"), 222);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{1, 2, 5, 3}));

        // A load: detached and in an update, the view shows and holds nothing.
        QSignalSpy focus(grid.get(), &TGridView::FocusedRecordChanged);
        grid->BeginUpdate();
        grid->DetachData();
        QVERIFY(!grid->DataSet());
        QCOMPARE(grid->RowCount(), 0);
        QCOMPARE(grid->FocusedRecord(), -1);
        QCOMPARE(grid->FooterText(0), QStringLiteral("0"));

        // The completion attaches the new table: sort, filter and widths stay; the first row has the focus.
        QVector<Row> rows = StockRows();
        rows << Row{6, QStringLiteral("RULMAN"), QStringLiteral("AHMET"), 5000.0, 1, 0, 0};
        auto fresh = MakeTable(rows);
        grid->SetDataSet(fresh);
        grid->EndUpdate();
        QCOMPARE(grid->DataSet(), fresh);
        QCOMPARE(ShownStoknos(*grid), (QList<int>{6, 1, 2, 5, 3}));
        QCOMPARE(grid->FocusedRecord(), 5);
        QCOMPARE(grid->ColumnWidth(grid->FindColumn(QStringLiteral("ADI"))), 222);
        QCOMPARE(grid->FooterText(0), QStringLiteral("5"));
        QCOMPARE(focus.last().at(0).toInt(), 5);

        // Edited in place: the focused row stays focused wherever the sort puts it.
        grid->SetFocusedRecord(2);
        fresh->SetDouble(2, 3, 9999);
        grid->DataChanged();
        QCOMPARE(grid->FocusedRecord(), 2);
        QCOMPARE(ShownStoknos(*grid).first(), 3);

        // Emptied in place: no rows, no focus, and the window hears of it.
        fresh->EmptyDataSet();
        grid->DataChanged();
        QCOMPARE(grid->RowCount(), 0);
        QCOMPARE(grid->FocusedRecord(), -1);
        QCOMPARE(focus.last().at(0).toInt(), -1);
        // Painting an empty view is harmless.
        grid->TableView()->viewport()->grab();

        // Attaching over a focused row: one focus change, to the new table's first row.
        grid->SetDataSet(MakeTable());
        grid->ClearFilter();
        grid->ClearSorting();
        grid->SetFocusedRecord(4);
        focus.clear();
        QVector<Row> two = StockRows().mid(0, 2);
        grid->SetDataSet(MakeTable(two));
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.first().at(0).toInt(), 0);

        // Updates nest; filters changed meanwhile apply at the outermost end.
        grid->SetDataSet(MakeTable());
        grid->SetColumnFilter(QStringLiteral("SATICI"), {QStringLiteral("AHMET")});
        grid->BeginUpdate();
        grid->BeginUpdate();
        grid->ClearFilter();
        QCOMPARE(grid->RowCount(), 2);
        grid->EndUpdate();
        QVERIFY(grid->IsUpdating());
        grid->EndUpdate();
        QVERIFY(!grid->IsUpdating());
        QCOMPARE(grid->RowCount(), 5);
    }

    void fixedHeightsAndDrawnCells()
    {
        auto grid = MakeGrid();
        grid->SetRowHeight(60);
        grid->SetHeaderHeight(40);
        grid->SetIndicatorWidth(5);
        QTableView *table = grid->TableView();
        for (int row = 0; row < grid->RowCount(); ++row)
            QCOMPARE(table->rowHeight(row), 60);
        QTRY_COMPARE(grid->Header()->height(), 40);
        QCOMPARE(table->verticalHeader()->width(), 5);
        QVERIFY(table->verticalHeader()->isVisible());
        grid->SetRowHeight(100);
        QCOMPARE(table->rowHeight(0), 100);

        // A custom-drawn column: the handler gets each row with its displayed position and
        // draws the cell itself; fill is what the user sees.
        QList<QPair<int, int>> drawn;
        QVector<TGridColumn> cols = StockColumns();
        cols << TGridColumn::Custom(QStringLiteral("Fiyat Bilgisi"), 2, [&](QPainter &p, const TGridCellDraw &cell) {
            drawn << qMakePair(cell.Record, cell.Position);
            p.fillRect(cell.Rect, cell.Selected ? cell.Style->Selection : QColor(10, 20, 30));
            return true;
        });
        grid->SetColumns(cols);
        grid->SetDataSet(MakeTable());
        grid->SortBy(QStringLiteral("STOKNO"), Qt::DescendingOrder);
        grid->SetFocusedRecord(4);
        const QImage shot = table->viewport()->grab().toImage();
        // 100 px rows in a 360 px view: positions 0-3 are drawn.
        QVERIFY(drawn.contains(qMakePair(4, 0)));
        QVERIFY(drawn.contains(qMakePair(1, 3)));
        QVERIFY(!drawn.contains(qMakePair(0, 4)));
        const int fiyat = grid->FindColumn(QStringLiteral("Fiyat Bilgisi"));
        QCOMPARE(shot.pixelColor(CellCenter(*grid, 1, fiyat)), QColor(10, 20, 30));
        QCOMPARE(shot.pixelColor(CellCenter(*grid, 0, fiyat)), grid->Style().Selection);
        // A word-wrapped column breaks a long text into lines; a plain one keeps one line.
        grid->SetColumnWidth(QStringLiteral("ADI"), 70);
        grid->SetColumnWidth(QStringLiteral("SATICI"), 40);
        const QImage narrow = table->viewport()->grab().toImage();
        auto inkLines = [&](int row, int column) {
            const QRect cell = table->visualRect(grid->Model()->index(row, column)).adjusted(1, 1, -2, -2);
            int lines = 0;
            bool inInk = false;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                bool ink = false;
                for (int x = cell.left(); x <= cell.right() && !ink; ++x)
                    ink = narrow.pixelColor(x, y).lightness() < 100;
                lines += ink && !inInk;
                inInk = ink;
            }
            return lines;
        };
        QCOMPARE(inkLines(2, grid->FindColumn(QStringLiteral("ADI"))), 2);      // "ŞAFT KAPAĞI"
        // A name wider than the width set for it takes the view's spare width, whole on one line.
        QVERIFY(grid->ColumnWidth(grid->FindColumn(QStringLiteral("SATICI"))) > 40);
        QCOMPARE(inkLines(2, grid->FindColumn(QStringLiteral("SATICI"))), 1);   // "AHMET"

        // Alternating rows on the other cells: position 0 even, 1 odd (position 0 is selected).
        const int satici = grid->FindColumn(QStringLiteral("SATICI"));
        QCOMPARE(shot.pixelColor(CellCenter(*grid, 2, satici) + QPoint(0, 20)), grid->Style().EvenRow);
        QCOMPARE(shot.pixelColor(CellCenter(*grid, 1, satici) + QPoint(0, 20)), grid->Style().OddRow);
    }

    void failingDrawHandlerPaintsThePlainCell()
    {
        // A drawing handler that throws must not take the program down from a paint event: the
        // cell is painted as a plain one instead.
        auto grid = MakeGrid();
        QVector<TGridColumn> cols = StockColumns();
        int calls = 0;
        cols << TGridColumn::Custom(QStringLiteral("Fiyat Bilgisi"), 2, [&](QPainter &p, const TGridCellDraw &cell) -> bool {
            ++calls;
            p.fillRect(cell.Rect, QColor(10, 20, 30));
            throw std::runtime_error("bad price text");
        });
        grid->SetColumns(cols);
        grid->SetDataSet(MakeTable());
        const QImage shot = grid->TableView()->viewport()->grab().toImage();
        QVERIFY(calls > 0);
        const int fiyat = grid->FindColumn(QStringLiteral("Fiyat Bilgisi"));
        QCOMPARE(shot.pixelColor(CellCenter(*grid, 1, fiyat)), grid->Style().OddRow);
    }
};

QTEST_MAIN(TestGrid)
#include "test_grid.moc"
