// The order balances window against the stand-in server: loading and totals, the footer on every
// focus change, the three changes with their exact arguments, the openers' column rules, the width
// rule and the Excel export.
#include "baglantiu.h"
#include "currencyedit.h"
#include "customer/bakiyedegistir.h"
#include "customer/bakiyesiparisler.h"
#include "customer/fiyatdegistir.h"
#include "gridview.h"
#include "history/ayrinti_siparisu.h"
#include "modaltest.h"
#include "proxim.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "testsupport.h"

#include <QAction>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using TAmountLines = QList<QPair<QVariant, QVariant>>;

namespace {
// The balance table of a hand-made list: TUTAR and INDIRIMTUTAR per line.
TClientDataSetPtr AmountTable(const QList<QPair<QVariant, QVariant>> &lines)
{
    // SetInt and SetString below address IDNO and STOKADI by the indexes 0 and 1, so those two
    // columns must stay the first ones added; the amount columns are addressed by the indexes
    // AddColumn returns.
    auto t = std::make_shared<TClientDataSet>();
    t->AddColumn(QStringLiteral("IDNO"), TFieldType::Int32);
    t->AddColumn(QStringLiteral("STOKADI"), TFieldType::String);
    const int tutar = t->AddColumn(QStringLiteral("TUTAR"), TFieldType::Float);
    const int indirim = t->AddColumn(QStringLiteral("INDIRIMTUTAR"), TFieldType::Float);
    for (int i = 0; i < lines.size(); ++i) {
        const int r = t->AppendRow();
        t->SetInt(r, 0, 987654);   // an order the server does not know: no footer
        t->SetString(r, 1, QStringLiteral("SATIR %1").arg(i));
        // The pair's values go in as the data row gives them, including invalid QVariants for the
        // rows with empty amounts.
        t->SetValue(r, tutar, lines[i].first);
        t->SetValue(r, indirim, lines[i].second);
    }
    // Rows are appended before Open, and the table goes straight to ShowBalances, so the totals
    // tests never reach the server's balance list.
    t->Open();
    return t;
}

// The inputs after the login record copy.
QJsonArray Tail(QJsonArray a)
{
    // The array is taken by value, so the caller's recorded inputs stay whole; the comparisons
    // then see only the per-line arguments that follow the record.
    a.removeFirst();
    return a;
}

// QJsonValue::toObject gives an empty object for a value that is not an object, so a missing
// record makes the later value() lookups return undefined and the comparison fails without a
// crash.
QJsonObject RecordFields(const QJsonValue &v)
{
    return v.toObject().value(QStringLiteral("fields")).toObject();
}
} // namespace

class TestBakiyeSiparisler : public QObject {
    Q_OBJECT

    StandinServer FServer;
    // One connection is handed to every window under test; several tests end by checking it is not
    // left connected.
    std::unique_ptr<TSQLConnection> FBag;
    TSonucBilgisi FDealer;   // DEMO-PC: type 0, customer 1001

    // Uses its own short-lived connection, so logging in never opens or closes FBag and cannot
    // disturb the connection checks.
    TSonucBilgisi Login(const QString &computerId)
    {
        auto con = std::make_unique<TSQLConnection>();
        con->Open();
        TServerMethods1Client proxy(con->DBXConnection());
        return *proxy.BuyukGetir(computerId);
    }

    // A loaded window as the chooser would show it, not yet shown.
    std::unique_ptr<Tbakiyesiparisler> Loaded(TSonucBilgisi *bilgi, TBakiyeOpener opener = TBakiyeOpener::BakiyelerTab)
    {
        // The window keeps bilgi as a raw pointer, so the record passed in must outlive the
        // returned window; the connection and customer are set before BakiyeAlalim loads, and the
        // column rules are applied before the load.
        auto w = std::make_unique<Tbakiyesiparisler>(nullptr);
        w->bagim = FBag.get();
        w->bilgi = bilgi;
        w->ApplyColumnRules(opener, bilgi->MusteriTipi());
        w->BakiyeAlalim();
        return w;
    }

