/*
 * Builds and fills the order detail dialog. The grid's columns carry integer weights (Tag), which
 * FitColumns uses each time the grid resizes. The bottom row holds, in order, the order-info
 * labels, two read-only memos, the totals block and the button column. SepetHesapla binds sepet,
 * sums its lines into the totals labels, and then calls ShowFooter. ShowFooter copies the texts
 * from asagi into the labels and memos and resizes the dialog.
 */
#include "history/ayrinti_siparisu.h"

#include "baglantiu.h"
#include "common/dialogparts.h"
#include "dsutils.h"
#include "gridview.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The third argument of each column is its Tag weight. Columns with weight 0 add nothing to
// FitColumns' sum. The key lambda makes a caption-less column that is both Hidden and NotOffered.
QVector<TGridColumn> OrderLineColumns()
{
    auto col = [](const char *field, const char *caption, int tag) {
        return TGridColumn(field, QString::fromUtf8(caption), tag);
    };
    auto hidden = [](const char *field, const char *caption, int tag) {
        return TGridColumn(field, QString::fromUtf8(caption), tag).Hidden();
    };
    auto key = [](const char *field, int tag) { return TGridColumn(field, QString(), tag).Hidden().NotOffered(); };
    return {col("VERILISTARIHI", "Sipariş Tarihi", 1),
            key("SIRANO", 0),
            hidden("SIPARISNO", "Sipariş No", 0),
            key("CARINO", 0),
            hidden("TARIH", "Tarih", 1),
            key("AKTAR", 0),
            key("STOKNO", 0),
            col("BARKOD", "Barkod", 2),
            col("FINISHKOD", "FinishKod", 2),
            col("OEMNO", "OEMNo", 2),
            col("STOKADI", "Stok Açıklama", 3),
            col("MIKTAR", "Miktar", 1),
            col("BIRIMFIYAT", "Birim Fiyat", 1),
            col("TUTAR", "Tutar", 1),
            col("INDIRIMYAZI", "İn.Oranı%", 2).Center(),
            hidden("INDIRIMORANI1", "İn.Oranı%", 1),
            hidden("INDIRIMORANI2", "", 1),
            hidden("INDIRIMORANI3", "", 1),
            hidden("INDIRIMORANI4", "", 1),
            hidden("INDIRIMTUTAR", "İndirim Tutar", 1).NotOffered(),
            col("NETBIRIMFIYAT", "Net Fiyat", 1),
            col("KDV", "", 1),
            col("VERGITUTARI", "Vergi Tutarı", 1),
            col("NETTUTAR", "Net Tutar", 1),
            hidden("KUR", "Kur", 1),
            key("KURTL", 1),
            key("VERENIDNO", 1),
            key("TESLIMID", 1),
            key("KARGOID", 1),
            key("IDNO", 1),
            key("VERENSIRANO", 1),
            hidden("SAAT", "Saat", 1),
            hidden("ACIKLAMA", "Açıklama", 1),
            col("VEREN", "Veren", 1),
            hidden("CARIKOD", "Cari Kod", 1).NotOffered(),
            hidden("CARIADI", "Cari Adı", 1).NotOffered(),
            hidden("OEM1", "", 1),
            hidden("OEM2", "", 1),
            hidden("OEM3", "", 1),
            hidden("OEM4", "", 1),
            hidden("DIGERADI", "", 1),
            hidden("DPKOD", "", 1),
            hidden("PKOD", "", 1),
            key("STOK_STOKNO", 1),
            key("URETICIKODU", 1),
            hidden("MARKA", "Marka", 1),
            hidden("MODEL", "Model", 1),
            hidden("ANAGRUP", "Ana Grup", 1),
            hidden("OZELKOD", "Özel Kod", 1),
            key("TESLIM", 0),
            key("KARGO", 0),
            col("TESLIMEDILEN", "Teslim Edilen", 1),
            col("KALAN", "Kalan Bakiye", 1)};
}

}  // namespace

