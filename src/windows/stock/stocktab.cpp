// The stock tab of the main window: the background search, the stock list with its drawn price
// column and its width rule, and the popup's commands.
#include "stock/stocktab.h"

#include "baglantiu.h"
#include "basket/addtobasket.h"
#include "common/busyanimation.h"
#include "common/gridwidths.h"
#include "errors.h"
#include "gridicons.h"
#include "gridlayout.h"
#include "gridview.h"
#include "history/hareket_stoku.h"
#include "history/tumsiparisler.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "utils.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString kStockTitle = QStringLiteral("Stok Listesi");

// A price of the drawn column: 0 when the packet has no such column, a null or a text that is
// no number (the cell is painted, so nothing may be thrown from here).
double FloatOrZero(const TClientDataSet &ds, int row, QStringView field)
{
    const int col = ds.ColumnIndex(field);
    if (col < 0 || ds.IsNull(row, col))
        return 0.0;
    try {
        return ds.GetDouble(row, col);
    } catch (const std::exception &) {
        return 0.0;
    }
}

// The fields of the stock list that the add-to-basket dialog and its line read; a list without
// one of them is refused whole rather than shown with empty columns.
void RequireStockFields(const TClientDataSet &ds, const QString &operation)
{
    RequireFields(ds, operation,
                  {u"STOK_STOKNO", u"BARKOD", u"ADI", u"MARKA", u"FINISHKOD", u"MODEL", u"INDIRIMYAZI", u"KDV", u"K",
                   u"FIYAT", u"IND1", u"IND2", u"IND3", u"IND4"});
}

} // namespace

// One search: the login record as the search started (the server prices the rows for it) and the
// rows found.
struct TStockTab::TStockSearchJob : TTabLoadJob {
    QString Kod;
    std::unique_ptr<TSonucBilgisi> Bilgi;
    TClientDataSetPtr Result;
};

TStockTab::TStockTab(TTabHost *host)
    : TTabSheet(host),
      cxGrid1DBTableView1(AddGrid(QStringLiteral("cxGrid1DBTableView1"))),
      gifstokara(host->AddSearchRowBusySign(QStringLiteral("gifstokara"))),
      FSearch(gifstokara, cxGrid1DBTableView1, ChosenCustomer())
{
    // While a search runs the search box waits; the grid stays enabled, without rows.
    FSearch.SetDisabledWhileLoading(host->SearchBox());
    TGridView *v = cxGrid1DBTableView1;
    host->SetViewColumns(v, StockColumns());
    TGridStyle style;
    style.Background = QColor(239, 239, 239);
    style.EvenRow = QColor(239, 239, 239);
    style.OddRow = QColor(255, 255, 255);
    style.Header = QColor(61, 65, 74);
    style.HeaderText = Qt::white;
    style.Selection = QColor(210, 240, 249);
    style.SelectionText = Qt::black;
    style.Indicator = QColor(66, 66, 66);
    style.GridLine = Qt::white;
    style.Font = QFont(QStringLiteral("Arial"));
    style.Font.setPixelSize(13);
    style.HeaderFont = style.Font;
    style.HeaderFont.setBold(true);
    style.RowHeight = 100;
    style.HeaderHeight = 40;
    style.IndicatorWidth = 5;
    v->SetStyle(style);
    v->SetIncrementalSearch(true);
    v->SetFilterButtons(true);
    v->SetFooterVisible(true);
    v->SetFooterSummaries({TGridSummary(TSummaryKind::Count)});

    popstok = new QMenu(this);
    popstok->setObjectName(QStringLiteral("popstok"));
    S2 = popstok->addAction(QStringLiteral("Sepete Ekle"));
    S2->setObjectName(QStringLiteral("S2"));
    popstok->addSeparator();
    Siparisbakiyeleriniz1 = popstok->addAction(QStringLiteral("Sipariş Bakiyeleriniz"));
    Siparisbakiyeleriniz1->setObjectName(QStringLiteral("Siparisbakiyeleriniz1"));
    popstok->addSeparator();
    Siparisgoster1 = popstok->addAction(QStringLiteral("Siparişleri Göster"));
    Siparisgoster1->setObjectName(QStringLiteral("Siparisgoster1"));
    popstok->addSeparator();
    Stokhareketleri1 = popstok->addAction(QStringLiteral("Stok Hareketleri"));
    Stokhareketleri1->setObjectName(QStringLiteral("Stokhareketleri1"));
    v->SetPopupMenu(popstok);

    // A zero-interval timer, not a queued call: it runs after the timers the grid started while
    // the rows were attached.
    FEndTimer.setSingleShot(true);
    FEndTimer.setInterval(0);
    connect(&FEndTimer, &QTimer::timeout, this, &TStockTab::EndStockSearch);

    connect(S2, &QAction::triggered, this, &TStockTab::S2Click);
    connect(Siparisgoster1, &QAction::triggered, this, &TStockTab::S3Click);
    connect(Stokhareketleri1, &QAction::triggered, this, &TStockTab::ShowStockMovements);
    connect(v, &TGridView::CellDoubleClicked, this, [this](int, int) { cxGrid1DBTableView1DblClick(); });
    connect(v, &TGridView::Resized, this, &TStockTab::cxGrid1Resize);
}

