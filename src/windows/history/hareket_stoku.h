#pragma once
// "Stok Hareketleri": the sales documents of one stock for the chosen customer, as the server
// sends them. Opened modally by the stock list.
#include "clientdataset.h"

#include <QDialog>
#include <memory>

class QPushButton;
class QScreen;
class TGridView;
class TSQLConnection;
class TSonucBilgisi;

class Thareket_stok : public QDialog {
    Q_OBJECT
public:
    // The window over AOwner with the movements of data.
    Thareket_stok(QWidget *AOwner, std::unique_ptr<TClientDataSet> data);
    ~Thareket_stok() override;

    // The whole command: the movements of stock stokno for sbilgi's customer, fetched on a clone
    // of bagc, shown modally. A connection that cannot be opened ends the command after the
    // opening attempts' messages; a failing call shows the error box and opens no window.
    static void ShowStockMovements(QWidget *owner, const TSQLConnection &bagc, const TSonucBilgisi &sbilgi,
                                   int stokno);

    const TClientDataSetPtr &har() const { return Fhar; }

    TGridView *cxGrid1DBTableView1 = nullptr;   // the list (grid cxGrid1)
    QPushButton *Button1 = nullptr;             // "Kapat"

private:
    // Sizes the window for its columns within the screen.
    void FitToColumns(const QScreen *screen);

    TClientDataSetPtr Fhar;
};
