#include "basket/addtobasket.h"

#include "baglantiu.h"
#include "basket/basket.h"
#include "basket/stokayarinti.h"
#include "common/servercall.h"
#include "common/tabhost.h"
#include "currencyedit.h"
#include "errors.h"
#include "gridview.h"
#include "imagecontrol.h"
#include "picturedecode.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "utils.h"

#include <QLabel>
#include <QSpinBox>


namespace {

// A picture that does not decode.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

QString ExceptionClassName(const std::exception &e)
{
    if (dynamic_cast<const EServerError *>(&e))
        return QStringLiteral("EServerError");
    if (dynamic_cast<const EConnectionError *>(&e))
        return QStringLiteral("EConnectionError");
    if (dynamic_cast<const EInvalidOperation *>(&e))
        return QStringLiteral("EInvalidOperation");
    if (dynamic_cast<const EDatabaseError *>(&e))
        return QStringLiteral("EDatabaseError");
    if (dynamic_cast<const EJsonError *>(&e))
        return QStringLiteral("EJsonError");
    if (dynamic_cast<const EInvalidGraphic *>(&e))
        return QStringLiteral("EInvalidGraphic");
    return QStringLiteral("Exception");
}

} // namespace

TAddToBasket::TAddToBasket(TTabHost *host, TBasket *basket) : FHost(host), FBasket(basket) {}