QVector<TGridColumn> TStockTab::StockColumns() const
{
    auto label = [](const QString &field, const QString &caption, int tag) {
        return TGridColumn(field, caption, tag).Wrap();
    };
    auto hiddenLabel = [](const QString &field, int tag) {
        return TGridColumn(field, QString(), tag).Hidden().NotOffered();
    };
    return {
        TGridColumn::Picture("DURUM", "Merkez", 1, GridIcons::DurumItems()).Center(),
        TGridColumn::Picture("TolvarDURUM", "Depo +1-2 Gün", 1, GridIcons::VarYokItems()),
        label("OEM1", "Oem1", 2).Hidden(),
        label("OEM2", "Oem2", 2).Hidden(),
        label("OEM3", "Oem3", 2).Hidden(),
        label("BARKOD", "Ürün Kodu", 2),
        label("ADI", "Açıklama", 3),
        label("OEM4", "Oem4", 2).Hidden(),
        hiddenLabel("STOK_STOKNO", 1),
        label("FINISHKOD", "Finish Kod", 2).Hidden(),
        label("URETICIKODU", "Üretici Kod", 2).Hidden(),
        TGridColumn::Picture("RESIM", "Resim", 1, GridIcons::ResimItems()),
        hiddenLabel("BARKOD_BARKODNO", 1),
        label("DIGERADI", "Diğer Adı", 3).Hidden(),
        hiddenLabel("DPKOD", 2),
        label("OEMNO", "Oem No", 2).Hidden(),
        label("BIRIM", "Birim", 1).Hidden(),
        label("MARKA", "Marka", 2),
        label("MODEL", "Model", 2),
        label("ANAGRUP", "Ana Grup", 2).Hidden(),
        label("OZELKOD", "Özel Kod", 2),
        hiddenLabel("KALAN", 1),
        hiddenLabel("PKOD", 1),
        TGridColumn("KDV", QString(), 1).Hidden(),
        hiddenLabel("ALINANSIPARIS", 1),
        hiddenLabel("VERILENSIPARIS", 1),
        TGridColumn("LISTEFIYAT1", "Liste Fiyatı", 2).Hidden(),
        TGridColumn("KAMPFIYAT", "Kampanyalı Fiyat", 2).Hidden(),
        label("FIYAT", "Liste Fiyatı", 2).Hidden(),
        TGridColumn::Picture("Y", "Yeni", 1, GridIcons::YesNoItems()).Center(),
        TGridColumn::Picture("K", "Kampanyalı", 1, GridIcons::YesNoItems(QString())).Center(),
        TGridColumn("INDIRIMYAZI", "İndirim Oran", 2).Center(),
        label("NETFIYAT", "Net Fiyatı", 2).Hidden(),
        label("KDVDAHIL", "KDV Dahil Fiyat", 3),
        TGridColumn::Custom("Fiyat Bilgisi", 2,
                            [this](QPainter &p, const TGridCellDraw &cell) {
                                return cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(p, cell);
                            }),
    };
}

void TStockTab::SetStockTabCaption(const QString &caption)
{
    emit CaptionChanged(caption);
}

// ---------------------------------------------------------------------------------------------
// Search

void TStockTab::StartStockSearch(const QString &text)
{
    emit ShowWanted();
    FMeasuring = false;   // the rows of a search still being measured are not shown
    FEndTimer.stop();     // nor does an earlier search end this one
    auto job = std::make_shared<TStockSearchJob>();
    job->Kod = text;
    job->Bilgi = std::make_unique<TSonucBilgisi>();
    job->Bilgi->Kopyala(*FHost->LoginRecord());
    FSearch.Start<TStockSearchJob>(this, *FHost->Connection(), 0, &TStockTab::SearchStock,
                                   [this](TStockSearchJob &job) { StockSearchDone(job); }, job);
    cxGrid1DBTableView1->ClearFilter();
}

