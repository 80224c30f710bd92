/*
 * Builds and runs the add-to-basket dialog for one stock: a header with the stock's codes, its
 * pictures, and a quantity box with price, discount and total boxes. The amount boxes stay
 * read-only unless SetAmountsWritable opens the price and the discounts. Each quantity change, and
 * each key release in an amount box, runs Recalculate, which derives the discount, the
 * VAT-inclusive unit price and the line total from the price, the four discounts and kdvoran.
 * Before each showing the boxes are widened for the largest amount they can hold, and on the show
 * FormShow refreshes the amounts and starts the web picture. "Sipariş ekle" or Enter closes with
 * mrOk only while the quantity box holds an accepted value; Vazgeç, Escape and closing give
 * mrCancel.
 */
#include "basket/stokayarinti.h"

#include "asyncresimu.h"
#include "currencyedit.h"
#include "dsutils.h"
#include "imagecontrol.h"
#include "tolvarconfig.h"
#include "uiservices.h"
#include "windowplacement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// The main Return key and the keypad's Enter both count.
bool IsEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

QFont BigFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(20);
    return f;
}

// Drawn under both pictures while neither has one (and the web picture is no longer coming): a
// framed landscape, struck through, over the words "Resim yok".
class TNoPicture final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The frame is at most 140 px wide with a height of 3/4 of its width, and it is centred
    // together with the caption 10 px below it. In a 662 px wide widget w is 140 and h is 105;
    // narrower widgets shrink the frame to their width less 20.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(150, 156, 165);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(16);
        font.setBold(true);
        const QFontMetrics fm(font);
        const int w = std::min(140, width() - 20), h = w * 3 / 4;
        const int top = (height() - h - 10 - fm.height()) / 2;
        const QRectF frame((width() - w) / 2.0, top, w, h);
        p.setPen(QPen(ink, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 8, 8);
        // A hill and a sun inside the frame.
        QPainterPath hill;
        hill.moveTo(frame.left() + w * 0.12, frame.bottom() - h * 0.18);
        hill.lineTo(frame.left() + w * 0.40, frame.top() + h * 0.42);
        hill.lineTo(frame.left() + w * 0.58, frame.top() + h * 0.62);
        hill.lineTo(frame.left() + w * 0.70, frame.top() + h * 0.52);
        hill.lineTo(frame.right() - w * 0.12, frame.bottom() - h * 0.18);
        hill.closeSubpath();
        p.drawPath(hill);
        p.drawEllipse(QPointF(frame.right() - w * 0.26, frame.top() + h * 0.28), w * 0.07, w * 0.07);
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
        // The strike runs from the frame's lower left corner to its upper right, 6 px inside each
        // corner.
        p.drawLine(frame.bottomLeft() + QPointF(6, -6), frame.topRight() + QPointF(-6, 6));
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRect(0, int(frame.bottom()) + 10, width(), fm.height()), Qt::AlignCenter, QStringLiteral("Resim yok"));
    }
};

QFont BoldFont(const QFont &base)
{
    QFont f(base);
    f.setBold(true);
    return f;
}

// The width an amount box needs to show text whole: the text plus the box's frame, padding and
// Qt's own margin inside an edit box.
int BoxWidthFor(const QLineEdit *edit, const QString &text)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    // The 400 px width is only a sample to measure against: what counts is how much wider the full
    // rect is than its contents rect.
    option.rect = QRect(0, 0, 400, edit->sizeHint().height());
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    const int chrome = option.rect.width() - contents.width() + margins.left() + margins.right() + 2 * 2;
    return edit->fontMetrics().horizontalAdvance(text) + chrome + 2;
}

QLabel *Caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
}

Tstokayarinti::Tstokayarinti(QWidget *AOwner) : QDialog(AOwner)
{
    CentreWhenShown(this, TCentreOn::Screen);
    Build();
}

Tstokayarinti::Tstokayarinti(QWidget *AOwner, int _stokno) : Tstokayarinti(AOwner)
{
    // stokno is set after Build; it is read only when FormShow builds the picture's address.
    stokno = _stokno;
}

