#pragma once
// The basket of the customer chosen now, as the client holds it: the lines `sepet` loaded from
// the server, their totals, and the calls that change the basket on the server (a line's
// selection, a line added or changed, a line or the whole basket deleted, the order sent). No
// widgets: the basket tab shows it, the stock grids add to it (TAddToBasket).
#include "clientdataset.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TSQLConnection;
class TSonucBilgisi;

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
// but without one of the columns raises EDatabaseError ("'TUTAR' alanı bulunamadı").
TBasketTotals BasketTotals(const TClientDataSet &sepet);

// The index of a column the basket reads; raises EDatabaseError ("'SEC' alanı bulunamadı") when
// the lines lack it.
int RequiredColumn(const TClientDataSet &ds, const char *name);

// A total as the basket shows it ("#,###,##0.00" in the user's locale).
QString BasketAmountText(double value);

class TServerMethods1Client;

// The basket lines of a customer account, asked on an open connection's proxy: a new table with
// the money display formats. Raises when the call fails or the lines lack a column the basket
// reads.
TClientDataSetPtr FetchBasketLines(TServerMethods1Client &proxy, int carino);

// What the add path keeps of a stock row: copied before the dialog opens, so that nothing the
// window does meanwhile changes what is sent.
struct TStockRow {
    int Stokno = 0;
    QString Barkod, Adi;                                     // values, as sent
    QString BarkodText, AdiText, MarkaText, FinishText, ModelText, IndirimYazi;   // display texts
    double Kdv = 0;
    int KdvInt = 0;
    int K = 0;
    double Fiyat = 0;
    double Ind[4] = {0, 0, 0, 0};
};

// What the change path keeps of a basket line.
struct TBasketLine {
    int Sirano = 0;
    int Stokno = 0;
    QString Barkod, Stokadi;
    QString BarkodText, StokadiText, MarkaText, FinishText, ModelText;
    double Kdv = 0;
    int KdvInt = 0;
    double Ind[4] = {0, 0, 0, 0};
    double BirimFiyat = 0;
    double Miktar = 0;
};

class TBasket : public QObject {
    Q_OBJECT
public:
    // The connection and the login record are the main window's, for the whole run.
    TBasket(const std::unique_ptr<TSQLConnection> &bagc, const std::unique_ptr<TSonucBilgisi> &sbilgi,
            QObject *parent);

    TClientDataSetPtr sepet;   // the basket lines; null until the basket is first loaded

    // Loads the basket lines of the login record's customer into sepet (user-interface thread)
    // and computes their totals; the opener's messages when the server cannot be reached, and the
    // basket keeps its lines.
    void LoadBasket();
    // The totals of the selected lines, signalled to the view.
    void ComputeBasketTotals();

    // A background load of the basket runs; while it does, the add path waits for it.
    bool BasketLoading() const { return FLoading; }
    void SetBasketLoading(bool loading);
    // Runs fn now, or after the running background load has been shown when one runs.
    void WhenBasketLoaded(std::function<void()> fn);
    // The number of a load that is about to start; Take keeps its table when no load that started
    // later has been shown.
    int NextTableNo() { return ++FTableNo; }
    bool Take(int tableNo, const TClientDataSetPtr &table);

    // Storing a selection: stored, not stored (no connection, or the server refused it), or
    // unknown (the answer was lost on the way, so the server may have stored it).
    enum class TStoreOutcome { Stored, NotStored, Unknown };
    TStoreOutcome StoreSelection(int sirano, int secim);
    // Stores a line's selection on the server; false when it was not stored.
    bool StoreLineSelection(int sirano, int secim);

    // The server calls of the add and change paths; the basket is loaded again when the server
    // took the line, or may have taken it.
    void InsertBasketLine(const TStockRow &row, double miktar, double fiyat, double ind1, double ind2, double ind3,
                          double ind4);
    void UpdateBasketLine(const TBasketLine &line, double miktar, double fiyat);
    // Deletes a line or the whole basket on the server; false when the connection did not open.
    bool DeleteLine(int sirano, const QString &aciklama);
    bool DeleteAll();
    // Sends the selected lines as an order; false when the server refused it or could not be
    // reached. Raises when the call fails on the way.
    bool SendOrder(int kargoyeni, int kargo, int teslim, const QString &aciklama);

    // After an order whose outcome is unknown (its answer lost, cut, late or unreadable) the
    // server may have stored it and taken its lines out of the basket: the lines held here are no
    // longer known. They are dropped (sepet becomes null, a load that started before is dropped
    // too) until a load has brought the basket as the server has it, so that they are never
    // offered for sending again.
    void ForgetLinesAfterUnknownOrder();
    bool OrderOutcomeUnknown() const { return FOrderOutcomeUnknown; }

signals:
    // sepet has been replaced by a fresh load.
    void BasketLoaded();
    // The totals of the selected lines have been computed.
    void TotalsComputed(const TBasketTotals &totals);

private:
    // Opens bagc and stores a basket line through call (1: stored). The basket is reloaded after
    // 1, and after a call whose outcome is unknown (its answer lost or unreadable).
    void StoreBasketLine(const std::function<int(TServerMethods1Client &, TSonucBilgisi &)> &call);
    // Runs call with a proxy on bagc, opened with the opener's messages, and a copy of the login
    // record; false when bagc did not open.
    bool CallOnBagc(const std::function<void(TServerMethods1Client &, TSonucBilgisi &)> &call);

    const std::unique_ptr<TSQLConnection> &bagc;
    const std::unique_ptr<TSonucBilgisi> &sbilgi;
    bool FLoading = false;
    bool FOrderOutcomeUnknown = false;
    int FTableNo = 0;   // loads of any kind, counted as they start
    int FShownNo = 0;   // the load whose table is sepet: older ones are dropped
    QList<std::function<void()>> FAfterLoad;
};
