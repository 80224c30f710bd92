// The stock list's history commands: the order lines of a stock (or of every stock) and the
// movements of a stock, each in its modal window.
#include "main/Unit1.h"

#include "baglantiu.h"
#include "errors.h"
#include "gridview.h"
#include "history/hareket_stoku.h"
#include "history/tumsiparisler.h"
#include "uiservices.h"

#include <optional>

namespace {

// STOK_STOKNO of the focused stock row; nullopt without a focused row. A row without a stock
// number raises: asking the server with 0 would show the lines of every stock instead.
std::optional<int> FocusedStockNo(TGridView *view, const TClientDataSetPtr &stok)
{
    if (!stok || view->FocusedRecord() < 0)
        return std::nullopt;
    bool ok = false;
    const QVariant value = view->FocusedValue(u"STOK_STOKNO");
    const int stokno = value.toString().trimmed().toInt(&ok);
    if (value.isNull() || !ok)
        throw EDatabaseError(QStringLiteral("'%1' geçerli bir stok numarası değil").arg(value.toString()));
    return stokno;
}

} // namespace

void TForm1::ShowOrderLinesOfStock(int n)
{
    Ttumsiparisler::ShowOrderLines(this, *bagc, sbilgi.get(), n);
}

void TForm1::S3Click()
{
    try {
        if (const std::optional<int> stokno = FocusedStockNo(cxGrid1DBTableView1, stok))
            ShowOrderLinesOfStock(*stokno);
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TForm1::ShowStockMovements()
{
    try {
        if (const std::optional<int> stokno = FocusedStockNo(cxGrid1DBTableView1, stok))
            Thareket_stok::ShowStockMovements(this, *bagc, *sbilgi, *stokno);
    } catch (...) {
        ShowException(std::current_exception());
    }
}