void Tstokayarinti::Build()
{
    setWindowTitle(QStringLiteral("Sepete Ekle"));
    resize(662, 631);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header: the stock's codes.
    auto *header = new QWidget(this);
    header->setFixedHeight(97);
    auto *hg = new QGridLayout(header);
    hg->setContentsMargins(8, 4, 8, 4);
    hg->setVerticalSpacing(0);
    const QStringList captions{QStringLiteral("Barkod:"), QStringLiteral("Açıklama:"), QStringLiteral("Finish Kod:"),
                               QStringLiteral("Marka:"), QStringLiteral("Model:")};
    // Pointers to the members let one loop create the five value labels in caption order.
    QLabel **values[] = {&barkod, &adi, &finishkod, &marka, &model};
    for (int i = 0; i < 5; ++i) {
        auto *caption = Caption(captions[i], header);
        caption->setFont(BoldFont(caption->font()));
        hg->addWidget(caption, i, 0);
        *values[i] = new QLabel(header);
        hg->addWidget(*values[i], i, 1);
    }
    hg->setColumnStretch(1, 1);
    root->addWidget(header);

    // Pictures: the web picture lies over the server's picture and covers it once it has come.
    auto *pictures = new QWidget(this);
    auto *stack = new QStackedLayout(pictures);
    // StackAll shows every layer at once. FNoPicture is added first, so it lies lowest, and making
    // AsyncResim1 current raises it to the top.
    stack->setStackingMode(QStackedLayout::StackAll);
    Image1 = new TImage(pictures);
    Image1->SetCenter(true);
    Image1->SetProportional(true);
    AsyncResim1 = new TAsyncResim(pictures);
    FNoPicture = new TNoPicture(pictures);
    FNoPicture->setObjectName(QStringLiteral("ResimYok"));
    stack->addWidget(FNoPicture);
    stack->addWidget(Image1);
    stack->addWidget(AsyncResim1);
    stack->setCurrentWidget(AsyncResim1);
    root->addWidget(pictures, 1);
    // A change to either picture, or the end of the web transfer, decides again whether the
    // placeholder shows.
    for (TImage *picture : {Image1, static_cast<TImage *>(AsyncResim1)})
        connect(picture, &TImage::Changed, this, &Tstokayarinti::ShowNoPicture);
    connect(AsyncResim1, &TAsyncResim::Finished, this, &Tstokayarinti::ShowNoPicture);

    // Bottom: discounts, amounts, buttons.
    // Five rows of 20 px boxes share the panel's fixed 207 px: the panel and its two grids keep
    // their margins and row spacing small so that every box gets its full height.
    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(207);
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(6, 4, 6, 4);
    const auto tightGrid = [](QGridLayout *grid) {
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(3);
    };

    // Each amount box starts read-only, is filtered by eventFilter and is listed in FAmountEdits,
    // which is how the filter tells these boxes apart from the other widgets it watches.
    auto amountEdit = [this](QWidget *parent) {
        auto *edit = new TCurrencyEdit(parent);
        edit->setFont(BigFont());
        edit->setReadOnly(true);
        edit->installEventFilter(this);
        FAmountEdits << edit;
        return edit;
    };

    GridPanel2 = new QWidget(bottom);
    auto *g2 = new QGridLayout(GridPanel2);
    tightGrid(g2);
    TCurrencyEdit **discounts[] = {&edindirim1, &edindirim2, &edindirim3, &edindirim4};
    const QStringList discountCaptions{QStringLiteral("İsk"), QStringLiteral("İsk2"), QStringLiteral("İsk3"),
                                       QStringLiteral("İsk4")};
    for (int i = 0; i < 4; ++i) {
        g2->addWidget(Caption(discountCaptions[i], GridPanel2), i, 0);
        *discounts[i] = amountEdit(GridPanel2);
        g2->addWidget(*discounts[i], i, 1);
    }
    GridPanel2->hide();
    // The percentages need little room; the amounts take the rest.
    GridPanel2->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    bl->addWidget(GridPanel2);

    GridPanel1 = new QWidget(bottom);
    auto *g1 = new QGridLayout(GridPanel1);
    tightGrid(g1);
    adet = new TQuantitySpinBox(GridPanel1);
    adet->setRange(kMinQuantity, kMaxQuantity);
    adet->setValue(1);
    adet->setFont(BigFont());
    adet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    adet->installEventFilter(this);
    g1->addWidget(Caption(QStringLiteral("Adet:"), GridPanel1), 0, 0);
    g1->addWidget(adet, 0, 1);
    Label2 = Caption(QStringLiteral("Fiyat:"), GridPanel1);
    birimfiyat = amountEdit(GridPanel1);
    birimfiyat->SetRange(0, kMaxPrice);   // bounds what the amount boxes must be able to show
    g1->addWidget(Label2, 1, 0);
    g1->addWidget(birimfiyat, 1, 1);
    indirimoran = Caption(QStringLiteral("İndirim:"), GridPanel1);
    indtutar = amountEdit(GridPanel1);
    g1->addWidget(indirimoran, 2, 0);
    g1->addWidget(indtutar, 2, 1);
    kdvdahiltutar = amountEdit(GridPanel1);
    g1->addWidget(Caption(QStringLiteral("KDV Dahil:"), GridPanel1), 3, 0);
    g1->addWidget(kdvdahiltutar, 3, 1);
    geneltutar = amountEdit(GridPanel1);
    g1->addWidget(Caption(QStringLiteral("Tutar:"), GridPanel1), 4, 0);
    g1->addWidget(geneltutar, 4, 1);
    g1->setColumnStretch(1, 1);
    bl->addWidget(GridPanel1, 1);

    // A click leaves the focus where it was, so that the quantity box keeps what was typed and
    // OK judges exactly that text; Tab still reaches the buttons and Enter presses them.
    auto *buttons = new QVBoxLayout;
    ParcaliTus1 = new QPushButton(QStringLiteral("Sipariş ekle"), bottom);
    ParcaliTus1->setFixedSize(133, 81);
    ParcaliTus2 = new QPushButton(QStringLiteral("Vazgeç"), bottom);
    ParcaliTus2->setFixedSize(133, 65);
    for (QPushButton *b : {ParcaliTus1, ParcaliTus2}) {
        b->setFont(BoldFont(b->font()));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    bl->addLayout(buttons);
    root->addWidget(bottom);

    connect(ParcaliTus1, &QPushButton::clicked, this, &Tstokayarinti::ParcaliTus1Click);
    connect(ParcaliTus2, &QPushButton::clicked, this, &Tstokayarinti::ParcaliTus2Click);
    // Every change of the quantity counts: by the spin buttons (the box's own signal) and every
    // typed text, also one the box does not take as a value ("0", its editor's signal).
    connect(adet, &QSpinBox::textChanged, this, &Tstokayarinti::Recalculate);
    connect(adet->findChild<QLineEdit *>(), &QLineEdit::textChanged, this, &Tstokayarinti::Recalculate);
    // Tab runs from the quantity to "Sipariş ekle", then to Vazgeç.
    setTabOrder(adet, ParcaliTus1);
    setTabOrder(ParcaliTus1, ParcaliTus2);
}

void Tstokayarinti::FitAmountBoxes()
{
    // A read-only price is fixed, so only its own size counts; a writable price may be typed up to
    // kMaxPrice.
    const double price = birimfiyat->isReadOnly() ? std::abs(birimfiyat->Value()) : kMaxPrice;
    // The largest amount is the VAT-inclusive unit price times kMaxQuantity, rounded as
    // Recalculate rounds, or the price itself if that is larger. With a price of 10.00 and kdvoran
    // 20 it is 12.00 times kMaxQuantity.
    const double largest = std::max(price, Round2(Round2((std::abs(kdvoran) / 100 + 1) * price) * kMaxQuantity));
    for (TCurrencyEdit *e : {birimfiyat, indtutar, kdvdahiltutar, geneltutar})
        e->setMinimumWidth(BoxWidthFor(e, FormatFloat(e->DisplayFormat(), -largest)));
    for (TCurrencyEdit *e : {edindirim1, edindirim2, edindirim3, edindirim4})
        e->setFixedWidth(BoxWidthFor(e, FormatFloat(e->DisplayFormat(), -100.0)));
}

void Tstokayarinti::SetAmountsWritable(bool writable)
{
    // Only the price and the four discounts open; the derived amounts stay read-only.
    for (TCurrencyEdit *e : {birimfiyat, edindirim1, edindirim2, edindirim3, edindirim4})
        e->setReadOnly(!writable);
}

Tstokayarinti::TDiscountResult Tstokayarinti::ComputeDiscounts(double gross, double quantity, double d1, double d2,
                                                                double d3, double d4)
{
    // Each positive discount applies to what the earlier ones left, and zero or negative
    // percentages are skipped. Gross 100 with 10 and 5 gives 90, then 85.50, so the discount is
    // 14.50 and net 85.50; with quantity 2 the unit is 42.75.
    double h = gross;
    for (double d : {d1, d2, d3, d4})
        if (d > 0)
            h = h - h * d / 100;
    TDiscountResult r;
    r.discount = gross - h;
    r.net = Round2(h);
    // A zero quantity gives a unit of 0 instead of a division by zero.
    r.unit = quantity == 0 ? 0.0 : Round2(r.net / quantity);
    return r;
}

double Tstokayarinti::CalcQuantity() const
{
    // With no number typed the box's minimum is used, so the amounts stay defined while the box is
    // empty or half edited.
    return adet->TypedNumber().value_or(adet->minimum());
}

bool Tstokayarinti::QuantityValid() const
{
    // Valid means Accepted has a value; ParcaliTus1Click closes only then.
    return adet->Accepted().has_value();
}

int Tstokayarinti::Quantity() const
{
    // 0 when no value is accepted.
    return adet->Accepted().value_or(0);
}

void Tstokayarinti::Recalculate()
{
    // kdvoran is a percentage: 18 gives the factor 1.18.
    const double r = kdvoran / 100 + 1;
    const double q = CalcQuantity();
    const double gross = birimfiyat->Value() * q;
    const TDiscountResult d = ComputeDiscounts(gross, q, edindirim1->Value(), edindirim2->Value(),
                                               edindirim3->Value(), edindirim4->Value());
    indtutar->SetValue(d.discount);
    kdvdahiltutar->SetValue(Round2(r * d.unit));
    // The total is the rounded VAT-inclusive unit times the quantity. Price 10.00, quantity 3, no
    // discount and kdvoran 18 give a unit of 11.80 and a total of 35.40.
    geneltutar->SetValue(Round2(kdvdahiltutar->Value() * CalcQuantity()));
}

bool Tstokayarinti::HasDiscounts() const
{
    // The discount row shows only when the four percentages add up to more than 1.
    return edindirim1->Value() + edindirim2->Value() + edindirim3->Value() + edindirim4->Value() > 1;
}

void Tstokayarinti::PriceWithoutVat()
{
    // Divides by a fixed 1.2, whatever kdvoran holds: 120.00 becomes 100.00, and each further call
    // divides again.
    birimfiyat->SetValue(birimfiyat->Value() / 1.2);
}

QString Tstokayarinti::PictureUrl() const
{
    // The stock number ends the address, so stokno must be set before the dialog is shown.
    return WebUrl() + QStringLiteral("resimgoster.ashx?id=") + QString::number(stokno);
}

void Tstokayarinti::FormShow()
{
    const bool discounts = HasDiscounts();
    indirimoran->setVisible(discounts);
    indtutar->setVisible(discounts);
    Recalculate();
    // ShowNoPicture runs after SetUrl so that the placeholder reflects the new transfer.
    AsyncResim1->SetUrl(PictureUrl());
    ShowNoPicture();
}

void Tstokayarinti::ShowNoPicture()
{
    // The placeholder shows only when neither picture has one and no web transfer is running.
    FNoPicture->setVisible(!Image1->HasPicture() && !AsyncResim1->HasPicture() && !AsyncResim1->IsLoading());
}

void Tstokayarinti::setVisible(bool visible)
{
    // Before the window is placed: the boxes' widths decide its size.
    if (visible && !isVisible())
        FitAmountBoxes();
    // A closed window loads nothing more: its web picture's transfer ends with it.
    if (!visible)
        AsyncResim1->SetUrl(QString());
    QDialog::setVisible(visible);
}

void Tstokayarinti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window.
    // Only the application's own show refreshes the amounts and the pictures.
    if (event->spontaneous())
        return;
    FormShow();
    adet->setFocus();
    // With the quantity selected, the first key typed replaces it.
    adet->selectAll();
}

