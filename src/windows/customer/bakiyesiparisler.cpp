/*
 * Builds and runs the open order balances window: a grid of balance lines, a status legend, and a
 * bottom row with the order footer, two read-only memos, the totals and the buttons. Data enters
 * through BakiyeAlalim, which asks the server for the customer's balances and hands the table to
 * ShowBalances; that function installs the table in the grid and recomputes the totals from every
 * row. A change of the grid's focus fetches that order's footer into Fasagi and shows it. Each
 * change from the context menu reads the focused line, confirms it or asks for values in a dialog,
 * sends a server call with a copy of bilgi and reloads. Handlers the user reaches run inside
 * Guarded, so an exception skips the rest of the handler and is shown.
 */
#include "customer/bakiyesiparisler.h"

#include "baglantiu.h"
#include "common/customertype.h"
#include "common/dialogparts.h"
#include "common/servercall.h"
#include "currencyedit.h"
#include "customer/bakiyedegistir.h"
#include "customer/fiyatdegistir.h"
#include "dsutils.h"
#include "gridicons.h"
#include "gridview.h"
#include "numberformat.h"
#include "uiservices.h"
#include "utils.h"
#include "windowplacement.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr double kVatFactor = 1.2;        // the totals use a fixed VAT rate of 20 %
constexpr int kProportionalScreenWidth = 1152;

QVector<TGridColumn> BalanceColumns()
{
    // col builds a column from a Latin-1 field name with the tag 1 by default. hidden starts a
    // column out of view. never also keeps it out of the column chooser.
    auto col = [](const char *field, const QString &caption = {}, int tag = 1) {
        return TGridColumn(QString::fromLatin1(field), caption, tag);
    };
    auto hidden = [&](const char *field, const QString &caption = {}) {
        return col(field, caption).Hidden();
    };
    auto never = [&](const char *field, const QString &caption = {}) {
        return col(field, caption).Hidden().NotOffered();
    };
    // The entries fall into three groups: shown at first, hidden but offered in the column
    // chooser, and never offered.
    return {
        // shown
        col("VERILISTARIHI", QStringLiteral("Sipariş Tarihi")),
        col("BARKOD", QStringLiteral("Barkod"), 2),
        col("FINISHKOD", QStringLiteral("FinishKod"), 2),
        col("OEMNO", QStringLiteral("OEMNo"), 2),
        col("STOKADI", QStringLiteral("Stok Açıklama"), 3),
        col("MIKTAR", QStringLiteral("Miktar")),
        never("ILKFIYAT", QStringLiteral("İlk Fiyat")),
        col("BIRIMFIYAT", QStringLiteral("Birim Fiyat")),
        col("TUTAR", QStringLiteral("Tutar")),
        col("INDIRIMYAZI", QStringLiteral("İn.Oranı%"), 2).Center(),
        col("NETBIRIMFIYAT", QStringLiteral("Net Fiyat")),
        col("KDV"),
        col("VERGITUTARI", QStringLiteral("Vergi Tutarı")),
        col("NETTUTAR", QStringLiteral("Net Tutar")),
        col("VEREN", QStringLiteral("Veren")),
        col("TESLIMEDILEN", QStringLiteral("Teslim Edilen")),
        col("KALAN", QStringLiteral("Kalan Bakiye")),
        never("ELDEKI", QStringLiteral("Eldeki")),
        never("ALINANSIPARIS"),
        never("VERILENSIPARIS"),
        TGridColumn::Picture(QStringLiteral("DURUM"), QStringLiteral("Durum"), 1, GridIcons::DurumItems()).Center(),
        // offered in the column chooser
        hidden("TARIH", QStringLiteral("Tarih")),
        hidden("INDIRIMORANI1", QStringLiteral("İn.Oranı%")),
        hidden("INDIRIMORANI2"),
        hidden("INDIRIMORANI3"),
        hidden("INDIRIMORANI4"),
        hidden("KUR", QStringLiteral("Kur")),
        hidden("SAAT", QStringLiteral("Saat")),
        hidden("ACIKLAMA", QStringLiteral("Açıklama")),
        hidden("OEM1"),
        hidden("OEM3"),
        hidden("OEM2"),
        hidden("OEM4"),
        hidden("DIGERADI"),
        hidden("DPKOD"),
        hidden("MARKA", QStringLiteral("Marka")),
        hidden("MODEL", QStringLiteral("Model")),
        hidden("ANAGRUP", QStringLiteral("Ana Grup")),
        hidden("OZELKOD", QStringLiteral("Özel Kod")),
        hidden("PKOD"),
        // identifiers, never shown
        never("SIRANO"),
        never("SIPARISNO", QStringLiteral("Sipariş No")),
        never("AKTAR"),
        never("STOKNO"),
        never("INDIRIMTUTAR", QStringLiteral("İndirim Tutar")),
        never("KURTL"),
        never("VERENIDNO"),
        never("TESLIMID"),
        never("KARGOID"),
        never("IDNO"),
        never("VERENSIRANO"),
        never("CARIKOD", QStringLiteral("Cari Kod")),
        never("CARIADI", QStringLiteral("Cari Adı")),
        never("STOK_STOKNO"),
        never("URETICIKODU"),
        never("TESLIM"),
        never("KARGO"),
        never("STOKHAR_NO"),
        never("IDNO"),
    };
}

} // namespace

