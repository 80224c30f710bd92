// Adding a stock from the stock list to the basket, and changing a line that is there already,
// against the stand-in server: what the dialog shows, and exactly what reaches the server.
#include "asyncresimu.h"
#include "baglantiu.h"
#include "basket/stokayarinti.h"
#include "clientdataset.h"
#include "currencyedit.h"
#include "gridview.h"
#include "imagecontrol.h"
#include "mainformfixture.h"
#include "proxim.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "testsupport.h"
#include "tolvarconfig.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

namespace {

// What the dialog showed when it opened.
struct TSeen {
    // Set only inside the callback, so it stays false when no dialog was shown.
    bool Opened = false;
    QString Barkod, Adi, Marka, Model, PriceCaption, DiscountCaption, Quantity, Url;
    double Price = 0;
    // The values of edindirim1 to edindirim4, in that order.
    double Discounts[4] = {0, 0, 0, 0};
    // Each flag is the opposite of the widget's read-only state. DiscountsWritable needs both the
    // first and the fourth discount edit to be writable.
    bool PriceWritable = false, DiscountsWritable = false, DiscountPanel = false, Picture = false;
};

// Answers the next add-to-basket dialog: records what it shows, then runs act (which must close
// it; a dialog still open afterwards is cancelled so that no test hangs).
void OnDialog(TSeen &seen, std::function<void(Tstokayarinti *)> act)
{
    // seen is captured by reference, so the TSeen must still exist when the dialog appears. act is
    // copied into the callback.
    WhenShown<Tstokayarinti>([&seen, act](Tstokayarinti *d) {
        seen.Opened = true;
        seen.Barkod = d->barkod->text();
        seen.Adi = d->adi->text();
        seen.Marka = d->marka->text();
        seen.Model = d->model->text();
        seen.PriceCaption = d->Label2->text();
        seen.DiscountCaption = d->indirimoran->text();
        // Quantity keeps the text as shown, so a stored 2.5 reads "2,5" under the Turkish locale.
        // Price and Discounts are read as numbers.
        seen.Quantity = d->adet->text();
        seen.Url = d->AsyncResim1->Url();
        seen.Price = d->birimfiyat->Value();
        TCurrencyEdit *e[] = {d->edindirim1, d->edindirim2, d->edindirim3, d->edindirim4};
        for (int i = 0; i < 4; ++i)
            seen.Discounts[i] = e[i]->Value();
        seen.PriceWritable = !d->birimfiyat->isReadOnly();
        seen.DiscountsWritable = !d->edindirim1->isReadOnly() && !d->edindirim4->isReadOnly();
        seen.DiscountPanel = d->GridPanel2->isVisible();
        seen.Picture = d->Image1->HasPicture();
        act(d);
        if (d->isVisible())
            d->reject();
    });
}

// Everything is selected first, so the typed text replaces the current quantity instead of being
// added to it.
void TypeQuantity(Tstokayarinti *d, const QString &text)
{
    d->adet->selectAll();
    QTest::keyClicks(d->adet, text);
}

void DoubleClickRecord(TForm1 &form, int record)
{
    // Double-clicks the centre of the record's ADI cell. Scrolling first keeps that cell's
    // rectangle inside the viewport.
    TGridView *g = form.sstoklistesi->cxGrid1DBTableView1;
    QTableView *t = g->TableView();
    const QModelIndex index = t->model()->index(record, g->FindColumn(u"ADI"));
    t->scrollTo(index);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(index).center());
}

// The inputs of a call after the login record copy, as JSON values.
QJsonArray AfterRecord(const StandinCall &call)
{
    // Inputs[0] is the login record copy, an object whose fields include FCARINO. Removing it
    // shifts every argument down by one, so raw Inputs[7] becomes index 6 of this array.
    QJsonArray a = call.Inputs;
    a.removeFirst();
    return a;
}

} // namespace

