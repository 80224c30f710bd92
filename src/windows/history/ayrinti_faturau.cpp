/*
 * Builds and fills the invoice detail dialog on top of the shared detail frame. The constructor
 * sets the line columns and footer summaries on the grid, then adds three parts to the bottom row,
 * left to right: the document-info block, the totals block and the button column. EnIyile binds
 * fatura to the grid and best-fits the columns before FillHeaderAndTotals runs.
 * FillHeaderAndTotals reads the totals from alt and the header fields from fatura, sizes the
 * dialog to the screen, and then reapplies the float display formats. The labels it writes are
 * created by the constructor, so it must run after construction.
 */
#include "history/ayrinti_faturau.h"

#include "common/dialogparts.h"
#include "dsutils.h"
#include "gridview.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order of the list is the grid's column order: 17 shown columns, then 14 built Hidden, then
// the rest built Hidden and NotOffered. The header labels read SATICIADI, STOKHAR_VADE and others
// straight from the dataset, so hiding these columns does not empty those labels.
QVector<TGridColumn> InvoiceColumns()
{
    // fromUtf8 decodes the source literals, so captions with Turkish letters such as "Açıklama"
    // display correctly.
    auto col = [](const char *field, const char *caption) { return TGridColumn(field, QString::fromUtf8(caption)); };
    auto offered = [](const char *field, const char *caption) {
        return TGridColumn(field, QString::fromUtf8(caption)).Hidden();
    };
    // The empty default caption lets key fields such as IDNO be listed by their field name alone.
    auto hidden = [](const char *field, const char *caption = "") {
        return TGridColumn(field, QString::fromUtf8(caption)).Hidden().NotOffered();
    };
    return {col("OEMNO", "Oem No"),
            col("STOKADI", "Açıklama"),
            col("FINISHKOD", "Finish Kod"),
            col("MARKA", "Marka"),
            col("MODEL", "Model"),
            col("ANAGRUP", "Ana Grup"),
            col("BIRIM", "Birim"),
            col("STOKHAR_MIKTAR", "Miktar"),
            col("STOKHAR_TLBIRIMFIYATI", "Birim Fiyat"),
            col("STOKHAR_TLTUTAR", "Tutar"),
            col("STOKHAR_INDIRIM1", "%İnd1 "),
            col("STOKHAR_INDIRIM2", "%İnd2"),
            col("KDV", "Kdv"),
            col("STOKHAR_TOPLAMINDIRIM", "İndirim Tutarı"),
            col("STOKHAR_TOPLAMMASRAF", "Masraf Toplamı"),
            col("STOKHAR_NETTLBIRIMFIYATI", "Net Birim Fiyat"),
            col("STOKHAR_NETTLTUTAR", "Net Tutar"),
            offered("OZELKOD", "Özel Kod"),
            offered("BARKOD", "Barkod"),
            offered("STOKHAR_HAREKETTARIHI", "Tarih"),
            offered("STOKHAR_HAREKETTIPI2", "Türü"),
            offered("EVRAKNO", "Evrak No"),
            offered("STOKHAR_TLVERGI", "Vergi"),
            offered("IRSALIYEEVRAKNO", "İrsaliye No"),
            offered("STOKHAR_IRSTARIHI", "İrsaliye Tarihi"),
            offered("SATIRACIKLMASI", "Açıklama"),
            offered("STOKHAR_SAAT", "Saat"),
            offered("STOKHAR_VADE", "Vade(Gün)"),
            offered("SIPARISEVRAKNO", "Sipariş EvrakNo"),
            offered("SIPARISTARIHI", "Sipariş Tarihi"),
            offered("IRSALIYETIP2", "İrsaliye Tipi"),
            hidden("STOKHAR_INDIRIM3", "%İnd3"),
            hidden("STOKHAR_INDIRIM4", "%İnd4"),
            hidden("STOKHAR_INDIRIM5", "%İnd5"),
            hidden("STOKHAR_INDIRIM6", "%İnd6"),
            hidden("STOKHAR_INDIRIM7", "%İnd7"),
            hidden("STOKHAR_INDIRIM8", "%İnd8"),
            hidden("STOKHAR_DOVIZBIRIMFIYATI", "Döviz Birim Fiyat"),
            hidden("STOKHAR_DOVIZVERGI", "Döviz Vergi"),
            hidden("STOKHAR_DOVIZTUTAR", "Döviz Tutar"),
            hidden("STOKHAR_PARTI", "Parti"),
            hidden("STOKHAR_BEDEN", "Beden"),
            hidden("STOKHAR_RENK", "Renk"),
            hidden("STOKHAR_MASRAF1", "%Masraf1"),
            hidden("STOKHAR_MASRAF2", "%Masraf2"),
            hidden("STOKHAR_DOVIZTOPLAMINDIRIM", "Döviz İndirim Tutar"),
            hidden("STOKHAR_DOVIZTOPLAMMASRAF", "Döviz Masraf Tutarı"),
            hidden("STOKHAR_NETDOVIZBIRIMFIYATI", "Net Döviz Birim Fiyat"),
            hidden("STOKHAR_NETDOVIZTUTAR", "Net Döviz Tutar"),
            hidden("STOKHAR_KURTL", "KurTL"),
            hidden("SIPARISTIPI"),
            hidden("IRSALIYETIPINO"),
            hidden("STOKCARIKOD"),
            hidden("SUBE_NO"),
            hidden("STOKHAR_CARINO"),
            hidden("KUR_KURSIMGE"),
            hidden("SATICIADI", "Satıcısı"),
            hidden("URETICIKODU"),
            hidden("DPKOD"),
            hidden("ENADI"),
            hidden("PKOD"),
            hidden("BELGENO"),
            hidden("IDNO")};
}

}  // namespace

