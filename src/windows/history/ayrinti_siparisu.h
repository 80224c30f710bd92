#pragma once
// Tayrinti_siparis ("Sipariş Ayrıntısı"): the lines of one order, their totals with a fixed 20 %
// VAT, and the order's footer (state, delivery, cargo, issuer, both messages, the seller's note).
// The main window fills sepet and asagi, then calls SepetHesapla and shows it modally.
#include "history/ayrinti_ortak.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class TSiparisDipAyrinti;

class Tayrinti_siparis : public TAyrintiPencere {
    Q_OBJECT
public:
    explicit Tayrinti_siparis(QWidget *owner);
    ~Tayrinti_siparis() override;

    TClientDataSetPtr sepet;
    std::unique_ptr<TSiparisDipAyrinti> asagi;

    // The totals of the lines, then the footer.
    void SepetHesapla();
    void ShowFooter();
    // Each visible column gets its weight (Tag) times the width unit; nothing without weights.
    void FitColumns();

    QPushButton *Button1 = nullptr;   // "Kapat"
    QPushButton *Button2 = nullptr;   // "Excel Kaydet"
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;
    QLabel *_sipdurun = nullptr;
    QLabel *_teslimcinsi = nullptr;
    QLabel *_kargocinsi = nullptr;
    QLabel *_kargo = nullptr;
    QLabel *_veren = nullptr;
    QPlainTextEdit *_sizin = nullptr;
    QPlainTextEdit *_bizim = nullptr;
};
