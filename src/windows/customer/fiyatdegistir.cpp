/*
 * Builds a modal price-change dialog with a price edit, a discount-rate edit and two preview
 * labels. UpdatePreview recomputes both labels each time a key is released in either edit. The
 * caller reads the two edits after exec; the OK and Cancel buttons map straight to accept and
 * reject.
 */
#include "customer/fiyatdegistir.h"

#include "common/dialogparts.h"
#include "currencyedit.h"
#include "dsutils.h"
#include "windowplacement.h"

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
    CentreWhenShown(this, TCentreOn::Owner);
    SetUpToolDialog(this, QStringLiteral("fiyatdegistir"), QStringLiteral("Fiyat Değiştir"));
    resize(432, 246);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    auto caption = [&](const QString &text, int row) {
        auto *l = new QLabel(text, this);
        l->setFont(TahomaPx(20, true));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
    };
    // Each amount edit gets the same display format, a lower bound of 0 and its own upper bound,
    // and refreshes the preview on key release.
    auto amount = [&](const QString &text, const char *name, int row, double maxValue) {
        caption(text, row);
        auto *e = new TCurrencyEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDisplayFormat(AmountFormat());
        e->SetRange(0, maxValue);
        grid->addWidget(e, row, 1);
        // The labels change only after a key release in either edit, so values set from code
        // appear in the preview only once the user types.
        connect(e, &TCurrencyEdit::KeyReleased, this, &Tfiyatdegistir::UpdatePreview);
        return e;
    };
    _fiyat = amount(QStringLiteral("Fiyat:"), "_fiyat", 0, 1e12);
    _iskonto = amount(QStringLiteral("İndirim Oranı %:"), "_iskonto", 1, 100);

    caption(QStringLiteral("Net Fiyat:"), 2);
    LBLNET = new QLabel(QStringLiteral("Net Fiyat:"), this);
    LBLNET->setObjectName(QStringLiteral("LBLNET"));
    grid->addWidget(LBLNET, 2, 1);

    caption(QStringLiteral("KDV Dahil Fiyat:"), 3);
    LABELKDV = new QLabel(QStringLiteral("Net Fiyat:"), this);
    LABELKDV->setObjectName(QStringLiteral("LABELKDV"));
    grid->addWidget(LABELKDV, 3, 1);
    // Plain text keeps a formatted amount from ever being read as rich text.
    for (QLabel *l : {LBLNET, LABELKDV}) {
        l->setFont(TahomaPx(20, true));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setTextFormat(Qt::PlainText);
    }
    layout->addLayout(grid, 1);

    layout->addLayout(ChangeButtons(this, Button1, Button2));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfiyatdegistir::UpdatePreview()
{
    const double price = _fiyat->Value();
    const double rate = _iskonto->Value();
    // A rate of 0 leaves the price as it is. For example, price 250 and rate 10 give 250 - 250 *
    // 10 / 100 = 225.
    const double net = rate > 0 ? price - price * rate / 100 : price;
    LBLNET->setText(FormatFloat(TotalDisplayFormat, net));
    // Continuing the example, 225 * 1.2 = 270 is shown as the VAT-inclusive price.
    LABELKDV->setText(FormatFloat(TotalDisplayFormat, net * kVatFactor));
}