    // The focused line's value of a field.
    static QVariant Focused(Tbakiyesiparisler &w, const char *field)
    {
        // Tests read their expected server arguments from the focused line before acting, so these
        // values come from the loaded data rather than from fixed numbers.
        return w.cxGridDBTableView1->FocusedValue(QString::fromLatin1(field));
    }

private slots:
    void initTestCase()
    {
        // The Turkish locale gives the comma decimal point and dot thousands separator that the
        // expected labels use.
        testsupport::UseTurkishLocale();
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        // The environment is exported before any TSQLConnection is made, so every connection,
        // Login's included, reaches this server.
        FServer.ExportClientEnvironment();
        FBag = std::make_unique<TSQLConnection>();
        FDealer = Login(QStringLiteral("DEMO-PC"));
        QCOMPARE(FDealer.CARINO(), 1001);
    }
    // Faults and the call log are cleared after each test, so a NullResult or Error set by one
    // test does not reach the next, and call counts start from zero.
    void cleanup() { FServer.ClearFaultsAndCallLog(); }
    void cleanupTestCase() { QVERIFY(FServer.Stop()); }

    void totals_data()
    {
        QTest::addColumn<TAmountLines>("lines");
        QTest::addColumn<QStringList>("labels");   // Toplam, İndirim, Ara Toplam, Vergi, Genel Toplam
        using L = TAmountLines;
        // Worked example: 150 minus 50 discount is 100 net, 20% VAT is 20, and the grand total is
        // 120.
        QTest::newRow("net 100") << L{{150.0, 50.0}}
                                 << QStringList{"150,00", "50,00", "100,00", "20,00", "120,00"};
        // 6.02 + 4.02 = 10.04; 20% of that is 2.008, shown as 2,01, and 10.04 + 2.01 = 12.05.
        QTest::newRow("net 10.04: VAT 2,01") << L{{6.02, 0.0}, {4.02, 0.0}}
                                             << QStringList{"10,04", "0,00", "10,04", "2,01", "12,05"};
        QTest::newRow("total below 10") << L{{8.0, 0.0}}
                                        << QStringList{"8,00", "0,00", "8,00", "1,60", "09,60"};
        // The empty TUTAR and INDIRIMTUTAR count as 0, so only 12.5 adds up: VAT 2.50, total
        // 15.00.
        QTest::newRow("empty amounts count as 0") << L{{QVariant(), QVariant()}, {12.5, QVariant()}}
                                                  << QStringList{"12,50", "0,00", "12,50", "2,50", "15,00"};
        // Each 0.005 line rounds to 0.01 on its own, giving 1234567.52 rather than 1234567.51; the
        // 0.004 discount rounds to 0; VAT 246913.504 rounds to 246913.50; 1234567.52 + 246913.50 =
        // 1481481.02.
        QTest::newRow("rounded after every step") << L{{0.005, 0.0}, {0.005, 0.0}, {1234567.5, 0.004}}
                                                  << QStringList{"1.234.567,52", "0,00", "1.234.567,52",
                                                                 "246.913,50", "1.481.481,02"};
        // With an empty table every amount is zero, and no line is focused.
        QTest::newRow("no lines") << L{} << QStringList{"0,00", "0,00", "0,00", "0,00", "00,00"};
    }
    void totals()
    {
        QFETCH(TAmountLines, lines);
        QFETCH(QStringList, labels);
        // Built without Loaded: no BakiyeAlalim runs, so only the given table is shown.
        Tbakiyesiparisler w(nullptr);
        w.bagim = FBag.get();
        w.bilgi = &FDealer;
        w.ShowBalances(AmountTable(lines));
        const QStringList shown = {w.aratoplaml->text(), w.indiriml->text(), w.nettutarl->text(), w.vergil->text(),
                                   w.geneltoplaml->text()};
        QCOMPARE(shown, labels);
        // Without lines nothing is focused, so the footer call is checked only when there is a
        // line to focus.
        if (!lines.isEmpty()) {
            // The focused line's order has no footer: the labels are empty.
            QCOMPARE(FServer.Calls(QStringLiteral("SiparisAytintisiDip")).size(), 1);
            QCOMPARE(w._sipdurun->text(), QString());
        }
    }

    void totalsIgnoreTheListFilter()
    {
        Tbakiyesiparisler w(nullptr);
        w.bagim = FBag.get();
        w.bilgi = &FDealer;
        w.ShowBalances(AmountTable({{100.0, 0.0}, {50.0, 0.0}}));
        w.cxGridDBTableView1->SetColumnFilter(u"STOKADI", {QStringLiteral("SATIR 0")});
        w.ShowBalances(AmountTable({{100.0, 0.0}, {50.0, 0.0}}));   // a reload under the filter
        QCOMPARE(w.cxGridDBTableView1->ShownRecordCount(), 1);
        // The label is 100 + 50 = 150, the sum of both lines, not the 100 of the one line the
        // filter leaves shown.
        QCOMPARE(w.aratoplaml->text(), QStringLiteral("150,00"));
    }

