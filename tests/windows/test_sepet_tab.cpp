// The basket tab of the main window against the stand-in server: the load with its badge, totals
// and overdue warning, selection (stored line by line, taken back when not stored), the deletes
// with their questions and messages, the Excel export, the customer-type rules, and what happens
// while a load runs, while a call waits for a late answer or the server cannot be reached.
#include "basket/stokayarinti.h"
#include "basketfixture.h"
#include "common/busyanimation.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "windowtests.h"

#include <QAction>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <thread>

using namespace basket;

namespace {

// Reads the basket row's barcode as the grid shows it, so a test can compare it with the barcode
// field of the change dialog that opens for that row.
QString Barkod(const TForm1 &form, int record)
{
    return form.Basket->sepet->DisplayText(record, form.Basket->sepet->ColumnIndex(u"BARKOD"));
}

// Looks the basket page up by widget and not by position, so the badge check ("3=Sepet": shown
// line count, then the caption) holds whatever the page order is.
QString TabText(TForm1 &form)
{
    return form.sPageControl1->tabText(form.sPageControl1->indexOf(form.ssepet));
}

// Points the form's connection at a port where nothing listens, so every later server call fails
// to connect; the tests use this to get the "Bağlantı Kurulamıyor" message and to check that no
// local state changes.
void PointAtNothing(TForm1 &form)
{
    form.bagc->SetParam(QStringLiteral("Port"), QString::number(testsupport::ClosedPort()));
}

// Ticks of the event loop while a piece of work runs on the user-interface thread.
struct TLoopWatch {
    // The largest gap in milliseconds between two ticks, or between the last tick and the end of
    // the work; a value near the work's whole run time means the work never let the event loop
    // run.
    qint64 LongestGapMs = 0;
    // Set if the application's override cursor was the wait cursor at any tick; a cursor shown
    // only between ticks is not seen.
    bool BusyCursorSeen = false;

    // Runs the work directly on the calling thread; the 10 ms ticker can only fire when the work
    // itself spins the event loop, which is what the gap measures.
    template <class F>
    void Run(F &&work)
    {
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            LongestGapMs = std::max(LongestGapMs, now - last);
            last = now;
            if (const QCursor *c = QGuiApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor)
                BusyCursorSeen = true;
        });
        clock.start();
        ticker.start();
        work();
        // Closes the final interval; without it, work that blocks after its last tick would report
        // a small gap.
        LongestGapMs = std::max(LongestGapMs, clock.elapsed() - last);
    }
};

// Types text and Enter into a widget and asks its window to close, from another thread, as the
// window system would while the user-interface thread is busy.
std::thread TypeAndCloseLater(QWidget *field, QWidget *window, int afterMs)
{
    // The pointers are captured by value and only used with postEvent, which may be called from
    // any thread; the events are handled once the user-interface thread next processes its queue,
    // after whatever call is blocking it.
    return std::thread([=] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        // The letters' key codes equal their uppercase Unicode values, so 'F' and 'R' arrive as
        // Qt::Key_F and Qt::Key_R with matching text.
        for (const QString &t : {QStringLiteral("F"), QStringLiteral("R")})
            QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, t[0].unicode(), Qt::NoModifier, t));
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
        // Posted after the keys, so the close request is handled after the typed input it follows.
        QCoreApplication::postEvent(window, new QCloseEvent);
    });
}

}  // namespace

