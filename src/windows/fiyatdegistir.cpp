/*
 * A price-change dialog: the user types a price and a discount percentage and, after each key
 * release, sees the net price and that price with a fixed 20 % VAT added. "Değiştir" accepts and
 * "Vazgeç" rejects. The entered values stay in the two edits for the caller to read after the
 * dialog closes.
 */
#include "fiyatdegistir.h"

#include "currencyedit.h"
#include "dsutils.h"
#include "windowfonts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr double kVatFactor = 1.2;   // the preview uses a fixed VAT rate of 20 %
}

QString Tfiyatdegistir::AmountFormat()
{
    return QStringLiteral(",0.00 TL;-,0.00 TL");
}

Tfiyatdegistir::Tfiyatdegistir(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fiyatdegistir"));
    setWindowTitle(QStringLiteral("Fiyat Değiştir"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(432, 246);
    setFont(TahomaPx(13, true));

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    auto caption = [&](const QString &text, int row) {
        auto *l = new QLabel(text, this);
        l->setFont(TahomaPx(20, true));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
    };
    caption(QStringLiteral("Fiyat:"), 0);
    _fiyat = new TCurrencyEdit(this);
    _fiyat->setObjectName(QStringLiteral("_fiyat"));
    _fiyat->SetDisplayFormat(AmountFormat());
    _fiyat->SetRange(0, 1e12);
    grid->addWidget(_fiyat, 0, 1);

    caption(QStringLiteral("İndirim Oranı %:"), 1);
    _iskonto = new TCurrencyEdit(this);
    _iskonto->setObjectName(QStringLiteral("_iskonto"));
    _iskonto->SetDisplayFormat(AmountFormat());
    // The discount is a percentage and is limited to 0–100.
    _iskonto->SetRange(0, 100);
    grid->addWidget(_iskonto, 1, 1);

    caption(QStringLiteral("Net Fiyat:"), 2);
    LBLNET = new QLabel(QStringLiteral("Net Fiyat:"), this);
    LBLNET->setObjectName(QStringLiteral("LBLNET"));
    grid->addWidget(LBLNET, 2, 1);

    caption(QStringLiteral("KDV Dahil Fiyat:"), 3);
    LABELKDV = new QLabel(QStringLiteral("Net Fiyat:"), this);
    LABELKDV->setObjectName(QStringLiteral("LABELKDV"));
    grid->addWidget(LABELKDV, 3, 1);
    // The labels show plain text, so formatted amounts are never read as markup; UpdatePreview
    // replaces their first text.
    for (QLabel *l : {LBLNET, LABELKDV}) {
        l->setFont(TahomaPx(20, true));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setTextFormat(Qt::PlainText);
    }
    layout->addLayout(grid, 1);

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Değiştir"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        // Neither button becomes the dialog's default, so Enter in an edit does not press one.
        b->setAutoDefault(false);
        b->setMinimumHeight(36);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(_fiyat, &TCurrencyEdit::KeyReleased, this, &Tfiyatdegistir::UpdatePreview);
    // The preview follows each key release in either edit.
    connect(_iskonto, &TCurrencyEdit::KeyReleased, this, &Tfiyatdegistir::UpdatePreview);
}

void Tfiyatdegistir::UpdatePreview()
{
    // An empty or unreadable edit counts as 0.
    const double price = _fiyat->ReadValue().value_or(0);
    const double rate = _iskonto->ReadValue().value_or(0);
    // Example: price 200 with rate 15 gives a net of 200 − 30 = 170 and a VAT-inclusive 170 × 1.2
    // = 204; a rate of 0 leaves net equal to price.
    const double net = rate > 0 ? price - price * rate / 100 : price;
    LBLNET->setText(FormatFloat(TotalDisplayFormat, net));
    LABELKDV->setText(FormatFloat(TotalDisplayFormat, net * kVatFactor));
}
