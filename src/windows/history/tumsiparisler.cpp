/*
 * A modal dialog listing a customer's order lines, for one stock or for all of them, with footer
 * totals and an Excel export. ShowOrderLines is the entry point: it clones the given connection,
 * builds the dialog on the stack, sets bilgi, stokno and bagim, applies the customer-type column
 * rules, loads the rows with Getir, and only then sizes the window with Goster and runs it
 * modally. Getir reads bilgi, stokno and bagim, so they must be set before it runs. If the load
 * fails, the error is shown and the window never opens.
 */
#include "history/tumsiparisler.h"

#include "baglantiu.h"
#include "common/customertype.h"
#include "common/dialogparts.h"
#include "common/servercall.h"
#include "dsutils.h"
#include "gridicons.h"
#include "gridview.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "uiservices.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Three tiers: shown columns, hidden ones the user may bring back through the column chooser, and
// ones never offered. Order in the list is the order in the grid.
QVector<TGridColumn> OrderLineColumns()
{
    auto col = [](const char *field, const QString &caption = {}) {
        return TGridColumn(QString::fromLatin1(field), caption);
    };
    auto hidden = [&](const char *field, const QString &caption = {}) { return col(field, caption).Hidden(); };
    auto never = [&](const char *field, const QString &caption = {}) {
        return col(field, caption).Hidden().NotOffered();
    };
    // The shown columns' widths are their shares of the window's width (fitted automatically).
    auto shown = [&](const char *field, const QString &caption, int width) { return col(field, caption).WithWidth(width); };
    return {
        // shown
        shown("VERILISTARIHI", QStringLiteral("Sipariş Tarihi"), 95),
        shown("BARKOD", QStringLiteral("Barkod"), 95),
        shown("FINISHKOD", QStringLiteral("FinishKod"), 85),
        shown("OEMNO", QStringLiteral("OEMNo"), 95),
        shown("STOKADI", QStringLiteral("Stok Açıklama"), 200).Wrap(),
        shown("MIKTAR", QStringLiteral("Miktar"), 60),
        shown("BIRIMFIYAT", QStringLiteral("Birim Fiyat"), 85),
        shown("TUTAR", QStringLiteral("Tutar"), 90),
        shown("INDIRIMORANI1", QStringLiteral("İn.Oranı%"), 65),
        shown("NETBIRIMFIYAT", QStringLiteral("Net Fiyat"), 85),
        shown("KDV", QString(), 45),
        shown("VERGITUTARI", QStringLiteral("Vergi Tutarı"), 85),
        shown("NETTUTAR", QStringLiteral("Net Tutar"), 90),
        shown("VEREN", QStringLiteral("Veren"), 90).Wrap(),
        shown("TESLIMEDILEN", QStringLiteral("Teslim Edilen"), 70),
        shown("KALAN", QStringLiteral("Kalan Bakiye"), 70),
        // the stock state as its picture only
        TGridColumn::Picture(QStringLiteral("DURUM"), QStringLiteral("Durum"), 1, GridIcons::DurumItems())
            .Center()
            .WithWidth(50),
        // offered in the column chooser
        hidden("TARIH", QStringLiteral("Tarih")),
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
        // identifiers and figures the list does not show
        never("SIRANO"),
        never("SIPARISNO", QStringLiteral("Sipariş No")),
        never("AKTAR"),
        never("STOKNO"),
        never("ILKFIYAT", QStringLiteral("İlk Fiyat")),
        never("INDIRIMORANI2"),
        never("INDIRIMORANI3"),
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
        never("ELDEKI", QStringLiteral("Eldeki")).WithWidth(70),
        never("ALINANSIPARIS"),
        never("VERILENSIPARIS"),
    };
}

} // namespace