    void columnRulesOfEachOpener_data()
    {
        QTest::addColumn<int>("opener");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ilkFiyat");   // ILKFIYAT and "Fiyat Değiştir"
        QTest::addColumn<bool>("eldeki");
        QTest::addColumn<bool>("orders");     // ALINANSIPARIS and VERILENSIPARIS
        QTest::addColumn<bool>("durum");
        // The openers' rules by customer type, written out row by row: "Fiyat Değiştir" and
        // ILKFIYAT for type 2 everywhere; ELDEKI for representatives, from the chooser always;
        // the order columns on the tab for representatives, from the chooser always, never from
        // the previous orders; DURUM hidden for type 3 except from the chooser.
        constexpr bool Y = true, N = false;
        // The opener is stored as an int in the data column and turned back into TBakiyeOpener in
        // the test function, since the column is declared as int.
        const struct {
            TBakiyeOpener Opener;
            const char *Name;
            int Type;
            bool IlkFiyat, Eldeki, Orders, Durum;
        } rows[] = {
            {TBakiyeOpener::BakiyelerTab, "tab", 0, N, N, N, Y},
            {TBakiyeOpener::BakiyelerTab, "tab", 1, N, Y, Y, Y},
            {TBakiyeOpener::BakiyelerTab, "tab", 2, Y, Y, Y, Y},
            {TBakiyeOpener::BakiyelerTab, "tab", 3, N, N, N, N},
            {TBakiyeOpener::BakiyelerTab, "tab", 4, N, N, N, Y},
            {TBakiyeOpener::OrderBalances, "orders", 0, N, N, N, Y},
            {TBakiyeOpener::OrderBalances, "orders", 1, N, Y, N, Y},
            {TBakiyeOpener::OrderBalances, "orders", 2, Y, Y, N, Y},
            {TBakiyeOpener::OrderBalances, "orders", 3, N, N, N, N},
            {TBakiyeOpener::OrderBalances, "orders", 4, N, N, N, Y},
            {TBakiyeOpener::CustomerChooser, "chooser", 0, N, Y, Y, Y},
            {TBakiyeOpener::CustomerChooser, "chooser", 1, N, Y, Y, Y},
            {TBakiyeOpener::CustomerChooser, "chooser", 2, Y, Y, Y, Y},
            {TBakiyeOpener::CustomerChooser, "chooser", 3, N, Y, Y, Y},
            {TBakiyeOpener::CustomerChooser, "chooser", 4, N, Y, Y, Y},
        };
        // Row names combine the opener's short name and the customer type, so each failure names
        // its case, such as "orders type 3".
        for (const auto &r : rows)
            QTest::addRow("%s type %d", r.Name, r.Type)
                << int(r.Opener) << r.Type << r.IlkFiyat << r.Eldeki << r.Orders << r.Durum;
    }
    void columnRulesOfEachOpener()
    {
        QFETCH(int, opener);
        QFETCH(int, type);
        QFETCH(bool, ilkFiyat);
        QFETCH(bool, eldeki);
        QFETCH(bool, orders);
        QFETCH(bool, durum);
        Tbakiyesiparisler w(nullptr);
        // The rules are applied to an empty window with no connection; the column state is checked
        // without loading any data.
        w.ApplyColumnRules(TBakiyeOpener(opener), type);
        TGridView *g = w.cxGridDBTableView1;
        // A column counts as shown only when it is both visible and offered; one that is visible
        // but not offered fails this check.
        auto shown = [g](const char *field) {
            const int c = g->FindColumn(QString::fromLatin1(field));
            return g->ColumnVisible(c) && g->ColumnOffered(c);
        };
        // Hidden means neither visible nor offered, so a column the user could still bring back
        // does not pass as hidden.
        auto hidden = [g](const char *field) {
            const int c = g->FindColumn(QString::fromLatin1(field));
            return !g->ColumnVisible(c) && !g->ColumnOffered(c);
        };
        QCOMPARE(shown("ILKFIYAT"), ilkFiyat);
        QCOMPARE(hidden("ILKFIYAT"), !ilkFiyat);
        QCOMPARE(w.F1->isVisible(), ilkFiyat);
        QCOMPARE(shown("ELDEKI"), eldeki);
        QCOMPARE(hidden("ELDEKI"), !eldeki);
        QCOMPARE(shown("ALINANSIPARIS"), orders);
        QCOMPARE(shown("VERILENSIPARIS"), orders);
        QCOMPARE(hidden("VERILENSIPARIS"), !orders);
        QCOMPARE(shown("DURUM"), durum);
        QCOMPARE(hidden("DURUM"), !durum);
        // Columns that stay as they are.
        QVERIFY(shown("STOKADI"));
        // MARKA stays hidden but offered for every opener and type.
        QVERIFY(!g->ColumnVisible(g->FindColumn(u"MARKA")) && g->ColumnOffered(g->FindColumn(u"MARKA")));
        QVERIFY(hidden("STOKHAR_NO"));
    }

