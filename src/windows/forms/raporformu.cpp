/*
 * Builds the reports dialog: two date boxes and a "Göster" button above a tab widget whose two
 * tabs each hold a grid. The first grid is grouped by SATICIADI and has group and footer
 * summaries; the second has footer sums only. Button1Click picks the loader of the current tab,
 * and each loader goes through Fetch, which closes bag, copies the login record and calls the
 * server with both dates as day numbers. A returned table gets float display formats, replaces the
 * tab's dataset and is bound to its grid; FitToContent then spreads the columns over the grid's
 * width.
 */
#include "forms/raporformu.h"

#include "baglantiu.h"
#include "common/selvora.h"
#include "common/servercall.h"
#include "datebox.h"
#include "dsutils.h"
#include "gridview.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TGridColumn Col(const char *field)
{
    // The field names passed here are plain ASCII, which Latin-1 reads unchanged.
    const QString name = QString::fromLatin1(field);
    return TGridColumn(name);
}

// Every column as wide as its caption and its values (the groups open while they are measured);
// the room the grid has beyond that goes to the text columns (to every column before a load), in
// proportion to their widths.
void FitToContent(TGridView *grid)
{
    // Opening every group first lets BestFit measure the values inside collapsed groups too;
    // LoadReceivedOrders collapses them again afterwards.
    grid->FullExpand();
    grid->BestFit();
    const TClientDataSet *ds = grid->DataSet().get();
    QVector<int> texts;
    int used = 0, textWidth = 0;
    for (int c : grid->VisibleColumns()) {
        used += grid->ColumnWidth(c);
        // Without a dataset every visible column counts as text. With one, a column whose field is
        // not found (-1) is never widened.
        const int field = ds ? ds->ColumnIndex(grid->Column(c).FieldName) : -1;
        if (!ds || (field >= 0 && ds->ColumnType(field) == TFieldType::String)) {
            texts << c;
            textWidth += grid->ColumnWidth(c);
        }
    }
    // A spare of zero or less means the columns already fill or overflow the viewport, so nothing
    // is widened; a textWidth of 0 would also divide by zero below.
    const int spare = grid->TableView()->viewport()->width() - used;
    if (spare <= 0 || textWidth <= 0)
        return;
    int given = 0;
    for (int i = 0; i < texts.size(); ++i) {
        const int c = texts[i];
        // Each text column gets its share rounded down, and the last gets what is left so the
        // shares add up to spare exactly: with spare 10 and widths 1, 1 and 1, the shares are 3, 3
        // and 10 - 6 = 4.
        const int more = i + 1 == texts.size() ? spare - given : spare * grid->ColumnWidth(c) / textWidth;
        given += more;
        grid->SetColumnWidth(c, grid->ColumnWidth(c) + more);
    }
}

}  // namespace