void TStockTab::SearchStock(TServerMethods1Client &proxy, TStockSearchJob &job)
{
    std::unique_ptr<TClientDataSet> table = proxy.Tolvar(job.Kod, job.Bilgi.get());
    RequireStockFields(*table, QStringLiteral("Tolvar"));
    SetFloatDisplayFormats(*table);
    job.Result = std::move(table);
}

void TStockTab::StockSearchDone(TStockSearchJob &job)
{
    if (job.Failed() || job.ChosenAway) {
        ShowStockSearch(job.Result, job.Failed(), job.ChosenAway);
        return;
    }
    // The rows found are measured for the columns' widths off this thread first, so that the
    // window keeps answering meanwhile and the rows come with their final widths. A search
    // started meanwhile drops this one; a customer chosen meanwhile keeps its rows out.
    const int no = ++FMeasuringNo;
    FMeasuring = true;
    cxGrid1DBTableView1->MeasureAhead(job.Result, [this, no, carino = job.Carino, result = job.Result] {
        if (!FMeasuring || no != FMeasuringNo)
            return;
        FMeasuring = false;
        ShowStockSearch(result, false, carino != ChosenCustomer()());
    });
}

void TStockTab::ShowStockSearch(const TClientDataSetPtr &result, bool failed, bool chosenAway)
{
    // Another customer chosen while the search ran has emptied the list; rows priced for the
    // previous customer must not come back into it (they would go into the new one's basket).
    const bool show = !failed && !chosenAway;
    if (show)
        stok = result;
    // The rows are attached and laid out (scroll bars and widths) while the grid still holds its
    // painting. Resized columns repaint on the event loop's next turn; the search ends after
    // that turn, so that the window is painted once, with the rows, the caption, the search box
    // and the busy sign together, rather than again for each of them.
    cxGrid1DBTableView1->SetDataSet(stok);
    cxGrid1DBTableView1->SettleLayout();
    FEndShow = show;
    FEndFailed = failed;
    FEndTimer.start();
}

void TStockTab::EndStockSearch()
{
    FSearch.Finish();
    if (FEndShow)
        SetStockTabCaption(QString::number(stok->RecordCount()) + QLatin1Char('=') + kStockTitle);
    emit SearchFocusWanted();
    if (FEndFailed) {
        if (stok && stok->Active()) {
            stok->EmptyDataSet();
            cxGrid1DBTableView1->DataChanged();
        }
        ShowMessageDialog(ConnectionFailedMessage(), mtError, {mbOK}, mbOK, 0);
        SetStockTabCaption(kStockTitle);
    }
}

void TStockTab::EmptyStockList()
{
    if (stok && stok->Active()) {
        stok->EmptyDataSet();
        cxGrid1DBTableView1->DataChanged();
        SetStockTabCaption(kStockTitle);
    }
}

void TStockTab::ForgetCustomerStocks()
{
    if (stok && stok->Active()) {
        stok->EmptyDataSet();
        cxGrid1DBTableView1->DataChanged();
    }
    SetStockTabCaption(QStringLiteral("0=Stok Listesi"));
}

// ---------------------------------------------------------------------------------------------
// The drawn price column

QString TStockTab::FiyatBilgisiText(double liste, double kamp, double net, double kdvdahil, bool campaignLine)
{
    const QString br = QStringLiteral("\r\n");
    QString text = QStringLiteral("Liste Fiyatı: ") + FormatFloat(FloatDisplayFormat, liste) + br;
    if (campaignLine && kamp > 0)
        text += QStringLiteral("Kampanyalı Fiyat: ") + FormatFloat(FloatDisplayFormat, kamp) + br;
    text += QStringLiteral("NetFiyat: ") + FormatFloat(FloatDisplayFormat, net) + br;
    text += QStringLiteral("KDV li Fiyat: ") + FormatFloat(FloatDisplayFormat, kdvdahil) + br;
    return text;
}