Tbakiyesiparisler::Tbakiyesiparisler(QWidget *AOwner)
    : QDialog(AOwner), Fasagi(std::make_unique<TSiparisDipAyrinti>())
{
    setObjectName(QStringLiteral("bakiyesiparisler"));
    setWindowTitle(QStringLiteral("Bakiye Siparişler"));
    setFont(TahomaPx(13, true));
    resize(1000, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);   // sized by its opener, also on small screens
    BuildGrid();
    // Stretch factor 1 gives the grid all the spare height; the legend and the bottom row keep
    // their own.
    layout->addWidget(cxGridDBTableView1, 1);
    layout->addWidget(BuildLegend());
    layout->addWidget(BuildBottom());
}

Tbakiyesiparisler::~Tbakiyesiparisler() = default;

void Tbakiyesiparisler::BuildGrid()
{
    cxGridDBTableView1 = new TGridView(this);
    // ApplyColumnRules uses this object name as the view of every rule, so renaming the grid
    // changes which rules match it.
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGrid2"));
    cxGridDBTableView1->SetColumns(BalanceColumns());
    cxGridDBTableView1->SetRowHeight(40);
    cxGridDBTableView1->SetHeaderHeight(40);
    cxGridDBTableView1->SetFilterButtons(true);
    cxGridDBTableView1->SetIncrementalSearch(true);
    cxGridDBTableView1->SetFooterVisible(true);
    // The footer counts rows in the order-date column and sums MIKTAR and KALAN.
    cxGridDBTableView1->SetFooterSummaries({{TSummaryKind::Count, QStringLiteral("VERILISTARIHI")},
                                            {TSummaryKind::Sum, QStringLiteral("MIKTAR")},
                                            {TSummaryKind::Sum, QStringLiteral("KALAN")}});

    PopupMenu1 = new QMenu(this);
    B1 = PopupMenu1->addAction(QStringLiteral("Bakiyeyi Sil"));
    PopupMenu1->addSeparator();
    B2 = PopupMenu1->addAction(QStringLiteral("Bakiye Değiştir"));
    PopupMenu1->addSeparator();
    F1 = PopupMenu1->addAction(QStringLiteral("Fiyat Değiştir"));
    // "Fiyat Değiştir" starts hidden; ApplyColumnRules shows it only for customer type 2.
    F1->setVisible(false);
    cxGridDBTableView1->SetPopupMenu(PopupMenu1);
    connect(B1, &QAction::triggered, this, &Tbakiyesiparisler::B1Click);
    connect(B2, &QAction::triggered, this, &Tbakiyesiparisler::B2Click);
    connect(F1, &QAction::triggered, this, &Tbakiyesiparisler::F1Click);

    // Each move of the focus fetches that order's footer from the server. A resize refits the
    // columns through the overload without parameters, which qOverload picks because FitColumns is
    // overloaded.
    connect(cxGridDBTableView1, &TGridView::FocusedRecordChanged, this, &Tbakiyesiparisler::FocusedRecordChanged);
    connect(cxGridDBTableView1, &TGridView::Resized, this, qOverload<>(&Tbakiyesiparisler::FitColumns));
}