// Every test builds its own logged-in form; only the server and its data live across tests, and
// init puts the data back before each test.
class TestSepetTab : public QObject {
    Q_OBJECT
    TServerData FData;
    // Row numbers (SIRANO) of the three example lines in grid order; tests compare server call
    // inputs and the stored basket with them.
    QList<int> FLines;

private slots:
    // The Turkish locale makes money show with a decimal comma, as in "120,00"; the server starts
    // once for all tests, and a failed start reports its last error.
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        QVERIFY2(FData.Start(), qPrintable(FData.Server.LastError()));
    }
    // Runs before each test: the basket becomes the three example lines with selections 1, 0, 1,
    // and customer 1001 has no overdue warning.
    void init()
    {
        FData.BeginTest();
        FLines = FData.SetBasket(ExampleBasket());
        FData.SetWarning(1001, QString());
    }

    void loadShowsTheLinesTheBadgeAndTheTotals()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // Cleared after login, so only the calls made by showing the tab are counted below.
        FData.Server.ClearCallLog();
        QVERIFY(ShowBasketTab(form));
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 3);
        QCOMPARE(TabText(form), QStringLiteral("3=Sepet"));
        QCOMPARE(Totals(form), (QStringList{"120,00", "12,00", "108,00", "21,60", "129,60"}));
        QVERIFY(!form.ssepet->GroupBoxMesaj->isVisible());
        QVERIFY(form.ssepet->cxGridDBTableView1->isEnabled());
        QVERIFY(!form.ssepet->gifsepet->Running());
        // A single load, with the logged-in customer 1001 as its one input.
        QCOMPARE(FData.Server.Calls(QStringLiteral("SepetVer2")).size(), 1);
        QCOMPARE(FData.Server.Calls(QStringLiteral("SepetVer2"))[0].Inputs, QJsonArray{1001});
        // The warning call is only waited for with QTRY, since its answer comes after the tab has
        // shown.
        QTRY_COMPARE(FData.Server.Calls(QStringLiteral("CariVadeGunGecmismiBul")).size(), 1);
        QCOMPARE(FData.Server.Calls(QStringLiteral("CariVadeGunGecmismiBul"))[0].Inputs, QJsonArray{1001});
        QCOMPARE(form.ssepet->lbluyarbakiye->text(), QString());
        // The dealer sees "Durum" but not "Kalan"; money columns show two decimals.
        QCOMPARE(VisibleCaptions(form.ssepet->cxGridDBTableView1),
                 (QStringList{"Seç", "Sipariş Tarihi", "Ürün Kodu", "OEMNo", "Stok Açıklama", "Miktar", "Birim Fiyat",
                              "Tutar", "İndirim Oran", "Net Fiyat", "KDV", "Vergi Tutarı", "Net Tutar", "Veren",
                              "Durum"}));
        // Record 0's amount of 100 shows with two decimals and the locale's comma.
        QCOMPARE(form.Basket->sepet->DisplayText(0, form.Basket->sepet->ColumnIndex(u"TUTAR")), QStringLiteral("100,00"));
        QVERIFY(ui.Messages().isEmpty());

        // Every show loads again.
        FData.SetBasket({{10004, 3, 10, 0, 1}});
        // The second show loads again: the badge drops to one line and the totals become those of
        // the single new line, 30,00 net plus 6,00 tax.
        QVERIFY(ShowBasketTab(form));
        QCOMPARE(TabText(form), QStringLiteral("1=Sepet"));
        QCOMPARE(Totals(form), (QStringList{"30,00", "0,00", "30,00", "6,00", "36,00"}));
    }

    // The overdue text comes from the server for the current customer and is written into the
    // label only after the tab shows.
    void overdueWarning()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        FData.SetWarning(1001, QStringLiteral("Vadesi geçmiş bakiyeniz bulunmaktadır."));
        QVERIFY(ShowBasketTab(form));
        QTRY_COMPARE(form.ssepet->lbluyarbakiye->text(), QStringLiteral("Vadesi geçmiş bakiyeniz bulunmaktadır."));

        // An empty warning leaves the label empty; it is emptied at once when the tab shows.
        FData.SetWarning(1001, QString());
        // The 300 ms delay keeps the answer out until after the check below, so an empty label
        // there proves it is cleared by showing the tab and not by the answer.
        FData.Server.SetFault(QStringLiteral("CariVadeGunGecmismiBul"), StandinFault::Delay, QString(), 300);
        form.sPageControl1->setCurrentWidget(form.sstoklistesi);
        form.sPageControl1->setCurrentWidget(form.ssepet);
        QCOMPARE(form.ssepet->lbluyarbakiye->text(), QString());
        QTRY_COMPARE(FData.Server.Calls(QStringLiteral("CariVadeGunGecmismiBul")).size(), 2);
        // Longer than the 300 ms delay, so the empty answer has arrived and still leaves the label
        // empty.
        QTest::qWait(400);
        QCOMPARE(form.ssepet->lbluyarbakiye->text(), QString());
        QVERIFY(ui.Messages().isEmpty());
    }

    // A warning that arrives after the customer changed belongs to the previous customer.
    void aLateWarningForAnotherCustomerIsDropped()
    {
        // The warning's call is delayed 600 ms and the customer is changed to 1005 before its
        // answer arrives.
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        FData.SetWarning(1001, QStringLiteral("Eski müşterinin uyarısı"));
        FData.Server.SetFault(QStringLiteral("CariVadeGunGecmismiBul"), StandinFault::Delay, QString(), 600);
        form.sPageControl1->setCurrentWidget(form.ssepet);   // the warning is still on its way
        // Waits only for the basket load, not for the warning, so the customer changes while the
        // warning's answer is still out.
        QVERIFY(QTest::qWaitFor([&] { return !form.ssepet->BasketLoading(); }, 10000));
        form.sbilgi->SetCARINO(1005);
        // Changing the customer starts no second warning call.
        QTRY_COMPARE(FData.Server.Calls(QStringLiteral("CariVadeGunGecmismiBul")).size(), 1);
        // Longer than the 600 ms delay, so the late text has arrived by the check below and must
        // have been dropped.
        QTest::qWait(900);
        QCOMPARE(form.ssepet->lbluyarbakiye->text(), QString());
    }

    // In the "Seç" column a double click flips the line and stores it with one SepetSecimGuncelle
    // call taking the row number and the new value.
    void doubleClickTogglesOnlyInTheSelectionColumn()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        FData.Server.ClearCallLog();
        DoubleClickCell(form.ssepet->cxGridDBTableView1, 1, QStringLiteral("SEC"));
        QCOMPARE(Sec(form, 1), 1);
        QCOMPARE(FData.Operations(), QStringList{"SepetSecimGuncelle"});
        QCOMPARE(FData.Server.CallLog()[0].Inputs, (QJsonArray{FLines[1], 1}));
        QCOMPARE(FData.Selections(), (QList<int>{1, 1, 1}));
        QCOMPARE(Totals(form), (QStringList{"170,00", "12,00", "158,00", "31,60", "189,60"}));

        DoubleClickCell(form.ssepet->cxGridDBTableView1, 0, QStringLiteral("SEC"));
        QCOMPARE(Sec(form, 0), 0);
        QCOMPARE(Totals(form), (QStringList{"70,00", "2,00", "68,00", "13,60", "81,60"}));

        // Anywhere else the line opens for change and no selection is stored.
        QStringList opened;
        // Records which line the change dialog opened for and rejects it, so no change is sent to
        // the server.
        const std::function<void(Tstokayarinti *)> cancel = [&opened](Tstokayarinti *d) {
            opened << d->barkod->text();
            d->reject();
        };
        FData.Server.ClearCallLog();
        WhenShown<Tstokayarinti>(cancel);
        // A double click on the stock name opens the change dialog for that line instead of
        // toggling it.
        DoubleClickCell(form.ssepet->cxGridDBTableView1, 2, QStringLiteral("STOKADI"));
        QCOMPARE(opened, QStringList{Barkod(form, 2)});
        // "Satır Değiştir" from the popup acts as a double click on the cell that was right-clicked:
        // a line opens for change from any other column ...
        WhenShown<Tstokayarinti>(cancel);
        QVERIFY(ChooseFromCellMenu(form.ssepet->cxGridDBTableView1, 1, QStringLiteral("BARKOD"), form.ssepet->PopupMenu1, form.ssepet->Deitir1));
        QCOMPARE(opened, (QStringList{Barkod(form, 2), Barkod(form, 1)}));
        QCOMPARE(Sec(form, 1), 1);
        QVERIFY(!FData.Operations().contains(QStringLiteral("SepetSecimGuncelle")));
        QVERIFY(!FData.Operations().contains(QStringLiteral("SepetGuncelle2")));

        // ... and from the "Seç" column it toggles the selection, stores it and opens nothing.
        FData.Server.ClearCallLog();
        QVERIFY(ChooseFromCellMenu(form.ssepet->cxGridDBTableView1, 1, QStringLiteral("SEC"), form.ssepet->PopupMenu1, form.ssepet->Deitir1));
        QCOMPARE(Sec(form, 1), 0);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(FData.Operations(), QStringList{"SepetSecimGuncelle"});
        QCOMPARE(FData.Server.CallLog()[0].Inputs, (QJsonArray{FLines[1], 0}));
        QCOMPARE(FData.Selections(), (QList<int>{0, 0, 1}));
        QCOMPARE(Totals(form), (QStringList{"20,00", "2,00", "18,00", "3,60", "21,60"}));
        QVERIFY(ui.Messages().isEmpty());
    }

    void aSelectionTheServerDidNotStoreIsTakenBack()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        // The server answers the selection call with an error whose text the window shows as it
        // is.
        FData.Server.SetFault(QStringLiteral("SepetSecimGuncelle"), StandinFault::Error, QStringLiteral("Seçim kaydedilemedi"));
        DoubleClickCell(form.ssepet->cxGridDBTableView1, 0, QStringLiteral("SEC"));
        QCOMPARE(Sec(form, 0), 1);
        QCOMPARE(Totals(form), (QStringList{"120,00", "12,00", "108,00", "21,60", "129,60"}));
        QCOMPARE(ui.Texts(), QStringList{"Seçim kaydedilemedi"});
        QCOMPARE(FData.Selections(), (QList<int>{1, 0, 1}));
    }

    void selectAllAndNoneStoreEveryLineInOrder()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        FData.Server.ClearCallLog();
        QTest::mouseClick(form.ssepet->Button4, Qt::LeftButton);
        QList<StandinCall> calls = FData.Server.CallLog();
        QCOMPARE(calls.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(calls[i].Operation, QStringLiteral("SepetSecimGuncelle"));
            QCOMPARE(calls[i].Inputs, (QJsonArray{FLines[i], 1}));
        }
        QCOMPARE(FData.Selections(), (QList<int>{1, 1, 1}));
        QCOMPARE(Totals(form), (QStringList{"170,00", "12,00", "158,00", "31,60", "189,60"}));
        // After the run the focus goes back to the search field.
        QCOMPARE(form.focusWidget(), static_cast<QWidget *>(form.araedit));

        FData.Server.ClearCallLog();
        // "Select none" does the same with 0, and with nothing selected every total is 0,00.
        QTest::mouseClick(form.ssepet->Button5, Qt::LeftButton);
        calls = FData.Server.CallLog();
        QCOMPARE(calls.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(calls[i].Inputs, (QJsonArray{FLines[i], 0}));
        QCOMPARE(FData.Selections(), (QList<int>{0, 0, 0}));
        QCOMPARE(Totals(form), (QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"}));
        QVERIFY(ui.Messages().isEmpty());
    }

    // The first line the server refuses is taken back and ends the run; later lines are not sent.
    void selectionRunStopsAtTheFirstFailure()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        FData.Exec(QStringLiteral("DELETE FROM sepet WHERE SIRANO = ?"), {FLines[1]});   // gone on the server
        FData.Exec(QStringLiteral("UPDATE sepet SET SEC = 1 WHERE SIRANO = ?"), {FLines[0]});
        FData.Server.ClearCallLog();
        QTest::mouseClick(form.ssepet->Button4, Qt::LeftButton);
        const QList<StandinCall> calls = FData.Server.CallLog();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].Inputs, (QJsonArray{FLines[0], 1}));
        QCOMPARE(calls[1].Inputs, (QJsonArray{FLines[1], 1}));
        QCOMPARE((QList<int>{Sec(form, 0), Sec(form, 1), Sec(form, 2)}), (QList<int>{1, 0, 1}));
        QCOMPARE(Totals(form), (QStringList{"120,00", "12,00", "108,00", "21,60", "129,60"}));
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages()[0].What, TRecordedMessage::Error);
    }

    // The server stored the selection but its answer was lost: the basket is shown as the server
    // has it, so the lines shown as selected are the ones an order takes.
    void aLostSelectionAnswerShowsTheServersBasket()
    {
        // A fault drops the server's answer to the selection call while the server still stores
        // the change.
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        FData.Server.SetFault(StandinFault{QStringLiteral("SepetSecimGuncelle"), StandinFault::Drop, QString(), 0, 1});
        FData.Server.ClearCallLog();
        DoubleClickCell(form.ssepet->cxGridDBTableView1, 1, QStringLiteral("SEC"));
        // Without an answer the window loads the basket again, so the grid shows what the server
        // stored instead of guessing.
        QCOMPARE(FData.Operations(), (QStringList{"SepetSecimGuncelle", "SepetVer2"}));
        QCOMPARE(FData.Selections(), (QList<int>{1, 1, 1}));
        QCOMPARE((QList<int>{Sec(form, 0), Sec(form, 1), Sec(form, 2)}), (QList<int>{1, 1, 1}));
        QCOMPARE(Totals(form), (QStringList{"170,00", "12,00", "158,00", "31,60", "189,60"}));
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages()[0].What, TRecordedMessage::Error);

        // "Seçimleri Kaldır" stops at such a line and shows the server's basket too. (The fault
        // differs from the first one, so that the server sees a changed faults file.)
        FData.Server.SetFault(StandinFault{QStringLiteral("SepetSecimGuncelle"), StandinFault::Drop, QString(), 1, 1});
        FData.Server.ClearCallLog();
        QTest::mouseClick(form.ssepet->Button5, Qt::LeftButton);
        QCOMPARE(FData.Operations(), (QStringList{"SepetSecimGuncelle", "SepetVer2"}));
        QCOMPARE(FData.Selections(), (QList<int>{0, 1, 1}));
        QCOMPARE((QList<int>{Sec(form, 0), Sec(form, 1), Sec(form, 2)}), (QList<int>{0, 1, 1}));
        QCOMPARE(Totals(form), (QStringList{"70,00", "2,00", "68,00", "13,60", "81,60"}));
        // The count includes the first part's message, since the recording is not cleared in
        // between.
        QCOMPARE(ui.Messages().size(), 2);
    }

    // No server: the opener's one message, not one per line, and nothing changes.
    void unreachableServerCostsOneRoundOfMessages()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        // With the connection pointing nowhere, "select none" produces the opener's single message
        // and no per-line messages.
        PointAtNothing(form);
        QTest::mouseClick(form.ssepet->Button5, Qt::LeftButton);
        QCOMPARE(ui.Texts(), QStringList{"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"});
        // Grid, totals and stored selections all stay as loaded.
        QCOMPARE((QList<int>{Sec(form, 0), Sec(form, 1), Sec(form, 2)}), (QList<int>{1, 0, 1}));
        QCOMPARE(Totals(form), (QStringList{"120,00", "12,00", "108,00", "21,60", "129,60"}));
        QCOMPARE(FData.Selections(), (QList<int>{1, 0, 1}));
    }

    void deletingALine()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        // The line to delete is the focused one, here record 1.
        form.ssepet->cxGridDBTableView1->SetFocusedRecord(1);
        // The raw barcode and stock name are read to build the third input expected in the delete
        // call.
        const QString barkod = form.Basket->sepet->GetString(1, form.Basket->sepet->ColumnIndex(u"BARKOD"));
        const QString stokadi = form.Basket->sepet->GetString(1, form.Basket->sepet->ColumnIndex(u"STOKADI"));
        FData.Server.ClearCallLog();

        // Enter answers the default, No: nothing is deleted.
        form.ssepet->SatrSil1->trigger();
        // No answer is queued, so the question ends with its default, No.
        QCOMPARE(ui.Messages().size(), 1);
        const TRecordedMessage question = ui.Messages()[0];
        // The question text ends with a space, and it must match exactly.
        QCOMPARE(question.Text, QStringLiteral("Satırı silmek istiyor musunuz "));
        QCOMPARE(question.Kind, mtConfirmation);
        QCOMPARE(question.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
        QCOMPARE(question.DefaultButton, mbNo);
        QCOMPARE(FData.Operations(), QStringList{});
        QCOMPARE(FData.Basket(), FLines);

        // Yes: deleted on the server, the basket reloaded, then the message.
        ui.ClearMessages();
        QStringList callsAtMessage;
        // Captures the operations at the moment the "Satır silindi !" message appears, to show
        // that the reload came before the message.
        ui.SetOnMessage([&](const TRecordedMessage &m) {
            if (m.Text == QStringLiteral("Satır silindi !"))
                callsAtMessage = FData.Operations();
        });
        // The queued Yes answers the next question.
        ui.QueueAnswer(mrYes);
        form.ssepet->SatrSil1->trigger();
        QCOMPARE(ui.Texts(), (QStringList{"Satırı silmek istiyor musunuz ", "Satır silindi !"}));
        QCOMPARE(ui.Messages()[1].Kind, mtInformation);
        QCOMPARE(callsAtMessage, (QStringList{"SepetSatirSil", "SepetVer2"}));
        const StandinCall del = FData.Server.Calls(QStringLiteral("SepetSatirSil"))[0];
        // The delete call takes three inputs: an object whose fields carry the customer number,
        // the row number, and "barcode-stock name".
        QCOMPARE(del.Inputs.size(), 3);
        QCOMPARE(del.Inputs[0].toObject()[QStringLiteral("fields")].toObject()[QStringLiteral("FCARINO")].toInt(), 1001);
        QCOMPARE(del.Inputs[1].toInt(), FLines[1]);
        QCOMPARE(del.Inputs[2].toString(), barkod + QLatin1Char('-') + stokadi);
        QCOMPARE(FData.Basket(), (QList<int>{FLines[0], FLines[2]}));
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 2);
        QCOMPARE(Totals(form), (QStringList{"120,00", "12,00", "108,00", "21,60", "129,60"}));
    }

    void deletingTheWholeBasket()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // Not loaded yet: nothing is asked.
        form.ssepet->HepsiniSil1->trigger();
        // Before the first load no question is asked.
        QVERIFY(ui.Messages().isEmpty());
        QVERIFY(ShowBasketTab(form));
        FData.Server.ClearCallLog();

        // With no answer queued, the default No deletes nothing.
        form.ssepet->HepsiniSil1->trigger();   // No by default
        QCOMPARE(ui.Texts(), QStringList{"Tüm Sepeti Silmek İstiyor musunuz "});
        QCOMPARE(ui.Messages()[0].DefaultButton, mbNo);
        QCOMPARE(FData.Operations(), QStringList{});

        ui.ClearMessages();
        QStringList callsAtMessage;
        ui.SetOnMessage([&](const TRecordedMessage &m) {
            if (m.Text == QStringLiteral("Sepet Silindi !"))
                callsAtMessage = FData.Operations();
        });
        ui.QueueAnswer(mrYes);
        form.ssepet->HepsiniSil1->trigger();
        QCOMPARE(ui.Texts(), (QStringList{"Tüm Sepeti Silmek İstiyor musunuz ", "Sepet Silindi !"}));
        // Unlike the single-line delete, the message comes right after SepetHepsiniSil and the
        // reload comes after it.
        QCOMPARE(callsAtMessage, QStringList{"SepetHepsiniSil"});
        QCOMPARE(FData.Operations(), (QStringList{"SepetHepsiniSil", "SepetVer2"}));
        QCOMPARE(FData.Basket(), QList<int>{});
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 0);
        QCOMPARE(Totals(form), (QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"}));

        // An empty basket asks nothing.
        ui.ClearMessages();
        // With no lines left there is no question either.
        form.ssepet->HepsiniSil1->trigger();
        QVERIFY(ui.Messages().isEmpty());
    }

    void deletingWithoutAConnectionKeepsTheLines()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        form.ssepet->cxGridDBTableView1->SetFocusedRecord(0);
        PointAtNothing(form);
        ui.QueueAnswer(mrYes);
        form.ssepet->SatrSil1->trigger();
        // The Yes answer still reaches the server call, which fails with a single connection
        // message, and no "Satır silindi !" follows.
        QCOMPARE(ui.Messages().size(), 2);   // the question, the opener's one message
        QVERIFY(!ui.Texts().contains(QStringLiteral("Satır silindi !")));
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 3);
        QCOMPARE(FData.Basket(), FLines);
    }

    // A load that cannot reach the server leaves the previous lines in the grid.
    void aRefusedLoadKeepsTheLines()
    {
        // The tab is shown once with a working server so that three lines are in the grid before
        // the failing load.
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        PointAtNothing(form);
        // The second show's load cannot connect; the 15 s wait below allows for a slow connection
        // failure.
        QVERIFY(ShowBasketTab(form));
        // The load's one message; the warning fails silently.
        QTRY_COMPARE_WITH_TIMEOUT(ui.Texts(), QStringList{"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"}, 15000);
        // Each recorded message was raised on the user-interface thread.
        for (const TRecordedMessage &m : ui.Messages())
            QVERIFY(m.OnUiThread);
        // The failed load leaves the old lines, the badge, an enabled grid, a stopped animation
        // and an empty warning.
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 3);
        QCOMPARE(TabText(form), QStringLiteral("3=Sepet"));
        QVERIFY(form.ssepet->cxGridDBTableView1->isEnabled());
        QVERIFY(!form.ssepet->gifsepet->Running());
        QCOMPARE(form.ssepet->lbluyarbakiye->text(), QString());
    }

    void excelExport()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        QTemporaryDir dir;
        // The queued name has no extension; the export adds ".xlsx", and the check below looks for
        // that file.
        const QString file = dir.filePath(QStringLiteral("sepet"));
        ui.QueueFileName(file);
        QTest::mouseClick(form.ssepet->Button2, Qt::LeftButton);
        QCOMPARE(ui.SaveRequests().size(), 1);
        QCOMPARE(ui.SaveRequests()[0].Filter, QStringLiteral("Excel|*.xls*"));
        QVERIFY(QFileInfo(file + QStringLiteral(".xlsx")).size() > 0);
        QVERIFY(ui.Messages().isEmpty());
    }

    // While the tab loads, nothing reads the basket: the commands are refused and the add path
    // waits for the load.
    void commandsWaitWhileTheBasketLoads()
    {
        // A new load is started by leaving the tab and coming back while SepetVer2 is delayed 800
        // ms.
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        FData.Server.SetFault(QStringLiteral("SepetVer2"), StandinFault::Delay, QString(), 800);
        FData.Server.ClearCallLog();
        form.sPageControl1->setCurrentWidget(form.sstoklistesi);
        form.sPageControl1->setCurrentWidget(form.ssepet);
        // While loading, the grid is disabled and empty and the busy animation runs.
        QVERIFY(form.ssepet->BasketLoading());
        QVERIFY(!form.ssepet->cxGridDBTableView1->isEnabled());
        QVERIFY(form.ssepet->gifsepet->Running());
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 0);
        bool changeOpened = false;
        // The watch is kept so it can be deleted once the load is over, leaving no armed handler
        // for later code.
        QPointer<QTimer> watch = WhenShown<Tstokayarinti>([&changeOpened](Tstokayarinti *d) {
            changeOpened = true;
            d->reject();
        });
        int deferred = 0;
        // The callback waits for the load; the checks inside make sure it runs only after the load
        // has ended, with three lines shown.
        form.Basket->WhenBasketLoaded([&] {
            QVERIFY(!form.ssepet->BasketLoading());
            QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 3);
            ++deferred;
        });
        // The answers and file name are queued so that any question or save dialog a command
        // raised would show up in the recording; none does.
        ui.QueueAnswer(mrYes);
        ui.QueueAnswer(mrYes);
        ui.QueueFileName(QStringLiteral("/tmp/never.xlsx"));
        // Each button is disabled, and it is clicked anyway to show the click does nothing.
        for (QPushButton *b : {form.ssepet->Button4, form.ssepet->Button5, form.ssepet->Button1, form.ssepet->Button2}) {
            QVERIFY(!b->isEnabled());
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // Actions are triggered directly, past any disabled widget, and they must refuse on their
        // own while the basket loads.
        for (QAction *a : {form.ssepet->Deitir1, form.ssepet->SatrSil1, form.ssepet->HepsiniSil1})
            a->trigger();
        DoubleClickCell(form.ssepet->cxGridDBTableView1, 0, QStringLiteral("SEC"));
        // The deferred callback has not run while the load is still out.
        QCOMPARE(deferred, 0);
        QVERIFY(QTest::qWaitFor([&] { return !form.ssepet->BasketLoading(); }, 10000));
        // It ran exactly once, when the load ended.
        QCOMPARE(deferred, 1);
        QVERIFY(ui.Messages().isEmpty());
        QVERIFY(ui.SaveRequests().isEmpty());
        QVERIFY(!changeOpened);
        delete watch.data();
        QVERIFY(!FData.Operations().contains(QStringLiteral("SepetSecimGuncelle")));
        // No command reached the server, so the stored basket is the same.
        QCOMPARE(FData.Basket(), FLines);
        for (QPushButton *b : {form.ssepet->Button4, form.ssepet->Button5, form.ssepet->Button1, form.ssepet->Button2})
            QVERIFY(b->isEnabled());
        // Without a load the add path runs at once.
        form.Basket->WhenBasketLoaded([&] { ++deferred; });
        // With no load running, the callback runs before WhenBasketLoaded returns.
        QCOMPARE(deferred, 2);
    }

    // A double click on the stock list while the basket loads waits for the basket's lines, then
    // opens the stock (here: the line that the basket already holds).
    void theAddPathWaitsForTheBasketLoad()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // An empty search fills the stock list; the long timeout allows for the search to run.
        form.araedit->setText(QString());
        QTest::keyClick(form.araedit, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!form.sstoklistesi->StockSearchRunning(), 20000);
        TGridView *stocks = form.sstoklistesi->cxGrid1DBTableView1;
        // The stock is located by number and focused, so the double click below acts on it.
        QVERIFY(form.sstoklistesi->stok->Locate(u"STOK_STOKNO", 10002));
        stocks->SetFocusedRecord(form.sstoklistesi->stok->CurrentRow());

        // The basket load is delayed 600 ms and the stock list shown again while it is still
        // running.
        FData.Server.SetFault(QStringLiteral("SepetVer2"), StandinFault::Delay, QString(), 600);
        form.sPageControl1->setCurrentWidget(form.ssepet);
        QVERIFY(form.ssepet->BasketLoading());
        form.sPageControl1->setCurrentWidget(form.sstoklistesi);
        // Starts as true so that a dialog that never opens cannot pass the check on it.
        bool loadingWhenOpened = true;
        QString opened;
        WhenShown<Tstokayarinti>([&](Tstokayarinti *d) {
            loadingWhenOpened = form.ssepet->BasketLoading();
            opened = d->barkod->text();
            d->reject();
        });
        const int record = stocks->FocusedRecord();
        DoubleClickCell(stocks, record, QStringLiteral("ADI"));
        // The double click does not open the dialog at once; it waits for the basket load.
        QVERIFY(opened.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 10000);
        // When the dialog opened, the load had ended.
        QVERIFY(!loadingWhenOpened);
        QCOMPARE(opened, form.sstoklistesi->stok->GetString(record, form.sstoklistesi->stok->ColumnIndex(u"BARKOD")));
        QVERIFY(ui.Messages().isEmpty());
    }

    // The window may go while its load and its warning are still out.
    void closingDuringALoad()
    {
        TRecordingUi ui;
        // Held by pointer so the window can be destroyed while both calls are still out.
        auto form = std::make_unique<TTestForm1>();
        QVERIFY(LogInAndShow(*form));
        // Both the load and the warning are delayed 400 ms, longer than the window lives.
        FData.Server.SetFault(QStringLiteral("SepetVer2"), StandinFault::Delay, QString(), 400);
        FData.Server.SetFault(QStringLiteral("CariVadeGunGecmismiBul"), StandinFault::Delay, QString(), 400);
        form->sPageControl1->setCurrentWidget(form->ssepet);
        QVERIFY(form->ssepet->BasketLoading());
        form.reset();
        // Longer than both delays, so both answers arrive after the window is gone and raise no
        // message.
        QTest::qWait(700);
        QVERIFY(ui.Messages().isEmpty());
    }

    // Two shows in a row: only the later load's lines are shown, once.
    void anOvertakenLoadIsDropped()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // Delays SepetVer2 so that the first show's load is overtaken by a second one.
        FData.Server.SetFault(StandinFault{QStringLiteral("SepetVer2"), StandinFault::Delay, QString(), 600, 1});
        form.sPageControl1->setCurrentWidget(form.ssepet);
        QTRY_COMPARE(FData.Server.Calls(QStringLiteral("SepetVer2")).size(), 0);
        QTest::qWait(100);
        // The server's basket changes to one line before the second show, so the two loads give
        // different results.
        FData.SetBasket({{10004, 3, 10, 0, 1}});
        form.sPageControl1->setCurrentWidget(form.sstoklistesi);
        form.sPageControl1->setCurrentWidget(form.ssepet);
        // Waits for the later load to end; the earlier answer is still out.
        QVERIFY(QTest::qWaitFor([&] { return !form.ssepet->BasketLoading(); }, 10000));
        QTest::qWait(800);   // the first, slow answer arrives now and is dropped
        // Only the later load's single line is shown, with its badge and totals.
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 1);
        QCOMPARE(TabText(form), QStringLiteral("1=Sepet"));
        QCOMPARE(Totals(form), (QStringList{"30,00", "0,00", "30,00", "6,00", "36,00"}));
    }

    void customerTypeRules()
    {
        {
            TRecordingUi ui;
            // Each block exports the client environment before building its form, so the login
            // sees that machine name.
            FData.Server.ExportClientEnvironment(QStringLiteral("DEMO-PC-3"));
            TTestForm1 form;
            // A KISITLI login hides the "Durum" column and also does not offer it, and hides
            // "Kalan".
            QVERIFY(LogInAndShow(form, QStringLiteral("KISITLI"), QStringLiteral("KISITLI3")));
            TGridView *g = form.ssepet->cxGridDBTableView1;
            QVERIFY(!g->ColumnVisible(g->FindColumn(u"DURUM")));
            QVERIFY(!g->ColumnOffered(g->FindColumn(u"DURUM")));
            QVERIFY(!g->ColumnVisible(g->FindColumn(u"KALAN")));
        }
        {
            TRecordingUi ui;
            FData.Server.ExportClientEnvironment(QStringLiteral("DEMO-PC-1"));
            // The customer chooser is replaced by one that picks customer 1005 and accepts.
            Tgirisform::SetCustomerChooser([](QWidget *, TSQLConnection *, TSonucBilgisi *b) {
                b->SetCARINO(1005);
                return int(QDialog::Accepted);
            });
            TTestForm1 form;
            const bool loggedIn = LogInAndShow(form, QStringLiteral("TEMSILCI"), QStringLiteral("TEMSILCI1"));
            // Reset before QVERIFY, since a failed check returns at once and would leave the
            // replaced chooser for later tests.
            Tgirisform::SetCustomerChooser(nullptr);
            QVERIFY(loggedIn);
            TGridView *g = form.ssepet->cxGridDBTableView1;
            // A TEMSILCI login shows and offers "Kalan" and shows "Durum".
            QVERIFY(g->ColumnVisible(g->FindColumn(u"KALAN")));
            QVERIFY(g->ColumnOffered(g->FindColumn(u"KALAN")));
            QVERIFY(g->ColumnVisible(g->FindColumn(u"DURUM")));
            // The representative's basket is that of the chosen customer.
            FData.Server.ClearCallLog();
            // The load asks for customer 1005's basket, the one chosen at login.
            QVERIFY(ShowBasketTab(form));
            QCOMPARE(FData.Server.Calls(QStringLiteral("SepetVer2"))[0].Inputs, QJsonArray{1005});
        }
    }

    // A call the window waits for, answered late: the window goes on, input waits.
    void lateAnswerKeepsTheWindowTurningAndHoldsInputBack()
    {
        // The row to delete is focused and the search field holds the focus, so the typed keys go
        // there.
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        form.ssepet->cxGridDBTableView1->SetFocusedRecord(1);
        form.araedit->setFocus();
        FData.Server.ClearCallLog();
        // The delete's server call is delayed 1500 ms, long enough for the keys and the close
        // request to arrive while it waits.
        FData.Server.SetFault(QStringLiteral("SepetSatirSil"), StandinFault::Delay, QString(), 1500);

        ui.QueueAnswer(mrYes);   // delete the line
        ui.QueueAnswer(mrOk);    // "Satır silindi !"
        ui.QueueAnswer(mrNo);    // and stay, when the close request is carried out
        TLoopWatch watch;
        // The keys and the close request are posted 400 ms in, while the delete is waiting.
        std::thread typist = TypeAndCloseLater(form.araedit, &form, 400);
        watch.Run([&] { form.ssepet->SatrSil1->trigger(); });
        // Joined before any check, so all four events have been posted.
        typist.join();

        qInfo("longest event-loop gap during a 1500 ms call: %lld ms", watch.LongestGapMs);
        // A gap under 100 ms during a 1500 ms call means the event loop kept turning while the
        // window waited.
        QVERIFY2(watch.LongestGapMs < 100, qPrintable(QStringLiteral("%1 ms").arg(watch.LongestGapMs)));
        // The wait cursor was up during the call and gone afterwards.
        QVERIFY(watch.BusyCursorSeen);
        QVERIFY(!QGuiApplication::overrideCursor());

        // The line is gone on the server and from the basket shown.
        QCOMPARE(FData.Basket(), (QList<int>{FLines[0], FLines[2]}));
        // After the call the basket was reloaded with the two remaining lines.
        QCOMPARE(form.Basket->sepet->RecordCount(), 2);
        // The keys typed meanwhile did nothing: no text, no search.
        QCOMPARE(form.araedit->text(), QString());
        // The close request is carried out after the call, with its own question.
        QTRY_COMPARE(ui.Texts(), (QStringList{"Satırı silmek istiyor musunuz ", "Satır silindi !",
                                              "Programdan Çıkmak İstiyor musunuz ?"}));
        // The extra wait shows that no search ran later: the only operations are the delete and
        // its reload.
        QTest::qWait(200);
        QCOMPARE(FData.Operations(), (QStringList{"SepetSatirSil", "SepetVer2"}));
        // The close question was answered No, so the program does not exit and the window stays.
        QVERIFY(ui.ExitCodes().isEmpty());
        QVERIFY(form.isVisible());
    }
};

// Builds the application and runs each private slot as a test, with init before each one.
QTEST_MAIN(TestSepetTab)
#include "test_sepet_tab.moc"
