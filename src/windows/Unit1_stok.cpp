// The stock tab of the main window: the search box and its background search, the stock list
// with its drawn price column, the width rules of the main window's grids, and adding a stock to
// the basket (with the change path of a basket line, which the basket tab uses too).
#include "Unit1.h"
#include "Unit1_sepet.h"

#include "baglantiu.h"
#include "beklesinu.h"
#include "busyanimation.h"
#include "currencyedit.h"
#include "errors.h"
#include "gridlayout.h"
#include "gridview.h"
#include "imagecontrol.h"
#include "picturedecode.h"
#include "proxim.h"
#include "servercall.h"
#include "sqlconnection.h"
#include "stokayarinti.h"
#include "tabbadgestyle.h"
#include "utils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

const QString kStockTitle = QStringLiteral("Stok Listesi");

// The Turkish letters typed into the search box become their ASCII base letters (the box then
// makes them upper case); ı becomes a capital I, not i.
QChar FoldSearchKey(QChar c)
{
    switch (c.unicode()) {
    case 0x011F: return QLatin1Char('g');   // ğ
    case 0x00FC: return QLatin1Char('u');   // ü
    case 0x015F: return QLatin1Char('s');   // ş
    case 0x00F6: return QLatin1Char('o');   // ö
    case 0x00E7: return QLatin1Char('c');   // ç
    case 0x011E: return QLatin1Char('G');   // Ğ
    case 0x00DC: return QLatin1Char('U');   // Ü
    case 0x015E: return QLatin1Char('S');   // Ş
    case 0x0130: return QLatin1Char('I');   // İ
    case 0x00D6: return QLatin1Char('O');   // Ö
    case 0x00C7: return QLatin1Char('C');   // Ç
    case 0x0131: return QLatin1Char('I');   // ı
    default: return c;
    }
}

// Hands every key press of the search box to TForm1::araeditKeyPress; a folded letter is typed
// in place of the original one. Text that arrives otherwise (pasted, set) is not folded.
class TSearchKeyFilter : public QObject {
public:
    explicit TSearchKeyFilter(TForm1 *form) : QObject(form), FForm(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QChar enter(13);
            FForm->araeditKeyPress(enter);
            return false;   // the Enter key itself goes on unchanged
        }
        const QString text = key->text();
        if (text.size() != 1)
            return false;
        QChar typed = text.front();
        FForm->araeditKeyPress(typed);
        if (typed == text.front())
            return false;
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && !edit->isReadOnly())
            edit->insert(QString(typed));
        return true;
    }

private:
    TForm1 *FForm;
};

// A picture that does not decode.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

QString ExceptionClassName(const std::exception &e)
{
    if (dynamic_cast<const EServerError *>(&e))
        return QStringLiteral("EServerError");
    if (dynamic_cast<const EConnectionError *>(&e))
        return QStringLiteral("EConnectionError");
    if (dynamic_cast<const EInvalidOperation *>(&e))
        return QStringLiteral("EInvalidOperation");
    if (dynamic_cast<const EDatabaseError *>(&e))
        return QStringLiteral("EDatabaseError");
    if (dynamic_cast<const EJsonError *>(&e))
        return QStringLiteral("EJsonError");
    if (dynamic_cast<const EInvalidGraphic *>(&e))
        return QStringLiteral("EInvalidGraphic");
    return QStringLiteral("Exception");
}

// Closes a connection when the scope ends, also on an error.
struct TCloseOnExit {
    TSQLConnection *Connection;
    ~TCloseOnExit() { Connection->Close(); }
};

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

// ---------------------------------------------------------------------------------------------
// What the dialog paths keep of a row: copied before the dialog opens, so that nothing the
// window does meanwhile changes what is sent.