class TestSepetEkle : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;
    // Started once in initTestCase. init clears its faults and call log before each test, and
    // tests that count exact calls clear the log again just before they act.
    StandinServer FServer;
    std::unique_ptr<TRecordingUi> FUi;
    std::unique_ptr<TTestForm1> FForm;
    // Stays -1 until addNewStock finds a record. The two change-path tests that follow need it, so
    // they rely on Qt running the slots in declaration order.
    int FAdded = -1;   // the record added by addNewStock

    void Search(TForm1 &form, const QString &text)
    {
        form.araedit->setText(text);
        QTest::keyClick(form.araedit, Qt::Key_Return);
        // Return starts the search. Waits up to 20 s for it to end, so the stock list is filled
        // before records are looked up.
        QTRY_VERIFY_WITH_TIMEOUT(!form.sstoklistesi->StockSearchRunning(), 20000);
    }

    // Returns null if login fails or the start-up loads do not finish within 10 s. The environment
    // is exported for the pc name before the form is built.
    static std::unique_ptr<TTestForm1> LoggedIn(StandinServer &server, const char *pc, const char *name,
                                                const char *password)
    {
        server.ExportClientEnvironment(QString::fromLatin1(pc));
        auto form = std::make_unique<TTestForm1>();
        if (!LogIn(*form, QString::fromLatin1(name), QString::fromLatin1(password)))
            return nullptr;
        form->resize(1300, 800);
        form->show();
        // The start-up loads call the server too: the tests count their own calls after them.
        if (!QTest::qWaitFor([&] { return form->LoadsFinished(); }, 10000))
            return nullptr;
        return form;
    }

    // A record of the stock list that matches, not in the basket of the account.
    int FindRecord(TForm1 &form, const std::function<bool(TClientDataSet &, int)> &match, QSet<int> skip = {})
    {
        TClientDataSet &ds = *form.sstoklistesi->stok;
        const int no = ds.ColumnIndex(u"STOK_STOKNO");
        for (int r = 0; r < ds.RecordCount(); ++r)
            if (!skip.contains(int(ds.GetInt(r, no))) && match(ds, r))
                return r;
        return -1;
    }

    QSet<int> BasketStocks(TForm1 &form)
    {
        QSet<int> s;
        // Loads the basket if it was never opened, so this helper may call the server itself. The
        // tests call it before they clear the call log.
        if (!form.Basket->sepet) {
            form.Basket->LoadBasket();
        }
        for (int r = 0; r < form.Basket->sepet->RecordCount(); ++r)
            s << int(form.Basket->sepet->GetInt(r, form.Basket->sepet->ColumnIndex(u"STOKNO")));
        return s;
    }

    // These helpers look the column up by name on every call.
    static double Num(TClientDataSet &ds, int r, QStringView f) { return ds.GetDouble(r, ds.ColumnIndex(f)); }
    static int Int(TClientDataSet &ds, int r, QStringView f) { return int(ds.GetInt(r, ds.ColumnIndex(f))); }
    static QString Str(TClientDataSet &ds, int r, QStringView f) { return ds.GetString(r, ds.ColumnIndex(f)); }

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        testsupport::UseHomeFolder(FHome.path());
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FUi = std::make_unique<TRecordingUi>();
        FForm = LoggedIn(FServer, "DEMO-PC", "BAYI", "BAYI1");
        QVERIFY(FForm);
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        // One search with empty text fills the stock list that every test picks its records from.
        Search(*FForm, QString());
    }
    void init()
    {
        FServer.ClearFaultsAndCallLog();
        FUi->ClearMessages();
    }
    void cleanupTestCase()
    {
        // The form and the UI are released before the server stops.
        FForm.reset();
        FUi.reset();
        QVERIFY(FServer.Stop());
    }

    void addNewStock()
    {
        TForm1 &form = *FForm;
        // The basket is still unopened, so the double click loads it. That is why SepetVer2 comes
        // first in the expected operations below.
        QVERIFY(!form.Basket->sepet);   // the first double click opens the basket
        // A stock with picture, discounts and no campaign; the basket is checked through the
        // server directly.
        {
            // A separate connection reads account 1001's basket straight from the server, so the
            // chosen stock is certainly not in it. The block closes that connection before the log
            // is cleared.
            TSQLConnection c;
            c.Open();
            TServerMethods1Client proxy(c.DBXConnection());
            auto basket = proxy.SepetVer2(1001);
            QSet<int> in;
            for (basket->First(); !basket->Eof(); basket->Next())
                in << basket->FieldByName(u"STOKNO").AsInteger();
            // The record must have K 0, RESIM 1, IND1 of at least 10 and a nonzero IND2, so that
            // the picture and the discounts are visible in what is sent.
            FAdded = FindRecord(form, [](TClientDataSet &ds, int r) {
                return Int(ds, r, u"K") == 0 && Int(ds, r, u"RESIM") == 1 && Num(ds, r, u"IND1") >= 10 &&
                       Num(ds, r, u"IND2") > 0;
            }, in);
        }
        QVERIFY(FAdded >= 0);
        // Clears the log after the direct SepetVer2, so only the calls caused by the dialog are
        // counted.
        FServer.ClearCallLog();
        TClientDataSet &ds = *form.sstoklistesi->stok;
        const int stokno = Int(ds, FAdded, u"STOK_STOKNO");

        TSeen seen;
        OnDialog(seen, [](Tstokayarinti *d) {
            TypeQuantity(d, QStringLiteral("3"));
            QTest::keyClick(d->adet, Qt::Key_Return);
        });
        DoubleClickRecord(form, FAdded);
        QVERIFY(seen.Opened);
        QCOMPARE(seen.Barkod, Str(ds, FAdded, u"BARKOD"));
        QCOMPARE(seen.Adi, Str(ds, FAdded, u"ADI"));
        QCOMPARE(seen.Marka, Str(ds, FAdded, u"MARKA"));
        QCOMPARE(seen.Price, Num(ds, FAdded, u"FIYAT"));
        QCOMPARE(seen.Discounts[0], Num(ds, FAdded, u"IND1"));
        QCOMPARE(seen.PriceCaption, QStringLiteral("Fiyat:"));
        QCOMPARE(seen.DiscountCaption, QStringLiteral("İndirim: %") + Str(ds, FAdded, u"INDIRIMYAZI"));
        // A stock that is not yet in the basket opens with quantity "1", and the test types 3 over
        // it.
        QCOMPARE(seen.Quantity, QStringLiteral("1"));
        QVERIFY(!seen.PriceWritable);
        QVERIFY(!seen.DiscountPanel);
        QVERIFY(seen.Picture);
        QCOMPARE(seen.Url, WebUrl() + QStringLiteral("resimgoster.ashx?id=%1").arg(stokno));

        const QList<StandinCall> calls = FServer.CallLog();
        // The expected order is: load the basket, fetch the picture, add, then load the basket
        // again.
        QCOMPARE(Operations(calls), (QStringList{"SepetVer2", "ResimVer5", "SepetEkle2", "SepetVer2"}));
        QCOMPARE(calls[1].Inputs, QJsonArray{stokno});
        // After the record copy come the account and the stock, the barcode and the name, then
        // quantity 3.0. Next are KDV as a double, the price, IND1, the session Sirano and 0, and
        // last IND2 to IND4.
        const QJsonArray expected{1001, stokno, Str(ds, FAdded, u"BARKOD"), Str(ds, FAdded, u"ADI"), 3.0,
                                  double(Int(ds, FAdded, u"KDV")), Num(ds, FAdded, u"FIYAT"), Num(ds, FAdded, u"IND1"),
                                  form.sbilgi->Sirano(), 0, Num(ds, FAdded, u"IND2"), Num(ds, FAdded, u"IND3"),
                                  Num(ds, FAdded, u"IND4")};
        QCOMPARE(AfterRecord(calls[2]), expected);
        // The login record that is sent along carries the account 1001 in FCARINO.
        QCOMPARE(calls[2].Inputs[0].toObject().value("fields").toObject().value("FCARINO").toInt(), 1001);
        QVERIFY(form.Basket->sepet->Locate(u"STOKNO", stokno));
        QCOMPARE(form.Basket->sepet->FieldByName(u"MIKTAR").AsFloat(), 3.0);
        QVERIFY(FUi->Messages().isEmpty());
    }

    void cancelSendsNothing()
    {
        TForm1 &form = *FForm;
        // Any stock that is not in the basket, so each of the three openings takes the add path.
        const int record = FindRecord(form, [](TClientDataSet &, int) { return true; }, BasketStocks(form));
        FServer.ClearCallLog();
        // Three ways to leave: way 0 clicks ParcaliTus2, way 1 presses Escape, and way 2 opens the
        // dialog from the popup and submits quantity 0.
        for (int way = 0; way < 3; ++way) {
            TSeen seen;
            OnDialog(seen, [way](Tstokayarinti *d) {
                if (way == 0) {
                    QTest::mouseClick(d->ParcaliTus2, Qt::LeftButton);   // "Vazgeç"
                } else if (way == 1) {
                    QTest::keyClick(d->adet, Qt::Key_Escape);
                } else {   // a quantity of 0 is refused; the user then gives up
                    TypeQuantity(d, QStringLiteral("0"));
                    QTest::keyClick(d->adet, Qt::Key_Return);
                    // Quantity 0 is submitted both by Return and by ParcaliTus1. If the dialog is
                    // still open after that, ParcaliTus2 closes it.
                    QTest::mouseClick(d->ParcaliTus1, Qt::LeftButton);
                    if (d->isVisible())
                        QTest::mouseClick(d->ParcaliTus2, Qt::LeftButton);
                }
            });
            if (way == 2) {
                // The popup's "Sepete Ekle" does what the double click does.
                form.sstoklistesi->cxGrid1DBTableView1->SetFocusedRecord(record);
                form.sstoklistesi->S2->trigger();
            } else {
                DoubleClickRecord(form, record);
            }
            QVERIFY(seen.Opened);
        }
        // Each opening fetches only the picture. No SepetVer2 is expected because the basket is
        // already open.
        QCOMPARE(Operations(FServer.CallLog()), (QStringList{"ResimVer5", "ResimVer5", "ResimVer5"}));
    }

    void stockInBasketTakesTheChangePath()
    {
        // Relies on addNewStock having put FAdded into the basket with quantity 3.
        QVERIFY(FAdded >= 0);
        TForm1 &form = *FForm;
        TClientDataSet &ds = *form.sstoklistesi->stok;
        const int stokno = Int(ds, FAdded, u"STOK_STOKNO");
        QVERIFY(form.Basket->sepet->Locate(u"STOKNO", stokno));
        // The line's SIRANO identifies the line the change must reach.
        const int sirano = form.Basket->sepet->FieldByName(u"SIRANO").AsInteger();
        FServer.ClearCallLog();

        TSeen seen;
        OnDialog(seen, [](Tstokayarinti *d) {
            TypeQuantity(d, QStringLiteral("5"));
            QTest::mouseClick(d->ParcaliTus1, Qt::LeftButton);
        });
        DoubleClickRecord(form, FAdded);
        QVERIFY(seen.Opened);
        // The stored quantity 3 is shown, not the "1" of a new line.
        QCOMPARE(seen.Quantity, QStringLiteral("3"));
        QCOMPARE(seen.Price, Num(ds, FAdded, u"FIYAT"));
        QCOMPARE(seen.Discounts[0], Num(ds, FAdded, u"IND1"));
        QCOMPARE(seen.PriceCaption, QStringLiteral("Fiyat:"));
        // On this path the caption has no discount text, unlike the add path's "İndirim: %".
        QCOMPARE(seen.DiscountCaption, QStringLiteral("İndirim:"));
        QCOMPARE(seen.Url, WebUrl() + QStringLiteral("resimgoster.ashx?id=%1").arg(stokno));
        QVERIFY(seen.Picture);

        const QList<StandinCall> calls = FServer.CallLog();
        QCOMPARE(Operations(calls), (QStringList{"ResimVer5", "SepetGuncelle2", "SepetVer2", "SepetVer2"}));
        // Unlike an add, the stock number slot carries 0 and the slot after the session Sirano
        // carries the line's SIRANO. The quantity is the typed 5.
        const QJsonArray expected{1001, 0, Str(ds, FAdded, u"BARKOD"), Str(ds, FAdded, u"ADI"), 5.0,
                                  double(Int(ds, FAdded, u"KDV")), Num(ds, FAdded, u"FIYAT"), Num(ds, FAdded, u"IND1"),
                                  form.sbilgi->Sirano(), sirano, Num(ds, FAdded, u"IND2"), Num(ds, FAdded, u"IND3"),
                                  Num(ds, FAdded, u"IND4")};
        QCOMPARE(AfterRecord(calls[1]), expected);
        // Found again by SIRANO, so the same line now holds 5 and no second line was stored.
        QVERIFY(form.Basket->sepet->Locate(u"SIRANO", sirano));
        QCOMPARE(form.Basket->sepet->FieldByName(u"MIKTAR").AsFloat(), 5.0);

        // Cancelling the change sends nothing either.
        FServer.ClearCallLog();
        // seen is reused, and the callback overwrites its fields.
        OnDialog(seen, [](Tstokayarinti *d) { QTest::mouseClick(d->ParcaliTus2, Qt::LeftButton); });
        DoubleClickRecord(form, FAdded);
        QCOMPARE(Operations(FServer.CallLog()), QStringList{"ResimVer5"});
    }

    // A stored quantity the dialog does not take (beyond 10000, or not whole) is shown as it is and
    // refused until the user corrects it; only the corrected quantity is sent.
    void storedQuantityOutsideTheRange()
    {
        QVERIFY(FAdded >= 0);
        TForm1 &form = *FForm;
        const int stokno = Int(*form.sstoklistesi->stok, FAdded, u"STOK_STOKNO");
        QVERIFY(form.Basket->sepet->Locate(u"STOKNO", stokno));
        const int sirano = form.Basket->sepet->FieldByName(u"SIRANO").AsInteger();
        // Runs twice, once with 12000 and once with 2.5. Each run stores the value on the server
        // directly, then reloads the basket so the dialog opens with it.
        for (const auto &[stored, shown] : {std::pair<double, QString>{12000, "12000"}, {2.5, "2,5"}}) {
            {   // stored so by another program
                QVERIFY(form.Basket->sepet->Locate(u"SIRANO", sirano));
                auto field = [&](const char16_t *f) { return form.Basket->sepet->FieldByName(f).AsFloat(); };
                TSQLConnection c;
                c.Open();
                TServerMethods1Client proxy(c.DBXConnection());
                // Same argument order as the dialog's own SepetGuncelle2. The stock slot is 0 and
                // the barcode and name are empty. The quantity is the value to store, followed by
                // the line's own KDV, price and discounts. The call must return 1.
                QCOMPARE(proxy.SepetGuncelle2(form.sbilgi.get(), 1001, 0, QString(), QString(), stored, field(u"KDV"),
                                              field(u"BIRIMFIYAT"), field(u"INDIRIMORANI1"), 1, sirano,
                                              field(u"INDIRIMORANI2"), field(u"INDIRIMORANI3"),
                                              field(u"INDIRIMORANI4")),
                         1);
            }
            form.Basket->LoadBasket();
            FServer.ClearCallLog();
            TSeen seen;
            bool refused = false;
            // The stored value is submitted twice, by ParcaliTus1 and then by Return. refused is
            // true if the dialog is still open afterwards. Then 9 is typed and submitted.
            OnDialog(seen, [&refused](Tstokayarinti *d) {
                QTest::mouseClick(d->ParcaliTus1, Qt::LeftButton);
                QTest::keyClick(d->adet, Qt::Key_Return);
                refused = d->isVisible();
                TypeQuantity(d, QStringLiteral("9"));
                QTest::keyClick(d->adet, Qt::Key_Return);
            });
            DoubleClickRecord(form, FAdded);
            QCOMPARE(seen.Quantity, shown);
            QVERIFY(refused);
            // Exactly one change after the log was cleared, so the refused attempts sent nothing.
            // Raw Inputs[5] is the quantity.
            const QList<StandinCall> changes = FServer.Calls(QStringLiteral("SepetGuncelle2"));
            QCOMPARE(changes.size(), 1);
            QCOMPARE(changes[0].Inputs[5].toDouble(), 9.0);
        }
    }

    // The answer to "add to basket" is lost on the way after the server stored the line: the
    // error is shown and the basket reloaded, so that adding the stock again changes that line
    // instead of storing a second one.
    void lostAnswerReloadsTheBasket()
    {
        TForm1 &form = *FForm;
        // A stock not in the basket, so the first double click must take the add path.
        const int record = FindRecord(form, [](TClientDataSet &, int) { return true; }, BasketStocks(form));
        QVERIFY(record >= 0);
        const int stokno = Int(*form.sstoklistesi->stok, record, u"STOK_STOKNO");
        // Reads every stored quantity for this stock from the server, one entry per line. A second
        // stored line would show up as two entries.
        auto stored = [&] {
            TSQLConnection c;
            c.Open();
            TServerMethods1Client proxy(c.DBXConnection());
            const std::unique_ptr<TClientDataSet> basket = proxy.SepetVer2(1001);
            QList<double> quantities;
            for (int r = 0; r < basket->RecordCount(); ++r)
                if (basket->GetInt(r, basket->ColumnIndex(u"STOKNO")) == stokno)
                    quantities << basket->GetDouble(r, basket->ColumnIndex(u"MIKTAR"));
            return quantities;
        };
        // SepetEkle2 loses its answer once. Times 1 leaves later calls untouched.
        StandinFault drop;
        drop.Operation = QStringLiteral("SepetEkle2");
        drop.FaultKind = StandinFault::Drop;
        drop.Times = 1;
        FServer.SetFault(drop);
        FServer.ClearCallLog();
        TSeen seen;
        OnDialog(seen, [](Tstokayarinti *d) {
            TypeQuantity(d, QStringLiteral("3"));
            QTest::keyClick(d->adet, Qt::Key_Return);
        });
        DoubleClickRecord(form, record);
        QVERIFY(seen.Opened);
        QCOMPARE(FUi->Messages().size(), 1);
        // The SepetVer2 after the failed add is the basket reload.
        QCOMPARE(Operations(FServer.CallLog()), (QStringList{"ResimVer5", "SepetEkle2", "SepetVer2"}));
        // The server did store the line, once, with quantity 3.
        QCOMPARE(stored(), QList<double>{3});
        QVERIFY(form.Basket->sepet->Locate(u"STOKNO", stokno));

        FServer.ClearCallLog();
        OnDialog(seen, [](Tstokayarinti *d) {
            TypeQuantity(d, QStringLiteral("4"));
            QTest::keyClick(d->adet, Qt::Key_Return);
        });
        DoubleClickRecord(form, record);
        // The reloaded basket already holds the line, so the dialog shows 3 and takes the change
        // path.
        QCOMPARE(seen.Quantity, QStringLiteral("3"));
        QCOMPARE(FServer.Calls(QStringLiteral("SepetEkle2")).size(), 0);
        QCOMPARE(FServer.Calls(QStringLiteral("SepetGuncelle2")).size(), 1);
        QCOMPARE(stored(), QList<double>{4});
        // Still one message: the change produced no new one, and init did not run in between.
        QCOMPARE(FUi->Messages().size(), 1);
    }

    void campaignAndEmptyCampaignFlag()
    {
        TForm1 &form = *FForm;
        TClientDataSet &ds = *form.sstoklistesi->stok;
        const QSet<int> basket = BasketStocks(form);
        // K 1 marks a campaign stock that is not in the basket.
        const int campaign = FindRecord(form, [](TClientDataSet &d, int r) { return Int(d, r, u"K") == 1; }, basket);
        QVERIFY(campaign >= 0);
        TSeen seen;
        OnDialog(seen, [](Tstokayarinti *d) { QTest::mouseClick(d->ParcaliTus2, Qt::LeftButton); });
        DoubleClickRecord(form, campaign);
        QCOMPARE(seen.PriceCaption, QStringLiteral("Kampanyalı Fiyat:"));
        QCOMPARE(seen.DiscountCaption, QStringLiteral("Kampanyalı ") + Str(ds, campaign, u"INDIRIMYAZI"));
        // A campaign stock shows KAMPFIYAT, not FIYAT.
        QCOMPARE(seen.Price, Num(ds, campaign, u"KAMPFIYAT"));

        // A row whose K is empty or negative is priced like K = 0 (and sent with K 0 or as it is).
        for (const QVariant &k : {QVariant(), QVariant(-1)}) {
            // Searched again on each pass, because the previous pass added its stock to the
            // basket.
            const int record = FindRecord(form, [](TClientDataSet &d, int r) { return Num(d, r, u"FIYAT") > 0; },
                                          BasketStocks(form));
            // K is changed only in the client's stock list, never on the server.
            ds.SetValue(record, ds.ColumnIndex(u"K"), k);
            FServer.ClearCallLog();
            OnDialog(seen, [](Tstokayarinti *d) { QTest::keyClick(d->adet, Qt::Key_Return); });
            DoubleClickRecord(form, record);
            QCOMPARE(seen.Price, Num(ds, record, u"FIYAT"));
            QCOMPARE(seen.PriceCaption, QStringLiteral("Fiyat:"));
            QCOMPARE(seen.DiscountCaption, QStringLiteral("İndirim: %") + Str(ds, record, u"INDIRIMYAZI"));
            const QList<StandinCall> adds = FServer.Calls(QStringLiteral("SepetEkle2"));
            QCOMPARE(adds.size(), 1);
            // Raw Inputs[7] is the price, and raw Inputs[10] carries K. An empty K is sent as 0,
            // and -1 is sent as -1.
            QCOMPARE(adds[0].Inputs[7].toDouble(), Num(ds, record, u"FIYAT"));
            QCOMPARE(adds[0].Inputs[10].toInt(), k.isValid() ? -1 : 0);
        }
    }

    void pictureFaults()
    {
        TForm1 &form = *FForm;
        // A stock with a picture that is not in the basket.
        const int record = FindRecord(form, [](TClientDataSet &d, int r) { return Int(d, r, u"RESIM") == 1; },
                                      BasketStocks(form));
        // A stream whose announced size is wrong: no picture, no message.
        FServer.SetFault(QStringLiteral("ResimVer5"), StandinFault::WrongStreamSize);
        TSeen seen;
        OnDialog(seen, [](Tstokayarinti *d) { QTest::mouseClick(d->ParcaliTus2, Qt::LeftButton); });
        DoubleClickRecord(form, record);
        QVERIFY(seen.Opened);
        QVERIFY(!seen.Picture);
        QVERIFY(FUi->Messages().isEmpty());
        // A failing call: the server's text in a plain box, then the dialog all the same.
        FServer.SetFault(QStringLiteral("ResimVer5"), StandinFault::Error, QStringLiteral("Resim yok"));
        // Reset, so a true Opened from the first opening cannot pass this check.
        seen = {};
        OnDialog(seen, [](Tstokayarinti *d) { QTest::mouseClick(d->ParcaliTus2, Qt::LeftButton); });
        DoubleClickRecord(form, record);
        QVERIFY(seen.Opened);
        QVERIFY(!seen.Picture);
        // The server's text is the only message recorded.
        QCOMPARE(FUi->Texts(), QStringList{"Resim yok"});
    }

    void representativeEditsPricesButNotStoredDiscounts()
    {
        // The chooser is replaced, so the representative's login picks account 1005 without
        // showing a dialog. It is cleared again right after the login.
        Tgirisform::SetCustomerChooser([](QWidget *, TSQLConnection *, TSonucBilgisi *b) {
            b->SetCARINO(1005);
            return int(QDialog::Accepted);
        });
        auto form = LoggedIn(FServer, "DEMO-PC-1", "TEMSILCI", "TEMSILCI1");
        Tgirisform::SetCustomerChooser({});
        QVERIFY(form);
        QCOMPARE(form->CustomerType(), 1);
        // This second form starts with an empty stock list, so it searches "FREN" first.
        Search(*form, QStringLiteral("FREN"));
        TClientDataSet &ds = *form->sstoklistesi->stok;
        const int record = FindRecord(*form, [](TClientDataSet &d, int r) { return Int(d, r, u"K") == 0; },
                                      BasketStocks(*form));
        QVERIFY(record >= 0);
        const int stokno = Int(ds, record, u"STOK_STOKNO");
        FServer.ClearCallLog();

        TSeen seen;
        OnDialog(seen, [](Tstokayarinti *d) {
            d->birimfiyat->selectAll();
            // Under the Turkish locale "99,5" is 99.5.
            QTest::keyClicks(d->birimfiyat, QStringLiteral("99,5"));
            d->edindirim2->selectAll();
            QTest::keyClicks(d->edindirim2, QStringLiteral("7"));
            // Return in the quantity field submits the dialog with the quantity it opened with.
            QTest::keyClick(d->adet, Qt::Key_Return);
        });
        DoubleClickRecord(*form, record);
        QVERIFY(seen.PriceWritable);
        QVERIFY(seen.DiscountsWritable);
        QVERIFY(seen.DiscountPanel);
        QList<StandinCall> adds = FServer.Calls(QStringLiteral("SepetEkle2"));
        QCOMPARE(adds.size(), 1);
        // Raw Inputs[1] is the chosen account, 1005, not the login's own.
        QCOMPARE(adds[0].Inputs[1].toInt(), 1005);
        QCOMPARE(adds[0].Inputs[7].toDouble(), 99.5);
        QCOMPARE(adds[0].Inputs[11].toDouble(), 7.0);
        // Raw Inputs[9] is the session Sirano of this form.
        QCOMPARE(adds[0].Inputs[9].toInt(), form->sbilgi->Sirano());

        // The change path: the price may change, the stored discounts are shown read-only and sent.
        QVERIFY(form->Basket->sepet->Locate(u"STOKNO", stokno));
        // INDIRIMORANI1 as stored by the add above. The change must send it back unaltered.
        const double stored1 = form->Basket->sepet->FieldByName(u"INDIRIMORANI1").AsFloat();
        FServer.ClearCallLog();
        OnDialog(seen, [](Tstokayarinti *d) {
            d->birimfiyat->selectAll();
            QTest::keyClicks(d->birimfiyat, QStringLiteral("80"));
            d->edindirim1->selectAll();
            // Typing into a read-only edit changes nothing, so raw Inputs[8] must still equal
            // stored1.
            QTest::keyClicks(d->edindirim1, QStringLiteral("50"));   // refused: read-only
            QTest::keyClick(d->adet, Qt::Key_Return);
        });
        DoubleClickRecord(*form, record);
        QVERIFY(seen.PriceWritable);
        QVERIFY(!seen.DiscountsWritable);
        QVERIFY(seen.DiscountPanel);
        // edindirim2 shows the 7 stored by the add.
        QCOMPARE(seen.Discounts[1], 7.0);
        const QList<StandinCall> changes = FServer.Calls(QStringLiteral("SepetGuncelle2"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0].Inputs[1].toInt(), 1005);
        QCOMPARE(changes[0].Inputs[7].toDouble(), 80.0);
        QCOMPARE(changes[0].Inputs[8].toDouble(), stored1);
        QCOMPARE(changes[0].Inputs[11].toDouble(), 7.0);
    }
};

QTEST_MAIN(TestSepetEkle)
#include "test_sepetekle.moc"
