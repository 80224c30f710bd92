// The order confirmation dialog on lists given to it: preselection, carriers, the checks of
// "Evet" in their order, the chosen carrier by its item, the message's line breaks.
#include <QtTest>

#include "baglantiu.h"
#include "basket/onaysip.h"
#include "dealerlogin.h"
#include "radiogroup.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A reader of (id, name) rows as the server sends the delivery kinds and cargo types.
TClientDataSet IdNames(const QStringList &names, int firstId = 1)
{
    // Column 0 holds the id and column 1 the name. Ids count up from firstId, so IdNames({"Adrese
    // Teslim", "Depodan Teslim"}, 21) gives ids 21 and 22. The set is opened only after all rows
    // are appended.
    TClientDataSet ds;
    ds.AddColumn(QStringLiteral("ID"), TFieldType::Int32);
    ds.AddColumn(QStringLiteral("AD"), TFieldType::String);
    for (int i = 0; i < names.size(); ++i) {
        const int r = ds.AppendRow();
        ds.SetInt(r, 0, firstId + i);
        ds.SetString(r, 1, names[i]);
    }
    ds.Open();
    return ds;
}

// Fields run name, warning, number, so {"Toros Ambar", "", 5} is a carrier with no warning and
// SIRANO 5. In the set built by Carriers the column order is SIRANO, ADI, UYARI instead.
struct TCarrier {
    QString Adi, Uyari;
    int Sirano;
};

// Carriers are given as a set with SIRANO, ADI and UYARI in that column order. Carriers({}) gives
// an open set with no rows.
std::unique_ptr<TClientDataSet> Carriers(const QList<TCarrier> &carriers)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddColumn(QStringLiteral("SIRANO"), TFieldType::Int32);
    ds->AddColumn(QStringLiteral("ADI"), TFieldType::String);
    ds->AddColumn(QStringLiteral("UYARI"), TFieldType::String);
    for (const TCarrier &c : carriers) {
        const int r = ds->AppendRow();
        ds->SetInt(r, 0, c.Sirano);
        ds->SetString(r, 1, c.Adi);
        ds->SetString(r, 2, c.Uyari);
    }
    ds->Open();
    return ds;
}

// Every item text in order, including the leading " " the dialog puts first. This lets a test
// compare the whole combo in one step.
QStringList ComboItems(QComboBox *c)
{
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

void ClickEvet(TONAYSIP &d)
{
    QTest::mouseClick(d.Button1, Qt::LeftButton);
}

// Shows the dialog, active, with everything chosen: the second delivery kind, the one cargo
// type and its one carrier (SIRANO 5).
bool ShowReadyToSend(TONAYSIP &d)
{
    // Waits until the window is active, because the keyboard tests depend on the focus. It returns
    // false instead of using QVERIFY because the function returns bool, so callers check the
    // result.
    d.show();
    if (!QTest::qWaitForWindowActive(&d))
        return false;
    // With two kinds the second one, id 22, is preselected, and the single carrier is chosen at
    // once. With the cargo type set as well, "Evet" meets no warning.
    d.FillDeliveries(IdNames({"Adrese Teslim", "Depodan Teslim"}, 21));
    d.FillCargoKinds(IdNames({"Ambar"}, 31));
    d.boxkargo->SetItemIndex(0);
    d.FillCarriers(Carriers({{"Toros Ambar", "", 5}}));
    return true;
}

}  // namespace

// No shared connection. Most tests fill the dialog from lists built here, and the last group opens
// it through Ac against the test server with a connection of its own.
class TestOnaysip : public QObject {
    Q_OBJECT
    StandinServer FServer;

private slots:
    void initTestCase()
    {
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FServer.ExportClientEnvironment();
    }
    void cleanup() { FServer.ClearFaultsAndCallLog(); }