struct TForm1::TStockRow {
    int Stokno = 0;
    QString Barkod, Adi;                                     // values, as sent
    QString BarkodText, AdiText, MarkaText, FinishText, ModelText, IndirimYazi;   // display texts
    double Kdv = 0;
    int KdvInt = 0;
    int K = 0;
    double Fiyat = 0;
    double Ind[4] = {0, 0, 0, 0};
};

struct TForm1::TBasketLine {
    int Sirano = 0;
    int Stokno = 0;
    QString Barkod, Stokadi;
    QString BarkodText, StokadiText, MarkaText, FinishText, ModelText;
    double Kdv = 0;
    int KdvInt = 0;
    double Ind[4] = {0, 0, 0, 0};
    double BirimFiyat = 0;
    double Miktar = 0;
};

// The state one search shares between its background step and its completion.
struct TForm1::TStockSearchJob {
    QString Kod;
    std::unique_ptr<TSonucBilgisi> Bilgi;
    std::unique_ptr<TSQLConnection> Connection;
    TClientDataSetPtr Result;
    bool Hata = false;
};

// ---------------------------------------------------------------------------------------------
// Set-up

void TForm1::SetupStockTab()
{
    TGridView *v = cxGrid1DBTableView1;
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

    araedit->installEventFilter(new TSearchKeyFilter(this));
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(S2, &QAction::triggered, this, &TForm1::S2Click);
    connect(Siparisgoster1, &QAction::triggered, this, &TForm1::S3Click);
    connect(Stokhareketleri1, &QAction::triggered, this, &TForm1::ShowStockMovements);
    connect(v, &TGridView::CellDoubleClicked, this, [this](int, int) { cxGrid1DBTableView1DblClick(); });

    // The grids' resize handlers. The stock grid keeps its widths while a search runs, the basket
    // and campaign grids while they load (they are disabled then).
    connect(v, &TGridView::Resized, this, [this] {
        if (araedit->isEnabled())
            FitStockColumns();
    });
    connect(cxGridDBTableView1, &TGridView::Resized, this, [this] {
        if (cxGridDBTableView1->isEnabled())
            FitBasketColumns();
    });
    connect(cxGridDBTableView5, &TGridView::Resized, this, &TForm1::FitNewStockColumns);
    connect(cxGridDBTableViewkampanyali, &TGridView::Resized, this, [this] {
        if (cxGridDBTableViewkampanyali->isEnabled())
            FitCampaignColumns();
    });
}

int TForm1::ScreenWidth() const
{
    const QScreen *s = screen();
    return s ? s->geometry().width() : 0;
}

void TForm1::SetStockTabCaption(const QString &caption)
{
    sPageControl1->setTabText(sPageControl1->indexOf(sstoklistesi), caption);
}

// ---------------------------------------------------------------------------------------------
// Search

void TForm1::araeditKeyPress(QChar &Key)
{
    Key = FoldSearchKey(Key);
    if (Key != QChar(13))
        return;
    // A disabled box means a search is running; the box receives no keys then, but "Ara" and
    // other callers come here too.
    if (!araedit->isEnabled())
        return;
    StartStockSearch();
}

void TForm1::SpeedButton2Click()
{
    if (!araedit->isEnabled())
        return;
    QChar enter(13);
    araeditKeyPress(enter);
}

bool TForm1::StockSearchRunning() const
{
    return !araedit->isEnabled();
}

void TForm1::StartStockSearch()
{
    if (sPageControl1->currentWidget() != sstoklistesi)
        sPageControl1->setCurrentWidget(sstoklistesi);
    araedit->setEnabled(false);
    gifstokara->Start();
    cxGrid1DBTableView1->DetachData();
    cxGrid1DBTableView1->BeginUpdate();
    cxGrid1DBTableView1->ClearFilter();

    auto job = std::make_shared<TStockSearchJob>();
    job->Kod = araedit->text();
    job->Bilgi = std::make_unique<TSonucBilgisi>();
    job->Bilgi->Kopyala(*sbilgi);
    job->Connection = bagc->CloneConnection();
    QPointer<TForm1> self(this);
    CreateAwait([job] { job->Hata = SearchStock(*job); })->Await([self, job] {
        if (self)
            self->StockSearchDone(*job);
    });
}

