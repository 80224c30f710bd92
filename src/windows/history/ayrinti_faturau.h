#pragma once
// Tayrinti_fatura ("Evrak Ayrıntısı"): the lines of one invoice with the header and the totals the
// server sends. The main window fills fatura and alt, then calls EnIyile and shows it modally.
#include "history/ayrinti_ortak.h"

class QLabel;

class Tayrinti_fatura : public TAyrintiPencere {
    Q_OBJECT
public:
    explicit Tayrinti_fatura(QWidget *owner);

    TClientDataSetPtr fatura;   // the lines (shown)
    TClientDataSetPtr alt;      // the totals, one row

    // Best fit of the columns, then the header and the totals.
    void EnIyile();
    void FillHeaderAndTotals();

    QPushButton *Kapat = nullptr;
    QPushButton *Button2 = nullptr;
    QLabel *_tarih = nullptr;
    QLabel *_evrakcinsi = nullptr;
    QLabel *_saticiadi = nullptr;
    QLabel *_evrakno = nullptr;
    QLabel *_vadegun = nullptr;
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;
};