    // On a 1366 x 768 screen the tab sheet is about 430 pixels high: the list keeps most of it
    // (five rows of 40), the order's footer and totals take what their groups need.
    void listKeepsTheTabsHeight()
    {
        // 1346 x 430 is the tab sheet size for a 1366 x 768 screen, as the comment above this test
        // gives it.
        QWidget sheet;
        sheet.resize(1346, 430);
        sheet.show();
        // w is declared after sheet, so it is destroyed first and leaves the sheet's children
        // before the sheet's own destructor runs.
        std::unique_ptr<Tbakiyesiparisler> w(Tbakiyesiparisler::Embed(&sheet, FBag.get(), &FDealer));
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // The viewport height is the room left for rows once the footer and totals have taken
        // their share; at 40 pixels a row it must hold five.
        const int rowsArea = w->cxGridDBTableView1->TableView()->viewport()->height();
        QVERIFY2(rowsArea >= 5 * 40, qPrintable(QString::number(rowsArea)));
        // Each line of the footer blocks keeps its font's whole height: the dots of "Ö" show.
        for (QLabel *l : {w->_sipdurun, w->_veren, w->aratoplaml, w->geneltoplaml})
            QVERIFY2(l->height() >= l->fontMetrics().height(), qPrintable(l->objectName()));
        // One look for the blocks in every window: the order detail's are drawn alike.
        Tayrinti_siparis detail(nullptr);
        // Each pair compares one label of this window with the same-named label of the order
        // detail window.
        for (auto [mine, theirs] : {std::pair{w->_sipdurun, detail._sipdurun}, std::pair{w->geneltoplaml, detail.geneltoplaml}}) {
            QCOMPARE(mine->font(), theirs->font());
            QCOMPARE(mine->alignment(), theirs->alignment());
            QCOMPARE(mine->minimumHeight(), theirs->minimumHeight());
        }
    }

    void embeddedInTheTab()
    {
        QWidget sheet;
        sheet.resize(900, 500);
        sheet.show();
        Tbakiyesiparisler *w = Tbakiyesiparisler::Embed(&sheet, FBag.get(), &FDealer);
        QVERIFY(w->isVisible());
        QCOMPARE(w->parentWidget(), &sheet);
        QVERIFY(!w->isWindow());
        QVERIFY(w->Button1->isHidden());
        // Embed places the window over the whole sheet, and the next check shows it follows the
        // sheet's resizes.
        QCOMPARE(w->geometry(), QRect(0, 0, 900, 500));
        sheet.resize(1000, 520);
        QCOMPARE(w->geometry(), QRect(0, 0, 1000, 520));
        QTest::keyClick(w->cxGridDBTableView1->TableView(), Qt::Key_Escape);   // no way to close it
        QVERIFY(w->isVisible());

        QCOMPARE(FServer.Calls(QStringLiteral("BakiyelerVer2")).size(), 1);
        // The balance list is fetched once, for the logged-in customer's CARINO 1001.
        QCOMPARE(FServer.Calls(QStringLiteral("BakiyelerVer2"))[0].Inputs, QJsonArray{1001});
        const int rows = w->bakiyesepet()->RecordCount();
        // At least two lines are needed so that Key_Down below moves the focus to another order.
        QVERIFY(rows >= 2);

        // The first line is focused and its order's footer shown; each focus change fetches again.
        QList<StandinCall> dips = FServer.Calls(QStringLiteral("SiparisAytintisiDip"));
        QCOMPARE(dips.size(), 1);
        // The footer call's inputs are 0 followed by the focused line's IDNO.
        QCOMPARE(dips[0].Inputs, (QJsonArray{0, Focused(*w, "IDNO").toInt()}));
        QVERIFY(!w->_sipdurun->text().isEmpty());
        QVERIFY(!w->_teslimcinsi->text().isEmpty());
        // The table view needs focus for the key clicks to move the focused record.
        w->cxGridDBTableView1->TableView()->setFocus();
        QTest::keyClick(w->cxGridDBTableView1->TableView(), Qt::Key_Down);
        dips = FServer.Calls(QStringLiteral("SiparisAytintisiDip"));
        QCOMPARE(dips.size(), 2);
        QCOMPARE(dips[1].Inputs, (QJsonArray{0, Focused(*w, "IDNO").toInt()}));

        // A null footer empties the labels.
        FServer.SetFault(QStringLiteral("SiparisAytintisiDip"), StandinFault::NullResult);
        QTest::keyClick(w->cxGridDBTableView1->TableView(), Qt::Key_Up);
        QCOMPARE(w->_sipdurun->text(), QString());
        // The plain-text block is emptied along with the labels.
        QCOMPARE(w->_sizin->toPlainText(), QString());

        // Leaving the tab frees the window; the next showing loads again.
        delete w;
        w = Tbakiyesiparisler::Embed(&sheet, FBag.get(), &FDealer);
        QCOMPARE(FServer.Calls(QStringLiteral("BakiyelerVer2")).size(), 2);
        delete w;
        // With both embedded windows gone, the shared connection is left disconnected.
        QVERIFY(!FBag->Connected());
    }