bool TForm1::SearchStock(TStockSearchJob &job)
{
    bool failed = true;
    try {
        if (OpenConnection(job.Connection.get(), 0)) {
            TCloseOnExit closer{job.Connection.get()};
            TServerMethods1Client proxy(job.Connection->DBXConnection());
            std::unique_ptr<TClientDataSet> table = proxy.Tolvar(job.Kod, job.Bilgi.get());
            RequireStockFields(*table, QStringLiteral("Tolvar"));
            SetFloatDisplayFormats(*table);
            job.Result = std::move(table);
            failed = false;
        }
    } catch (...) {
        failed = true;
    }
    // The clone belongs to this thread: it goes here.
    job.Connection.reset();
    return failed;
}

void TForm1::StockSearchDone(TStockSearchJob &job)
{
    araedit->setEnabled(true);
    // Another customer chosen while the search ran has emptied the list; rows priced for the
    // previous customer must not come back into it (they would go into the new one's basket).
    const bool otherCustomer = job.Bilgi->CARINO() != sbilgi->CARINO();
    const bool show = !job.Hata && !otherCustomer;
    if (show)
        stok = job.Result;
    cxGrid1DBTableView1->SetDataSet(stok);
    cxGrid1DBTableView1->EndUpdate();
    if (show)
        SetStockTabCaption(QString::number(stok->RecordCount()) + QLatin1Char('=') + kStockTitle);
    araedit->selectAll();
    araedit->setFocus();
    gifstokara->Stop();
    if (job.Hata) {
        if (stok && stok->Active()) {
            stok->EmptyDataSet();
            cxGrid1DBTableView1->DataChanged();
        }
        ShowMessageDialog(ConnectionFailedMessage(), mtError, {mbOK}, mbOK, 0);
        SetStockTabCaption(kStockTitle);
    }
}

void TForm1::SpeedButton1Click()
{
    if (!araedit->isEnabled())
        return;
    if (stok && stok->Active()) {
        stok->EmptyDataSet();
        cxGrid1DBTableView1->DataChanged();
        SetStockTabCaption(kStockTitle);
    }
    if (sPageControl1->currentWidget() != sstoklistesi)
        sPageControl1->setCurrentWidget(sstoklistesi);
    cxGrid1DBTableView1->ClearFilter();
    araedit->clear();
    araedit->selectAll();
    araedit->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The drawn price column

QString TForm1::FiyatBilgisiText(double liste, double kamp, double net, double kdvdahil, bool campaignLine)
{
    const QString br = QStringLiteral("\r\n");
    QString text = QStringLiteral("Liste Fiyatı: ") + FormatFloat(FloatDisplayFormat, liste) + br;
    if (campaignLine && kamp > 0)
        text += QStringLiteral("Kampanyalı Fiyat: ") + FormatFloat(FloatDisplayFormat, kamp) + br;
    text += QStringLiteral("NetFiyat: ") + FormatFloat(FloatDisplayFormat, net) + br;
    text += QStringLiteral("KDV li Fiyat: ") + FormatFloat(FloatDisplayFormat, kdvdahil) + br;
    return text;
}

bool TForm1::cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(QPainter &ACanvas, const TGridCellDraw &AViewInfo) const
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
                                    FCustomerType != 4);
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