Traporform::Traporform(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("raporform"));
    setWindowTitle(QStringLiteral("Raporlar"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 13, false));
    resize(1000, 650);
    // The window opens maximized; 1000 by 650 is the size it takes when restored.
    setWindowState(Qt::WindowMaximized);

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Tarihler"), this));
    const QDate today = QDate::currentDate();
    // Both date boxes start at today, so the first range has the same day at both ends.
    for (TDateBox **picker : {&tarih1, &tarih2}) {
        *picker = new TDateBox(today, this);
        top->addWidget(*picker);
    }
    tarih1->setObjectName(QStringLiteral("tarih1"));
    tarih2->setObjectName(QStringLiteral("tarih2"));
    Button1 = new QPushButton(QStringLiteral("Göster"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    top->addWidget(Button1);
    top->addStretch();
    root->addLayout(top);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabsiparis = new QWidget(PageControl1);
    tabsiparis->setObjectName(QStringLiteral("tabsiparis"));
    tabstok = new QWidget(PageControl1);
    tabstok->setObjectName(QStringLiteral("tabstok"));
    PageControl1->addTab(tabsiparis, QStringLiteral("Alınan Siparişler"));
    PageControl1->addTab(tabstok, QStringLiteral("Satılan Stoklar"));
    root->addWidget(PageControl1, 1);

    cxGrid1DBTableView1 = new TGridView(tabsiparis);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    (new QVBoxLayout(tabsiparis))->addWidget(cxGrid1DBTableView1);
    // SATICIADI is hidden as a column because it is the group column set next; the rows appear
    // under one group per SATICIADI value.
    cxGrid1DBTableView1->SetColumns({Col("SATICIADI").Hidden(), Col("TARIH"), Col("VERGI"), Col("NETTUTAR"),
                                     Col("TUTAR"), Col("KARGO"), Col("TESLIM"), Col("VEREN"), Col("CARIKOD"),
                                     Col("CARIADI"), Col("DURUM"), Col("KARGOADI")});
    cxGrid1DBTableView1->SetGroupColumn(u"SATICIADI");
    cxGrid1DBTableView1->SetGroupFooters(TGroupFooterMode::Always);
    // The same two summaries serve each group's footer and the grid footer: the sum of TUTAR and
    // the count of TARIH values.
    const QVector<TGridSummary> sums{{TSummaryKind::Sum, QStringLiteral("TUTAR")},
                                     {TSummaryKind::Count, QStringLiteral("TARIH")}};
    cxGrid1DBTableView1->SetGroupSummaries(sums);
    cxGrid1DBTableView1->SetFooterVisible(true);
    cxGrid1DBTableView1->SetFooterSummaries(sums);
    // A row indicator beside the rows marks the focused one.
    cxGrid1DBTableView1->SetIndicatorWidth(12);

    cxGridDBTableView1 = new TGridView(tabstok);
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    (new QVBoxLayout(tabstok))->addWidget(cxGridDBTableView1);
    cxGridDBTableView1->SetColumns({Col("BARKOD"), Col("KOD"), Col("ADI"), Col("DEPARTMAN"), Col("MIKTAR"),
                                    Col("NETTUTAR"), Col("TLVERGI"), Col("TUTAR")});
    cxGridDBTableView1->SetFooterVisible(true);
    cxGridDBTableView1->SetFooterSummaries({{TSummaryKind::Sum, QStringLiteral("MIKTAR")},
                                            {TSummaryKind::Sum, QStringLiteral("NETTUTAR")},
                                            {TSummaryKind::Sum, QStringLiteral("TLVERGI")},
                                            {TSummaryKind::Sum, QStringLiteral("TUTAR")}});

    // Before their first load the grids fit their captions.
    for (TGridView *grid : {cxGrid1DBTableView1, cxGridDBTableView1})
        connect(grid, &TGridView::Resized, this, [grid] {
            // Once a dataset is bound, the load has already fitted the columns, so later resizes
            // leave the widths alone.
            if (!grid->DataSet())
                FitToContent(grid);
        });

    // The orders tab is current at start, so a "Göster" before any tab change loads the received
    // orders.
    PageControl1->setCurrentWidget(tabsiparis);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

Traporform::~Traporform() = default;

void Traporform::Button1Click()
{
    // An exception from a load is shown to the user and leaves the tab's grid and dataset as they
    // were, since a dataset is only replaced after a table arrives.
    try {
        if (PageControl1->currentWidget() == tabsiparis)
            LoadReceivedOrders();
        else if (PageControl1->currentWidget() == tabstok)
            LoadSoldStocks();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

template <class F>
std::unique_ptr<TClientDataSet> Traporform::Fetch(F &&call)
{
    // bag is closed before each fetch, so every report starts from a closed connection.
    bag->Close();
    std::unique_ptr<TClientDataSet> table;
    // A connection that cannot be opened leaves the tab as it was: the opener's attempts have
    // said why.
    CallOnConnection(bag.get(), 0, [&](TServerMethods1Client &proxy) {
        // The server call gets a copy made with Kopyala, so sbilgi, which this form only reads, is
        // not passed to it.
        TSonucBilgisi copy;
        copy.Kopyala(*sbilgi);
        // The range is sent as chosen, with no check that tarih1 is not after tarih2.
        table = call(proxy, &copy, DateToDayNumber(tarih1->date()), DateToDayNumber(tarih2->date()));
    });
    return table;
}

void Traporform::LoadReceivedOrders()
{
    std::unique_ptr<TClientDataSet> table =
        Fetch([](TServerMethods1Client &p, const TSonucBilgisi *b, double t1, double t2) {
            return p.RaporAlinanSiparisler(b, t1, t2);
        });
    // A null table means the connection could not be opened; the tab keeps its old rows.
    if (!table)
        return;
    SetFloatDisplayFormats(*table);
    // siparis keeps the table alive for as long as the grid shows it.
    siparis = std::move(table);
    cxGrid1DBTableView1->SetDataSet(siparis);
    FitToContent(cxGrid1DBTableView1);
    // Fitting happens while the groups are open; collapsing afterwards leaves only the group rows
    // with their summaries showing.
    cxGrid1DBTableView1->FullCollapse();
}

void Traporform::LoadSoldStocks()
{
    std::unique_ptr<TClientDataSet> table =
        Fetch([](TServerMethods1Client &p, const TSonucBilgisi *b, double t1, double t2) {
            return p.RaporEnCokSatilanStoklar(b, t1, t2);
        });
    if (!table)
        return;
    SetFloatDisplayFormats(*table);
    stok = std::move(table);
    cxGridDBTableView1->SetDataSet(stok);
    FitToContent(cxGridDBTableView1);
    // The first record is focused after each load.
    cxGridDBTableView1->SetFocusedRecord(0);
}
