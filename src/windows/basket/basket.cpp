/*
 * Holds the client's copy of the chosen customer's basket and makes the server calls that read and
 * change it. Each load gets a rising number from NextTableNo, and Take installs a table only when
 * it is newer than the one shown, so a synchronous LoadBasket overtakes a background load that
 * started earlier. Reads and selection stores run on a fresh clone of bagc, while line, delete and
 * order calls run on bagc itself with a copy of the login record. Totals are recomputed from sepet
 * and signalled to the view. While a background load runs, callbacks from WhenBasketLoaded wait
 * until SetBasketLoading(false).
 */
#include "basket/basket.h"

#include "baglantiu.h"
#include "beklesinu.h"
#include "common/servercall.h"
#include "dsutils.h"
#include "errors.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "uiservices.h"
#include "utils.h"

// Callers never index with -1, because a missing column raises an error that names the field.
int RequiredColumn(const TClientDataSet &ds, const char *name)
{
    const QString field = QString::fromLatin1(name);
    const int col = ds.ColumnIndex(field);
    if (col < 0)
        throw EDatabaseError(QStringLiteral("'%1' alanı bulunamadı").arg(field));
    return col;
}

TBasketTotals BasketTotals(const TClientDataSet &sepet)
{
    TBasketTotals t;
    // Columns are looked up only when there are rows, so an empty basket yields all-zero totals
    // even if it lacks them.
    if (sepet.RecordCount() > 0) {
        const int sec = RequiredColumn(sepet, "SEC");
        const int tutar = RequiredColumn(sepet, "TUTAR");
        const int indirim = RequiredColumn(sepet, "INDIRIMTUTAR");
        const int vergi = RequiredColumn(sepet, "VERGITUTARI");
        for (int row = 0; row < sepet.RecordCount(); ++row) {
            // A null SEC and any SEC other than exactly 1 are skipped.
            if (sepet.IsNull(row, sec) || sepet.GetDouble(row, sec) != 1.0)
                continue;
            // Each running sum is rounded to cents after every addition.
            t.Toplam = Round2(t.Toplam + sepet.GetDouble(row, tutar));
            t.Indirim = Round2(t.Indirim + sepet.GetDouble(row, indirim));
            t.Vergi = Round2(t.Vergi + sepet.GetDouble(row, vergi));
        }
    }
    // Example: selected lines with TUTAR 100 and 50.25, INDIRIMTUTAR 10 and 5, and VERGITUTARI 18
    // and 9 give Toplam 150.25, Indirim 15 and Vergi 27. AraToplam is then 135.25 and GenelToplam
    // 162.25.
    t.AraToplam = Round2(t.Toplam - t.Indirim);
    t.GenelToplam = Round2(t.AraToplam + t.Vergi);
    return t;
}

QString BasketAmountText(double value)
{
    return FormatFloat(FloatDisplayFormat, value);
}

TClientDataSetPtr FetchBasketLines(TServerMethods1Client &proxy, int carino)
{
    TClientDataSetPtr table(proxy.SepetVer2(carino));
    // The fields the basket tab, its totals and the change dialog read.
    RequireFields(*table, QStringLiteral("SepetVer2"),
                  {u"SEC", u"SIRANO", u"STOKNO", u"BARKOD", u"STOKADI", u"MARKA", u"FINISHKOD", u"MODEL", u"MIKTAR",
                   u"BIRIMFIYAT", u"TUTAR", u"INDIRIMTUTAR", u"KDV", u"VERGITUTARI", u"INDIRIMORANI1",
                   u"INDIRIMORANI2", u"INDIRIMORANI3", u"INDIRIMORANI4"});
    SetFloatDisplayFormats(*table);
    return table;
}

TBasket::TBasket(const std::unique_ptr<TSQLConnection> &bagc, const std::unique_ptr<TSonucBilgisi> &sbilgi,
                 QObject *parent)
    : QObject(parent), bagc(bagc), sbilgi(sbilgi)
{
}

void TBasket::LoadBasket()
{
    std::unique_ptr<TSQLConnection> clone = bagc->CloneConnection();
    TClientDataSetPtr table;
    // When the clone does not open, sepet and the totals stay as they were.
    if (!CallOnConnection(clone.get(), 1,
                          [&](TServerMethods1Client &proxy) { table = FetchBasketLines(proxy, sbilgi->CARINO()); }))
        return;
    // A synchronous load is the newest: a background load that started before it is dropped.
    Take(NextTableNo(), table);
    // If Take refused the table, the totals are those of the sepet already shown.
    ComputeBasketTotals();
}

bool TBasket::Take(int tableNo, const TClientDataSetPtr &table)
{
    // Null tables are refused, and so is any number not above FShownNo. Example: a background load
    // takes number 5 and a synchronous one takes 6 and is shown. When 5 finishes, 5 <= 6, so it is
    // dropped.
    if (!table || tableNo <= FShownNo)
        return false;
    FShownNo = tableNo;
    sepet = table;
    // A table that was taken is the only thing that clears the unknown-order flag.
    FOrderOutcomeUnknown = false;
    emit BasketLoaded();
    return true;
}

void TBasket::ForgetLinesAfterUnknownOrder()
{
    FOrderOutcomeUnknown = true;
    // Consuming a number here makes every load already running fail in Take, so only a load
    // started afterwards can fill sepet.
    FShownNo = NextTableNo();
    sepet = nullptr;
    emit BasketLoaded();
    emit TotalsComputed(TBasketTotals());
}

