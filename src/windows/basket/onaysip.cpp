/*
 * Builds and runs the order confirmation dialog. Ac fills the header labels and fetches the
 * delivery kinds and cargo types on a cloned connection. Choosing a cargo type fetches its
 * carriers on the dialog's own connection into FKargo, which the combo mirrors behind a blank
 * first item, so combo item n is carrier row n-1. FKargoTuru remembers the cargo type whose
 * carriers the combo holds, so that a failed load can fall back to it. "Evet" checks the three
 * choices in order, copies their ids into td, kt and KN and accepts; server errors are shown in a
 * message and leave the dialog open.
 */
#include "basket/onaysip.h"

#include "baglantiu.h"
#include "common/selvora.h"
#include "common/servercall.h"
#include "errors.h"
#include "proxim.h"
#include "radiogroup.h"
#include "toolwindow.h"
#include "utils.h"
#include "windowplacement.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {


// Rebuilds a radio group from a server table, one button per row in row order, with column 1 as
// the caption and column 0 as the id. An empty table just empties the group. Rows with fewer than
// two columns throw after Clear and before any Add, so the group is left empty rather than half
// filled.
void FillByPosition(TRadioGroup *group, const TClientDataSet &table, const char *what)
{
    group->Clear();
    if (table.RecordCount() > 0 && table.ColumnCount() < 2)
        throw EDatabaseError(QStringLiteral("%1 listesi sunucudan beklenen biçimde gelmedi").arg(QString::fromUtf8(what)));
    for (int row = 0; row < table.RecordCount(); ++row)
        group->Add(table.GetString(row, 1), int(table.GetInt(row, 0)));
}

}  // namespace

