#pragma once
// "Sipariş Hareketleri": the order lines of the chosen customer, either of one stock or of every
// stock, with the Excel export of the list. Opened modally by the stock list ("Siparişleri
// Göster") and by the previous orders ("Tüm Siparişler").
#include "clientdataset.h"

#include <QDialog>

class QPushButton;
class TGridView;
class TSQLConnection;
class TSonucBilgisi;

class Ttumsiparisler : public QDialog {
    Q_OBJECT
public:
    explicit Ttumsiparisler(QWidget *AOwner);
    ~Ttumsiparisler() override;

    // The whole command: a window over owner with the order lines of sbilgi's customer for
    // stokno (0: every stock), loaded on a clone of bagc and shown modally. The customer type of
    // sbilgi shapes the columns. A failed load shows the error box and opens no window.
    static void ShowOrderLines(QWidget *owner, const TSQLConnection &bagc, TSonucBilgisi *sbilgi, int stokno);

    // The record whose CARINO names the customer (lent, not owned).
    TSonucBilgisi *bilgi = nullptr;
    // The stock whose lines are shown; 0 asks for the lines of every stock.
    int stokno = 0;
    // The connection of the load (lent, not owned; opened and closed around the call).
    TSQLConnection *bagim = nullptr;

    // The customer type's columns: types 1 and 2 see "Eldeki", type 3 neither sees nor may
    // choose "Durum".
    void ApplyCustomerType(int musteriTipi);
    // Loads the order lines into the list. Raises when the server cannot be reached or fails.
    void Getir();
    // Places the window 50 pixels from the screen's top left corner, its width the screen's less
    // 100, its height the screen's less 150.
    void Goster();
    // "Excel Kaydet": the list, every row, to the file the user chooses.
    void Button2Click();

    const TClientDataSetPtr &bakiyesepet() const { return Fbakiyesepet; }

    TGridView *cxGridDBTableView1 = nullptr;   // the list (grid cxGrid1)
    QPushButton *Button1 = nullptr;            // "Kapat"
    QPushButton *Button2 = nullptr;            // "Excel Kaydet"

private:
    TClientDataSetPtr Fbakiyesepet;
};
