#pragma once
// The order confirmation dialog "Sipariş Onay": who orders for which customer and the order total,
// the customer's overdue-balance warning, and the choices the order needs: the delivery kind, the
// cargo type, the carrier (the carriers depend on the cargo type, each may carry a warning) and a
// message to the distributor. "Evet" checks the choices and closes with OK; the caller then reads
// td, kt, KN and Aciklama() and sends the order.
//
//   std::unique_ptr<TONAYSIP> d = TONAYSIP::Ac(this, bagc.get(), warning, sbilgi.get(), total);
//   if (d->exec() == QDialog::Accepted) SendOrder(d->KN, d->kt, d->td, d->Aciklama());
//
// Everything runs on the user-interface thread; the lists are fetched synchronously.
#include "clientdataset.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TRadioGroup;
class TSQLConnection;
class TSonucBilgisi;

class TONAYSIP : public QDialog {
    Q_OBJECT
public:
    // The dialog with its controls and empty lists; Ac fills it.
    explicit TONAYSIP(QWidget *AOwner = nullptr);
    ~TONAYSIP() override;

    // The dialog for one order: _c is the main window's connection (lent: opened, cloned and closed
    // here, never freed), mesaj the overdue warning, _sbilgi the login record (read only), _toplam
    // the order total as shown on the basket tab. Loads the delivery kinds and cargo types.
    static std::unique_ptr<TONAYSIP> Ac(QWidget *AOwner, TSQLConnection *_c, const QString &mesaj,
                                        TSonucBilgisi *_sbilgi, const QString &_toplam);

    // The delivery kinds and cargo types from the server, on a clone of the connection. A
    // connection that does not open leaves both lists empty (the opener has said why).
    void LoadLists();
    // The carriers of cargo type gn, on the connection itself; true when they were loaded. A
    // connection that does not open leaves the carriers as they were.
    bool LoadCarriers(int gn);

    // Filling from tables that the server sent. Delivery kinds and cargo types are read by column
    // position: the first column is the id, the second the name. The second delivery kind is
    // preselected (the only one when there is one); no cargo type is.
    void FillDeliveries(const TClientDataSet &table);
    void FillCargoKinds(const TClientDataSet &table);
    // Carriers (columns ADI, UYARI, SIRANO): a blank first item, then one item per carrier in
    // order; a single carrier is chosen at once and its warning shown.
    void FillCarriers(std::unique_ptr<TClientDataSet> table);

    // The message typed for the distributor, lines separated by CR LF (empty when nothing typed).
    QString Aciklama() const;

    // ---- results after OK: the delivery kind id, the cargo type id, the carrier's SIRANO
    int td = 0;
    int kt = 0;
    int KN = 0;

    // ---- controls
    TRadioGroup *teslimbox = nullptr;    // "Teslim Durumu"
    TRadioGroup *boxkargo = nullptr;     // "Kargo Türleri"
    QComboBox *kargocombo = nullptr;
    QLabel *uyarikargo = nullptr;        // the chosen carrier's warning
    QPlainTextEdit *aciklamagir = nullptr;
    QLabel *Label1 = nullptr;            // the question
    QLabel *Label2 = nullptr;            // who, for whom, how much
    QLabel *Label3 = nullptr;            // overdue-balance warning
    QPushButton *Button1 = nullptr;      // "Evet"
    QPushButton *Button2 = nullptr;      // "Hayır"

    // The carriers of the chosen cargo type (nullptr before the first load).
    const TClientDataSet *kargo() const { return FKargo.get(); }

protected:
    // Enter on the focused "Evet" or "Hayır" presses it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void boxkargoClick();
    void kargocomboChange();
    void Button1Click();
    // The carrier row of a combo item (item 0 is the blank); -1 for the blank or a bad index.
    int CarrierRow(int comboIndex) const;

    TSQLConnection *bagc = nullptr;
    TSonucBilgisi *sbilgi = nullptr;
    QString toplam;
    std::unique_ptr<TClientDataSet> FKargo;
    int FKargoTuru = -1;   // the cargo type item whose carriers the combo holds
};
