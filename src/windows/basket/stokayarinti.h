#pragma once
// Tstokayarinti ("Sepete Ekle"): the modal dialog in which the user sets the quantity of one stock
// before it goes into the basket, or changes a basket line. The caller fills it (pictures, texts,
// VAT rate, price, discounts, optionally the quantity and the editing rights), shows it with
// exec() and, on mrOk, reads back Quantity(), birimfiyat->Value() and edindirim1..4->Value().
// The dialog does no server work; it only recomputes its amounts:
//
//   gross = price x quantity; each discount above 0 in turn takes its percentage off what is left;
//   indtutar = gross - rest (not rounded); net = Round2(rest); unit = Round2(net / quantity);
//   kdvdahiltutar = Round2((1 + kdvoran / 100) x unit); geneltutar = Round2(kdvdahiltutar x quantity).
//
// It recomputes when shown, on every change of the quantity and on every key release in one of
// the eight amount boxes. F4 in an amount box takes the VAT (1.2) out of the price, only while the
// price box is writable. OK (the button, or Enter in the quantity box) is taken only when the
// quantity box holds a whole number from 1 to 10000 (plain or grouped: "1.000"); otherwise
// nothing happens, and the box shows itself refused. The amounts are always those of the number
// the box shows, also of one OK refuses (12000, 2,5); a text that is no number counts as 1.
#include "quantityspinbox.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TAsyncResim;
class TCurrencyEdit;
class TImage;

class Tstokayarinti : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinQuantity = 1;
    static constexpr int kMaxQuantity = 10000;
    // The largest unit price a representative can type (seven digits before the decimal point).
    static constexpr double kMaxPrice = 9999999.99;

    // The plain constructor: stokno stays 0.
    explicit Tstokayarinti(QWidget *AOwner);
    // Ac: as above, with the stock number whose web picture the dialog shows.
    Tstokayarinti(QWidget *AOwner, int _stokno);

    int stokno = 0;
    double kdvoran = 0;   // VAT rate in percent (20 for 20 %)

    // The discount amount of a line and its rounded net and unit amounts (see above). Discounts
    // of 0 or below are skipped; a quantity of 0 gives unit 0.
    struct TDiscountResult {
        double discount = 0;
        double net = 0;
        double unit = 0;
    };
    static TDiscountResult ComputeDiscounts(double gross, double quantity, double d1, double d2, double d3,
                                            double d4);

    void Recalculate();
    // The four discounts add up to more than 1.
    bool HasDiscounts() const;
    // The price without VAT: birimfiyat / 1.2, kept unrounded.
    void PriceWithoutVat();
    // The quantity as the recalculation counts it: the number the box shows, else 1.
    double CalcQuantity() const;
    // The quantity box's text is a whole number from 1 to 10000 (the only quantities OK takes).
    bool QuantityValid() const;
    // The confirmed quantity (meaningful after mrOk).
    int Quantity() const;
    // The web picture's address for stokno.
    QString PictureUrl() const;

    // ---- header
    QLabel *barkod = nullptr;
    QLabel *adi = nullptr;
    QLabel *finishkod = nullptr;
    QLabel *marka = nullptr;
    QLabel *model = nullptr;
    // ---- pictures: the server's picture, and the web picture drawn over it
    TImage *Image1 = nullptr;
    TAsyncResim *AsyncResim1 = nullptr;
    // ---- discounts (hidden unless the caller shows them)
    QWidget *GridPanel2 = nullptr;
    TCurrencyEdit *edindirim1 = nullptr;
    TCurrencyEdit *edindirim2 = nullptr;
    TCurrencyEdit *edindirim3 = nullptr;
    TCurrencyEdit *edindirim4 = nullptr;
    // ---- amounts
    QWidget *GridPanel1 = nullptr;
    TQuantitySpinBox *adet = nullptr;
    QLabel *Label2 = nullptr;        // "Fiyat:"
    TCurrencyEdit *birimfiyat = nullptr;
    QLabel *indirimoran = nullptr;   // "İndirim:"
    TCurrencyEdit *indtutar = nullptr;
    TCurrencyEdit *kdvdahiltutar = nullptr;
    TCurrencyEdit *geneltutar = nullptr;
    QPushButton *ParcaliTus1 = nullptr;   // "Sipariş ekle"
    QPushButton *ParcaliTus2 = nullptr;   // "Vazgeç"

    // Makes the price and the four discounts writable (or read-only again).
    void SetAmountsWritable(bool writable);

public slots:
    // mrCancel, as the close box and Escape give.
    void reject() override;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void FormShow();
    // Widens the amount boxes to the largest amount the dialog can compute from the price it may
    // hold at the highest quantity, and the discount boxes to a full percentage.
    void FitAmountBoxes();
    void ParcaliTus1Click();
    void ParcaliTus2Click();
    // The "no picture" drawing shows while neither picture has come and none is on its way.
    void ShowNoPicture();

    QList<TCurrencyEdit *> FAmountEdits;
    QWidget *FNoPicture = nullptr;
};