// The footer summaries and the label blocks are built here, once; later calls only fill them.
Tayrinti_fatura::Tayrinti_fatura(QWidget *owner) : TAyrintiPencere(owner, QStringLiteral("Evrak Ayrıntısı"))
{
    setObjectName(QStringLiteral("ayrinti_fatura"));
    cxGrid2->SetColumns(InvoiceColumns());
    cxGrid2->SetColumnAutoWidth(true);
    // The grid footer shows the line count over OEMNO and the summed quantity.
    cxGrid2->SetFooterSummaries(
        {{TSummaryKind::Count, QStringLiteral("OEMNO")}, {TSummaryKind::Sum, QStringLiteral("STOKHAR_MIKTAR")}});

    // Each entry gives a caption, an object name and the address of a label member, which
    // FooterBlock fills with the label it creates. FillHeaderAndTotals later writes to those
    // members.
    FBottom->addWidget(FooterBlock(this, QStringLiteral("Evrak Bilgileri"),
                                   {{QStringLiteral("Tarih:"), QStringLiteral("_tarih"), &_tarih},
                                    {QStringLiteral("Evrak Cinsi:"), QStringLiteral("_evrakcinsi"), &_evrakcinsi},
                                    {QStringLiteral("Temsilci:"), QStringLiteral("_saticiadi"), &_saticiadi},
                                    {QStringLiteral("Evrak No:"), QStringLiteral("_evrakno"), &_evrakno},
                                    {QStringLiteral("Vade (Gün):"), QStringLiteral("_vadegun"), &_vadegun}},
                                   false),
                       2);
    FBottom->addStretch(1);
    // TotalsBlock fills the five totals label pointers. They stay null until this line, so the
    // totals cannot be written before construction ends.
    FBottom->addWidget(TotalsBlock(this, aratoplaml, indiriml, nettutarl, vergil, geneltoplaml), 2);

    Button2 = ExcelButton;
    // The button column is added last, so it sits at the right end of FBottom, after the stretch.
    Kapat = AddButtonColumn(QStringLiteral("Kapat"));
}

void Tayrinti_fatura::EnIyile()
{
    // The grid is bound first, so BestFit measures real rows rather than an empty view.
    ShowData(fatura);
    cxGrid2->BestFit();
    FillHeaderAndTotals();
}

void Tayrinti_fatura::FillHeaderAndTotals()
{
    // Totals from the one row of alt; an invoice without it shows zeros.
    auto total = [this](const char *field) {
        // The check is repeated on every call. Each call moves alt to its first row before
        // reading.
        const bool has = alt && alt->RecordCount() > 0;
        if (has)
            alt->First();
        // With alt null or empty, every total label shows FormatFloat(FloatDisplayFormat, 0.0).
        return FormatFloat(FloatDisplayFormat, has ? alt->FieldByName(QString::fromLatin1(field)).AsFloat() : 0.0);
    };
    aratoplaml->setText(total("TOPLAM"));
    indiriml->setText(total("TOPLAMINDIRIM"));
    nettutarl->setText(total("MATRAH"));
    geneltoplaml->setText(total("KDVDAHIL"));
    vergil->setText(total("KDVTUTAR"));

    // The header from the last line copied (the server repeats it on every line).
    const bool hasLine = fatura && fatura->RecordCount() > 0;
    if (hasLine)
        fatura->Last();
    auto text = [this, hasLine](const char *field) {
        // With no lines, every header label is set to an empty string.
        return hasLine ? fatura->FieldByName(QString::fromLatin1(field)).DisplayText() : QString();
    };
    _tarih->setText(text("STOKHAR_HAREKETTARIHI"));
    _evrakcinsi->setText(text("STOKHAR_HAREKETTIPI2"));
    _saticiadi->setText(text("SATICIADI"));
    _evrakno->setText(text("EVRAKNO"));
    _vadegun->setText(text("STOKHAR_VADE"));
    // For example, on a 1920×1080 screen this resizes the dialog to 1840×930. The dialog is
    // centred on its owner when shown.
    PlaceOnScreen(80, 150);
    if (fatura) {
        SetFloatDisplayFormats(*fatura);
        cxGrid2->DataChanged();   // the amounts are shown, and measured, in their new format
    }
}
