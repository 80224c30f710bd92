// Grid view over 100,000 rows: attach, sort, filter, group, footer, paint, best fit and Excel
// export, each timed once after one warm-up. Build in Release (see CMakeLists.txt) and run with
// QT_QPA_PLATFORM=offscreen.
#include "clientdataset.h"
#include "gridicons.h"
#include "gridmodel.h"
#include "gridview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// Row count used for the reserve, the fill loop, the barcode modulus and the printed header.
constexpr int Rows = 100000;

// Builds a seven-column stock table of Rows rows whose values repeat in short cycles. DURUM cycles
// 0 to 5, ADI cycles through the eight part names with a number from 0 to 96, and MARKA changes
// only every three rows. Because 7919 shares no factor with 100000, (i * 7919) % Rows gives every
// row its own BARKOD. For example, i = 1 gives "TLV-007919".
TClientDataSetPtr MakeStock()
{
    auto ds = std::make_shared<TClientDataSet>();
    const int no = ds->AddColumn(QStringLiteral("STOK_STOKNO"), TFieldType::Int32);
    const int durum = ds->AddColumn(QStringLiteral("DURUM"), TFieldType::Int32);
    const int barkod = ds->AddColumn(QStringLiteral("BARKOD"), TFieldType::String);
    const int adi = ds->AddColumn(QStringLiteral("ADI"), TFieldType::String);
    const int marka = ds->AddColumn(QStringLiteral("MARKA"), TFieldType::String);
    const int fiyat = ds->AddColumn(QStringLiteral("FIYAT"), TFieldType::Float);
    const int kdv = ds->AddColumn(QStringLiteral("KDVDAHIL"), TFieldType::Float);
    static const char *const brands[] = {"BOSCH", "VALEO", "MANN", "FEBI", "SACHS", "LEMFÖRDER", "ŞAHİN", "ÇELİK"};
    static const char *const parts[] = {"CIVATA", "SOMUN", "FİLTRE", "BALATA", "AMORTİSÖR", "RULMAN", "CONTA", "KAYIŞ"};
    ds->Reserve(Rows);
    for (int i = 0; i < Rows; ++i) {
        const int r = ds->AppendRow();
        ds->SetInt(r, no, i + 1);
        ds->SetInt(r, durum, i % 6);
        ds->SetString(r, barkod, QStringLiteral("TLV-%1").arg((i * 7919) % Rows, 6, 10, QLatin1Char('0')));
        ds->SetString(r, adi, QStringLiteral("%1 %2 MM").arg(QString::fromUtf8(parts[i % 8])).arg(i % 97));
        ds->SetString(r, marka, QString::fromUtf8(brands[(i / 3) % 8]));
        // Prices repeat every 1000 rows. For example, i = 1001 gives 1 * 1.25 + 0.5 = 1.75.
        ds->SetDouble(r, fiyat, (i % 1000) * 1.25 + 0.5);
        ds->SetDouble(r, kdv, (i % 1000) * 1.5);
    }
    // Both float columns get a grouped, two-decimal display format, so painting and export format
    // these numbers instead of showing raw doubles.
    ds->SetDisplayFormat(fiyat, QStringLiteral("#,###,##0.00"));
    ds->SetDisplayFormat(kdv, QStringLiteral("#,###,##0.00"));
    ds->Open();
    return ds;
}

