// Sending the order from the basket tab against the stand-in server: the confirmation dialog with
// the tab's total and warning, SiparisKaydet with its arguments, the answers True and False, a
// refused connection and a failing call, "Hayır", and the whole way from two added stocks to an
// order that holds the one selected line.
#include "basket/onaysip.h"
#include "basketfixture.h"
#include "clientdataset.h"
#include "proxim.h"
#include "radiogroup.h"
#include "sqlconnection.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace basket;

namespace {

void ClickRadio(QRadioButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// Chooses the third delivery kind "Kargo ile Gönderim" (3), the cargo type "Gönderici Ödemeli" (2)
// and its second carrier "Ege Nakliyat" (4), and types the message: three different numbers, so
// that each reaches the server in its own place.
void Fill(TONAYSIP *d, const QStringList &messageLines)
{
    ClickRadio(d->teslimbox->Button(2));
    ClickRadio(d->boxkargo->Button(1));
    d->kargocombo->setFocus();
    QTest::keyClick(d->kargocombo, Qt::Key_Down);
    QTest::keyClick(d->kargocombo, Qt::Key_Down);
    d->aciklamagir->setFocus();
    for (int i = 0; i < messageLines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(d->aciklamagir, Qt::Key_Return);
        for (const QChar c : messageLines[i])
            QTest::sendKeyEvent(QTest::KeyAction::Click, d->aciklamagir, Qt::Key_unknown, QString(c), {});
    }
}

struct TDialogSeen {
    QString Summary, Warning;
    bool Shown = false;
};

// Runs "Gönder"; the dialog, when it opens, is filled and answered by `answer`.
TDialogSeen Send(TForm1 &form, const std::function<void(TONAYSIP *)> &answer)
{
    auto seen = std::make_shared<TDialogSeen>();
    QPointer<QTimer> waiting = WhenShown<TONAYSIP>([seen, answer](TONAYSIP *d) {
        seen->Shown = true;
        seen->Summary = d->Label2->text();
        seen->Warning = d->Label3->text();
        answer(d);
    });
    QTest::mouseClick(form.ssepet->Button1, Qt::LeftButton);
    delete waiting.data();   // no dialog came
    return *seen;
}

// What the user reads after an order whose answer was lost.
QString UnknownOutcomeText()
{
    return QStringLiteral("Sipariş Göndermede Hata\nSiparişin sunucuya ulaşıp ulaşmadığı bilinmiyor. Lütfen \"Önceki "
                          "Siparişler\" sekmesinden denetleyin.");
}

QJsonArray SentArguments(TServerData &data)
{
    const QList<StandinCall> calls = data.Server.Calls(QStringLiteral("SiparisKaydet"));
    return calls.isEmpty() ? QJsonArray() : calls.last().Inputs;
}

}  // namespace

class TestSiparisGonder : public QObject {
    Q_OBJECT
    TServerData FData;
    QList<int> FLines;

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        QVERIFY2(FData.Start(), qPrintable(FData.Server.LastError()));
    }
    void init()
    {
        FData.BeginTest();
        FLines = FData.SetBasket(ExampleBasket());
        FData.SetWarning(1001, QString());
    }

