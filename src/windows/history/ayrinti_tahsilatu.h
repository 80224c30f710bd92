#pragma once
// Tayrinti_tahsilat ("Evrak Ayrıntı"): the rows of one collection and, for a virtual-POS payment,
// "PDF Al", which fetches the receipt into the documents folder and opens it.
#include "history/ayrinti_ortak.h"

class TSQLConnection;

class Tayrinti_tahsilat : public TAyrintiPencere {
    Q_OBJECT
public:
    explicit Tayrinti_tahsilat(QWidget *owner);

    TClientDataSetPtr TAH;
    TSQLConnection *con = nullptr;   // lent by the main window for the receipt
    int sirano = 0;                  // the virtual-POS number; 0 when there is none

    void EnIyile();
    // The receipt's file: sanalposodeme<sirano>.pdf in the documents folder.
    QString ReceiptPath() const;
    // "PDF Al": a receipt whose size differs from the announced one, or any failure of the call,
    // leaves no file and opens nothing; an error opening con is raised.
    void belgeyazClick();

    QPushButton *Kapat = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *belgeyaz = nullptr;   // "PDF Al"

private:
    static constexpr int kOpeningHeight = 360;
    // Widens the window to show every shown column, within the screen.
    void FitToColumns();
};