void TBasket::ComputeBasketTotals()
{
    if (sepet)
        emit TotalsComputed(BasketTotals(*sepet));
}

void TBasket::SetBasketLoading(bool loading)
{
    FLoading = loading;
    if (loading)
        return;
    // A waiting add opens its dialog and calls the server: not inside another call's wait.
    const QList<std::function<void()>> waiting = std::exchange(FAfterLoad, {});
    for (const std::function<void()> &fn : waiting)
        WhenNoCallWaits(fn);
}

void TBasket::WhenBasketLoaded(std::function<void()> fn)
{
    if (FLoading)
        FAfterLoad.append(std::move(fn));
    else
        fn();
}

// ---------------------------------------------------------------- selection

bool TBasket::StoreLineSelection(int sirano, int secim)
{
    // Unknown counts as not stored here; callers that must tell the two apart use StoreSelection.
    return StoreSelection(sirano, secim) == TStoreOutcome::Stored;
}

TBasket::TStoreOutcome TBasket::StoreSelection(int sirano, int secim)
{
    std::unique_ptr<TSQLConnection> clone = bagc->CloneConnection();
    try {
        if (!CallOnConnection(clone.get(), 1,
                              [&](TServerMethods1Client &proxy) { proxy.SepetSecimGuncelle(sirano, secim); }))
            return TStoreOutcome::NotStored;
        return TStoreOutcome::Stored;
    } catch (const EConnectionError &) {
        ShowException(std::current_exception());
        return TStoreOutcome::Unknown;
    } catch (...) {
        ShowException(std::current_exception());
        return TStoreOutcome::NotStored;
    }
}

// ---------------------------------------------------------------- calls on bagc

bool TBasket::CallOnBagc(const std::function<void(TServerMethods1Client &, TSonucBilgisi &)> &call)
{
    // The call receives a copy, so whatever the server call writes into it never reaches *sbilgi.
    TSonucBilgisi bilgi;
    bilgi.Kopyala(*sbilgi);
    return CallOnConnection(bagc.get(), 1, [&](TServerMethods1Client &proxy) { call(proxy, bilgi); });
}

void TBasket::InsertBasketLine(const TStockRow &row, double miktar, double fiyat, double ind1, double ind2,
                               double ind3, double ind4)
{
    StoreBasketLine([&](TServerMethods1Client &proxy, TSonucBilgisi &bilgim) {
        return proxy.SepetEkle2(&bilgim, sbilgi->CARINO(), row.Stokno, row.Barkod, row.Adi, miktar, double(row.KdvInt),
                                fiyat, ind1, sbilgi->Sirano(), row.K, ind2, ind3, ind4);
    });
}

void TBasket::UpdateBasketLine(const TBasketLine &line, double miktar, double fiyat)
{
    // The discounts sent are those stored in the line.
    StoreBasketLine([&](TServerMethods1Client &proxy, TSonucBilgisi &bilgim) {
        // The line is identified by line.Sirano, and 0 goes where InsertBasketLine sends the stock
        // number.
        return proxy.SepetGuncelle2(&bilgim, sbilgi->CARINO(), 0, line.Barkod, line.Stokadi, miktar,
                                    double(line.KdvInt), fiyat, line.Ind[0], sbilgi->Sirano(), line.Sirano, line.Ind[1],
                                    line.Ind[2], line.Ind[3]);
    });
}

void TBasket::StoreBasketLine(const std::function<int(TServerMethods1Client &, TSonucBilgisi &)> &call)
{
    bool reload = false;
    CallOnBagc([&](TServerMethods1Client &proxy, TSonucBilgisi &bilgim) {
        try {
            // Only a return of 1 reloads the basket; any other value leaves it as it is.
            reload = call(proxy, bilgim) == 1;
        } catch (const EServerError &) {
            throw;   // the server refused the line: nothing was stored
        } catch (...) {
            // The answer was lost, cut or unreadable: the server may have stored the line all the
            // same. The basket is shown as the server has it, so that adding the stock again
            // changes that line instead of storing a second one.
            ShowException(std::current_exception());
            reload = true;
        }
    });
    // The reload runs after CallOnBagc has returned, outside the call on bagc.
    if (reload)
        LoadBasket();
}

bool TBasket::DeleteLine(int sirano, const QString &aciklama)
{
    return CallOnBagc([&](TServerMethods1Client &proxy, TSonucBilgisi &bilgi) {
        proxy.SepetSatirSil(&bilgi, sirano, aciklama);
    });
}

bool TBasket::DeleteAll()
{
    return CallOnBagc([](TServerMethods1Client &proxy, TSonucBilgisi &bilgi) { proxy.SepetHepsiniSil(&bilgi); });
}

bool TBasket::SendOrder(int kargoyeni, int kargo, int teslim, const QString &aciklama)
{
    bool sent = false;
    CallOnBagc([&](TServerMethods1Client &proxy, TSonucBilgisi &bilgi) {
        // Exceptions are not caught here, so Button1Click can tell a refusal (EServerError) from a
        // lost answer.
        sent = proxy.SiparisKaydet(&bilgi, sbilgi->CARINO(), teslim, kargo, aciklama, sbilgi->Sirano(), kargoyeni);
    });
    return sent;
}
