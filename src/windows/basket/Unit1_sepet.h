#pragma once
// The basket tab of the main window: pieces that need no window.
#include "clientdataset.h"

#include <QString>

// The totals of the lines flagged for sending (SEC = 1), each step rounded to cents.
struct TBasketTotals {
    double Toplam = 0;       // "Toplam:"          sum of TUTAR
    double Indirim = 0;      // "İndirim Toplam:"  sum of INDIRIMTUTAR
    double AraToplam = 0;    // "Ara Toplam:"      Toplam - Indirim
    double Vergi = 0;        // "Vergi:"           sum of VERGITUTARI
    double GenelToplam = 0;  // "Genel Toplam:"    AraToplam + Vergi
};

// Walks every row of the basket from the first to the last without moving its cursor. Lines with
// any SEC other than 1 (0, 2, empty) are skipped; empty amounts count as 0. A basket with lines
// but without one of the columns raises EDatabaseError ("Field 'TUTAR' not found").
TBasketTotals BasketTotals(const TClientDataSet &sepet);

// A total as the basket shows it ("#,###,##0.00" in the user's locale).
QString BasketAmountText(double value);

class TSQLConnection;

// The basket lines of a customer account: opens conn (the opener's messages when it cannot, with
// the closing error dialog), asks the server and closes conn again. A new table with the money
// display formats, or nullptr when the connection did not open. Raises when the call fails. Any
// thread may run it on a connection of its own.
TClientDataSetPtr FetchBasket(TSQLConnection &conn, int carino);
