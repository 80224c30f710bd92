/*
 * Builds a fixed-size dialog that shows a stock's details and counts as empty read-only value
 * labels and takes a new balance in a quantity box. The constructor lays out two group boxes of
 * caption/value rows, the quantity box and the two buttons. Button1 and Enter in the box accept
 * only when the typed text is a whole number from MinAdet to MaxAdet; otherwise the dialog stays
 * open. Button2 rejects, and AdetValue gives the entered number, or 1 when the entry is not valid.
 */
#include "bakiyedegistir.h"

#include "dialogparts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Adds a caption and a value label on the grid's next row. The value label shows plain, wrapping
// text and carries the given object name. When captionOut is given, it receives the caption label.
QLabel *AddRow(QGridLayout *grid, QWidget *parent, const QString &caption, const QString &name,
               QLabel **captionOut = nullptr)
{
    const int row = grid->rowCount();
    auto *c = new QLabel(caption, parent);
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *v = new QLabel(parent);
    v->setObjectName(name);
    v->setTextFormat(Qt::PlainText);
    v->setWordWrap(true);
    grid->addWidget(c, row, 0);
    grid->addWidget(v, row, 1);
    if (captionOut)
        *captionOut = c;
    return v;
}
} // namespace

Tbakiyedegistir::Tbakiyedegistir(QWidget *AOwner) : QDialog(AOwner)
{
    SetUpToolDialog(this, QStringLiteral("bakiyedegistir"), QStringLiteral("Bakiye Değiştir"));
    setFixedSize(545, 320);

    auto *layout = new QVBoxLayout(this);

    auto *upper = new QGroupBox(this);
    auto *ug = new QGridLayout(upper);
    // The value column takes all the spare width, and the captions keep their natural size.
    ug->setColumnStretch(1, 1);
    barkod = AddRow(ug, upper, QStringLiteral("Barkod:"), QStringLiteral("barkod"));
    adi = AddRow(ug, upper, QStringLiteral("Açıklama:"), QStringLiteral("adi"));
    finishkod = AddRow(ug, upper, QStringLiteral("Finish Kod:"), QStringLiteral("finishkod"));
    marka = AddRow(ug, upper, QStringLiteral("Marka:"), QStringLiteral("marka"));
    model = AddRow(ug, upper, QStringLiteral("Model:"), QStringLiteral("model"));
    layout->addWidget(upper);

    auto *lower = new QGroupBox(this);
    auto *lg = new QGridLayout(lower);
    lg->setColumnStretch(1, 1);
    alinansiparis = AddRow(lg, lower, QStringLiteral("Alınan sipariş:"), QStringLiteral("alinansiparis"));
    teslimedilen = AddRow(lg, lower, QStringLiteral("Teslim Edilen:"), QStringLiteral("teslimedilen"));
    // This is the only row whose caption label is kept, in elimizdeCaption.
    elimizde = AddRow(lg, lower, QStringLiteral("Elimizde:"), QStringLiteral("elimizde"), &elimizdeCaption);
    eskibakiye = AddRow(lg, lower, QStringLiteral("Eski bakiye:"), QStringLiteral("eskibakiye"));
    // The "Yeni bakiye" row goes below the four label rows, on the next free row as AddRow finds
    // it.
    const int row = lg->rowCount();
    auto *yeni = new QLabel(QStringLiteral("Yeni bakiye:"), lower);
    yeni->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    adet = new TQuantitySpinBox(lower);
    adet->setObjectName(QStringLiteral("adet"));
    adet->setRange(MinAdet, MaxAdet);
    adet->setValue(1);
    adet->setFont(TahomaPx(20));
    // The dialog watches the box's key presses, so adetKeyDown sees Enter before the box does.
    adet->installEventFilter(this);
    lg->addWidget(yeni, row, 0);
    lg->addWidget(adet, row, 1);
    layout->addWidget(lower, 1);

    layout->addLayout(ChangeButtons(this, Button1, Button2));
    // A click leaves the focus in the quantity box.
    Button1->setFocusPolicy(Qt::TabFocus);
    Button2->setFocusPolicy(Qt::TabFocus);
    connect(Button1, &QPushButton::clicked, this, &Tbakiyedegistir::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tbakiyedegistir::Button2Click);

    adet->setFocus();
}

// Parses the box's typed text, trimmed, instead of a stored value. Empty or non-numeric text fails
// toInt, and a number outside MinAdet to MaxAdet is refused, so both give nullopt.
std::optional<int> Tbakiyedegistir::EnteredAdet() const
{
    bool ok = false;
    const int n = adet->cleanText().trimmed().toInt(&ok);
    if (!ok || n < MinAdet || n > MaxAdet)
        return std::nullopt;
    return n;
}

int Tbakiyedegistir::AdetValue() const
{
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

// Returns whether the key is used up. Return and Enter are always used up and accept only a valid
// entry, while any other key gives false and reaches the box.
bool Tbakiyedegistir::adetKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (EnteredAdet())
        accept();
    return true;   // Enter is swallowed either way
}

// A used-up key press returns true, so the box never gets it. Other events go to QDialog's
// filtering.
bool Tbakiyedegistir::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == adet && event->type() == QEvent::KeyPress &&
        adetKeyDown(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}
