// The main window's customer choice ("Başka Cari Seç") and its "Bakiyeler" tab.
#include "main/Unit1.h"

#include "basket/basket.h"
#include "customer/bakiyesiparisler.h"
#include "customer/seccari.h"
#include "gridview.h"
#include "stock/promotiontab.h"
#include "stock/stocktab.h"
#include "tabbadgestyle.h"
#include "uiservices.h"

#include <QLineEdit>
#include <QPushButton>

void TForm1::ConnectCariParts()
{
    connect(musteritus, &QPushButton::clicked, this, &TForm1::musteritusClick);
    // The balances window lives exactly while its tab is shown: each showing loads it anew.
    connect(sPageControl1, &QTabWidget::currentChanged, this, [this] {
        if (sPageControl1->currentWidget() == sbakiyeler)
            sTabbakiyelerShow();
        else
            sTabbakiyelerHide();
    });
}

void TForm1::musteritusClick()
{
    ChooseOtherCustomer();
}

void TForm1::ChooseOtherCustomer()
{
    // Whatever the chooser ends with, the window shows the customer the login record now holds.
    Tseccari::Choose(this, bagc.get(), sbilgi.get());
    ShowHeaderLabels();
    // Only the lines: the basket totals follow at the next showing of the basket tab.
    try {
        Basket->LoadBasket();
    } catch (...) {
        ShowException(std::current_exception());
    }
    // The stock list was searched for the previous customer's prices; the new-stock and campaign
    // tabs were loaded for that customer too.
    sstoklistesi->ForgetCustomerStocks();
    syeniler->ForgetCustomerStocks();
    skampanyali->ForgetCustomerStocks();
    if (sPageControl1->currentWidget() != sstoklistesi)
        sPageControl1->setCurrentWidget(sstoklistesi);
    FocusSearchBox();
}

void TForm1::sTabbakiyelerShow()
{
    if (benimbakiyesiparisler)
        return;
    benimbakiyesiparisler = Tbakiyesiparisler::Embed(sbakiyeler, bagc.get(), sbilgi.get());
}

void TForm1::sTabbakiyelerHide()
{
    delete benimbakiyesiparisler;
    benimbakiyesiparisler = nullptr;
}
