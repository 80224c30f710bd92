#pragma once
// "Raporlar": the representatives' reports for a range of days. "Alınan Siparişler" lists the
// orders received, grouped by sales person (collapsed, with the sum of TUTAR and the number of
// orders per person); "Satılan Stoklar" lists the stocks sold with their totals. "Göster" loads the
// report of the active tab only.
//
//   auto f = std::make_unique<Traporform>(this);
//   f->bag = bagc->CloneConnection();
//   f->sbilgi = sbilgi.get();
//   f->exec();
//
// The loads run on the user-interface thread on the window's own connection.
#include "clientdataset.h"

#include <QDialog>
#include <memory>

class TDateBox;
class QPushButton;
class QTabWidget;
class TGridView;
class TSQLConnection;
class TSonucBilgisi;

class Traporform : public QDialog {
    Q_OBJECT
public:
    explicit Traporform(QWidget *AOwner = nullptr);
    ~Traporform() override;

    std::unique_ptr<TSQLConnection> bag;    // the window's own connection, freed with it
    const TSonucBilgisi *sbilgi = nullptr;  // the login record (read only)

    void Button1Click();
    void LoadReceivedOrders();
    void LoadSoldStocks();

    TDateBox *tarih1 = nullptr;
    TDateBox *tarih2 = nullptr;
    QPushButton *Button1 = nullptr;   // "Göster"
    QTabWidget *PageControl1 = nullptr;
    QWidget *tabsiparis = nullptr;
    QWidget *tabstok = nullptr;
    TGridView *cxGrid1DBTableView1 = nullptr;   // received orders
    TGridView *cxGridDBTableView1 = nullptr;    // sold stocks

    TClientDataSetPtr siparis;
    TClientDataSetPtr stok;

private:
    // Fetches a report on bag; nullptr when the connection cannot be opened.
    template <class F>
    std::unique_ptr<TClientDataSet> Fetch(F &&call);
};