// Runs step twice and times only the second run. Each step must therefore leave the grid in a
// state where it can run again, which is why the lambdas below undo what they set up (detach
// before attach, clear filter, clear group).
void Time(const char *what, const std::function<void()> &step)
{
    step();   // warm-up
    QElapsedTimer timer;
    timer.start();
    step();
    std::printf("%-40s %8.1f ms\n", what, timer.nsecsElapsed() / 1e6);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Set before the grid is built, so everything that reads the default QLocale uses Turkish
    // rules from the first step on.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const TClientDataSetPtr ds = MakeStock();
    TGridView grid;
    grid.SetColumns({
        TGridColumn::Picture(QStringLiteral("DURUM"), QStringLiteral("Merkez"), 1, GridIcons::DurumItems()).Center(),
        TGridColumn(QStringLiteral("STOK_STOKNO"), {}, 1).Hidden().NotOffered(),
        TGridColumn(QStringLiteral("BARKOD"), QStringLiteral("Ürün Kodu"), 2).Wrap(),
        TGridColumn(QStringLiteral("ADI"), QStringLiteral("Açıklama"), 3).Wrap(),
        TGridColumn(QStringLiteral("MARKA"), QStringLiteral("Marka"), 2).Wrap(),
        TGridColumn(QStringLiteral("FIYAT"), QStringLiteral("Liste Fiyatı"), 2),
        TGridColumn(QStringLiteral("KDVDAHIL"), QStringLiteral("KDV Dahil Fiyat"), 3),
    });
    grid.SetFooterVisible(true);
    grid.SetFooterSummaries({{TSummaryKind::Count, QStringLiteral("BARKOD")},
                             {TSummaryKind::Sum, QStringLiteral("FIYAT")},
                             {TSummaryKind::Average, QStringLiteral("KDVDAHIL")}});
    grid.resize(1600, 900);
    grid.show();
    // Lets the shown window be laid out before the first timed step.
    app.processEvents();

    std::printf("grid over %d rows\n", Rows);
    // Detach comes before attach, so the warm-up's data is dropped in the timed run.
    // BeginUpdate/EndUpdate bracket the two calls as one change.
    Time("attach (detach + attach, footer)", [&] {
        grid.BeginUpdate();
        grid.DetachData();
        grid.SetDataSet(ds);
        grid.EndUpdate();
    });
    // grab() paints the visible viewport into a pixmap, timing one full screen of cells.
    Time("paint one screen", [&] { grid.TableView()->viewport()->grab(); });
    // Each text sort starts from data just changed, so nothing learnt by an earlier sort helps.
    Time("sort by text (ADI, collated), up and down", [&] {
        grid.DataChanged();
        grid.SortBy(QStringLiteral("ADI"), Qt::AscendingOrder);
        grid.SortBy(QStringLiteral("ADI"), Qt::DescendingOrder);
    });
    Time("sort by distinct texts (BARKOD), up and down", [&] {
        grid.DataChanged();
        grid.SortBy(QStringLiteral("BARKOD"), Qt::AscendingOrder);
        grid.SortBy(QStringLiteral("BARKOD"), Qt::DescendingOrder);
    });
    // Unlike the text sorts, this step has no DataChanged, so the timed run follows the warm-up's
    // sort directly.
    Time("sort by number (FIYAT)", [&] { grid.SortBy(QStringLiteral("FIYAT"), Qt::DescendingOrder); });
    // Sorting is cleared so the filter and group steps start from unsorted rows.
    grid.ClearSorting();
    // MARKA holds eight distinct brands over the 100,000 rows.
    Time("filter values of MARKA (header list)", [&] { grid.Model()->FilterValues(grid.FindColumn(u"MARKA")); });
    Time("filter MARKA = BOSCH", [&] {
        grid.SetColumnFilter(QStringLiteral("MARKA"), {QStringLiteral("BOSCH")});
        grid.ClearFilter();
    });
    // An empty group column ends grouping, so the next step sees flat rows again.
    Time("group by MARKA, collapse, expand", [&] {
        grid.DataChanged();
        grid.SetGroupColumn(QStringLiteral("MARKA"));
        grid.FullCollapse();
        grid.FullExpand();
        grid.SetGroupColumn({});
    });
    Time("best fit (first 1000 rows)", [&] { grid.BestFit(); });
    Time("proportional widths", [&] { grid.ApplyProportionalWidths(); });
    Time("data changed in place", [&] { grid.DataChanged(); });
    // The directory and the exported file are removed when dir leaves scope at the end of main.
    QTemporaryDir dir;
    Time("export to .xlsx", [&] { grid.ExportToExcel(dir.filePath(QStringLiteral("liste.xlsx"))); });
    return 0;
}
