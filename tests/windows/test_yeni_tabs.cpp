// The new-stock, campaign and announcement tabs against the stand-in server: each load with its
// badge and failure, the announcements' pictures and double click, adding from the stock tabs,
// and the decoding of hexadecimal picture text.
#include "basket/stokayarinti.h"
#include "basketfixture.h"
#include "common/busyanimation.h"
#include "currencyedit.h"
#include "main/acilisreklamu.h"
#include "sqlconnection.h"
#include "windowtests.h"

#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>

using namespace basket;

namespace {

// Shows a tab (again, when it is the current one) and waits until its load has ended.
bool ShowTab(TForm1 &form, QWidget *tab)
{
    // When the tab is already current, the control first switches to the stock list. Returning to
    // the tab is then a real change of page, which loads it again.
    if (form.sPageControl1->currentWidget() == tab)
        form.sPageControl1->setCurrentWidget(form.sstoklistesi);
    form.sPageControl1->setCurrentWidget(tab);
    // Waits for all three loads, not only this tab's. It gives up after 10 seconds and returns
    // false, which callers pass to QVERIFY.
    return QTest::qWaitFor(
        [&] { return !form.syeniler->Loading() && !form.skampanyali->Loading() && !form.sTabSheetduyuru->AnnouncementsLoading(); },
        10000);
}

// Same wait as ShowTab, but for the stock-list search that an announcement's search word starts.
bool WaitForSearch(TForm1 &form)
{
    return QTest::qWaitFor([&] { return !form.sstoklistesi->StockSearchRunning(); }, 10000);
}

void DoubleClickAnnouncement(TForm1 &form, int row)
{
    QTableWidget *t = form.sTabSheetduyuru->cxGridduyuru;
    const QModelIndex index = t->model()->index(row, 0);
    // The row is scrolled into view first, so visualRect gives a point inside the viewport.
    t->scrollTo(index);
    const QPoint centre = t->visualRect(index).center();
    // A single click selects the row before the double click, as a user's first press would.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, centre);
}

}  // namespace

// Each test builds its own main window, while FData is shared and reset in init. Server calls are
// counted after a ClearCallLog, so earlier calls, including login calls, are excluded.
class TestYeniTabs : public QObject {
    Q_OBJECT
    TServerData FData;