void TAddToBasket::AddFocusedStock(TGridView *view, std::function<TClientDataSetPtr()> data,
                                   std::function<void(int)> addPath)
{
    try {
        const int record = view->FocusedRecord();
        if (record < 0 || !data())
            return;
        const int stokno = view->FocusedValue(u"STOK_STOKNO").toInt();
        // While the basket tab loads, the lookup waits for its lines.
        FBasket->WhenBasketLoaded([this, stokno, data, addPath] {
            const TClientDataSetPtr ds = data();
            if (!ds || !ds->Locate(u"STOK_STOKNO", stokno))
                return;
            if (!FBasket->sepet || !FBasket->sepet->Active())
                FBasket->LoadBasket();
            const TClientDataSetPtr sepet = FBasket->sepet;
            if (sepet && sepet->Active() && sepet->Locate(u"STOKNO", stokno))
                EditBasketLine(sepet->FieldByName(u"SIRANO").AsInteger());
            else
                addPath(stokno);
        });
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// The add path of the three stock grids; ds's current row is the stock.
void TAddToBasket::AddRowToBasket(TClientDataSet &ds, int stokno, TSource source)
{
    TStockRow row;
    {
        row.Stokno = ds.FieldByName(u"STOK_STOKNO").AsInteger();
        row.Barkod = ds.FieldByName(u"BARKOD").AsString();
        row.Adi = ds.FieldByName(u"ADI").AsString();
        row.BarkodText = ds.FieldByName(u"BARKOD").DisplayText();
        row.AdiText = ds.FieldByName(u"ADI").DisplayText();
        row.MarkaText = ds.FieldByName(u"MARKA").DisplayText();
        row.FinishText = ds.FieldByName(u"FINISHKOD").DisplayText();
        row.ModelText = ds.FieldByName(u"MODEL").DisplayText();
        row.IndirimYazi = ds.FieldByName(u"INDIRIMYAZI").DisplayText();
        row.Kdv = ds.FieldByName(u"KDV").AsFloat();
        row.KdvInt = ds.FieldByName(u"KDV").AsInteger();
        row.K = ds.FieldByName(u"K").AsInteger();   // empty reads as 0
        row.Fiyat = ds.FieldByName(u"FIYAT").AsFloat();
        const char16_t *ind[] = {u"IND1", u"IND2", u"IND3", u"IND4"};
        for (int i = 0; i < 4; ++i)
            row.Ind[i] = ds.FieldByName(ind[i]).AsFloat();
    }

    Tstokayarinti dlg(FHost->HostWindow(), stokno);
    LoadStockPicture(stokno, dlg.Image1);
    dlg.kdvoran = row.Kdv;
    dlg.barkod->setText(row.BarkodText);
    dlg.adi->setText(row.AdiText);
    dlg.marka->setText(row.MarkaText);
    dlg.finishkod->setText(row.FinishText);
    dlg.model->setText(row.ModelText);
    if (IsRepresentative(FHost->CustomerType())) {
        dlg.SetAmountsWritable(true);
        // Campaign prices are given: the discount panel stays hidden there.
        if (source != TSource::CampaignStocks)
            dlg.GridPanel2->show();
    }
    // A row whose K is empty or negative is priced like one with K = 0.
    dlg.birimfiyat->SetValue(row.Fiyat);
    TCurrencyEdit *discounts[] = {dlg.edindirim1, dlg.edindirim2, dlg.edindirim3, dlg.edindirim4};
    for (int i = 0; i < 4; ++i)
        discounts[i]->SetValue(row.Ind[i]);
    if (row.K > 0 || source == TSource::CampaignStocks) {
        dlg.Label2->setText(QStringLiteral("Kampanyalı Fiyat:"));
        dlg.indirimoran->setText(QStringLiteral("Kampanyalı ") + row.IndirimYazi);
    } else if (source == TSource::NewStocks) {
        dlg.indirimoran->setText(QStringLiteral("İndirim:  % ") + row.IndirimYazi);
    } else {
        dlg.indirimoran->setText(QStringLiteral("İndirim: %") + row.IndirimYazi);
    }
    if (dlg.exec() == mrOk)
        FBasket->InsertBasketLine(row, dlg.Quantity(), dlg.birimfiyat->Value(), dlg.edindirim1->Value(),
                         dlg.edindirim2->Value(), dlg.edindirim3->Value(), dlg.edindirim4->Value());
}

void TAddToBasket::EditBasketLine(int sirano)
{
    const TClientDataSetPtr sepet = FBasket->sepet;
    if (!sepet || !sepet->Locate(u"SIRANO", sirano))
        return;
    TBasketLine line;
    {
        TClientDataSet &ds = *sepet;
        line.Sirano = ds.FieldByName(u"SIRANO").AsInteger();
        line.Stokno = ds.FieldByName(u"STOKNO").AsInteger();
        line.Barkod = ds.FieldByName(u"BARKOD").AsString();
        line.Stokadi = ds.FieldByName(u"STOKADI").AsString();
        line.BarkodText = ds.FieldByName(u"BARKOD").DisplayText();
        line.StokadiText = ds.FieldByName(u"STOKADI").DisplayText();
        line.MarkaText = ds.FieldByName(u"MARKA").DisplayText();
        line.FinishText = ds.FieldByName(u"FINISHKOD").DisplayText();
        line.ModelText = ds.FieldByName(u"MODEL").DisplayText();
        line.Kdv = ds.FieldByName(u"KDV").AsFloat();
        line.KdvInt = ds.FieldByName(u"KDV").AsInteger();
        const char16_t *ind[] = {u"INDIRIMORANI1", u"INDIRIMORANI2", u"INDIRIMORANI3", u"INDIRIMORANI4"};
        for (int i = 0; i < 4; ++i)
            line.Ind[i] = ds.FieldByName(ind[i]).AsFloat();
        line.BirimFiyat = ds.FieldByName(u"BIRIMFIYAT").AsFloat();
        line.Miktar = ds.FieldByName(u"MIKTAR").AsFloat();
    }

    // The web picture is asked with the line's stock number, like the server's picture.
    Tstokayarinti dlg(FHost->HostWindow(), line.Stokno);
    LoadStockPicture(line.Stokno, dlg.Image1);
    dlg.barkod->setText(line.BarkodText);
    dlg.adi->setText(line.StokadiText);
    dlg.marka->setText(line.MarkaText);
    dlg.finishkod->setText(line.FinishText);
    dlg.model->setText(line.ModelText);
    dlg.kdvoran = line.Kdv;
    TCurrencyEdit *discounts[] = {dlg.edindirim1, dlg.edindirim2, dlg.edindirim3, dlg.edindirim4};
    for (int i = 0; i < 4; ++i)
        discounts[i]->SetValue(line.Ind[i]);
    if (IsRepresentative(FHost->CustomerType())) {
        // A changed line keeps its stored discounts, so they are shown but cannot be typed over.
        dlg.birimfiyat->setReadOnly(false);
        dlg.GridPanel2->show();
    }
    dlg.birimfiyat->SetValue(line.BirimFiyat);
    // The stored quantity is shown as it is: one the dialog does not take (12000, 2,5) is refused
    // like a typed one until the user corrects it, never sent changed without a word.
    dlg.adet->ShowQuantity(line.Miktar);
    if (dlg.exec() == mrOk) {
        FBasket->UpdateBasketLine(line, dlg.Quantity(), dlg.birimfiyat->Value());
        FBasket->LoadBasket();
    }
}

void TAddToBasket::LoadStockPicture(int stokno, TImage *image)
{
    try {
        CallOnConnection(FHost->Connection(), 1, [&](TServerMethods1Client &proxy) {
            int64_t boy = 0;
            const QByteArray stream = proxy.ResimVer5(stokno, boy);
            // Only a picture of exactly the announced length is used; anything else shows nothing.
            if (const std::optional<QByteArray> bytes = ReadServerStream(stream, boy)) {
                // Decoded off the window's thread; the window waits as for a server call.
                QImage picture;
                RunWhileWaiting([&] { picture = DecodePicture(*bytes, "JPEG"); });
                if (picture.isNull())
                    throw EInvalidGraphic(QStringLiteral("Resim okunamadı"));
                image->SetPicture(picture);
            }
        });
    } catch (const std::exception &e) {
        // The exception's class name and its own message; the dialog then opens without the picture.
        ShowMessage(ExceptionClassName(e) + QStringLiteral(": ") + ExceptionText(std::current_exception()));
    }
}