void TForm1::FitStockColumns()
{
    TGridView *v = cxGrid1DBTableView1;
    const bool wide = IsWideLayout(width());
    v->BeginUpdate();
    for (const QString &field : {QStringLiteral("LISTEFIYAT1"), QStringLiteral("KAMPFIYAT"),
                                 QStringLiteral("NETFIYAT"), QStringLiteral("KDVDAHIL")}) {
        // The campaign price stays hidden for customer type 4, whatever the layout.
        const bool hiddenByType = FCustomerType == 4 && field == QLatin1String("KAMPFIYAT");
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

namespace {
void BestFitAll(TGridView *view)
{
    view->BeginUpdate();
    view->BestFit();
    view->EndUpdate();
}
}

// The proportional width rule: every visible column gets its weight x Trunc((W - 30) / the sum of
// the visible weights); a visible column without a weight gets 0. Without a weight function the
// columns' own weights (Tag) count. With no weights at all, or a grid narrower than 30 px, the
// columns are best fitted instead of being squeezed to nothing. The grid keeps its figures whole
// (see TGridView's widths).
void TForm1::FitGridColumns(TGridView *view, int (*weight)(const QString &field))
{
    view->BeginUpdate();
    view->ApplyWeightedWidths([weight](const TGridColumn &column) {
        return weight ? weight(column.FieldName) : column.Tag;
    });
    view->EndUpdate();
}

void TForm1::FitBasketColumns()
{
    if (IsWideLayout(ScreenWidth()))
        FitGridColumns(cxGridDBTableView1, &TForm1::BasketColumnWeight);
    else
        BestFitAll(cxGridDBTableView1);
}

void TForm1::FitNewStockColumns()
{
    if (IsWideLayout(ScreenWidth()))
        FitGridColumns(cxGridDBTableView5, &TForm1::NewStockColumnWeight);
    else
        BestFitAll(cxGridDBTableView5);
}

void TForm1::FitCampaignColumns()
{
    if (IsWideLayout(ScreenWidth()))
        FitGridColumns(cxGridDBTableViewkampanyali, &TForm1::CampaignColumnWeight);
    else
        BestFitAll(cxGridDBTableViewkampanyali);
}

int TForm1::BasketColumnWeight(const QString &field)
{
    static const QStringList three{QStringLiteral("STOKADI")};
    static const QStringList two{QStringLiteral("BARKOD"), QStringLiteral("FINISHKOD"), QStringLiteral("OEMNO"),
                                 QStringLiteral("INDIRIMYAZI")};
    static const QStringList none{QStringLiteral("SIRANO"), QStringLiteral("SIPARISNO"), QStringLiteral("CARINO"),
                                  QStringLiteral("AKTAR"),  QStringLiteral("STOKNO"),    QStringLiteral("INDIRIMORANI4")};
    const QString f = field.toUpper();
    return three.contains(f) ? 3 : two.contains(f) ? 2 : none.contains(f) ? 0 : 1;
}

int TForm1::NewStockColumnWeight(const QString &field)
{
    static const QStringList three{QStringLiteral("ADI"), QStringLiteral("DIGERADI")};
    static const QStringList one{QStringLiteral("STOK_STOKNO"), QStringLiteral("BARKOD_BARKODNO"),
                                 QStringLiteral("BIRIM"),       QStringLiteral("KALAN"),
                                 QStringLiteral("PKOD"),        QStringLiteral("KDV"),
                                 QStringLiteral("ALINANSIPARIS"), QStringLiteral("VERILENSIPARIS"),
                                 QStringLiteral("K"),           QStringLiteral("INDIRIM")};
    const QString f = field.toUpper();
    return three.contains(f) ? 3 : one.contains(f) ? 1 : 2;
}

int TForm1::CampaignColumnWeight(const QString &field)
{
    static const QStringList three{QStringLiteral("ADI"), QStringLiteral("DIGERADI")};
    static const QStringList one{QStringLiteral("STOK_STOKNO"), QStringLiteral("RESIM"),
                                 QStringLiteral("BARKOD_BARKODNO"), QStringLiteral("BIRIM"),
                                 QStringLiteral("KALAN"),       QStringLiteral("PKOD"),
                                 QStringLiteral("KDV"),         QStringLiteral("ALINANSIPARIS"),
                                 QStringLiteral("VERILENSIPARIS"), QStringLiteral("Y"),
                                 QStringLiteral("K"),           QStringLiteral("INDIRIM"),
                                 QStringLiteral("DURUM")};
    const QString f = field.toUpper();
    return three.contains(f) ? 3 : one.contains(f) ? 1 : 2;
}

// ---------------------------------------------------------------------------------------------
// Adding to the basket

void TForm1::S2Click()
{
    cxGrid1DBTableView1DblClick();
}

void TForm1::cxGrid1DBTableView1DblClick()
{
    AddFocusedStockToBasket(cxGrid1DBTableView1, &TForm1::stok, TBasketSource::StockList);
}

void TForm1::AddFocusedStockToBasket(TGridView *view, TClientDataSetPtr TForm1::*data, TBasketSource source)
{
    try {
        const int record = view->FocusedRecord();
        if (record < 0 || !(this->*data))
            return;
        const int stokno = view->FocusedValue(u"STOK_STOKNO").toInt();
        // While the basket tab loads, the lookup waits for its lines.
        WhenBasketLoaded([this, stokno, data, source] {
            const TClientDataSetPtr ds = this->*data;
            if (!ds || !ds->Locate(u"STOK_STOKNO", stokno))
                return;
            if (!sepet || !sepet->Active())
                LoadBasket();
            if (sepet && sepet->Active() && sepet->Locate(u"STOKNO", stokno))
                EditBasketLine(sepet->FieldByName(u"SIRANO").AsInteger());
            else
                AddRowToBasket(*ds, stokno, source);
        });
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// The add path of the three stock grids; ds's current row is the stock.
void TForm1::AddRowToBasket(TClientDataSet &ds, int stokno, TBasketSource source)
{
    TStockRow row;
    {
        row.Stokno = ds.FieldByName(u"STOK_STOKNO").AsInteger();
        row.Barkod = ds.FieldByName(u"BARKOD").AsString();
        row.Adi = ds.FieldByName(u"ADI").AsString();
        row.BarkodText = ds.FieldByName(u"BARKOD").DisplayText();
        row.AdiText = ds.FieldByName(u"ADI").DisplayText();
        row.MarkaText = ds.FieldByName(u"MARKA").DisplayText();
        row.FinishText = ds.FieldByName(u"FINISHKOD").DisplayText();
        row.ModelText = ds.FieldByName(u"MODEL").DisplayText();
        row.IndirimYazi = ds.FieldByName(u"INDIRIMYAZI").DisplayText();
        row.Kdv = ds.FieldByName(u"KDV").AsFloat();
        row.KdvInt = ds.FieldByName(u"KDV").AsInteger();
        row.K = ds.FieldByName(u"K").AsInteger();   // empty reads as 0
        row.Fiyat = ds.FieldByName(u"FIYAT").AsFloat();
        const char16_t *ind[] = {u"IND1", u"IND2", u"IND3", u"IND4"};
        for (int i = 0; i < 4; ++i)
            row.Ind[i] = ds.FieldByName(ind[i]).AsFloat();
    }

    Tstokayarinti dlg(this, stokno);
    LoadStockPicture(stokno, dlg.Image1);
    dlg.kdvoran = row.Kdv;
    dlg.barkod->setText(row.BarkodText);
    dlg.adi->setText(row.AdiText);
    dlg.marka->setText(row.MarkaText);
    dlg.finishkod->setText(row.FinishText);
    dlg.model->setText(row.ModelText);
    if (FCustomerType == 1 || FCustomerType == 2) {
        dlg.SetAmountsWritable(true);
        // Campaign prices are given: the discount panel stays hidden there.
        if (source != TBasketSource::CampaignStocks)
            dlg.GridPanel2->show();
    }
    // A row whose K is empty or negative is priced like one with K = 0.
    dlg.birimfiyat->SetValue(row.Fiyat);
    TCurrencyEdit *discounts[] = {dlg.edindirim1, dlg.edindirim2, dlg.edindirim3, dlg.edindirim4};
    for (int i = 0; i < 4; ++i)
        discounts[i]->SetValue(row.Ind[i]);
    if (row.K > 0 || source == TBasketSource::CampaignStocks) {
        dlg.Label2->setText(QStringLiteral("Kampanyalı Fiyat:"));
        dlg.indirimoran->setText(QStringLiteral("Kampanyalı ") + row.IndirimYazi);
    } else if (source == TBasketSource::NewStocks) {
        dlg.indirimoran->setText(QStringLiteral("İndirim:  % ") + row.IndirimYazi);
    } else {
        dlg.indirimoran->setText(QStringLiteral("İndirim: %") + row.IndirimYazi);
    }
    if (dlg.exec() == mrOk)
        InsertBasketLine(row, dlg.Quantity(), dlg.birimfiyat->Value(), dlg.edindirim1->Value(),
                         dlg.edindirim2->Value(), dlg.edindirim3->Value(), dlg.edindirim4->Value());
}

void TForm1::EditBasketLine(int sirano)
{
    if (!sepet || !sepet->Locate(u"SIRANO", sirano))
        return;
    TBasketLine line;
    {
        TClientDataSet &ds = *sepet;
        line.Sirano = ds.FieldByName(u"SIRANO").AsInteger();
        line.Stokno = ds.FieldByName(u"STOKNO").AsInteger();
        line.Barkod = ds.FieldByName(u"BARKOD").AsString();
        line.Stokadi = ds.FieldByName(u"STOKADI").AsString();
        line.BarkodText = ds.FieldByName(u"BARKOD").DisplayText();
        line.StokadiText = ds.FieldByName(u"STOKADI").DisplayText();
        line.MarkaText = ds.FieldByName(u"MARKA").DisplayText();
        line.FinishText = ds.FieldByName(u"FINISHKOD").DisplayText();
        line.ModelText = ds.FieldByName(u"MODEL").DisplayText();
        line.Kdv = ds.FieldByName(u"KDV").AsFloat();
        line.KdvInt = ds.FieldByName(u"KDV").AsInteger();
        const char16_t *ind[] = {u"INDIRIMORANI1", u"INDIRIMORANI2", u"INDIRIMORANI3", u"INDIRIMORANI4"};
        for (int i = 0; i < 4; ++i)
            line.Ind[i] = ds.FieldByName(ind[i]).AsFloat();
        line.BirimFiyat = ds.FieldByName(u"BIRIMFIYAT").AsFloat();
        line.Miktar = ds.FieldByName(u"MIKTAR").AsFloat();
    }

    // The web picture is asked with the line's stock number, like the server's picture.
    Tstokayarinti dlg(this, line.Stokno);
    LoadStockPicture(line.Stokno, dlg.Image1);
    dlg.barkod->setText(line.BarkodText);
    dlg.adi->setText(line.StokadiText);
    dlg.marka->setText(line.MarkaText);
    dlg.finishkod->setText(line.FinishText);
    dlg.model->setText(line.ModelText);
    dlg.kdvoran = line.Kdv;
    TCurrencyEdit *discounts[] = {dlg.edindirim1, dlg.edindirim2, dlg.edindirim3, dlg.edindirim4};
    for (int i = 0; i < 4; ++i)
        discounts[i]->SetValue(line.Ind[i]);
    if (FCustomerType == 1 || FCustomerType == 2) {
        // A changed line keeps its stored discounts, so they are shown but cannot be typed over.
        dlg.birimfiyat->setReadOnly(false);
        dlg.GridPanel2->show();
    }
    dlg.birimfiyat->SetValue(line.BirimFiyat);
    // The stored quantity is shown as it is: one the dialog does not take (12000, 2,5) is refused
    // like a typed one until the user corrects it, never sent changed without a word.
    dlg.adet->ShowQuantity(line.Miktar);
    if (dlg.exec() == mrOk) {
        UpdateBasketLine(line, dlg.Quantity(), dlg.birimfiyat->Value());
        LoadBasket();
    }
}

void TForm1::InsertBasketLine(const TStockRow &row, double miktar, double fiyat, double ind1, double ind2,
                              double ind3, double ind4)
{
    StoreBasketLine([&](TServerMethods1Client &proxy, TSonucBilgisi *bilgim) {
        return proxy.SepetEkle2(bilgim, sbilgi->CARINO(), row.Stokno, row.Barkod, row.Adi, miktar, double(row.KdvInt),
                                fiyat, ind1, sbilgi->Sirano(), row.K, ind2, ind3, ind4);
    });
}

void TForm1::UpdateBasketLine(const TBasketLine &line, double miktar, double fiyat)
{
    // The discounts sent are those stored in the line.
    StoreBasketLine([&](TServerMethods1Client &proxy, TSonucBilgisi *bilgim) {
        return proxy.SepetGuncelle2(bilgim, sbilgi->CARINO(), 0, line.Barkod, line.Stokadi, miktar,
                                    double(line.KdvInt), fiyat, line.Ind[0], sbilgi->Sirano(), line.Sirano, line.Ind[1],
                                    line.Ind[2], line.Ind[3]);
    });
}

void TForm1::StoreBasketLine(const std::function<int(TServerMethods1Client &, TSonucBilgisi *)> &call)
{
    TSonucBilgisi bilgim;
    bilgim.Kopyala(*sbilgi);
    if (!OpenConnection(bagc.get(), 1))
        return;
    bool reload = false;
    {
        TCloseOnExit closer{bagc.get()};
        TServerMethods1Client proxy(bagc->DBXConnection());
        try {
            reload = call(proxy, &bilgim) == 1;
        } catch (const EServerError &) {
            throw;   // the server refused the line: nothing was stored
        } catch (...) {
            // The answer was lost, cut or unreadable: the server may have stored the line all the
            // same. The basket is shown as the server has it, so that adding the stock again
            // changes that line instead of storing a second one.
            ShowException(std::current_exception());
            reload = true;
        }
    }
    if (reload)
        LoadBasket();
}

void TForm1::LoadBasket()
{
    std::unique_ptr<TSQLConnection> clone = bagc->CloneConnection();
    if (TClientDataSetPtr table = FetchBasket(*clone, sbilgi->CARINO()))
        ShowBasket(table);
}

void TForm1::LoadStockPicture(int stokno, TImage *image)
{
    if (!OpenConnection(bagc.get(), 1))
        return;
    TCloseOnExit closer{bagc.get()};
    try {
        TServerMethods1Client proxy(bagc->DBXConnection());
        int64_t boy = 0;
        const QByteArray stream = proxy.ResimVer5(stokno, boy);
        // Only a picture of exactly the announced length is used; anything else shows nothing.
        if (const std::optional<QByteArray> bytes = ReadServerStream(stream, boy)) {
            // Decoded off the window's thread; the window waits as for a server call.
            QImage picture;
            RunWhileWaiting([&] { picture = DecodePicture(*bytes, "JPEG"); });
            if (picture.isNull())
                throw EInvalidGraphic(QStringLiteral("Resim okunamadı"));
            image->SetPicture(picture);
        }
    } catch (const std::exception &e) {
        // The user reads a sentence; the exception's class and text go to the log.
        const std::exception_ptr failure = std::current_exception();
        LogErrorDetail(ExceptionClassName(e) + QStringLiteral(": ") + ExceptionText(failure));
        ShowMessage(dynamic_cast<const EInvalidGraphic *>(&e)
                        ? QStringLiteral("Parçanın resmi okunamadı; resim gösterilmeden devam ediliyor.")
                        : UserErrorText(failure));
    }
}