    void nothingSelectedSendsNothing()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        FData.SetBasket({{10001, 1, 100, 0, 0}, {10002, 1, 50, 0, 0}});
        QVERIFY(ShowBasketTab(form));
        FData.Server.ClearCallLog();
        const TDialogSeen seen = Send(form, [](TONAYSIP *d) { d->reject(); });
        QVERIFY(!seen.Shown);
        QCOMPARE(ui.Texts(), QStringList{"Gönderilecek Parça Yok "});
        QCOMPARE(ui.Messages()[0].Kind, mtWarning);
        QCOMPARE(ui.Messages()[0].Buttons, TMsgDlgButtons{mbOK});
        QCOMPARE(FData.Operations(), QStringList{});
    }

    void sentWithItsArgumentsThenReloaded_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty message") << QStringList{} << QString();
        QTest::newRow("two lines") << QStringList{"Acil gönderim", "Kapıda ödeme"} << QStringLiteral("Acil gönderim\r\nKapıda ödeme");
        QTest::newRow("blank line kept") << QStringList{"Bir", "", "Üç"} << QStringLiteral("Bir\r\n\r\nÜç");
    }
    void sentWithItsArgumentsThenReloaded()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, sent);
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        FData.SetWarning(1001, QStringLiteral("Vadesi geçmiş bakiyeniz bulunmaktadır."));
        QVERIFY(ShowBasketTab(form));
        QTRY_COMPARE(form.ssepet->lbluyarbakiye->text(), QStringLiteral("Vadesi geçmiş bakiyeniz bulunmaktadır."));
        FData.Server.ClearCallLog();
        QStringList callsAtMessage;
        ui.SetOnMessage([&](const TRecordedMessage &m) {
            if (m.Text == QStringLiteral("Siparişiniz Gönderildi !"))
                callsAtMessage = FData.Operations();
        });
        const TDialogSeen seen = Send(form, [&](TONAYSIP *d) {
            Fill(d, lines);
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        QVERIFY(seen.Shown);
        QCOMPARE(seen.Summary.section(QLatin1Char('\n'), 2), QStringLiteral("Tutar    : 129,60"));
        QCOMPARE(seen.Warning, QStringLiteral("Vadesi geçmiş bakiyeniz bulunmaktadır."));
        QCOMPARE(ui.Texts(), QStringList{"Siparişiniz Gönderildi !"});
        QCOMPARE(ui.Messages()[0].Kind, mtInformation);
        QCOMPARE(callsAtMessage, (QStringList{"TeslimVer", "KargoVer", "KargolarVer", "SiparisKaydet"}));
        QCOMPARE(FData.Operations().last(), QStringLiteral("SepetVer2"));

        const QJsonArray args = SentArguments(FData);
        QCOMPARE(args.size(), 7);
        const QJsonObject record = args[0].toObject();
        QCOMPARE(record[QStringLiteral("type")].toString(), QStringLiteral("baglantiu.TSonucBilgisi"));
        QCOMPARE(record[QStringLiteral("fields")].toObject()[QStringLiteral("FCARINO")].toInt(), 1001);
        QCOMPARE(record[QStringLiteral("fields")].toObject()[QStringLiteral("FADI")].toString(), QStringLiteral("BAYI"));
        QCOMPARE(args[1].toInt(), 1001);                    // _carino
        QCOMPARE(args[2].toInt(), 3);                       // _teslim: "Kargo ile Gönderim"
        QCOMPARE(args[3].toInt(), 2);                       // _kargo: "Gönderici Ödemeli"
        QCOMPARE(args[4].toString(), sent);                 // _aciklama
        QCOMPARE(args[5].toInt(), form.sbilgi->Sirano());   // _verenid
        QCOMPARE(args[6].toInt(), 4);                       // _kargoyeni: "Ege Nakliyat"

        // The two selected lines left the basket; the unselected one stays.
        QCOMPARE(FData.Basket(), QList<int>{FLines[1]});
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 1);
        QCOMPARE(Totals(form), (QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"}));
    }

    void aFalseAnswerReportsAndKeepsTheBasket()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        // The server no longer has a selected line, so it refuses the order.
        FData.Exec(QStringLiteral("UPDATE sepet SET SEC = 0 WHERE CARINO = 1001"));
        FData.Server.ClearCallLog();
        Send(form, [](TONAYSIP *d) {
            Fill(d, {});
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        QCOMPARE(ui.Texts(), QStringList{"Sipariş Göndermede Hata"});
        QCOMPARE(ui.Messages()[0].Kind, mtError);
        QCOMPARE(FData.Operations().last(), QStringLiteral("SiparisKaydet"));   // not reloaded
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 3);
        QCOMPARE(FData.Basket(), FLines);
    }

    // A call that fails on the way may have stored the order: the basket is shown as the server
    // has it.
    void aFailingCallReportsAndReloads()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        FData.Server.SetFault(QStringLiteral("SiparisKaydet"), StandinFault::Error, QStringLiteral("Sipariş kaydedilemedi"));
        FData.Server.ClearCallLog();
        Send(form, [](TONAYSIP *d) {
            Fill(d, {});
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        QCOMPARE(ui.Texts(), QStringList{"Sipariş Göndermede Hata"});
        QCOMPARE(ui.Messages()[0].Kind, mtError);
        QCOMPARE(FData.Operations().mid(3), (QStringList{"SiparisKaydet", "SepetVer2"}));
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 3);
    }

    // The server stored the order but its answer was lost: the error is reported, the basket shows
    // what the server kept, and a second "Gönder" cannot send the same lines again.
    void aLostAnswerNeverSendsTheOrderTwice()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        const int before = FData.Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt();
        FData.Server.SetFault(StandinFault{QStringLiteral("SiparisKaydet"), StandinFault::Drop, QString(), 0, 1});
        Send(form, [](TONAYSIP *d) {
            Fill(d, {});
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        QCOMPARE(ui.Texts(), QStringList{UnknownOutcomeText()});
        QCOMPARE(FData.Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt(), before + 1);
        QCOMPARE(FData.Basket(), QList<int>{FLines[1]});
        QVERIFY(form.ssepet->findChild<QLabel *>(QStringLiteral("lblsepetbilinmiyor"))->isHidden());
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 1);
        QCOMPARE(Totals(form), (QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"}));

        ui.ClearMessages();
        const TDialogSeen again = Send(form, [](TONAYSIP *d) { d->reject(); });
        QVERIFY(!again.Shown);
        QCOMPARE(ui.Texts(), QStringList{"Gönderilecek Parça Yok "});
        QCOMPARE(FData.Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt(), before + 1);
    }

    // The order's answer is lost and so is the basket's reload: the lines already sent are not
    // shown, the tab says why, and the basket is read again before anything can be sent, when
    // "Gönder" is pressed or when the tab is shown. Whatever the user does next, one order.
    void bothAnswersLostSendsOneOrder_data()
    {
        QTest::addColumn<bool>("sendAgain");   // else: the tab is shown again
        QTest::newRow("Gönder again") << true;
        QTest::newRow("tab shown again") << false;
    }
    void bothAnswersLostSendsOneOrder()
    {
        QFETCH(bool, sendAgain);
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        const int before = FData.Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt();
        FData.Server.SetFault(StandinFault{QStringLiteral("SiparisKaydet"), StandinFault::Drop, QString(), 0, 1});
        FData.Server.SetFault(StandinFault{QStringLiteral("SepetVer2"), StandinFault::Drop, QString(), 0, 1});
        const auto fillAndConfirm = [](TONAYSIP *d) {
            Fill(d, {});
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        };
        QVERIFY(Send(form, fillAndConfirm).Shown);
        // The basket's reload fails with the lost answer's own message.
        QCOMPARE(ui.Texts(), (QStringList{UnknownOutcomeText(), "Sunucu bağlantısı yanıtın ortasında kesildi"}));
        QCOMPARE(FData.Server.Calls(QStringLiteral("SiparisKaydet")).size(), 1);
        QCOMPARE(FData.Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt(), before + 1);
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 0);
        QCOMPARE(Totals(form), (QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"}));
        const QLabel *why = form.ssepet->findChild<QLabel *>(QStringLiteral("lblsepetbilinmiyor"));
        QVERIFY(why && why->isVisible());
        QVERIFY(why->text().contains(QStringLiteral("bilinmiyor")));

        ui.ClearMessages();
        if (sendAgain) {
            QVERIFY(!Send(form, fillAndConfirm).Shown);
            QCOMPARE(ui.Texts(), QStringList{"Gönderilecek Parça Yok "});
        } else {
            QVERIFY(ShowBasketTab(form));
            QVERIFY(ui.Texts().isEmpty());
            QVERIFY(!Send(form, fillAndConfirm).Shown);
        }
        QCOMPARE(FData.Server.Calls(QStringLiteral("SiparisKaydet")).size(), 1);
        QCOMPARE(FData.Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt(), before + 1);
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 1);
        QVERIFY(why->isHidden());
        QVERIFY(form.ssepet->lbluyarbakiye->isVisible());
    }

    // Closing the window while the order waits for its answer: the close question comes once the
    // sending has ended, after its result box has been answered, never on top of it (where an
    // Enter meant for the box would end the program).
    void closeDuringTheOrderWaitsForTheResultBox()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        FData.Server.SetFault(StandinFault{QStringLiteral("SiparisKaydet"), StandinFault::Delay, QString(), 800, 1});
        bool boxOpen = false, askedOverTheBox = false;
        ui.SetOnMessage([&](const TRecordedMessage &m) {
            if (m.Text == QStringLiteral("Siparişiniz Gönderildi !")) {
                // The box is open for a while, with its own event loop, as a real one.
                boxOpen = true;
                QEventLoop box;
                QTimer::singleShot(400, &box, &QEventLoop::quit);
                box.exec();
                boxOpen = false;
            } else if (m.Text == QStringLiteral("Programdan Çıkmak İstiyor musunuz ?")) {
                askedOverTheBox = boxOpen;
            }
        });
        ui.QueueAnswer(mrOk);
        ui.QueueAnswer(mrNo);
        // The click is handled inside the event loop, as every click of the program is (a test
        // function itself runs outside any).
        QEventLoop program;
        QTimer::singleShot(0, &program, [&] {
            Send(form, [&form](TONAYSIP *d) {
                Fill(d, {});
                QTimer::singleShot(300, &form, [&form] { form.close(); });
                QTest::mouseClick(d->Button1, Qt::LeftButton);
            });
            program.quit();
        });
        program.exec();
        QTRY_COMPARE(ui.Texts(), (QStringList{"Siparişiniz Gönderildi !", "Programdan Çıkmak İstiyor musunuz ?"}));
        QVERIFY(!askedOverTheBox);
        QVERIFY(ui.ExitCodes().isEmpty());
        QVERIFY(form.isVisible());
    }

    void noConnectionForTheOrder()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        FData.Server.ClearCallLog();
        Send(form, [&form](TONAYSIP *d) {
            Fill(d, {});
            form.bagc->SetParam(QStringLiteral("Port"), QString::number(testsupport::ClosedPort()));
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        QCOMPARE(ui.Messages().size(), 13);
        QCOMPARE(ui.Texts()[11], QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QCOMPARE(ui.Texts()[12], QStringLiteral("Sipariş Göndermede Hata"));
        QVERIFY(!FData.Operations().contains(QStringLiteral("SiparisKaydet")));
        QVERIFY(!FData.Operations().contains(QStringLiteral("SepetVer2")));
        QCOMPARE(FData.Basket(), FLines);
    }

    void hayirSendsNothing()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(ShowBasketTab(form));
        FData.Server.ClearCallLog();
        const TDialogSeen seen = Send(form, [](TONAYSIP *d) {
            Fill(d, {"Vazgeçildi"});
            QTest::mouseClick(d->Button2, Qt::LeftButton);
        });
        QVERIFY(seen.Shown);
        QVERIFY(ui.Messages().isEmpty());
        QCOMPARE(FData.Operations(), (QStringList{"TeslimVer", "KargoVer", "KargolarVer"}));
        QCOMPARE(FData.Basket(), FLines);
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 3);
        // The dialog is gone.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TONAYSIP *>(w));
    }

    // Two stocks added, one of them selected, sent: the order holds that line, the other stays.
    void endToEnd()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        FData.SetBasket({});
        {
            TSQLConnection conn;
            conn.Open();
            TServerMethods1Client proxy(conn.DBXConnection());
            TSonucBilgisi b;
            b.Kopyala(*form.sbilgi);
            QCOMPARE(proxy.SepetEkle2(&b, 1001, 10011, QStringLiteral("B1"), QStringLiteral("Birinci"), 2, 20, 150, 10,
                                      b.Sirano(), 0, 0, 0, 0), 1);
            QCOMPARE(proxy.SepetEkle2(&b, 1001, 10012, QStringLiteral("B2"), QStringLiteral("İkinci"), 1, 20, 80, 0,
                                      b.Sirano(), 0, 0, 0, 0), 1);
        }
        QVERIFY(ShowBasketTab(form));
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 2);
        QTest::mouseClick(form.ssepet->Button5, Qt::LeftButton);
        DoubleClickCell(form.ssepet->cxGridDBTableView1, 0, QStringLiteral("SEC"));
        // 2 x 150 = 300, 10 % off = 30, VAT 20 % of 270 = 54.
        QCOMPARE(Totals(form), (QStringList{"300,00", "30,00", "270,00", "54,00", "324,00"}));
        const int before = FData.Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt();
        const TDialogSeen seen = Send(form, [](TONAYSIP *d) {
            Fill(d, {"Tek satır"});
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        QVERIFY(seen.Summary.endsWith(QStringLiteral("Tutar    : 324,00")));
        QCOMPARE(ui.Texts(), QStringList{"Siparişiniz Gönderildi !"});

        QCOMPARE(FData.Scalar(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE CARINO = 1001")).toInt(), before + 1);
        const int order = FData.Scalar(QStringLiteral("SELECT MAX(SIRANO) FROM siparis WHERE CARINO = 1001")).toInt();
        QCOMPARE(FData.Ints(QStringLiteral("SELECT STOKNO FROM siparis_satir WHERE SIPARISNO = ?"), {order}),
                 QList<int>{10011});
        QCOMPARE(FData.Scalar(QStringLiteral("SELECT ACIKLAMA FROM siparis WHERE SIRANO = ?"), {order}).toString(),
                 QStringLiteral("Tek satır"));
        QCOMPARE(FData.Ints(QStringLiteral("SELECT STOKNO FROM sepet WHERE CARINO = 1001")), QList<int>{10012});
        QCOMPARE(form.ssepet->cxGridDBTableView1->ShownRecordCount(), 1);
        QCOMPARE(form.Basket->sepet->GetInt(0, form.Basket->sepet->ColumnIndex(u"STOKNO")), 10012);
    }
};

QTEST_MAIN(TestSiparisGonder)
#include "test_siparisgonder.moc"