// asagi is created here, so ShowFooter has an object to read even if it is never replaced.
Tayrinti_siparis::Tayrinti_siparis(QWidget *owner)
    : TAyrintiPencere(owner, QStringLiteral("Sipariş Ayrıntısı")), asagi(std::make_unique<TSiparisDipAyrinti>())
{
    setObjectName(QStringLiteral("ayrinti_siparis"));
    cxGrid2->SetColumns(OrderLineColumns());
    TGridStyle style = cxGrid2->Style();
    // The header uses the same Tahoma 13 px font as the cells, but bold.
    style.Font = QFont(QStringLiteral("Tahoma"));
    style.Font.setPixelSize(13);
    style.HeaderFont = style.Font;
    style.HeaderFont.setBold(true);
    cxGrid2->SetStyle(style);
    cxGrid2->SetFooterSummaries({{TSummaryKind::Count, QStringLiteral("VERILISTARIHI")},
                                 {TSummaryKind::Sum, QStringLiteral("MIKTAR")},
                                 {TSummaryKind::Sum, QStringLiteral("KALAN")}});
    // The proportional widths are recomputed on every grid resize, not only once.
    connect(cxGrid2, &TGridView::Resized, this, &Tayrinti_siparis::FitColumns);

    FBottom->addWidget(OrderInfoBlock(this, _sipdurun, _teslimcinsi, _kargocinsi, _kargo, _veren), 2);

    // Each memo sits in a captioned group box, is read-only, and joins FBottom with stretch 2
    // beside the other blocks.
    auto memo = [this](const QString &caption, const QString &name) {
        auto *box = new QGroupBox(caption, this);
        auto *m = new QPlainTextEdit(box);
        m->setObjectName(name);
        m->setReadOnly(true);
        (new QVBoxLayout(box))->addWidget(m);
        FBottom->addWidget(box, 2);
        return m;
    };
    _sizin = memo(QStringLiteral("Mesajınız:"), QStringLiteral("_sizin"));
    _bizim = memo(QStringLiteral("Siparişi Alanın Notu:"), QStringLiteral("_bizim"));

    FBottom->addWidget(TotalsBlock(this, aratoplaml, indiriml, nettutarl, vergil, geneltoplaml), 2);

    Button2 = ExcelButton;
    // Added last, so the Kapat/Excel column sits at the right end of the bottom row.
    Button1 = AddButtonColumn(QStringLiteral("Button1"));
}

// The destructor is defined here because TSiparisDipAyrinti is only forward-declared in the
// header, and unique_ptr needs the complete type where it is destroyed.
Tayrinti_siparis::~Tayrinti_siparis() = default;

void Tayrinti_siparis::SepetHesapla()
{
    ShowData(sepet);
    double gross = 0, discount = 0;
    // A null or empty sepet leaves gross and discount at 0, so every total shows zero.
    if (sepet && sepet->RecordCount() > 0) {
        // The column indices are looked up once, and each row is then read by index.
        const int tutar = sepet->FieldByName(u"TUTAR").Index();
        const int indirim = sepet->FieldByName(u"INDIRIMTUTAR").Index();
        for (int row = 0; row < sepet->RecordCount(); ++row) {
            // Each running sum is passed through Round2 after every row, not only once at the end.
            gross = Round2(gross + sepet->GetDouble(row, tutar));
            discount = Round2(discount + sepet->GetDouble(row, indirim));
        }
    }
    const double net = Round2(gross - discount);
    // A fixed 20 % rate, whatever the lines' own VAT says.
    const double vat = Round2(net * 1.2) - net;
    const double general = Round2(net + vat);
    aratoplaml->setText(FormatFloat(FloatDisplayFormat, gross));
    indiriml->setText(FormatFloat(FloatDisplayFormat, discount));
    vergil->setText(FormatFloat(FloatDisplayFormat, vat));
    nettutarl->setText(FormatFloat(FloatDisplayFormat, net));
    // The general total uses its own format string rather than FloatDisplayFormat.
    geneltoplaml->setText(FormatFloat(QStringLiteral("#,###,##00.00"), general));
    ShowFooter();
}

void Tayrinti_siparis::ShowFooter()
{
    _sipdurun->setText(asagi->Durumu());
    _teslimcinsi->setText(asagi->TeslimCinsi());
    _kargocinsi->setText(asagi->KargoCinsi());
    _kargo->setText(asagi->Kargo());
    _veren->setText(asagi->Veren());
    // setPlainText replaces any earlier text, so a second call does not stack old messages.
    _sizin->setPlainText(asagi->SizinMesaj());
    _bizim->setPlainText(asagi->BizimMesaj());
    const QString note = asagi->SaticiNotu();
    // A note of blanks (or control characters) only adds nothing; a note is shown as it came.
    auto isTrimmed = [](QChar c) { return c.unicode() <= u' '; };
    qsizetype first = 0, last = note.size();
    while (first < last && isTrimmed(note[first]))
        ++first;
    while (last > first && isTrimmed(note[last - 1]))
        --last;
    if (first < last) {
        _bizim->appendPlainText(QStringLiteral("----------------------"));
        _bizim->appendPlainText(QStringLiteral("Satıcı Notu:"));
        // The note is appended untrimmed, as it came.
        _bizim->appendPlainText(note);
    }
    PlaceOnScreen(100, 150);
}

// For example, with VERILISTARIHI (1), BARKOD (2) and STOKADI (3) visible, the sum is 6.
void Tayrinti_siparis::FitColumns()
{
    const QVector<int> visible = cxGrid2->VisibleColumns();
    int sum = 0;
    for (int c : visible)
        sum += cxGrid2->Column(c).Tag;
    if (sum <= 0)
        return;   // no weighted column shown: the widths stay
    // BeginUpdate and EndUpdate wrap the width change, so it is applied as one update.
    cxGrid2->BeginUpdate();
    cxGrid2->ApplyProportionalWidths();
    cxGrid2->EndUpdate();
}