void Tstokayarinti::ParcaliTus1Click()
{
    // A quantity that is not accepted leaves the dialog open, with no message.
    if (QuantityValid())
        done(mrOk);
}

void Tstokayarinti::ParcaliTus2Click()
{
    done(mrCancel);
}

void Tstokayarinti::reject()
{
    // Escape and the close button give mrCancel, the same result as Vazgeç, instead of QDialog's
    // Rejected.
    done(mrCancel);
}

void Tstokayarinti::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the button that has the focus and nothing else (there is no default button).
    if (IsEnter(event)) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tstokayarinti::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == adet && event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent *>(event))) {
        // Enter in the quantity box acts as "Sipariş ekle".
        ParcaliTus1Click();
        return true;
    }
    auto *edit = qobject_cast<TCurrencyEdit *>(watched);
    if (!edit || !FAmountEdits.contains(edit))
        return QDialog::eventFilter(watched, event);
    // Enter in the price box is eaten, so it reaches neither the box nor the dialog.
    if (event->type() == QEvent::KeyPress && edit == birimfiyat && IsEnter(static_cast<QKeyEvent *>(event)))
        return true;
    // Each key release in any amount box recalculates, so typed prices and discounts show in the
    // totals at once. F4 is honoured in any of these boxes.
    if (event->type() == QEvent::KeyRelease) {
        const bool f4 = static_cast<QKeyEvent *>(event)->key() == Qt::Key_F4;
        // A read-only price is the one the server gave; F4 must not change it.
        if (f4 && !birimfiyat->isReadOnly())
            PriceWithoutVat();
        Recalculate();
        // Only F4's release is consumed; other releases go on to the box.
        return f4;
    }
    return QDialog::eventFilter(watched, event);
}