Ttumsiparisler::Ttumsiparisler(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("tumsiparisler"));
    setWindowTitle(QStringLiteral("Sipariş Hareketleri"));
    setFont(TahomaPx(13, true));
    resize(1000, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without the constraint, the layout's minimum size could override the geometry Goster sets on
    // small screens.
    layout->setSizeConstraint(QLayout::SetNoConstraint);   // sized by Goster, also on small screens

    cxGridDBTableView1 = new TGridView(this);
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGrid1"));
    cxGridDBTableView1->SetColumns(OrderLineColumns());
    cxGridDBTableView1->SetRowHeight(40);
    cxGridDBTableView1->SetHeaderHeight(40);
    cxGridDBTableView1->SetIncrementalSearch(true);
    cxGridDBTableView1->SetFilterButtons(true);
    // Automatic widths stretch the columns to fill the window, which Goster later sizes to the
    // screen.
    cxGridDBTableView1->SetColumnAutoWidth(true);
    cxGridDBTableView1->SetFooterVisible(true);
    // The footer shows the row count under the date column and the totals of quantity and
    // remaining balance.
    cxGridDBTableView1->SetFooterSummaries({{TSummaryKind::Count, QStringLiteral("VERILISTARIHI")},
                                            {TSummaryKind::Sum, QStringLiteral("MIKTAR")},
                                            {TSummaryKind::Sum, QStringLiteral("KALAN")}});
    layout->addWidget(cxGridDBTableView1, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(bottom);
    row->addStretch(1);
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Kapat"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton *b : {Button2, Button1}) {
        // Neither button becomes the dialog's default, so Enter in the grid's search does not
        // press Kapat or start an export.
        b->setAutoDefault(false);
        b->setMinimumSize(120, 40);
        row->addWidget(b);
    }
    layout->addWidget(bottom);
    // Kapat simply rejects; the dialog has no result to return.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &Ttumsiparisler::Button2Click);
}

Ttumsiparisler::~Ttumsiparisler() = default;

void Ttumsiparisler::ShowOrderLines(QWidget *owner, const TSQLConnection &bagc, TSonucBilgisi *sbilgi, int stokno)
{
    // clone is declared before w, so it is destroyed after the dialog and bagim stays valid for
    // the dialog's whole life.
    std::unique_ptr<TSQLConnection> clone = bagc.CloneConnection();
    Ttumsiparisler w(owner);
    w.bilgi = sbilgi;
    w.stokno = stokno;
    w.bagim = clone.get();
    // The column rules are applied before Getir binds the rows, so the grid appears with its final
    // set of columns.
    w.ApplyCustomerType(sbilgi->MusteriTipi());
    try {
        w.Getir();
    } catch (...) {
        ShowException(std::current_exception());
        // A failed load shows the error and returns before Goster and exec, so no window opens.
        return;
    }
    w.Goster();
    w.exec();
}

void Ttumsiparisler::ApplyCustomerType(int musteriTipi)
{
    constexpr TColumnRule K = TColumnRule::Keep, S = TColumnRule::Show, H = TColumnRule::Hide;
    const QString view = cxGridDBTableView1->objectName();
    // Each rule lists one action per customer type, in type order: Keep leaves the column as
    // OrderLineColumns set it. For example, type 1 gets Show for ELDEKI, and type 3 gets Hide for
    // DURUM.
    const QList<TCustomerTypeColumnRule> rules = {
        {view, QString(), "ELDEKI", {K, S, S, K, K}},
        {view, QString(), "DURUM", {K, K, K, H, K}},
    };
    ApplyColumnRules(rules, musteriTipi, cxGridDBTableView1);
}

void Ttumsiparisler::Getir()
{
    // bilgi and bagim must already be set; ShowOrderLines does this before calling.
    const int carino = bilgi->CARINO();
    // One plain open, no retries: a failure reaches the opener.
    std::unique_ptr<TClientDataSet> table =
        CallServer(bagim, [&](TServerMethods1Client &p) { return p.TumSiparislerVer(carino, stokno); });
    // The float formats are set before the data set is shared with the grid, so its first paint
    // already uses them.
    SetFloatDisplayFormats(*table);
    Fbakiyesepet = TClientDataSetPtr(std::move(table));
    // The update bracket lets the grid lay out its columns once for the new rows.
    cxGridDBTableView1->BeginUpdate();
    cxGridDBTableView1->SetDataSet(Fbakiyesepet);
    cxGridDBTableView1->EndUpdate();
}

void Ttumsiparisler::Goster()
{
    // Example: on a 1920×1080 screen at the origin, the window spans 50,50 to 1870,980, which is
    // 1820 by 930.
    const QRect screen = this->screen()->geometry();
    setGeometry(screen.x() + 50, screen.y() + 50, screen.width() - 100, screen.height() - 150);
}

void Ttumsiparisler::Button2Click()
{
    cxGridDBTableView1->SaveToExcel();
}