QWidget *Tbakiyesiparisler::BuildLegend()
{
    LegendBar = new QWidget(this);
    LegendBar->setObjectName(QStringLiteral("LegendBar"));
    LegendBar->setFixedHeight(27);
    auto *row = new QHBoxLayout(LegendBar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    QFont f = TahomaPx(11, true);
    auto text = [&](const QString &t) {
        auto *l = new QLabel(t, LegendBar);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: rgb(67, 76, 88);"));
        row->addWidget(l);
    };
    text(QStringLiteral("Durum Açıklaması:    "));
    // Each entry pairs a status number with its icon from GridIcons::Status and the text beside
    // it. The entries appear in array order, so status 5 is shown before 4.
    const struct {
        int Durum;
        const char *Text;
    } items[] = {{1, " Stok mevcut  "}, {2, " Telefon Açınız  "}, {3, " Yolda  "},
                 {5, " Tedarik Sürecinde "}, {4, " Özel Sipariş  "}, {0, " Yok  "}};
    for (const auto &item : items) {
        auto *icon = new QLabel(LegendBar);
        icon->setPixmap(GridIcons::Status(item.Durum).pixmap(16, 16));
        row->addWidget(icon);
        text(QString::fromUtf8(item.Text));
    }
    // The stretch keeps the legend packed against the left edge.
    row->addStretch(1);
    return LegendBar;
}

QWidget *Tbakiyesiparisler::BuildBottom()
{
    auto *bottom = new QWidget(this);
    // The Maximum vertical policy keeps the bottom row at its preferred height, and the extra
    // height goes to the grid.
    bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(6, 2, 6, 2);
    // The info block, both memos and the totals each have stretch 2, so they share the width
    // equally; the button column takes only what it needs.
    row->addWidget(OrderInfoBlock(bottom, _sipdurun, _teslimcinsi, _kargocinsi, _kargo, _veren), 2);

    auto memo = [&](const QString &caption, const char *name) {
        auto *box = new QWidget(bottom);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(new QLabel(caption, box));
        auto *m = new QPlainTextEdit(box);
        m->setObjectName(QString::fromLatin1(name));
        m->setReadOnly(true);
        // The memos take the height of the row the two groups make, not more: the rest of the
        // window belongs to the list (a 1366 x 768 screen shows several rows of it).
        m->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        // The Ignored policy would let a memo shrink to nothing; this minimum keeps three lines of
        // text visible.
        m->setMinimumHeight(m->fontMetrics().lineSpacing() * 3);
        v->addWidget(m, 1);
        row->addWidget(box, 2);
        return m;
    };
    _sizin = memo(QStringLiteral("Mesajınız:"), "_sizin");
    _bizim = memo(QStringLiteral("Siparişi Alanın Notu:"), "_bizim");

    row->addWidget(TotalsBlock(bottom, aratoplaml, indiriml, nettutarl, vergil, geneltoplaml), 2);

    auto *buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Kapat"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        // Neither button is auto-default, so Enter in the window presses neither of them.
        b->setAutoDefault(false);
        b->setMinimumSize(120, 40);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    // "Kapat" goes through reject, which does nothing while the window is embedded; Embed also
    // hides the button.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &Tbakiyesiparisler::Button2Click);
    return bottom;
}

template <class F>
void Tbakiyesiparisler::Guarded(F &&f)
{
    // Every exception is caught, including ones that are not standard exceptions, and passed to
    // ShowException. A handler that fails partway keeps what it already did and skips the rest.
    try {
        f();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// ---- openers

void Tbakiyesiparisler::ApplyColumnRules(TBakiyeOpener opener, int musteriTipi)
{
    // Each rule lists five entries, one per customer type from 0 to 4. For example, ILKFIYAT's
    // entry for type 2 is Show and DURUM's entry for type 3 is durum3.
    constexpr TColumnRule K = TColumnRule::Keep, S = TColumnRule::Show, H = TColumnRule::Hide;
    const bool fromChooser = opener == TBakiyeOpener::CustomerChooser;
    // From the chooser every type sees the stock in hand and the order counts, and DURUM stays.
    const TColumnRule eldeki[5] = {fromChooser ? S : K, S, S, fromChooser ? S : K, fromChooser ? S : K};
    // Example: from the Bakiyeler tab, orders is Keep and ordersOfRepresentatives is Show, so
    // types 1 and 2 are shown ALINANSIPARIS and VERILENSIPARIS and the other types get Keep.
    const TColumnRule orders = fromChooser ? S : K;
    const TColumnRule ordersOfRepresentatives = fromChooser || opener == TBakiyeOpener::BakiyelerTab ? S : K;
    const TColumnRule durum3 = fromChooser ? K : H;
    // Every rule names the grid by its object name ("cxGrid2") and leaves the second field empty.
    const QString view = cxGridDBTableView1->objectName();
    const QList<TCustomerTypeColumnRule> rules = {
        {view, QString(), "ILKFIYAT", {K, K, S, K, K}},
        {view, QString(), "ELDEKI", {eldeki[0], eldeki[1], eldeki[2], eldeki[3], eldeki[4]}},
        {view, QString(), "ALINANSIPARIS",
         {orders, ordersOfRepresentatives, ordersOfRepresentatives, orders, orders}},
        {view, QString(), "VERILENSIPARIS",
         {orders, ordersOfRepresentatives, ordersOfRepresentatives, orders, orders}},
        {view, QString(), "DURUM", {K, K, K, durum3, K}},
    };
    ::ApplyColumnRules(rules, musteriTipi, cxGridDBTableView1);
    // The price change is offered to customer type 2 only, whatever the opener.
    F1->setVisible(musteriTipi == 2);
}

Tbakiyesiparisler *Tbakiyesiparisler::Embed(QWidget *tabSheet, TSQLConnection *bagc, TSonucBilgisi *sbilgi)
{
    auto *w = new Tbakiyesiparisler(tabSheet);
    w->bagim = bagc;
    w->bilgi = sbilgi;
    w->ApplyColumnRules(TBakiyeOpener::BakiyelerTab, sbilgi->MusteriTipi());
    // Qt::Widget makes the dialog a plain child of the sheet; this happens before show(), so the
    // window first appears already embedded.
    w->setWindowFlags(Qt::Widget);   // no border: a part of the tab sheet
    w->Button1->hide();
    // reject() and eventFilter check FEmbeddedIn to decide whether they act as embedded.
    w->FEmbeddedIn = tabSheet;
    w->setGeometry(0, 0, tabSheet->width(), tabSheet->height());
    tabSheet->installEventFilter(w);   // follows the sheet's size
    try {
        w->BakiyeAlalim();
    } catch (...) {
        ShowException(std::current_exception());
    }
    w->show();
    return w;
}

void Tbakiyesiparisler::ShowOrderBalances(QWidget *owner, TSQLConnection *bagc, TSonucBilgisi *sbilgi)
{
    // The window lives on the stack for the length of exec() and is destroyed when the dialog
    // closes.
    Tbakiyesiparisler w(owner);
    w.bagim = bagc;
    w.bilgi = sbilgi;
    w.ApplyColumnRules(TBakiyeOpener::OrderBalances, sbilgi->MusteriTipi());
    try {
        w.BakiyeAlalim();
    } catch (...) {
        ShowException(std::current_exception());
        // Returning here skips Goster and exec, so a failed load opens nothing.
        return;
    }
    w.Goster();
    w.exec();
}

void Tbakiyesiparisler::Goster()
{
    // Centred on the owner when shown; the width and height are the screen's less the margins.
    const QRect screen = this->screen()->geometry();
    // Example: on a 1366 x 768 screen the window becomes 1266 x 618.
    resize(screen.width() - 100, screen.height() - 150);
    CentreWhenShown(this, TCentreOn::Owner);
}

void Tbakiyesiparisler::reject()
{
    // Embedded in the tab, Escape does not close the window; the tab decides its life.
    if (!FEmbeddedIn)
        QDialog::reject();
}

bool Tbakiyesiparisler::eventFilter(QObject *watched, QEvent *event)
{
    // Embed installs this filter on the sheet. Each resize of the sheet makes the window fill it
    // again from 0, 0.
    if (watched == FEmbeddedIn && event->type() == QEvent::Resize)
        setGeometry(0, 0, FEmbeddedIn->width(), FEmbeddedIn->height());
    return QDialog::eventFilter(watched, event);
}

// ---- loading and totals

void Tbakiyesiparisler::BakiyeAlalim()
{
    // The customer number is read from bilgi on each call, so the reload after a change asks for
    // the same customer.
    const int carino = bilgi->CARINO();
    std::unique_ptr<TClientDataSet> table =
        CallServer(bagim, [&](TServerMethods1Client &p) { return p.BakiyelerVer2(carino); });
    ShowBalances(TClientDataSetPtr(std::move(table)));
}

void Tbakiyesiparisler::ShowBalances(TClientDataSetPtr table)
{
    SetFloatDisplayFormats(*table);
    // Replaces the previous table; FocusedLine and the handlers read the current one from this
    // member.
    Fbakiyesepet = std::move(table);
    cxGridDBTableView1->BeginUpdate();
    cxGridDBTableView1->SetDataSet(Fbakiyesepet);
    cxGridDBTableView1->EndUpdate();
    // The totals are computed from Fbakiyesepet after the grid holds the new table.
    ComputeTotals();
}

Tbakiyesiparisler::TTotals Tbakiyesiparisler::ComputeTotalsOf(TClientDataSet &ds)
{
    TTotals t;
    const int tutar = ds.FieldByName(u"TUTAR").Index();
    const int indirim = ds.FieldByName(u"INDIRIMTUTAR").Index();
    for (int row = 0, n = ds.RecordCount(); row < n; ++row) {
        // An empty amount counts as 0.
        t.Toplam = Round2(t.Toplam + (ds.IsNull(row, tutar) ? 0.0 : ds.GetDouble(row, tutar)));
        // Both sums are rounded after each row, not once at the end.
        t.Indirim = Round2(t.Indirim + (ds.IsNull(row, indirim) ? 0.0 : ds.GetDouble(row, indirim)));
    }
    t.Net = Round2(t.Toplam - t.Indirim);
    // The tax is the rounded VAT-inclusive amount less the net. For a net of 100, Round2(100 *
    // 1.2) - 100 gives a tax of 20, and the grand total is Round2(100 + 20), which is 120.
    t.Vergi = Round2(t.Net * kVatFactor) - t.Net;
    t.Genel = Round2(t.Net + t.Vergi);
    return t;
}

void Tbakiyesiparisler::ComputeTotals()
{
    const TTotals t = ComputeTotalsOf(*Fbakiyesepet);
    // The grand total uses TotalDisplayFormat; the other four share FloatDisplayFormat.
    aratoplaml->setText(FormatFloat(FloatDisplayFormat, t.Toplam));
    indiriml->setText(FormatFloat(FloatDisplayFormat, t.Indirim));
    nettutarl->setText(FormatFloat(FloatDisplayFormat, t.Net));
    vergil->setText(FormatFloat(FloatDisplayFormat, t.Vergi));
    geneltoplaml->setText(FormatFloat(TotalDisplayFormat, t.Genel));
    // This shows whatever footer Fasagi holds now; only FocusedRecordChanged fetches a new one.
    ShowFooter();
}

void Tbakiyesiparisler::ShowFooter()
{
    const TSiparisDipAyrinti &a = *Fasagi;
    _sipdurun->setText(a.Durumu());
    _teslimcinsi->setText(a.TeslimCinsi());
    _kargocinsi->setText(a.KargoCinsi());
    _kargo->setText(a.Kargo());
    _veren->setText(a.Veren());
    _sizin->setPlainText(a.SizinMesaj());
    _bizim->setPlainText(a.BizimMesaj());
}

void Tbakiyesiparisler::LoadFooter(TSiparisDipAyrinti &footer, int idno)
{
    std::unique_ptr<TSiparisDipAyrinti> dip =
        CallServer(bagim, [&](TServerMethods1Client &p) { return p.SiparisAytintisiDip(0, idno); });
    // An order without a footer shows empty texts.
    footer.Kopyala(dip ? *dip : TSiparisDipAyrinti());
}

void Tbakiyesiparisler::FocusedRecordChanged(int record)
{
    // A negative record means no row is focused; a missing table means nothing is loaded yet.
    if (record < 0 || !Fbakiyesepet)
        return;
    Guarded([&] {
        // The grid's records count from 0 and SetRecNo counts from 1, so grid record 0 is table
        // record 1.
        Fbakiyesepet->SetRecNo(record + 1);
        // If the footer call fails, the error is shown and Fasagi and the labels keep the previous
        // order's footer.
        LoadFooter(*Fasagi, Fbakiyesepet->FieldByName(u"IDNO").AsInteger());
        ShowFooter();
    });
}

void Tbakiyesiparisler::FitColumns()
{
    // With no screen the width is 0, which falls through to the best fit.
    const QScreen *s = screen();
    FitColumns(s ? s->geometry().width() : 0);
}

void Tbakiyesiparisler::FitColumns(int screenWidth)
{
    // Example: a screen 1366 px wide gets proportional widths; one 1024 or 1152 px wide gets a
    // best fit.
    if (screenWidth > kProportionalScreenWidth) {
        cxGridDBTableView1->BeginUpdate();
        cxGridDBTableView1->ApplyProportionalWidths();
        cxGridDBTableView1->EndUpdate();
    } else {
        cxGridDBTableView1->BeginUpdate();
        cxGridDBTableView1->BestFit();
        cxGridDBTableView1->EndUpdate();
    }
}

// ---- changes

std::optional<Tbakiyesiparisler::TLine> Tbakiyesiparisler::FocusedLine()
{
    const int record = cxGridDBTableView1->FocusedRecord();
    if (record < 0 || !Fbakiyesepet)
        return std::nullopt;
    TClientDataSet &ds = *Fbakiyesepet;
    // The same shift from 0-based to 1-based as in FocusedRecordChanged. The table's cursor stays
    // on this line afterwards, and B2Click and F1Click read further fields from it.
    ds.SetRecNo(record + 1);
    TLine line;
    line.StokNo = ds.FieldByName(u"STOK_STOKNO").AsInteger();
    line.SiraNo = ds.FieldByName(u"SIRANO").AsInteger();
    line.StokharNo = ds.FieldByName(u"STOKHAR_NO").AsInteger();
    line.Miktar = ds.FieldByName(u"MIKTAR").AsFloat();
    line.Kalan = ds.FieldByName(u"KALAN").AsFloat();
    line.Barkod = ds.FieldByName(u"BARKOD").AsString();
    return line;
}

template <class F>
void Tbakiyesiparisler::ChangeOnServer(F call)
{
    // k is a local copy that lives until CallServer returns, so the pointer given to the call
    // stays valid for the whole call.
    TSonucBilgisi k;
    k.Kopyala(*bilgi);
    CallServer(bagim, [&](TServerMethods1Client &p) { return call(p, &k); });
}

void Tbakiyesiparisler::DeleteBalance(const TLine &l)
{
    ChangeOnServer([&](TServerMethods1Client &p, const TSonucBilgisi *k) {
        // Deleting sends the line's quantity and balance as they are.
        return p.BakiyeDuzenle(k, l.StokNo, l.SiraNo, l.StokharNo, l.Miktar, l.Kalan, l.Barkod);
    });
}

void Tbakiyesiparisler::ChangeBalance(const TLine &l, double yeni)
{
    // The new value goes as the quantity and as the balance.
    ChangeOnServer([&](TServerMethods1Client &p, const TSonucBilgisi *k) {
        return p.BakiyeDegistir(k, l.StokNo, l.SiraNo, l.StokharNo, yeni, yeni, l.Barkod);
    });
}

void Tbakiyesiparisler::ChangePrice(const TLine &l, double fiyat, double ind)
{
    // No stock number; the ordered quantity goes as the quantity and as the balance.
    ChangeOnServer([&](TServerMethods1Client &p, const TSonucBilgisi *k) {
        return p.BakiyeFiyatDegistir(k, 0, l.SiraNo, l.StokharNo, l.Miktar, l.Miktar, l.Barkod, fiyat, ind);
    });
}

void Tbakiyesiparisler::B1Click()
{
    Guarded([&] {
        const std::optional<TLine> line = FocusedLine();
        if (!line)
            return;
        // No is the default, so pressing Enter on the question keeps the balance.
        if (ShowMessageDialog(QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"), mtConfirmation,
                              {mbYes, mbNo}, mbNo) != mrYes)
            return;
        // The reload runs only when the delete call returned without raising.
        DeleteBalance(*line);
        BakiyeAlalim();
    });
}

void Tbakiyesiparisler::B2Click()
{
    Guarded([&] {
        const std::optional<TLine> line = FocusedLine();
        if (!line)
            return;
        // FocusedLine left the cursor on the focused line, so these fields belong to that line.
        TClientDataSet &ds = *Fbakiyesepet;
        const QString aciklama = ds.FieldByName(u"ACIKLAMA").AsString();
        const QString finishkod = ds.FieldByName(u"FINISHKOD").AsString();
        const QString marka = ds.FieldByName(u"MARKA").AsString();
        const QString model = ds.FieldByName(u"MODEL").AsString();
        const double teslimedilen = ds.FieldByName(u"TESLIMEDILEN").AsFloat();
        const double eldeki = ds.FieldByName(u"ELDEKI").AsFloat();
        // Unlike the delete question, Yes is the default here.
        if (ShowMessageDialog(QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"), mtConfirmation,
                              {mbYes, mbNo}, mbYes) != mrYes)
            return;
        // The locale's decimal separator is read once and used for all four quantity texts.
        const QString decimal = CurrentLocaleSymbols().Decimal;
        Tbakiyedegistir d(this);
        d.barkod->setText(line->Barkod);
        d.adi->setText(aciklama);
        d.finishkod->setText(finishkod);
        d.marka->setText(marka);
        d.model->setText(model);
        d.alinansiparis->setText(GeneralFloatText(line->Miktar, decimal));
        d.teslimedilen->setText(GeneralFloatText(teslimedilen, decimal));
        d.elimizde->setText(GeneralFloatText(eldeki, decimal));
        d.eskibakiye->setText(GeneralFloatText(line->Kalan, decimal));
        // For customer type 0 the stock in hand is hidden, but its "Elimizde:" caption stays.
        if (bilgi->MusteriTipi() == 0)
            d.elimizde->hide();
        if (d.exec() != QDialog::Accepted)
            return;
        // The whole number from the dialog goes to the server as a double.
        ChangeBalance(*line, d.AdetValue());
        BakiyeAlalim();
        // The success message appears only after both the change and the reload have returned.
        ShowMessageDialog(QStringLiteral("Bakiye Değiştirildi !"), mtInformation, {mbOK}, mbOK);
    });
}

void Tbakiyesiparisler::F1Click()
{
    Guarded([&] {
        const std::optional<TLine> line = FocusedLine();
        if (!line)
            return;
        TClientDataSet &ds = *Fbakiyesepet;
        // Only the first discount rate, INDIRIMORANI1, is offered for editing.
        const double oran = ds.FieldByName(u"INDIRIMORANI1").AsFloat();
        const double fiyat = ds.FieldByName(u"BIRIMFIYAT").AsFloat();
        Tfiyatdegistir d(this);
        d._fiyat->SetValue(fiyat);
        d._iskonto->SetValue(oran);
        if (d.exec() != QDialog::Accepted)
            return;
        ChangePrice(*line, d._fiyat->Value(), d._iskonto->Value());
        BakiyeAlalim();
        // The information box: caption "Bilgi", the information icon and an OK button.
        ShowMessageDialog(QStringLiteral("Fiyat Değiştirildi !"), mtInformation, {mbOK}, mbOK);
    });
}

void Tbakiyesiparisler::Button2Click()
{
    // A failed export is shown in the error box.
    Guarded([&] { cxGridDBTableView1->SaveToExcel(); });
}
