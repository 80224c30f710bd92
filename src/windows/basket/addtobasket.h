#pragma once
// Adding a stock to the basket, the path the three stock grids share (the stock list, the new
// stocks, the campaign stocks): the focused stock is looked up in the basket and its line opened
// for change, or the add-to-basket dialog opens on the grid's row; what the user confirms goes to
// the server through the basket. The basket tab's "Satır Değiştir" uses the change path too.
#include "clientdataset.h"

#include <functional>

class TBasket;
class TTabHost;
class TGridView;
class TImage;

class TAddToBasket {
public:
    // Where a stock goes into the basket from: the three grids differ in the dialog's captions and
    // in the representatives' discount panel.
    enum class TSource { StockList, NewStocks, CampaignStocks };

    TAddToBasket(TTabHost *host, TBasket *basket);

    // The focused stock of view, whose rows are those data gives: its basket line opened for change,
    // or, when the basket holds none, the grid's add path with the stock number (the stock is then
    // the current row of data). While the basket tab loads, the lookup waits for its lines.
    void AddFocusedStock(TGridView *view, std::function<TClientDataSetPtr()> data, std::function<void(int)> addPath);
    // The add path; ds's current row is the stock.
    void AddRowToBasket(TClientDataSet &ds, int stokno, TSource source);
    // Changes the basket line sirano of sepet in the dialog.
    void EditBasketLine(int sirano);
    // The stock's picture from the server into image; nothing when there is none.
    void LoadStockPicture(int stokno, TImage *image);

private:
    TTabHost *FHost;
    TBasket *FBasket;
};
