#pragma once
// "Fiyat Değiştir": asks for a new unit price and discount rate and previews the net price and
// the price with 20 % VAT. The balances window sets the two values, shows the dialog modally and
// reads them after OK; the dialog itself does not talk to the server.
//
// The price is never below 0; the discount rate stays within 0 and 100.
#include <QDialog>

class QLabel;
class QPushButton;
class TCurrencyEdit;

class Tfiyatdegistir : public QDialog {
    Q_OBJECT
public:
    explicit Tfiyatdegistir(QWidget *AOwner);

    // The display format of both edits.
    static QString AmountFormat();   // ",0.00 TL;-,0.00 TL"

    TCurrencyEdit *_fiyat = nullptr;     // "Fiyat:"
    TCurrencyEdit *_iskonto = nullptr;   // "İndirim Oranı %:"
    QLabel *LBLNET = nullptr;            // "Net Fiyat:" preview
    QLabel *LABELKDV = nullptr;          // "KDV Dahil Fiyat:" preview
    QPushButton *Button1 = nullptr;      // "Değiştir", OK
    QPushButton *Button2 = nullptr;      // "Vazgeç", Cancel

    // Recomputes the two preview labels from the edits.
    void UpdatePreview();
};