    void deliveryPreselection_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("chosen");
        // With no kinds nothing is chosen, with one kind that one is chosen, and with three kinds
        // the second is chosen.
        QTest::newRow("none") << QStringList{} << -1;
        QTest::newRow("one") << QStringList{"Depodan Teslim"} << 0;
        QTest::newRow("three") << QStringList{"Adrese Teslim", "Depodan Teslim", "Kargo ile Gönderim"} << 1;
    }
    void deliveryPreselection()
    {
        QFETCH(QStringList, kinds);
        QFETCH(int, chosen);
        TONAYSIP d;
        // Ids start at 11, so item i must carry id 11 + i.
        d.FillDeliveries(IdNames(kinds, 11));
        d.FillCargoKinds(IdNames({"Alıcı Ödemeli", "Ambar"}));
        QCOMPARE(d.teslimbox->Count(), kinds.size());
        for (int i = 0; i < kinds.size(); ++i) {
            QCOMPARE(d.teslimbox->ItemText(i), kinds[i]);
            QCOMPARE(d.teslimbox->ItemId(i), 11 + i);
        }
        QCOMPARE(d.teslimbox->ItemIndex(), chosen);
        if (chosen >= 0)
            QVERIFY(d.teslimbox->Button(chosen)->isChecked());
        // Cargo types were loaded too, yet none is chosen until the user clicks one.
        QCOMPARE(d.boxkargo->ItemIndex(), -1);   // no cargo type is preselected
    }

    // The lists are read by column position, whatever the columns are called.
    void listsAreReadByPosition()
    {
        // The column names differ from the usual ones. The first column is still read as the id
        // (42) and the second as the text, while the third is ignored.
        TClientDataSet ds;
        ds.AddColumn(QStringLiteral("KARGONO"), TFieldType::Int32);
        ds.AddColumn(QStringLiteral("ADI"), TFieldType::String);
        ds.AddColumn(QStringLiteral("EK"), TFieldType::String);
        const int r = ds.AppendRow();
        ds.SetInt(r, 0, 42);
        ds.SetString(r, 1, QStringLiteral("Ambar"));
        ds.SetString(r, 2, QStringLiteral("x"));
        ds.Open();
        TONAYSIP d;
        d.FillCargoKinds(ds);
        QCOMPARE(d.boxkargo->ItemText(0), QStringLiteral("Ambar"));
        QCOMPARE(d.boxkargo->ItemId(0), 42);
    }

    void oneCarrierIsChosenAtOnceWithItsWarning()
    {
        TONAYSIP d;
        d.FillCarriers(Carriers({{"Hızır Kargo", "Cumartesi teslimat yok.", 7}}));
        // A single carrier is chosen at once, at index 1 after the blank, and its warning is
        // shown.
        QCOMPARE(ComboItems(d.kargocombo), (QStringList{" ", "Hızır Kargo"}));
        QCOMPARE(d.kargocombo->currentIndex(), 1);
        QCOMPARE(d.uyarikargo->text(), QStringLiteral("Cumartesi teslimat yok."));
    }

    void twoCarriersLeaveTheBlankChosen()
    {
        TONAYSIP d;
        d.FillCarriers(Carriers({{"Hızır Kargo", "A", 1}, {"Ege Nakliyat", "B", 2}}));
        QCOMPARE(ComboItems(d.kargocombo), (QStringList{" ", "Hızır Kargo", "Ege Nakliyat"}));
        // With two carriers the blank stays chosen and no warning is shown.
        QCOMPARE(d.kargocombo->currentIndex(), 0);
        QCOMPARE(d.uyarikargo->text(), QString());
    }

    void noCarrierLeavesOnlyTheBlank()
    {
        TONAYSIP d;
        d.FillCarriers(Carriers({{"Hızır Kargo", "A", 1}}));
        // Filling again replaces the earlier items rather than adding to them, so an empty set
        // leaves only the blank.
        d.FillCarriers(Carriers({}));
        QCOMPARE(ComboItems(d.kargocombo), QStringList{" "});
        QCOMPARE(d.kargocombo->currentIndex(), 0);
    }

    // The checks come in a fixed order; each stops "Evet" and leaves the dialog open.
    void checksInOrder()
    {
        TRecordingUi ui;
        TONAYSIP d;
        d.show();
        // Each click lacks the next item in the order: first the delivery kind, then the cargo
        // type, then the carrier.
        ClickEvet(d);   // nothing loaded at all
        d.FillDeliveries(IdNames({"Adrese Teslim", "Depodan Teslim"}));
        d.FillCargoKinds(IdNames({"Alıcı Ödemeli", "Ambar"}));
        // Two delivery kinds preselect the second one, so the cargo type is the first thing
        // missing.
        ClickEvet(d);   // delivery preselected, no cargo type
        d.boxkargo->SetItemIndex(1);
        d.FillCarriers(Carriers({{"Hızır Kargo", "A", 1}, {"Ege Nakliyat", "B", 2}}));
        // Two carriers leave the blank chosen, so the carrier check is the one that fails.
        ClickEvet(d);   // blank carrier
        QCOMPARE(ui.Texts(), (QStringList{"Lütfen Teslim Durumu Seçiniz !", "Lütfen Kargo Türünü Seçiniz !",
                                          "Lütfen Kargo  Seçiniz !"}));
        for (const TRecordedMessage &m : ui.Messages()) {
            QCOMPARE(m.Kind, mtWarning);
            QCOMPARE(m.Buttons, (TMsgDlgButtons{mbOK}));
        }
        QVERIFY(d.isVisible());
        // No click was accepted, so the dialog is still open and its result is still Rejected.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // After the carrier warning the focus is on the carrier combo.
        QCOMPARE(d.focusWidget(), static_cast<QWidget *>(d.kargocombo));
    }

    void deliveryMissingIsAskedFirstEvenWithEverythingElseChosen()
    {
        TRecordingUi ui;
        TONAYSIP d;
        d.show();
        d.FillDeliveries(IdNames({"Adrese Teslim", "Depodan Teslim"}));
        d.FillCargoKinds(IdNames({"Ambar"}));
        d.boxkargo->SetItemIndex(0);
        d.FillCarriers(Carriers({{"Toros Ambar", "", 5}}));
        // Takes back the preselected delivery kind after everything else has been chosen. The
        // single warning shows that the delivery check comes first and stops the others.
        d.teslimbox->SetItemIndex(-1);
        ClickEvet(d);
        QCOMPARE(ui.Texts(), QStringList{"Lütfen Teslim Durumu Seçiniz !"});
    }

    // Two carriers of the same name: the chosen item decides, for the warning and the number.
    void theChosenItemDecidesTheCarrier()
    {
        TRecordingUi ui;
        TONAYSIP d;
        d.show();
        d.FillDeliveries(IdNames({"Adrese Teslim", "Depodan Teslim", "Kargo ile Gönderim"}, 21));
        d.FillCargoKinds(IdNames({"Alıcı Ödemeli", "Gönderici Ödemeli"}, 31));
        d.boxkargo->SetItemIndex(1);
        d.FillCarriers(Carriers({{"Hızır Kargo", "Şube teslim", 3}, {"Hızır Kargo", "Adrese teslim", 4}}));
        // Choose the second item with the keyboard: Down from the blank twice.
        d.kargocombo->setFocus();
        // Two Downs from the blank land on index 2, which is the second "Hızır Kargo". Its own
        // warning appears, so the item's position decides, not the name.
        QTest::keyClick(d.kargocombo, Qt::Key_Down);
        QTest::keyClick(d.kargocombo, Qt::Key_Down);
        QCOMPARE(d.kargocombo->currentIndex(), 2);
        QCOMPARE(d.uyarikargo->text(), QStringLiteral("Adrese teslim"));
        ClickEvet(d);
        QCOMPARE(ui.Texts(), QStringList{});
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // KN is the chosen row's SIRANO, 4. td is the preselected second delivery kind, 22 among
        // 21 to 23. kt is the second cargo type, 32.
        QCOMPARE(d.KN, 4);
        QCOMPARE(d.td, 22);
        QCOMPARE(d.kt, 32);
    }

    void choosingTheBlankAgainClearsTheWarning()
    {
        TONAYSIP d;
        d.show();
        d.FillCarriers(Carriers({{"Hızır Kargo", "A", 1}, {"Ege Nakliyat", "B", 2}}));
        d.kargocombo->setFocus();
        // One Down shows the first carrier's warning "A"; Up back to the blank clears it.
        QTest::keyClick(d.kargocombo, Qt::Key_Down);
        QCOMPARE(d.uyarikargo->text(), QStringLiteral("A"));
        QTest::keyClick(d.kargocombo, Qt::Key_Up);
        QCOMPARE(d.uyarikargo->text(), QString());
    }

    void hayirCancelsWithoutChecks()
    {
        TRecordingUi ui;
        TONAYSIP d;
        d.show();
        // "Hayır" closes with Rejected and runs no checks, even though nothing is chosen.
        QTest::mouseClick(d.Button2, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(ui.Messages().isEmpty());
    }

    // A keyboard user presses the focused "Evet" or "Hayır" with Enter (either key) or Space.
    void keysPressTheFocusedButton_data()
    {
        QTest::addColumn<bool>("evet");
        QTest::addColumn<int>("key");
        QTest::newRow("Return on Evet") << true << int(Qt::Key_Return);
        QTest::newRow("keypad Enter on Evet") << true << int(Qt::Key_Enter);
        QTest::newRow("Space on Evet") << true << int(Qt::Key_Space);
        QTest::newRow("Return on Hayır") << false << int(Qt::Key_Return);
        QTest::newRow("Space on Hayır") << false << int(Qt::Key_Space);
    }
    void keysPressTheFocusedButton()
    {
        QFETCH(bool, evet);
        QFETCH(int, key);
        TRecordingUi ui;
        TONAYSIP d;
        QVERIFY(ShowReadyToSend(d));
        (evet ? d.Button1 : d.Button2)->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(evet ? d.Button1 : d.Button2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(evet ? QDialog::Accepted : QDialog::Rejected));
        // After "Evet", KN is the single carrier's SIRANO, 5; after "Hayır" it reads 0.
        QCOMPARE(d.KN, evet ? 5 : 0);
        QVERIFY(ui.Messages().isEmpty());
    }

    // Enter in the lists presses no button: the order is sent only from "Evet".
    void enterInTheListsSendsNothing()
    {
        TRecordingUi ui;
        TONAYSIP d;
        QVERIFY(ShowReadyToSend(d));
        d.kargocombo->setFocus(Qt::TabFocusReason);
        // Return in the carrier combo leaves the dialog open with no message. The dialog has no
        // default button that would accept it.
        QTest::keyClick(d.kargocombo, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(ui.Messages().isEmpty());
    }

    void theMessageKeepsItsLinesWithCrLf()
    {
        TONAYSIP d;
        // With nothing typed, Aciklama is an empty string.
        QCOMPARE(d.Aciklama(), QString());
        d.show();
        d.aciklamagir->setFocus();
        QTest::keyClicks(d.aciklamagir, QStringLiteral("ACIL"));
        QTest::keyClick(d.aciklamagir, Qt::Key_Return);
        QTest::keyClicks(d.aciklamagir, QStringLiteral("Kapida odeme"));
        // Return in the message edit starts a new line, and Aciklama joins the lines with \r\n.
        // Typing ACIL, Return, Kapida odeme gives "ACIL\r\nKapida odeme".
        QCOMPARE(d.Aciklama(), QStringLiteral("ACIL\r\nKapida odeme"));
    }

    void aRadioClickOnTheChosenItemChangesNothing()
    {
        TRadioGroup g(QStringLiteral("Kargo Türleri"));
        g.Add(QStringLiteral("A"), 1);
        g.Add(QStringLiteral("B"), 2);
        g.show();
        QSignalSpy clicked(&g, &TRadioGroup::Clicked);
        QTest::mouseClick(g.Button(1), Qt::LeftButton);
        QTest::mouseClick(g.Button(1), Qt::LeftButton);
        // A second click on the already checked button emits no second Clicked and leaves the
        // index at 1.
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(g.ItemIndex(), 1);
        // Setting -1 unchecks the button and makes ItemIndex report -1.
        g.SetItemIndex(-1);
        QVERIFY(!g.Button(1)->isChecked());
        QCOMPARE(g.ItemIndex(), -1);
    }

    // ---- against the stand-in server

    void acShowsTheSummaryAndLoadsTheLists()
    {
        TRecordingUi ui;
        TSQLConnection bagc;
        TSonucBilgisi sbilgi = testsupport::DealerLogin();
        // The third argument appears as Label3 and the last one as the amount in Label2.
        const auto d = TONAYSIP::Ac(nullptr, &bagc, QStringLiteral("Vadesi geçmiş bakiyeniz var."), &sbilgi,
                                    QStringLiteral("1.234,50"));
        QCOMPARE(d->windowTitle(), QStringLiteral("Sipariş Onay"));
        // User, customer and amount each sit on their own line, padded so that the colons line up.
        QCOMPARE(d->Label2->text(), QStringLiteral("Kullanıcı: BAYI\nCari     : Demir Oto Yedek Parça\nTutar    : 1.234,50"));
        QCOMPARE(d->Label3->text(), QStringLiteral("Vadesi geçmiş bakiyeniz var."));
        QCOMPARE(d->Label1->text(), QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"));
        QCOMPARE(d->teslimbox->Count(), 3);
        QCOMPARE(d->teslimbox->ItemIndex(), 1);
        QCOMPARE(d->teslimbox->ItemText(1), QStringLiteral("Depodan Teslim"));
        QCOMPARE(d->boxkargo->Count(), 3);
        QCOMPARE(d->boxkargo->ItemIndex(), -1);
        // Carriers are loaded only once a cargo type is clicked, so at first the combo does not
        // even hold the blank.
        QCOMPARE(d->kargocombo->count(), 0);
        // Opening calls the server exactly twice, for the delivery kinds and then the cargo types.
        QCOMPARE(Operations(FServer.CallLog()), (QStringList{"TeslimVer", "KargoVer"}));
        QVERIFY(!bagc.Connected());   // the lists came through a clone
        QVERIFY(ui.Messages().isEmpty());
    }

    // Clicking a cargo type loads its carriers; the chosen carrier's number and the ids go back.
    void clickingACargoTypeLoadsItsCarriers()
    {
        TRecordingUi ui;
        TSQLConnection bagc;
        TSonucBilgisi sbilgi = testsupport::DealerLogin();
        const auto d = TONAYSIP::Ac(nullptr, &bagc, QString(), &sbilgi, QStringLiteral("10,00"));
        d->show();
        FServer.ClearCallLog();
        // Clicks 8 pixels from the left edge at half height, where the radio indicator is, rather
        // than at the centre of the widget.
        QTest::mouseClick(d->boxkargo->Button(1), Qt::LeftButton, {}, QPoint(8, d->boxkargo->Button(1)->height() / 2));
        QCOMPARE(d->boxkargo->ItemIndex(), 1);
        QCOMPARE(Operations(FServer.CallLog()), QStringList{"KargolarVer"});
        // The clicked type's id is the only argument, 2 for the second item.
        QCOMPARE(FServer.CallLog()[0].Inputs, QJsonArray{2});
        QCOMPARE(ComboItems(d->kargocombo), (QStringList{" ", "Hızır Kargo", "Ege Nakliyat"}));
        QVERIFY(!bagc.Connected());
        d->kargocombo->setFocus();
        QTest::keyClick(d->kargocombo, Qt::Key_Down);
        QTest::keyClick(d->kargocombo, Qt::Key_Down);
        // Two Downs choose Ege Nakliyat, and its warning from the server is shown.
        QCOMPARE(d->uyarikargo->text(), QStringLiteral("Ege Nakliyat yalnızca Ege bölgesine teslimat yapar."));

        // Another cargo type replaces the carriers and forgets the choice and its warning.
        QTest::mouseClick(d->boxkargo->Button(2), Qt::LeftButton, {}, QPoint(8, d->boxkargo->Button(2)->height() / 2));
        QCOMPARE(ComboItems(d->kargocombo), (QStringList{" ", "Toros Ambar", "Marmara Ambar"}));
        QCOMPARE(d->kargocombo->currentIndex(), 0);
        QCOMPARE(d->uyarikargo->text(), QString());
        // One Down from the blank chooses Toros Ambar, so KN is its SIRANO, 5.
        QTest::keyClick(d->kargocombo, Qt::Key_Down);
        ClickEvet(*d);
        QVERIFY(ui.Messages().isEmpty());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(d->KN, 5);
        // The cargo type is the third item, id 3, and the delivery kind is the preselected second
        // one, id 2.
        QCOMPARE(d->kt, 3);
        QCOMPARE(d->td, 2);
    }

    // The carriers belong to the cargo type, not to the delivery kind: with "Kargo ile Gönderim"
    // chosen the carrier list is empty until a cargo type is clicked, and "Evet" asks for the
    // cargo type first.
    void kargoIleGonderimTakesTheCargoTypeBeforeTheCarrier()
    {
        TRecordingUi ui;
        TSQLConnection bagc;
        TSonucBilgisi sbilgi = testsupport::DealerLogin();
        const auto d = TONAYSIP::Ac(nullptr, &bagc, QString(), &sbilgi, QStringLiteral("10,00"));
        d->show();
        auto click = [](QRadioButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); };
        QCOMPARE(d->teslimbox->ItemText(2), QStringLiteral("Kargo ile Gönderim"));
        click(d->teslimbox->Button(2));
        QCOMPARE(d->teslimbox->ItemIndex(), 2);
        QCOMPARE(d->kargocombo->count(), 0);
        ClickEvet(*d);
        // A delivery kind is chosen but no cargo type, so "Evet" stops at the cargo type check.
        QCOMPARE(ui.Texts(), QStringList{"Lütfen Kargo Türünü Seçiniz !"});

        click(d->boxkargo->Button(0));
        QCOMPARE(ComboItems(d->kargocombo), (QStringList{" ", "Hızır Kargo", "Kuzey Lojistik"}));
        d->kargocombo->setFocus();
        QTest::keyClick(d->kargocombo, Qt::Key_Down);
        QTest::keyClick(d->kargocombo, Qt::Key_Down);
        ClickEvet(*d);
        // Still only the earlier warning, because the second "Evet" passed every check.
        QCOMPARE(ui.Texts().size(), 1);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The third delivery kind, id 3; the first cargo type, id 1; and the second carrier, whose
        // SIRANO is 2.
        QCOMPARE(d->td, 3);
        QCOMPARE(d->kt, 1);
        QCOMPARE(d->KN, 2);
    }

    void aFailingCarrierLoadKeepsTheCombo()
    {
        TRecordingUi ui;
        TSQLConnection bagc;
        TSonucBilgisi sbilgi = testsupport::DealerLogin();
        const auto d = TONAYSIP::Ac(nullptr, &bagc, QString(), &sbilgi, QStringLiteral("10,00"));
        d->show();
        QTest::mouseClick(d->boxkargo->Button(0), Qt::LeftButton, {}, QPoint(8, d->boxkargo->Button(0)->height() / 2));
        // Three items: the blank and the two carriers of the first cargo type.
        QCOMPARE(d->kargocombo->count(), 3);
        FServer.SetFault(QStringLiteral("KargolarVer"), StandinFault::Error, QStringLiteral("Kargo listesi alınamadı"));
        QTest::mouseClick(d->boxkargo->Button(2), Qt::LeftButton, {}, QPoint(8, d->boxkargo->Button(2)->height() / 2));
        // The failed load shows the server's own text as an error.
        QCOMPARE(ui.Texts(), QStringList{"Kargo listesi alınamadı"});
        QCOMPARE(ui.Messages()[0].What, TRecordedMessage::Error);
        QCOMPARE(ComboItems(d->kargocombo), (QStringList{" ", "Hızır Kargo", "Kuzey Lojistik"}));
        QVERIFY(!bagc.Connected());
        // The cargo type whose carriers are shown is chosen again: the order cannot pair a carrier
        // with a cargo type it does not serve.
        QCOMPARE(d->boxkargo->ItemIndex(), 0);
        QVERIFY(d->boxkargo->Button(0)->isChecked());
        QVERIFY(!d->boxkargo->Button(2)->isChecked());
        d->kargocombo->setFocus();
        QTest::keyClick(d->kargocombo, Qt::Key_Down);
        QTest::keyClick(d->kargocombo, Qt::Key_Down);
        ClickEvet(*d);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // kt belongs to the kept cargo type, and KN to combo index 2, which is carrier row 1 once
        // the leading blank is counted.
        QCOMPARE(d->kt, d->boxkargo->ItemId(0));
        QCOMPARE(d->KN, int(d->kargo()->GetInt(1, d->kargo()->ColumnIndex(u"SIRANO"))));
        // Only the earlier error message was shown; the accepted "Evet" added none.
        QCOMPARE(ui.Messages().size(), 1);
    }

    // The first cargo type's carriers cannot be loaded: no cargo type stays chosen.
    void aFailingFirstCarrierLoadLeavesNoCargoType()
    {
        TRecordingUi ui;
        TSQLConnection bagc;
        TSonucBilgisi sbilgi = testsupport::DealerLogin();
        const auto d = TONAYSIP::Ac(nullptr, &bagc, QString(), &sbilgi, QStringLiteral("10,00"));
        d->show();
        FServer.SetFault(QStringLiteral("KargolarVer"), StandinFault::Error, QStringLiteral("Kargo listesi alınamadı"));
        QTest::mouseClick(d->boxkargo->Button(1), Qt::LeftButton, {}, QPoint(8, d->boxkargo->Button(1)->height() / 2));
        // After the failed load no cargo type is chosen and the combo stays empty, so "Evet" asks
        // for the cargo type.
        QCOMPARE(d->boxkargo->ItemIndex(), -1);
        QVERIFY(!d->boxkargo->Button(1)->isChecked());
        QCOMPARE(d->kargocombo->count(), 0);
        ClickEvet(*d);
        QCOMPARE(ui.Texts(), (QStringList{"Kargo listesi alınamadı", "Lütfen Kargo Türünü Seçiniz !"}));
        QVERIFY(d->isVisible());
        // Once the server answers again, a click on the same type loads its carriers.
        FServer.ClearFaults();
        // Once the fault is cleared, the same type loads its carriers normally.
        QTest::mouseClick(d->boxkargo->Button(1), Qt::LeftButton, {}, QPoint(8, d->boxkargo->Button(1)->height() / 2));
        QCOMPARE(ComboItems(d->kargocombo), (QStringList{" ", "Hızır Kargo", "Ege Nakliyat"}));
    }

    // No connection: the opener's message, empty lists, and "Evet" asks for the delivery kind.
    void noConnectionLeavesTheListsEmpty()
    {
        TRecordingUi ui;
        TSQLConnection bagc;
        bagc.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        bagc.SetParam(QStringLiteral("Port"), QString::number(testsupport::ClosedPort()));
        TSonucBilgisi sbilgi = testsupport::DealerLogin();
        const auto d = TONAYSIP::Ac(nullptr, &bagc, QString(), &sbilgi, QStringLiteral("10,00"));
        // Opening shows only the connection message, and both lists stay empty.
        QCOMPARE(ui.Texts(), QStringList{"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"});
        QCOMPARE(d->teslimbox->Count(), 0);
        QCOMPARE(d->boxkargo->Count(), 0);
        // Drops the opener's message, so that only the message from "Evet" is compared.
        ui.ClearMessages();
        d->show();
        ClickEvet(*d);
        QCOMPARE(ui.Texts(), QStringList{"Lütfen Teslim Durumu Seçiniz !"});
    }
};

QTEST_MAIN(TestOnaysip)
#include "test_onaysip.moc"
