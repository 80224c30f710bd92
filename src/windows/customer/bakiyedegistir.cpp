/*
 * Builds the "Bakiye Değiştir" dialog: an upper group of five caption and value rows for the
 * line's identity, a lower group with the four quantities in two columns and the quantity box on
 * the row under them, and the two buttons. The opener writes the public value labels after
 * construction, and the dialog itself only reads its quantity box. OK comes from Button1Click or
 * from Enter caught in eventFilter. Both go through EnteredAdet, so a quantity the box does not
 * accept keeps the dialog open.
 */
#include "customer/bakiyedegistir.h"

#include "common/dialogparts.h"
#include "windowplacement.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A caption label and its value label at row, column (a pair takes two grid columns); the next row
// when row is -1.
QLabel *AddRow(QGridLayout *grid, QWidget *parent, const QString &caption, const QString &name,
               QLabel **captionOut = nullptr, int row = -1, int column = 0)
{
    // rowCount() grows with each row added, so successive calls with row -1 stack the rows one
    // under another.
    if (row < 0)
        row = grid->rowCount();
    auto *c = new QLabel(caption, parent);
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *v = new QLabel(parent);
    v->setObjectName(name);
    // Plain text, so a value from the data is shown as typed and never read as rich text; word
    // wrap lets a long text break onto more lines inside the fixed-size dialog.
    v->setTextFormat(Qt::PlainText);
    v->setWordWrap(true);
    grid->addWidget(c, row, column);
    grid->addWidget(v, row, column + 1);
    // Only the "Elimizde" row asks for its caption, so the opener can hide the value label on its
    // own.
    if (captionOut)
        *captionOut = c;
    return v;
}

// Compact margins: ten rows, the quantity box and the buttons fit the dialog's 545 x 320.
void Tighten(QGridLayout *grid)
{
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
}
} // namespace

Tbakiyedegistir::Tbakiyedegistir(QWidget *AOwner) : QDialog(AOwner)
{
    CentreWhenShown(this, TCentreOn::Owner);
    SetUpToolDialog(this, QStringLiteral("bakiyedegistir"), QStringLiteral("Bakiye Değiştir"));
    setFixedSize(545, 320);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);

    auto *upper = new QGroupBox(this);
    auto *ug = new QGridLayout(upper);
    Tighten(ug);
    // Column 1 holds the values; stretching only that column keeps the captions at their natural
    // width.
    ug->setColumnStretch(1, 1);
    barkod = AddRow(ug, upper, QStringLiteral("Barkod:"), QStringLiteral("barkod"));
    adi = AddRow(ug, upper, QStringLiteral("Açıklama:"), QStringLiteral("adi"));
    finishkod = AddRow(ug, upper, QStringLiteral("Finish Kod:"), QStringLiteral("finishkod"));
    marka = AddRow(ug, upper, QStringLiteral("Marka:"), QStringLiteral("marka"));
    model = AddRow(ug, upper, QStringLiteral("Model:"), QStringLiteral("model"));
    layout->addWidget(upper);

    // The four quantities in two columns, the new balance under them.
    auto *lower = new QGroupBox(this);
    auto *lg = new QGridLayout(lower);
    Tighten(lg);
    lg->setColumnStretch(1, 1);
    // Columns 1 and 3 are the value columns of the two pairs, so both halves share the spare width
    // equally.
    lg->setColumnStretch(3, 1);
    alinansiparis = AddRow(lg, lower, QStringLiteral("Alınan sipariş:"), QStringLiteral("alinansiparis"), nullptr, 0, 0);
    teslimedilen = AddRow(lg, lower, QStringLiteral("Teslim Edilen:"), QStringLiteral("teslimedilen"), nullptr, 0, 2);
    elimizde = AddRow(lg, lower, QStringLiteral("Elimizde:"), QStringLiteral("elimizde"), &elimizdeCaption, 1, 0);
    eskibakiye = AddRow(lg, lower, QStringLiteral("Eski bakiye:"), QStringLiteral("eskibakiye"), nullptr, 1, 2);
    // Row 2 lies under the quantity pairs on rows 0 and 1.
    const int row = 2;
    auto *yeni = new QLabel(QStringLiteral("Yeni bakiye:"), lower);
    yeni->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    adet = new TQuantitySpinBox(lower);
    adet->setObjectName(QStringLiteral("adet"));
    // The box starts at 1, inside the 1 to 1000 range that EnteredAdet accepts.
    adet->setRange(MinAdet, MaxAdet);
    adet->setValue(1);
    adet->setFont(TahomaPx(20));
    // The filter sees the box's key presses before the box does; that is where Enter becomes OK.
    adet->installEventFilter(this);
    lg->addWidget(yeni, row, 0);
    // The box spans columns 1 to 3, the width of both value columns.
    lg->addWidget(adet, row, 1, 1, 3);
    layout->addWidget(lower, 1);

    layout->addLayout(ChangeButtons(this, Button1, Button2));
    // A click leaves the focus in the quantity box.
    Button1->setFocusPolicy(Qt::TabFocus);
    Button2->setFocusPolicy(Qt::TabFocus);
    connect(Button1, &QPushButton::clicked, this, &Tbakiyedegistir::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tbakiyedegistir::Button2Click);

    // Focus starts in the quantity box, so the user can type the new balance and press Enter at
    // once.
    adet->setFocus();
}

std::optional<int> Tbakiyedegistir::EnteredAdet() const
{
    return adet->Accepted();
}

int Tbakiyedegistir::AdetValue() const
{
    // The fallback 1 only covers an unreadable text; OK is only reached after EnteredAdet has
    // accepted the text, so after OK the opener gets the typed number.
    return EnteredAdet().value_or(1);
}

void Tbakiyedegistir::Button1Click()
{
    // A quantity the box cannot hold (empty, 0, beyond 1000) is refused: the dialog stays open.
    if (EnteredAdet())
        accept();
}

void Tbakiyedegistir::Button2Click()
{
    reject();
}

bool Tbakiyedegistir::adetKeyDown(int key)
{
    // Other keys return false, so the box handles them as usual.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (EnteredAdet())
        accept();
    return true;   // Enter is swallowed either way
}

bool Tbakiyedegistir::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the quantity box are checked. Returning true keeps Enter from reaching
    // the box and from reaching the dialog's own Enter handling.
    if (watched == adet && event->type() == QEvent::KeyPress &&
        adetKeyDown(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}