bool TStockTab::cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(QPainter &ACanvas, const TGridCellDraw &AViewInfo) const
{
    const TClientDataSet *ds = AViewInfo.DataSet;
    const TGridStyle &style = *AViewInfo.Style;
    const QColor background = AViewInfo.Selected            ? style.Selection
                              : AViewInfo.Position % 2 == 0 ? style.EvenRow
                                                            : style.OddRow;
    ACanvas.fillRect(AViewInfo.Rect, background);
    if (!ds || AViewInfo.Record < 0)
        return true;
    const int row = AViewInfo.Record;
    // Null prices count as 0; customer type 4 sees no campaign prices in the stock list.
    QString text = FiyatBilgisiText(FloatOrZero(*ds, row, u"LISTEFIYAT1"), FloatOrZero(*ds, row, u"KAMPFIYAT"),
                                    FloatOrZero(*ds, row, u"NETFIYAT"), FloatOrZero(*ds, row, u"KDVDAHIL"),
                                    FHost->CustomerType() != 4);
    // Every line ends with a line break; drawn, the last one would only push the text up.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.chop(1);
    ACanvas.setFont(AViewInfo.Font);
    ACanvas.setPen(AViewInfo.Selected ? style.SelectionText : style.Text);
    ACanvas.drawText(AViewInfo.Rect.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap,
                     text);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Widths

void TStockTab::FitStockColumns()
{
    TGridView *v = cxGrid1DBTableView1;
    const bool wide = IsWideLayout(FHost->WindowWidth());
    v->BeginUpdate();
    for (const QString &field : {QStringLiteral("LISTEFIYAT1"), QStringLiteral("KAMPFIYAT"),
                                 QStringLiteral("NETFIYAT"), QStringLiteral("KDVDAHIL")}) {
        // The campaign price stays hidden for customer type 4, whatever the layout.
        const bool hiddenByType = FHost->CustomerType() == 4 && field == QLatin1String("KAMPFIYAT");
        v->SetColumnVisible(field, wide && !hiddenByType);
    }
    v->SetColumnVisible(u"Fiyat Bilgisi", !wide);
    v->SetRowHeight(wide ? 60 : 100);
    FitGridColumns(v, nullptr);
    if (!wide) {
        for (const char *oem : {"OEM1", "OEM2", "OEM3"})
            v->SetColumnWidth(QString::fromLatin1(oem), 80);
        v->SetColumnWidth(u"Fiyat Bilgisi", 150);
        v->SetRowHeight(100);
    }
    v->EndUpdate();
}

void TStockTab::cxGrid1Resize()
{
    // The grid keeps its widths while a search runs.
    if (!StockSearchRunning())
        FitStockColumns();
}

// ---------------------------------------------------------------------------------------------
// The popup's commands

void TStockTab::S2Click()
{
    cxGrid1DBTableView1DblClick();
}

void TStockTab::cxGrid1DBTableView1DblClick()
{
    FHost->BasketAdder().AddFocusedStock(
        cxGrid1DBTableView1, [this] { return stok; }, [this](int stokno) { AddStockToBasket(stokno); });
}

void TStockTab::AddStockToBasket(int stokno)
{
    if (stok)
        FHost->BasketAdder().AddRowToBasket(*stok, stokno, TAddToBasket::TSource::StockList);
}

namespace {

// STOK_STOKNO of the focused stock row; nullopt without a focused row. A row without a stock
// number raises: asking the server with 0 would show the lines of every stock instead.
std::optional<int> FocusedStockNo(TGridView *view, const TClientDataSetPtr &stok)
{
    if (!stok || view->FocusedRecord() < 0)
        return std::nullopt;
    bool ok = false;
    const QVariant value = view->FocusedValue(u"STOK_STOKNO");
    const int stokno = value.toString().trimmed().toInt(&ok);
    if (value.isNull() || !ok)
        throw EDatabaseError(QStringLiteral("'%1' geçerli bir stok numarası değil").arg(value.toString()));
    return stokno;
}

} // namespace

void TStockTab::ShowOrderLinesOfStock(int n)
{
    Ttumsiparisler::ShowOrderLines(FHost->HostWindow(), *FHost->Connection(), FHost->LoginRecord(), n);
}

void TStockTab::S3Click()
{
    try {
        if (const std::optional<int> stokno = FocusedStockNo(cxGrid1DBTableView1, stok))
            ShowOrderLinesOfStock(*stokno);
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TStockTab::ShowStockMovements()
{
    try {
        if (const std::optional<int> stokno = FocusedStockNo(cxGrid1DBTableView1, stok))
            Thareket_stok::ShowStockMovements(FHost->HostWindow(), *FHost->Connection(), *FHost->LoginRecord(), *stokno);
    } catch (...) {
        ShowException(std::current_exception());
    }
}