    void deleteBalance()
    {
        TRecordingUi ui;
        auto w = Loaded(&FDealer);
        const int rows = w->bakiyesepet()->RecordCount();
        // The second line is focused, so the delete acts on a line other than the one focused
        // after loading.
        w->cxGridDBTableView1->SetFocusedRecord(1);
        const QJsonArray expected{Focused(*w, "STOK_STOKNO").toInt(), Focused(*w, "SIRANO").toInt(),
                                  Focused(*w, "STOKHAR_NO").toInt(), Focused(*w, "MIKTAR").toDouble(),
                                  Focused(*w, "KALAN").toDouble(), Focused(*w, "BARKOD").toString()};
        // SIRANO and STOKHAR_NO must differ, or swapped arguments would still match.
        QVERIFY(expected[1] != expected[2]);
        // The log is cleared after loading, so only the calls that B1Click makes are counted.
        FServer.ClearCallLog();

        ui.QueueAnswer(mrNo);
        w->B1Click();
        QCOMPARE(ui.Messages().size(), 1);
        const TRecordedMessage q = ui.Messages()[0];
        QCOMPARE(q.Text, QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"));
        QCOMPARE(q.Kind, mtConfirmation);
        QCOMPARE(q.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
        // The confirmation defaults to the "no" button, so a stray Enter does not delete.
        QCOMPARE(q.DefaultButton, mbNo);
        QVERIFY(FServer.CallLog().isEmpty());

        ui.QueueAnswer(mrYes);
        w->B1Click();
        const QList<StandinCall> calls = FServer.CallLog();
        // After the confirmed delete, calls arrive in this order: BakiyeDuzenle, then
        // BakiyelerVer2, then the footer of the line focused after the reload.
        QCOMPARE(calls.size(), 3);   // the change, the reload, the new first line's footer
        QCOMPARE(calls[0].Operation, QStringLiteral("BakiyeDuzenle"));
        // The first input is the login record copy; FCARINO and FADI come from FDealer, and Tail
        // leaves the per-line arguments.
        QCOMPARE(RecordFields(calls[0].Inputs[0]).value(QStringLiteral("FCARINO")).toInt(), 1001);
        QCOMPARE(RecordFields(calls[0].Inputs[0]).value(QStringLiteral("FADI")).toString(), FDealer.ADI());
        QCOMPARE(Tail(calls[0].Inputs), expected);
        QCOMPARE(calls[1].Operation, QStringLiteral("BakiyelerVer2"));
        QCOMPARE(w->bakiyesepet()->RecordCount(), rows - 1);
        // Both messages are the two confirmations; a third would mean a message after the change.
        QCOMPARE(ui.Messages().size(), 2);   // no message after the change
    }

    void changeBalance()
    {
        TRecordingUi ui;
        auto w = Loaded(&FDealer);
        const QJsonArray ids{Focused(*w, "STOK_STOKNO").toInt(), Focused(*w, "SIRANO").toInt(),
                             Focused(*w, "STOKHAR_NO").toInt()};
        const QString barkod = Focused(*w, "BARKOD").toString();
        const QString aciklama = Focused(*w, "ACIKLAMA").toString();
        FServer.ClearCallLog();

        // "Hayır": no dialog, nothing sent.
        ui.QueueAnswer(mrNo);
        w->B2Click();
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages()[0].Text, QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"));
        // Unlike the delete question, this one defaults to the "yes" button.
        QCOMPARE(ui.Messages()[0].DefaultButton, mbYes);
        QVERIFY(FServer.CallLog().isEmpty());

        // Yes, then "Vazgeç" in the dialog: nothing sent, no message.
        OnModal<Tbakiyedegistir>([](Tbakiyedegistir *d) { QTest::mouseClick(d->Button2, Qt::LeftButton); });
        w->B2Click();
        QVERIFY(FServer.CallLog().isEmpty());
        // Each B2Click asks the question once, so the message count grows by one per attempt.
        QCOMPARE(ui.Messages().size(), 2);

        // Yes, then 1001 typed: Enter, a click on "Değiştir" and Space on it after Tab are all
        // refused; the box keeps 1001 and nothing is sent.
        QStringList kept;
        bool stayed = false;
        OnModal<Tbakiyedegistir>([&](Tbakiyedegistir *d) {
            d->adet->setFocus();
            QTest::keyClick(d->adet, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->adet, QStringLiteral("1001"));
            kept << d->adet->text();
            QTest::keyClick(d->adet, Qt::Key_Return);
            kept << d->adet->text();
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            kept << d->adet->text();
            QTest::keyClick(d->adet, Qt::Key_Tab);
            // Tab may leave the focus elsewhere; Space is sent only if Button1 got the focus, so
            // the check holds either way.
            if (QApplication::focusWidget() == d->Button1)
                QTest::keyClick(d->Button1, Qt::Key_Space);
            kept << d->adet->text();
            stayed = d->isVisible();
            // Button2 closes the dialog so B2Click can return and the checks below run.
            QTest::mouseClick(d->Button2, Qt::LeftButton);
        });
        w->B2Click();
        QCOMPARE(kept, QStringList(4, QStringLiteral("1001")));
        QVERIFY(stayed);
        QVERIFY(FServer.Calls(QStringLiteral("BakiyeDegistir")).isEmpty());
        QCOMPARE(ui.Messages().size(), 3);

        // Yes, a new balance of 4 with Enter.
        QString shownBarkod, shownAdi;
        bool elimizdeHidden = false;
        OnModal<Tbakiyedegistir>([&](Tbakiyedegistir *d) {
            shownBarkod = d->barkod->text();
            shownAdi = d->adi->text();
            elimizdeHidden = d->elimizde->isHidden();
            d->adet->setFocus();
            QTest::keyClick(d->adet, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->adet, QStringLiteral("4"));
            QTest::keyClick(d->adet, Qt::Key_Return);
        });
        w->B2Click();
        QCOMPARE(shownBarkod, barkod);
        QCOMPARE(shownAdi, aciklama);
        QVERIFY(elimizdeHidden);   // a dealer does not see the stock on hand
        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("BakiyeDegistir"));
        QCOMPARE(calls.size(), 1);
        // The new balance 4 fills both slots that hold MIKTAR and KALAN in the delete call; the
        // ids and barcode come from the focused line as read before any change.
        QCOMPARE(Tail(calls[0].Inputs), (QJsonArray{ids[0], ids[1], ids[2], 4.0, 4.0, barkod}));
        // Five messages: the four questions of the four attempts and the final notice.
        QCOMPARE(ui.Messages().size(), 5);
        const TRecordedMessage done = ui.Messages()[4];
        QCOMPARE(done.Text, QStringLiteral("Bakiye Değiştirildi !"));
        QCOMPARE(done.Kind, mtInformation);
        QCOMPARE(done.Buttons, TMsgDlgButtons{mbOK});
        // Reloaded: the line now has the balance 4.
        QVERIFY(w->bakiyesepet()->Locate(u"STOKHAR_NO", ids[2].toInt()));
        QCOMPARE(w->bakiyesepet()->FieldByName(u"KALAN").AsFloat(), 4.0);
    }

    void changeBalanceFails()
    {
        TRecordingUi ui;
        auto w = Loaded(&FDealer);
        // The error fault makes BakiyeDegistir fail with this text, which the window is expected
        // to show as given.
        FServer.SetFault(QStringLiteral("BakiyeDegistir"), StandinFault::Error, QStringLiteral("Bakiye kilitli"));
        FServer.ClearCallLog();
        // Button1 is clicked with whatever value the dialog starts with; no number is typed.
        OnModal<Tbakiyedegistir>([](Tbakiyedegistir *d) { QTest::mouseClick(d->Button1, Qt::LeftButton); });
        w->B2Click();
        // The error is shown; no reload and no success message follow.
        QCOMPARE(ui.Texts(), (QStringList{QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"),
                                          QStringLiteral("Bakiye kilitli")}));
        QCOMPARE(ui.Messages()[1].What, TRecordedMessage::Error);
        QCOMPARE(FServer.Calls(QStringLiteral("BakiyelerVer2")).size(), 0);
        // A failed change still leaves the shared connection disconnected.
        QVERIFY(!FBag->Connected());
    }

    void changePrice()
    {
        TRecordingUi ui;
        TSonucBilgisi manager = Login(QStringLiteral("DEMO-PC-2"));
        // CARINO is set to 1001 so the manager's window loads the same customer's balances as the
        // dealer's tests.
        manager.SetCARINO(1001);
        auto w = Loaded(&manager, TBakiyeOpener::CustomerChooser);
        QVERIFY(w->F1->isVisible());
        w->cxGridDBTableView1->SetFocusedRecord(0);
        const double miktar = Focused(*w, "MIKTAR").toDouble();
        const double fiyat = Focused(*w, "BIRIMFIYAT").toDouble();
        const int sirano = Focused(*w, "SIRANO").toInt();
        const int stokhar = Focused(*w, "STOKHAR_NO").toInt();
        const QString barkod = Focused(*w, "BARKOD").toString();
        FServer.ClearCallLog();

        // Cancelling the price dialog sends nothing and shows nothing.
        OnModal<Tfiyatdegistir>([](Tfiyatdegistir *d) { QTest::mouseClick(d->Button2, Qt::LeftButton); });
        w->F1Click();
        QVERIFY(FServer.CallLog().isEmpty());
        QVERIFY(ui.Messages().isEmpty());   // no question before the price dialog

        double shownPrice = -1;
        OnModal<Tfiyatdegistir>([&](Tfiyatdegistir *d) {
            shownPrice = d->_fiyat->Value();
            d->_fiyat->setFocus();
            QTest::keyClick(d->_fiyat, Qt::Key_A, Qt::ControlModifier);
            // "150,5" is typed with the Turkish decimal comma; the server must receive 150.5.
            QTest::keyClicks(d->_fiyat, QStringLiteral("150,5"));
            d->_iskonto->setFocus();
            QTest::keyClick(d->_iskonto, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->_iskonto, QStringLiteral("10"));
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        w->F1Click();
        QCOMPARE(shownPrice, fiyat);
        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("BakiyeFiyatDegistir"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(RecordFields(calls[0].Inputs[0]).value(QStringLiteral("FCARINO")).toInt(), 1001);
        // The first argument is 0 rather than the line's STOK_STOKNO; MIKTAR fills two slots,
        // followed by the barcode, the new price and the discount.
        QCOMPARE(Tail(calls[0].Inputs), (QJsonArray{0, sirano, stokhar, miktar, miktar, barkod, 150.5, 10.0}));
        QCOMPARE(ui.Messages().size(), 1);
        const TRecordedMessage done = ui.Messages()[0];
        QCOMPARE(done.Caption, QStringLiteral("Bilgi"));
        QCOMPARE(done.Text, QStringLiteral("Fiyat Değiştirildi !"));
        QCOMPARE(done.Kind, mtInformation);   // with the information icon
        QCOMPARE(done.Buttons, TMsgDlgButtons{mbOK});
        QVERIFY(w->bakiyesepet()->Locate(u"STOKHAR_NO", stokhar));
        // After the reload the changed line shows the new unit price.
        QCOMPARE(w->bakiyesepet()->FieldByName(u"BIRIMFIYAT").AsFloat(), 150.5);
    }

    void orderBalancesAsDialog()
    {
        TRecordingUi ui;
        TSonucBilgisi rep = Login(QStringLiteral("DEMO-PC-1"));
        rep.SetCARINO(1001);
        QSize size;
        bool eldeki = false, orders = true, kapat = false;
        // The handler must be registered before ShowOrderBalances, which opens the window modally
        // and returns only after Button1 closes it.
        OnModal<Tbakiyesiparisler>([&](Tbakiyesiparisler *w) {
            size = w->size();
            TGridView *g = w->cxGridDBTableView1;
            eldeki = g->ColumnVisible(g->FindColumn(u"ELDEKI"));
            orders = g->ColumnVisible(g->FindColumn(u"ALINANSIPARIS"));
            kapat = w->Button1->isVisible();
            QTest::mouseClick(w->Button1, Qt::LeftButton);
        });
        QWidget owner;
        Tbakiyesiparisler::ShowOrderBalances(&owner, FBag.get(), &rep);
        const QRect screen = owner.screen()->geometry();
        // Worked example: on a 1366 x 768 screen the dialog is 1266 x 618.
        QCOMPARE(size, QSize(screen.width() - 100, screen.height() - 150));
        QVERIFY(eldeki);
        // The order columns are hidden when the window is opened from the previous orders, even
        // for a representative.
        QVERIFY(!orders);
        QVERIFY(kapat);
        QCOMPARE(FServer.Calls(QStringLiteral("BakiyelerVer2"))[0].Inputs, QJsonArray{1001});

        // A failed load shows its error and opens nothing.
        FServer.SetFault(QStringLiteral("BakiyelerVer2"), StandinFault::Error, QStringLiteral("Bakiyeler okunamadı"));
        // The error fault makes the load fail; the window must show the error and never open.
        Tbakiyesiparisler::ShowOrderBalances(&owner, FBag.get(), &rep);
        QCOMPARE(ui.Texts(), QStringList{QStringLiteral("Bakiyeler okunamadı")});
        // No modal widget is left behind by the failed opening.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void widthRuleBySize()
    {
        auto w = Loaded(&FDealer);
        // The window is made wide enough that the weighted widths fit before the narrow case is
        // tried.
        w->resize(2400, 600);   // wide enough for every value at its weight
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        TGridView *g = w->cxGridDBTableView1;
        // With 1280 passed, the widths follow the column Tags as weights over the grid width less
        // 30.
        w->FitColumns(1280);
        const int unit = g->ColumnWidth(g->FindColumn(u"MIKTAR"));
        QCOMPARE(g->ColumnWidth(g->FindColumn(u"STOKADI")), 3 * unit);
        QCOMPARE(g->ColumnWidth(g->FindColumn(u"BARKOD")), 2 * unit);
        int sumTags = 0;
        for (int c : g->VisibleColumns())
            sumTags += g->Column(c).Tag;
        // Worked example: a grid 1230 pixels wide with Tags summing to 40 gives (1230 - 30) / 40 =
        // 30 per unit, so STOKADI gets 90 and BARKOD 60; the integer division drops any remainder.
        QCOMPARE(unit, (g->width() - 30) / sumTags);

        // Narrower, the order dates and amounts still show whole: the text columns give them room,
        // the columns together stay inside the view.
        w->resize(1400, 600);
        // The resize reaches the grid asynchronously, so the test waits before fitting again.
        QTRY_VERIFY(g->width() < 1500);
        w->FitColumns(1280);
        const int narrowUnit = (g->width() - 30) / sumTags;
        int total = 0;
        for (int c : g->VisibleColumns())
            total += g->ColumnWidth(c);
        // Columns may grow past their weighted share but never shrink below it in total.
        QVERIFY(total >= narrowUnit * sumTags);
        QVERIFY(total <= g->TableView()->viewport()->width());
        // STOKADI gives up width so the date and amount columns can show whole.
        QVERIFY(g->ColumnWidth(g->FindColumn(u"STOKADI")) < 3 * narrowUnit);
        const QFontMetrics fm(g->Style().Font);
        for (const char *field : {"VERILISTARIHI", "TUTAR", "NETTUTAR"}) {
            const int column = g->FindColumn(QString::fromLatin1(field));
            const TClientDataSetPtr &ds = g->DataSet();
            for (int r = 0; r < ds->RecordCount(); ++r) {
                const QString text = ds->DisplayText(r, ds->ColumnIndex(QString::fromLatin1(field)));
                // Each shown text plus 8 pixels of margin must fit its column, on every line of
                // the data set.
                QVERIFY2(fm.horizontalAdvance(text) + 8 <= g->ColumnWidth(column), qPrintable(text));
            }
        }

        w->FitColumns(1152);   // not wider than 1152: a best fit
        // The proportion rule no longer holds once the best fit applies.
        QVERIFY(g->ColumnWidth(g->FindColumn(u"STOKADI")) != 3 * g->ColumnWidth(g->FindColumn(u"MIKTAR")));
    }

    void excelExport()
    {
        TRecordingUi ui;
        QTemporaryDir dir;
        auto w = Loaded(&FDealer);
        // The file name is queued without an extension; the export itself adds .xlsx.
        ui.QueueFileName(dir.filePath(QStringLiteral("bakiyeler")));
        // On the main window Button2 is the export button; in the dialogs above Button2 cancels.
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        QCOMPARE(ui.SaveRequests().size(), 1);
        QCOMPARE(ui.SaveRequests()[0].Filter, QStringLiteral("Excel|*.xls*"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("bakiyeler.xlsx"))).size() > 0);
        // A successful export shows no message.
        QVERIFY(ui.Messages().isEmpty());
    }
};

// QTEST_MAIN builds the application the widgets need and runs the private slots; the .moc include
// is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBakiyeSiparisler)
#include "test_bakiyesiparisler.moc"