    // Marks the first n stocks (by number) new or on campaign, the others not.
    void MarkStocks(const char *column, int n)
    {
        // All rows are reset first and then the n lowest stock numbers are set to 1. With n = 0 no
        // stock is marked, and with n = 12 exactly twelve are.
        FData.Exec(QStringLiteral("UPDATE stok SET %1 = 0").arg(QLatin1String(column)));
        // The column name is spliced in by arg, while n is bound as a parameter.
        FData.Exec(QStringLiteral("UPDATE stok SET %1 = 1 WHERE STOKNO IN (SELECT STOKNO FROM stok ORDER BY STOKNO"
                                  " LIMIT ?)")
                       .arg(QLatin1String(column)),
                   {n});
    }
    void SetAnnouncements(const QList<QPair<QString, QString>> &items)
    {
        // Old rows are deleted first, so the table holds exactly the given items. Item i becomes
        // row (i+1, i+1, title, word, 0), and the tests expect them back in this order.
        FData.Exec(QStringLiteral("DELETE FROM duyuru"));
        for (int i = 0; i < items.size(); ++i)
            FData.Exec(QStringLiteral("INSERT INTO duyuru VALUES (?,?,?,?,0)"),
                       {i + 1, i + 1, items[i].first, items[i].second});
    }

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        QVERIFY2(FData.Start(), qPrintable(FData.Server.LastError()));
    }
    void init()
    {
        // Every test starts from an empty basket, twelve new stocks, no campaign stocks and four
        // announcements. These are two codes, one announcement with an empty title, and one blank
        // search word.
        FData.BeginTest();
        FData.SetBasket({});
        MarkStocks("YENI", 12);
        MarkStocks("KAMPANYA", 0);
        SetAnnouncements({{QStringLiteral("Kampanya"), QStringLiteral("#KAMPANYA#")},
                          {QStringLiteral("Yeniler"), QStringLiteral("#YENİ#")},
                          {QStringLiteral(""), QStringLiteral("FREN")},
                          {QStringLiteral("Boş arama"), QStringLiteral(" \t")}});
    }

    void hexToStream_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("upper") << "FFD8" << QByteArray("\xFF\xD8", 2);
        QTest::newRow("lower") << "ffd8" << QByteArray("\xFF\xD8", 2);
        // With an odd length, the lone last digit becomes its own byte: "ABC" gives 0xAB, then
        // 0x0C.
        QTest::newRow("odd length") << "ABC" << QByteArray("\xAB\x0C", 2);
        QTest::newRow("empty") << "" << QByteArray();
        // The size is given explicitly, because a literal starting with a zero byte would
        // otherwise end there.
        QTest::newRow("zero bytes") << "000A" << QByteArray("\x00\x0A", 2);
    }
    void hexToStream()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HexToStream(text), bytes);
    }
    void hexToStreamRejectsNonHexPairs()
    {
        // Each text holds a pair that is not two hex digits: a letter past F, a blank, a sign, a
        // prefix character or a non-ASCII letter.
        for (const char *bad : {"FG", "1 ", "-1", "$F", "ŞA"})
            QVERIFY_THROWS_EXCEPTION(EConvertError, HexToStream(QString::fromUtf8(bad)));
    }

    void newStocksLoadWithBadgeAndColumns()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // Login calls are dropped, so only the tab's own load is counted.
        FData.Server.ClearCallLog();
        QVERIFY(ShowTab(form, form.syeniler));
        QCOMPARE(form.syeniler->cxGridDBTableView5->ShownRecordCount(), 12);
        // The badge is the row count, then "=", then the caption: 12 rows give "12=Yeni Stoklar".
        QCOMPARE(TabText(form, form.syeniler), QStringLiteral("12=Yeni Stoklar"));
        QCOMPARE(FData.Server.Calls(QStringLiteral("YenilerVer2")).size(), 1);
        // The load is sent once, with 1001 as its only input.
        QCOMPARE(FData.Server.Calls(QStringLiteral("YenilerVer2"))[0].Inputs, QJsonArray{1001});
        QVERIFY(form.syeniler->cxGridDBTableView5->isEnabled());
        // After the load the grid is enabled again and the busy animation has stopped.
        QVERIFY(!form.syeniler->gifyeniler->Running());
        QCOMPARE(VisibleCaptions(form.syeniler->cxGridDBTableView5),
                 (QStringList{"Barkod", "Açıklama", "Finish Kod", "Birim", "Marka", "Model", "Kampanyalı",
                              "Liste Fiyatı", "Kampanyalı Fiyatı", "Indirim Oran", "Net Fiyatı", "KDV Dahil Fiyat"}));
        const int price = form.syeniler->YENILER->ColumnIndex(u"LISTEFIYAT1");
        // Under the Turkish locale set in initTestCase, a shown price carries a comma as its
        // decimal separator.
        QVERIFY(form.syeniler->YENILER->DisplayText(0, price).contains(QLatin1Char(',')));
        QVERIFY(ui.Messages().isEmpty());

        // Every show loads again.
        MarkStocks("YENI", 3);
        // The tab is current, so ShowTab goes through the stock list, and the new count of 3 shows
        // that the tab really loaded again.
        QVERIFY(ShowTab(form, form.syeniler));
        QCOMPARE(form.syeniler->cxGridDBTableView5->ShownRecordCount(), 3);
        QCOMPARE(TabText(form, form.syeniler), QStringLiteral("3=Yeni Stoklar"));
    }

    void campaignLoadWithBadgeAndColumns()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        FData.Server.ClearCallLog();
        QVERIFY(ShowTab(form, form.skampanyali));
        // init marks no campaign stocks, so the first load gives 0 rows and the badge
        // "0=Kampanyalı".
        QCOMPARE(form.skampanyali->cxGridDBTableViewkampanyali->ShownRecordCount(), 0);
        QCOMPARE(TabText(form, form.skampanyali), QStringLiteral("0=Kampanyalı"));
        // The campaign load sends the customer number and the customer type from the login record.
        QCOMPARE(FData.Server.Calls(QStringLiteral("KampanyaliVer2"))[0].Inputs,
                 (QJsonArray{1001, form.sbilgi->MusteriTipi()}));

        MarkStocks("KAMPANYA", 5);
        QVERIFY(ShowTab(form, form.skampanyali));
        QCOMPARE(form.skampanyali->cxGridDBTableViewkampanyali->ShownRecordCount(), 5);
        QCOMPARE(TabText(form, form.skampanyali), QStringLiteral("5=Kampanyalı"));
        const QStringList captions = VisibleCaptions(form.skampanyali->cxGridDBTableViewkampanyali);
        QCOMPARE(captions.first(), QStringLiteral("Barkod"));
        // From "Liste Fiyatı" on, the visible columns must be exactly this tail. Before it, only
        // Barkod as the first caption and Resim somewhere are checked.
        QCOMPARE(captions.mid(captions.indexOf("Liste Fiyatı")),
                 (QStringList{"Liste Fiyatı", "Kampanyalı Fiyatı", "Yeni", "Kampanyalı", "İndirim Oran", "Net Fiyatı",
                              "KDV Dahil Fiyat", "Durum"}));
        QVERIFY(captions.contains("Resim"));
        QVERIFY(ui.Messages().isEmpty());
    }

    void failedConnectionKeepsRowsAndBadge()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowTab(form, form.syeniler));
        QVERIFY(ShowTab(form, form.sTabSheetduyuru));
        // The four announcements from init are loaded while the connection still works.
        QCOMPARE(form.sTabSheetduyuru->cxGridduyuru->rowCount(), 4);
        // A closed port makes every later load fail to connect. Marking only 2 new stocks means a
        // load that did succeed would show 2 instead of 12.
        form.bagc->SetParam(QStringLiteral("Port"), QString::number(testsupport::ClosedPort()));
        MarkStocks("YENI", 2);
        for (QWidget *tab : std::initializer_list<QWidget *>{form.syeniler, form.skampanyali, form.sTabSheetduyuru}) {
            // Only messages added by this tab's load are examined.
            const int before = int(ui.Messages().size());
            QVERIFY(ShowTab(form, tab));
            // The opener's own messages come first; the load ends with the connection message.
            QVERIFY(ui.Messages().size() > before);
            QCOMPARE(ui.Messages().back().Text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        }
        // The rows and badge of the first successful load survive the failed ones, and the grids
        // are usable.
        QCOMPARE(form.syeniler->cxGridDBTableView5->ShownRecordCount(), 12);
        QCOMPARE(TabText(form, form.syeniler), QStringLiteral("12=Yeni Stoklar"));
        QVERIFY(form.syeniler->cxGridDBTableView5->isEnabled());
        QCOMPARE(form.sTabSheetduyuru->cxGridduyuru->rowCount(), 4);
        QVERIFY(form.sTabSheetduyuru->cxGridduyuru->isEnabled());
    }

    void serverErrorIsReportedAndKeepsRows_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("tab");   // 0 new stocks, 1 campaign, 2 announcements
        QTest::newRow("new stocks") << "YenilerVer2" << 0;
        QTest::newRow("campaign") << "KampanyaliVer2" << 1;
        QTest::newRow("announcements") << "AcilisEkranlarVer2" << 2;
    }
    void serverErrorIsReportedAndKeepsRows()
    {
        // The server answered with its own text: that text reaches the error box, not the
        // connection message.
        QFETCH(QString, operation);
        QFETCH(int, tab);
        // Five campaign stocks give the campaign tab rows to keep when its load fails.
        MarkStocks("KAMPANYA", 5);
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QWidget *page = QList<QWidget *>{form.syeniler, form.skampanyali, form.sTabSheetduyuru}[tab];
        QVERIFY(ShowTab(form, page));
        // The first show must succeed without messages, so its badge is a real one.
        QVERIFY(ui.Messages().isEmpty());
        const QString badge = TabText(form, page);
        // Only the one operation fails. The second ShowTab loads the same tab again and hits the
        // fault.
        FData.Server.SetFault(operation, StandinFault::Error, QStringLiteral("Liste şu an hazırlanıyor"));
        QVERIFY(ShowTab(form, page));
        // Exactly one message is shown, and it is the server's own text.
        QCOMPARE(ui.Texts(), QStringList{QStringLiteral("Liste şu an hazırlanıyor")});
        QCOMPARE(ui.Messages().back().What, TRecordedMessage::Error);
        // The rows and the badge stay; the tab is usable again.
        if (tab == 0)
            QCOMPARE(form.syeniler->cxGridDBTableView5->ShownRecordCount(), 12);
        else if (tab == 1)
            QCOMPARE(form.skampanyali->cxGridDBTableViewkampanyali->ShownRecordCount(), 5);
        else
            QCOMPARE(form.sTabSheetduyuru->cxGridduyuru->rowCount(), 4);
        QCOMPARE(TabText(form, page), badge);
        // The page's first scroll area must exist and be enabled again after the failure.
        QVERIFY(page->findChild<QAbstractScrollArea *>() && page->findChild<QAbstractScrollArea *>()->isEnabled());
    }

    void announcementsShowPicturesTitlesAndSearchWords()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        FData.Server.ClearCallLog();
        QVERIFY(ShowTab(form, form.sTabSheetduyuru));
        QCOMPARE(FData.Server.Calls(QStringLiteral("AcilisEkranlarVer2")).size(), 1);
        QTableWidget *t = form.sTabSheetduyuru->cxGridduyuru;
        QCOMPARE(t->rowCount(), 4);
        // Row height and column width are fixed, whatever the pictures give.
        QCOMPARE(t->rowHeight(0), 405);
        QCOMPARE(t->columnWidth(0), 605);
        // Columns 1 and 2 hold the title and the search word and stay hidden.
        QVERIFY(t->isColumnHidden(1) && t->isColumnHidden(2));
        const QStringList titles{"Kampanya", "Yeniler", "", "Boş arama"};
        const QStringList words{"#KAMPANYA#", "#YENİ#", "FREN", " \t"};
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(t->item(r, 1)->text(), titles[r]);
            QCOMPARE(t->item(r, 2)->text(), words[r]);
            // Column 0 keeps the raw picture bytes under UserRole and the decoded picture under
            // DecorationRole.
            const QByteArray bytes = t->item(r, 0)->data(Qt::UserRole).toByteArray();
            const QPixmap picture = t->item(r, 0)->data(Qt::DecorationRole).value<QPixmap>();
            if (r == 2) {   // the stand-in sends no picture for an announcement without a title
                QVERIFY(bytes.isEmpty());
                QVERIFY(picture.isNull());
            } else {
                // Only the first two bytes and the decoded size are checked, not the whole
                // picture.
                QVERIFY(bytes.startsWith("\xFF\xD8"));
                QCOMPARE(picture.size(), QSize(600, 400));
            }
        }

        // The next load replaces the rows.
        SetAnnouncements({{QStringLiteral("Tek"), QStringLiteral("X")}});
        QVERIFY(ShowTab(form, form.sTabSheetduyuru));
        // A new load replaces the old rows instead of appending to them: four rows become one.
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("Tek"));
        QVERIFY(ui.Messages().isEmpty());
    }

    void announcementDoubleClick()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // The rows hold the two exact codes, a code padded with blanks, a lower-case code, and a
        // blank word.
        SetAnnouncements({{QStringLiteral("a"), QStringLiteral("#KAMPANYA#")},
                          {QStringLiteral("b"), QStringLiteral("#YENİ#")},
                          {QStringLiteral("c"), QStringLiteral(" #KAMPANYA# ")},
                          {QStringLiteral("d"), QStringLiteral("#yeni#")},
                          {QStringLiteral("e"), QStringLiteral(" \t")}});
        // Shows the announcement tab and waits for its load before clearing the log. It then
        // double-clicks the row and waits until any tab load or stock search the click started has
        // ended.
        auto open = [&](int row) {
            if (!ShowTab(form, form.sTabSheetduyuru))
                return false;
            FData.Server.ClearCallLog();
            DoubleClickAnnouncement(form, row);
            return QTest::qWaitFor(
                [&] {
                    return !form.syeniler->Loading() && !form.skampanyali->Loading() && !form.sstoklistesi->StockSearchRunning();
                },
                10000);
        };
        QVERIFY(open(0));
        // The exact campaign code switches to the campaign tab and loads it once.
        QCOMPARE(form.sPageControl1->currentWidget(), form.skampanyali);
        QCOMPARE(FData.Server.Calls(QStringLiteral("KampanyaliVer2")).size(), 1);

        QVERIFY(open(1));
        QCOMPARE(form.sPageControl1->currentWidget(), form.syeniler);
        QCOMPARE(FData.Server.Calls(QStringLiteral("YenilerVer2")).size(), 1);

        // Codes with blanks around them or in other letters are searched as the (upper-case) search
        // box holds them.
        const QList<QPair<int, QString>> searched{{2, " #KAMPANYA# "}, {3, "#YENI#"}};
        for (const auto &[row, word] : searched) {
            QVERIFY(open(row));
            QVERIFY(WaitForSearch(form));
            QCOMPARE(form.sPageControl1->currentWidget(), form.sstoklistesi);
            QCOMPARE(form.araedit->text(), word);
            // Each search sends one Tolvar call whose first input is the word from the search box.
            QCOMPARE(FData.Server.Calls(QStringLiteral("Tolvar")).size(), 1);
            QCOMPARE(FData.Server.Calls(QStringLiteral("Tolvar"))[0].Inputs[0].toString(), word);
        }

        // A blank search word does nothing.
        QVERIFY(open(4));
        QCOMPARE(form.sPageControl1->currentWidget(), form.sTabSheetduyuru);
        // Since the log was cleared, a blank word causes no server call at all and the page stays
        // the same.
        QVERIFY(FData.Server.CallLog().isEmpty());
        QVERIFY(ui.Messages().isEmpty());
    }

    void campaignCodeOpensHiddenCampaignTabForType4()
    {
        TRecordingUi ui;
        // The client environment is set before the window is built, so this login runs as another
        // client.
        FData.Server.ExportClientEnvironment(QStringLiteral("DEMO-PC-4"));
        TTestForm1 form;
        QVERIFY(LogInAndShow(form, QStringLiteral("SINIRLI"), QStringLiteral("SINIRLI4")));
        // The campaign tab is hidden for this user, yet the campaign code still switches to it and
        // loads it.
        QVERIFY(!form.sPageControl1->isTabVisible(form.sPageControl1->indexOf(form.skampanyali)));
        QVERIFY(ShowTab(form, form.sTabSheetduyuru));
        FData.Server.ClearCallLog();
        DoubleClickAnnouncement(form, 0);
        QVERIFY(QTest::qWaitFor([&] { return !form.skampanyali->Loading(); }, 10000));
        QCOMPARE(form.sPageControl1->currentWidget(), form.skampanyali);
        QCOMPARE(FData.Server.Calls(QStringLiteral("KampanyaliVer2")).size(), 1);
    }

    void addingFromNewStocks()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // The second new stock by barcode gets a campaign at half price. The checks at rows 0 and
        // 1 expect the grid rows in barcode order.
        FData.Exec(QStringLiteral("UPDATE stok SET KAMPANYA = 1, KAMPFIYAT = FIYAT / 2 WHERE STOKNO = "
                                  "(SELECT STOKNO FROM stok WHERE YENI = 1 ORDER BY BARKOD LIMIT 1 OFFSET 1)"));
        QVERIFY(ShowTab(form, form.syeniler));
        const int k = form.syeniler->YENILER->ColumnIndex(u"K");
        QCOMPARE(form.syeniler->YENILER->GetInt(0, k), 0);
        QCOMPARE(form.syeniler->YENILER->GetInt(1, k), 1);
        // The stock number and discount text of row 0 are read before any dialog opens.
        const int stokno = int(form.syeniler->YENILER->GetInt(0, form.syeniler->YENILER->ColumnIndex(u"STOK_STOKNO")));
        const QString yazi = form.syeniler->YENILER->DisplayText(0, form.syeniler->YENILER->ColumnIndex(u"INDIRIMYAZI"));

        QStringList captions;
        // Registers a watcher that records the dialog's two captions and then accepts or rejects
        // it. It must be set before the double click that opens the dialog.
        auto answer = [&](bool ok) {
            WhenShown<Tstokayarinti>([&captions, ok](Tstokayarinti *d) {
                captions = {d->Label2->text(), d->indirimoran->text()};
                ok ? d->accept() : d->reject();
            });
        };
        // Cancelled: nothing is sent.
        answer(false);
        FData.Server.ClearCallLog();
        DoubleClickCell(form.syeniler->cxGridDBTableView5, 0, QStringLiteral("ADI"));
        QTRY_VERIFY(!captions.isEmpty());
        // A row without a campaign shows "Fiyat:" and "İndirim:  % " followed by the row's
        // discount text.
        QCOMPARE(captions, (QStringList{"Fiyat:", QStringLiteral("İndirim:  % ") + yazi}));
        QVERIFY(FData.Server.Calls(QStringLiteral("SepetEkle2")).isEmpty());

        // Confirmed: the line goes to the basket with the row's stock number.
        captions.clear();
        answer(true);
        DoubleClickCell(form.syeniler->cxGridDBTableView5, 0, QStringLiteral("ADI"));
        // Accepting sends one SepetEkle2 whose third input is the row's stock number, and the
        // server basket then holds one line.
        QTRY_COMPARE(FData.Server.Calls(QStringLiteral("SepetEkle2")).size(), 1);
        QCOMPARE(FData.Server.Calls(QStringLiteral("SepetEkle2"))[0].Inputs[2].toInt(), stokno);
        QTRY_COMPARE(FData.Basket().size(), 1);

        // The campaign row of the list gets the campaign captions.
        captions.clear();
        answer(false);
        // Row 1 is the campaign stock, so its captions carry the campaign wording.
        DoubleClickCell(form.syeniler->cxGridDBTableView5, 1, QStringLiteral("ADI"));
        QTRY_VERIFY(!captions.isEmpty());
        QCOMPARE(captions[0], QStringLiteral("Kampanyalı Fiyat:"));
        QVERIFY(captions[1].startsWith(QStringLiteral("Kampanyalı ")));

        // A stock already in the basket opens its line for change.
        bool changeDialog = false;
        WhenShown<Tstokayarinti>([&changeDialog](Tstokayarinti *d) {
            // For a stock already in the basket, the dialog opens with the usual price caption and
            // quantity 1. Rejecting it sends nothing.
            changeDialog = d->Label2->text() == QStringLiteral("Fiyat:") && d->adet->value() == 1;
            d->reject();
        });
        FData.Server.ClearCallLog();
        DoubleClickCell(form.syeniler->cxGridDBTableView5, 0, QStringLiteral("ADI"));
        QTRY_VERIFY(changeDialog);
        QVERIFY(FData.Server.Calls(QStringLiteral("SepetEkle2")).isEmpty());
    }

    void representativeAddsFromCampaignWithoutDiscountPanel()
    {
        TRecordingUi ui;
        FData.Server.ExportClientEnvironment(QStringLiteral("DEMO-PC-1"));
        // The customer choice is answered with 1005 and Accepted, without a window.
        Tgirisform::SetCustomerChooser([](QWidget *, TSQLConnection *, TSonucBilgisi *b) {
            b->SetCARINO(1005);
            return int(QDialog::Accepted);
        });
        TTestForm1 form;
        const bool loggedIn = LogInAndShow(form, QStringLiteral("TEMSILCI"), QStringLiteral("TEMSILCI1"));
        // The chooser is reset before QVERIFY, so a failed login cannot leave it set for later
        // tests.
        Tgirisform::SetCustomerChooser(nullptr);
        QVERIFY(loggedIn);
        MarkStocks("KAMPANYA", 2);
        QVERIFY(ShowTab(form, form.skampanyali));
        // The last campaign load carries the chosen customer 1005.
        QCOMPARE(FData.Server.Calls(QStringLiteral("KampanyaliVer2")).back().Inputs,
                 (QJsonArray{1005, form.sbilgi->MusteriTipi()}));
        bool seen = false, priceWritable = false, panel = true;
        QString caption;
        WhenShown<Tstokayarinti>([&](Tstokayarinti *d) {
            seen = true;
            caption = d->Label2->text();
            // For the representative, the price stays editable and GridPanel2 is hidden.
            priceWritable = !d->birimfiyat->isReadOnly();
            panel = d->GridPanel2->isVisible();
            d->reject();
        });
        DoubleClickCell(form.skampanyali->cxGridDBTableViewkampanyali, 0, QStringLiteral("ADI"));
        QTRY_VERIFY(seen);
        QCOMPARE(caption, QStringLiteral("Kampanyalı Fiyat:"));
        QVERIFY(priceWritable);
        QVERIFY(!panel);
    }
};

QTEST_MAIN(TestYeniTabs)
#include "test_yeni_tabs.moc"
