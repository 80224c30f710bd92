#pragma once
// "Bakiye Değiştir": shows one open order line and asks for its new open quantity. The balances
// window fills the value labels, shows the dialog modally and reads AdetValue() after OK; the
// dialog itself does not talk to the server.
//
// "Değiştir" and Enter in the quantity box close the dialog with OK only when the box holds a
// whole number from 1 to 1000; otherwise they do nothing. "Vazgeç", Escape and the title bar
// cancel.
#include "quantityspinbox.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;

class Tbakiyedegistir : public QDialog {
    Q_OBJECT
public:
    explicit Tbakiyedegistir(QWidget *AOwner);

    static constexpr int MinAdet = 1;
    static constexpr int MaxAdet = 1000;

    // The quantity the box holds, when its text is a whole number from 1 to 1000.
    std::optional<int> EnteredAdet() const;
    // What the opener reads after OK: the entered quantity, 1 when the text is no such number.
    int AdetValue() const;

    // Value labels, written by the opener.
    QLabel *barkod = nullptr;
    QLabel *adi = nullptr;
    QLabel *finishkod = nullptr;
    QLabel *marka = nullptr;
    QLabel *model = nullptr;
    QLabel *alinansiparis = nullptr;
    QLabel *teslimedilen = nullptr;
    QLabel *elimizde = nullptr;
    QLabel *eskibakiye = nullptr;
    QLabel *elimizdeCaption = nullptr;   // "Elimizde:", stays when the value label is hidden
    TQuantitySpinBox *adet = nullptr;    // "Yeni bakiye:", keeps what was typed
    QPushButton *Button1 = nullptr;      // "Değiştir"
    QPushButton *Button2 = nullptr;      // "Vazgeç"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Button1Click();
    void Button2Click();
    bool adetKeyDown(int key);
};