TONAYSIP::TONAYSIP(QWidget *AOwner) : QDialog(AOwner)
{
    CentreWhenShown(this, TCentreOn::Owner);
    setObjectName(QStringLiteral("ONAYSIP"));
    setWindowTitle(QStringLiteral("Sipariş Onay"));
    SetToolWindowFrame(this);
    setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 13, false));
    setFixedSize(894, 526);

    auto *root = new QVBoxLayout(this);

    // Top row: delivery kinds, cargo types, carrier with its warning, message.
    auto *top = new QWidget(this);
    top->setFixedHeight(171);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    teslimbox = new TRadioGroup(QStringLiteral("Teslim Durumu"), top);
    teslimbox->setObjectName(QStringLiteral("teslimbox"));
    boxkargo = new TRadioGroup(QStringLiteral("Kargo Türleri"), top);
    boxkargo->setObjectName(QStringLiteral("boxkargo"));
    auto *kargoBox = new QGroupBox(QStringLiteral("Kargo"), top);
    auto *kargoLayout = new QVBoxLayout(kargoBox);
    kargocombo = new QComboBox(kargoBox);
    kargocombo->setObjectName(QStringLiteral("kargocombo"));
    kargocombo->setEditable(false);
    uyarikargo = new QLabel(kargoBox);
    uyarikargo->setObjectName(QStringLiteral("uyarikargo"));
    uyarikargo->setWordWrap(true);
    uyarikargo->setFixedSize(200, 90);
    uyarikargo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kargoLayout->addWidget(kargocombo);
    kargoLayout->addWidget(uyarikargo);
    kargoLayout->addStretch();
    auto *mesajBox = new QGroupBox(QStringLiteral("Mesaj"), top);
    auto *mesajLayout = new QVBoxLayout(mesajBox);
    aciklamagir = new QPlainTextEdit(mesajBox);
    aciklamagir->setObjectName(QStringLiteral("aciklamagir"));
    mesajLayout->addWidget(aciklamagir);
    // The stretch factors 2:2:2:3 give the message box the widest share of the top row.
    topRow->addWidget(teslimbox, 2);
    topRow->addWidget(boxkargo, 2);
    topRow->addWidget(kargoBox, 2);
    topRow->addWidget(mesajBox, 3);
    root->addWidget(top);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Courier New is monospaced, so the captions that Ac pads to one width line up their colons
    // here.
    Label2->setFont(selvora::PixelFont(QStringLiteral("Courier New"), 16, true));
    root->addWidget(Label2);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(selvora::PixelFont(QStringLiteral("Courier New"), 16, true));
    Label3->setStyleSheet(QStringLiteral("color: red;"));
    Label3->setWordWrap(true);
    root->addWidget(Label3);

    Label1 = new QLabel(QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 20, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    // Stretch 1: the question takes whatever height the other rows leave.
    root->addWidget(Label1, 1);

    auto *bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Evet"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(128, 75);
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Hayır"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedSize(128, 75);
    Button2->setAutoDefault(false);
    bottom->addWidget(Button1);
    bottom->addStretch();
    bottom->addWidget(Button2);
    root->addLayout(bottom);

    connect(boxkargo, &TRadioGroup::Clicked, this, [this] { boxkargoClick(); });
    // activated comes only from the user's choice, never from setCurrentIndex.
    connect(kargocombo, &QComboBox::activated, this, [this] { kargocomboChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Neither button is a default button (Enter in the lists must not send the order), so Enter
    // on the focused button is handled here; Space presses it already.
    Button1->installEventFilter(this);
    Button2->installEventFilter(this);
}

bool TONAYSIP::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Button1 || watched == Button2) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat is ignored so that holding Enter clicks once. The event is consumed, so it
        // never reaches the dialog's own Enter handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TONAYSIP::~TONAYSIP() = default;

std::unique_ptr<TONAYSIP> TONAYSIP::Ac(QWidget *AOwner, TSQLConnection *_c, const QString &mesaj,
                                       TSonucBilgisi *_sbilgi, const QString &_toplam)
{
    auto d = std::make_unique<TONAYSIP>(AOwner);
    d->sbilgi = _sbilgi;
    d->Label3->setText(mesaj);
    d->bagc = _c;
    d->toplam = _toplam;
    // _sbilgi is dereferenced here, so it must not be null.
    d->Label2->setText(QStringLiteral("Kullanıcı: ") + _sbilgi->ADI() + QLatin1Char('\n') +
                       QStringLiteral("Cari     : ") + _sbilgi->CariAdi() + QLatin1Char('\n') +
                       QStringLiteral("Tutar    : ") + _toplam);
    // LoadLists shows its errors itself and does not pass them on, so the dialog is returned even
    // when its lists are empty.
    d->LoadLists();
    return d;
}

void TONAYSIP::LoadLists()
{
    try {
        // The clone lives only for this call; it is released when the try block ends, also when an
        // error is thrown.
        std::unique_ptr<TSQLConnection> clone = bagc->CloneConnection();
        CallOnConnection(clone.get(), 1, [&](TServerMethods1Client &proxy) {
            // If the delivery kinds throw, the cargo types are never fetched and their list stays
            // empty.
            FillDeliveries(*proxy.TeslimVer());
            FillCargoKinds(*proxy.KargoVer());
        });
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TONAYSIP::FillDeliveries(const TClientDataSet &table)
{
    FillByPosition(teslimbox, table, "Teslim");
    // The second kind is the usual one; with a single kind that one.
    if (teslimbox->Count() >= 2)
        teslimbox->SetItemIndex(1);
    else if (teslimbox->Count() == 1)
        teslimbox->SetItemIndex(0);
}

void TONAYSIP::FillCargoKinds(const TClientDataSet &table)
{
    FillByPosition(boxkargo, table, "Kargo");
}

void TONAYSIP::boxkargoClick()
{
    // The old warning is cleared first; on a failed load the fallback below writes it back for the
    // carrier the combo still shows.
    uyarikargo->clear();
    const int chosen = boxkargo->ItemIndex();
    if (chosen < 0)
        return;
    bool loaded = false;
    try {
        // The server is asked by the type's id, not by its position in the group.
        loaded = LoadCarriers(boxkargo->ItemId(chosen));
    } catch (...) {
        ShowException(std::current_exception());
    }
    if (loaded) {
        FKargoTuru = chosen;
        return;
    }
    // The combo still holds the carriers of the type chosen before: that type is chosen again, so
    // that an order never goes out with a carrier of another cargo type.
    boxkargo->SetItemIndex(FKargoTuru);
    // Restores the warning cleared above, for whichever carrier the combo still shows.
    kargocomboChange();
}

bool TONAYSIP::LoadCarriers(int gn)
{
    std::unique_ptr<TClientDataSet> table;
    // false means the connection did not open; FKargo and the combo then stay as they were.
    if (!CallOnConnection(bagc, 1, [&](TServerMethods1Client &proxy) { table = proxy.KargolarVer(gn); }))
        return false;
    // A carrier is chosen by its name and sent by its number.
    RequireFields(*table, QStringLiteral("KargolarVer"), {u"SIRANO", u"ADI"});
    FillCarriers(std::move(table));
    return true;
}

void TONAYSIP::FillCarriers(std::unique_ptr<TClientDataSet> table)
{
    // Replacing FKargo frees the previous carriers' table.
    FKargo = std::move(table);
    kargocombo->clear();
    // The blank first item means no carrier counts as chosen until the user picks one.
    kargocombo->addItem(QStringLiteral(" "));
    // A table without ADI still gives one item per row, with empty captions, so rows and items
    // keep matching.
    const int adi = FKargo ? FKargo->ColumnIndex(u"ADI") : -1;
    for (int row = 0; FKargo && row < FKargo->RecordCount(); ++row)
        kargocombo->addItem(adi >= 0 ? FKargo->GetString(row, adi) : QString());
    // A count of 2 is exactly one carrier besides the blank. It is chosen here, and its warning is
    // shown by hand because setCurrentIndex does not emit activated.
    if (kargocombo->count() == 2) {
        kargocombo->setCurrentIndex(1);
        kargocomboChange();
    }
}

int TONAYSIP::CarrierRow(int comboIndex) const
{
    // Item 0 is the blank, so item n is row n-1. Item 3 is row 2 when there are at least three
    // carriers; item 0, item -1 (nothing current) and any item past the end give -1.
    const int row = comboIndex - 1;
    return FKargo && row >= 0 && row < FKargo->RecordCount() ? row : -1;
}

void TONAYSIP::kargocomboChange()
{
    // The item's number says which carrier it is: two carriers may share a name.
    const int row = CarrierRow(kargocombo->currentIndex());
    const int uyari = FKargo ? FKargo->ColumnIndex(u"UYARI") : -1;
    // No carrier chosen, or no UYARI column, leaves the warning empty.
    uyarikargo->setText(row >= 0 && uyari >= 0 ? FKargo->GetString(row, uyari) : QString());
}

void TONAYSIP::Button1Click()
{
    try {
        // The checks follow the screen's order. The first missing choice warns and keeps the
        // dialog open.
        if (teslimbox->ItemIndex() < 0) {
            ShowMessageDialog(QStringLiteral("Lütfen Teslim Durumu Seçiniz !"), mtWarning, {mbOK}, mbOK, 0);
            return;
        }
        if (boxkargo->ItemIndex() < 0) {
            ShowMessageDialog(QStringLiteral("Lütfen Kargo Türünü Seçiniz !"), mtWarning, {mbOK}, mbOK, 0);
            return;
        }
        const int row = CarrierRow(kargocombo->currentIndex());
        if (row < 0) {
            ShowMessageDialog(QStringLiteral("Lütfen Kargo  Seçiniz !"), mtWarning, {mbOK}, mbOK, 0);
            kargocombo->setFocus();
            return;
        }
        TClientDataSet &k = *FKargo;
        // SetRecNo counts from 1, so row 2 is record 3; FieldByName then reads that record's
        // SIRANO.
        k.SetRecNo(row + 1);
        KN = k.FieldByName(u"SIRANO").AsInteger();
        td = teslimbox->ItemId(teslimbox->ItemIndex());
        kt = boxkargo->ItemId(boxkargo->ItemIndex());
        // td, kt and KN are written only on this path, just before the dialog closes with
        // Accepted.
        accept();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

QString TONAYSIP::Aciklama() const
{
    QString text = aciklamagir->toPlainText();
    // QPlainTextEdit separates lines with LF, and each LF becomes CR LF, so "a\nb" turns into
    // "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}
