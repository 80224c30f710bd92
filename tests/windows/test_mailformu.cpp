// The mail form: the memo's comma text, the checks of "Gönder", the send on a worker with the
// registered customer's data, its two answers, and "Kapat" while a send runs.
#include "baglantiu.h"
#include "dealerlogin.h"
#include "forms/mailformu.h"
#include "mobilstokunit.h"
#include "proxim.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Built like the request form's test: one server for the run, and a shared connection and dealer
// login handed to each form that is opened.
class TestMailform : public QObject {
    Q_OBJECT
    StandinServer FServer;
    std::unique_ptr<TSQLConnection> FBagc;   // made once the server's address is known
    TSonucBilgisi FLogin = testsupport::DealerLogin();

    // Opens the form on the shared connection and login, shows it, and waits until it is exposed.
    std::unique_ptr<Tmailform> Shown()
    {
        std::unique_ptr<Tmailform> f = Tmailform::Ac(nullptr, FBagc.get(), &FLogin);
        f->show();
        // QVERIFY returns from the function that contains it, which only compiles in a void
        // function. Wrapping it in a lambda records a failure while Shown still returns the form.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(f.get())); }();
        return f;
    }
    // Clicks "Gönder" and waits for the send's answer; false when it failed.
    static bool Send(Tmailform &f)
    {
        // The spy is attached before the click, so that a SendFinished emitted at any time after
        // the click is counted.
        QSignalSpy finished(&f, &Tmailform::SendFinished);
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        // Waits up to 20000 ms, because the answer arrives from a worker after the click returns.
        // It uses the same lambda wrapping as Shown, because Send returns bool.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000); }();
        // Returns the first argument of the recorded SendFinished, or true when no signal arrived.
        // The tests below expect false after a send that succeeded and true after one that failed.
        return finished.isEmpty() ? true : finished[0][0].toBool();
    }

private slots:
    void initTestCase()
    {
        // The server must start before anything else, and a failed start stops the run with the
        // server's error text.
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FServer.ExportClientEnvironment();
        FBagc = std::make_unique<TSQLConnection>();
    }
    // Clears the faults and the call log after each test function, so the failures set in one test
    // do not reach the next.
    void cleanup() { FServer.ClearFaultsAndCallLog(); }

    void commaText_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QStringList{} << QString();
        // A line with a space is quoted, and a line without one stays bare. Example: {"Merhaba",
        // "iyi günler"} gives Merhaba,"iyi günler".
        QTest::newRow("word and two words") << QStringList{"Merhaba", "iyi günler"} << "Merhaba,\"iyi günler\"";
        QTest::newRow("empty line") << QStringList{"a", "", "b"} << "a,,b";
        // A comma or a tab inside a line forces quotes, and a quote inside is doubled, so say"hi"
        // becomes "say""hi""".
        QTest::newRow("comma") << QStringList{"1,5"} << "\"1,5\"";
        QTest::newRow("quote doubled") << QStringList{"say\"hi\""} << "\"say\"\"hi\"\"\"";
        QTest::newRow("tab") << QStringList{"a\tb"} << "\"a\tb\"";
        // Non-ASCII letters alone do not force quotes.
        QTest::newRow("turkish letters stay bare") << QStringList{"Şifre", "İğdır"} << "Şifre,İğdır";
    }
    void commaText()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        QCOMPARE(CommaText(lines), expected);
    }

    void memoLines()
    {
        // Splits on \n and drops at most one trailing newline. So "a\n" gives one line, while
        // "a\n\n" keeps an empty second line; an empty text gives no lines at all.
        QCOMPARE(MemoLines(QString()), QStringList{});
        QCOMPARE(MemoLines("a\nb"), (QStringList{"a", "b"}));
        QCOMPARE(MemoLines("a\n"), QStringList{"a"});
        QCOMPARE(MemoLines("a\n\n"), (QStringList{"a", ""}));
    }

    void opensWithItsControls()
    {
        TRecordingUi ui;
        const auto f = Shown();
        QCOMPARE(f->windowTitle(), QStringLiteral("Mail Gönder"));
        QCOMPARE(f->Button2->text(), QStringLiteral("Gönder"));
        QCOMPARE(f->Button1->text(), QStringLiteral("Kapat"));
        // QTRY, because the focus can settle after show returns; the form starts with the focus in
        // baslik.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->baslik));
        // The form works through its own con, which is never the connection it was given.
        QVERIFY(f->con && f->con.get() != FBagc.get());
        QCOMPARE(f->Bilgim->ADI(), QStringLiteral("BAYI"));
        QVERIFY(f->Bilgim.get() != &FLogin);
    }

    // Blank subject or blank memo: the warning, the focus on the field, and nothing sent.
    void checksBeforeSending_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focused");
        QTest::newRow("empty subject") << "" << "metin" << "Lütfen Başlık Giriniz !" << "baslik";
        // Blanks count as empty, for the subject and, in the last row, for a memo made only of
        // blank lines.
        QTest::newRow("blank subject") << "   " << "metin" << "Lütfen Başlık Giriniz !" << "baslik";
        QTest::newRow("empty memo") << "Konu" << "" << "Lütfen Konu Giriniz !" << "konu";
        QTest::newRow("blank lines only") << "Konu" << "  \n\n   " << "Lütfen Konu Giriniz !" << "konu";
    }
    void checksBeforeSending()
    {
        QFETCH(QString, subject);
        QFETCH(QString, memo);
        QFETCH(QString, warning);
        QFETCH(QString, focused);
        TRecordingUi ui;
        const auto f = Shown();
        f->activateWindow();
        QTest::keyClicks(f->baslik, subject);
        f->konu->setPlainText(memo);
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QCOMPARE(ui.Texts(), QStringList{warning});
        QCOMPARE(ui.Messages()[0].Kind, mtWarning);
        QCOMPARE(ui.Messages()[0].Buttons, (TMsgDlgButtons{mbOK}));
        // focusWidget can be null when nothing has the focus, so the null case is compared as an
        // empty name.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
        // A check that fails starts no send, so "Gönder" is never disabled.
        QVERIFY(f->Button2->isEnabled());
        // Gives a send started on a worker time to reach the server, so that the empty log below
        // actually shows nothing was sent.
        QTest::qWait(50);
        QVERIFY(FServer.CallLog().isEmpty());
    }

    // The customer registered for this computer and the typed texts go out in the catalogue's order.
    void sendsTheRegisteredCustomerData()
    {
        TRecordingUi ui;
        std::unique_ptr<TMobilCariBilgisi> rec;
        {
            TSQLConnection probe;
            probe.Open();
            TServerMethods1Client proxy(probe.DBXConnection());
            rec = proxy.MobilCariBilgisiGetir(0, QStringLiteral("DEMO-PC"));
            probe.Close();
        }
        QVERIFY(rec);
        // Drops the probe's call, so that the first MobilCariBilgisiGetir in the log is the form's
        // own.
        FServer.ClearCallLog();

        const auto f = Shown();
        // Typed with spaces on both sides; the subject is sent with them.
        QTest::keyClicks(f->baslik, QStringLiteral(" Fatura "));
        QTest::keyClicks(f->konu, QStringLiteral("Merhaba"));
        // Return inside the memo starts a second line. The memo then goes out as the comma text of
        // its two lines, as in the commaText rows.
        QTest::keyClick(f->konu, Qt::Key_Return);
        QTest::keyClicks(f->konu, QStringLiteral("iyi gunler"));
        QVERIFY(!Send(*f));

        QCOMPARE(ui.Texts(), QStringList{"Mail Gönderildi !"});
        QCOMPARE(ui.Messages()[0].Kind, mtInformation);
        // The message appears on the UI thread even though the send itself ran on a worker.
        QVERIFY(ui.Messages()[0].OnUiThread);
        const QList<StandinCall> mails = FServer.Calls(QStringLiteral("MailGonserCariNormal"));
        QCOMPARE(mails.size(), 1);
        QCOMPARE(FServer.Calls(QStringLiteral("MobilCariBilgisiGetir"))[0].Inputs, (QJsonArray{0, "DEMO-PC"}));
        // Seventeen values: the computer id, the subject, thirteen fields of the customer record,
        // an empty value, and the memo's comma text.
        const QStringList expected{"DEMO-PC", " Fatura ", rec->CARIADI(), rec->ADRES1(), rec->ADRES2(),
                                   rec->ILCE(), rec->SEHIR(), rec->TEL1(), rec->FAX1(), rec->VERGIDAIRESI(),
                                   rec->VERGINO(), rec->YETKILI(), rec->KULLANICIADI(), rec->SIFRE(), rec->MAIL(),
                                   "", "Merhaba,\"iyi gunler\""};
        QCOMPARE(testsupport::Strings(mails[0].Inputs), expected);
        // Guards against an empty pass, in case the record's fields were empty.
        QVERIFY(!rec->CARIADI().isEmpty());
        // The form stays open for another send; its connection was closed.
        QVERIFY(f->isVisible());
        QVERIFY(f->Button2->isEnabled());
        QVERIFY(!f->con->Connected());
        // The same form sends again. The log was not cleared, so MailGonserCariNormal now appears
        // twice.
        QVERIFY(!Send(*f));
        QCOMPARE(FServer.Calls(QStringLiteral("MailGonserCariNormal")).size(), 2);
    }

    void failuresEndInTheErrorMessage_data()
    {
        QTest::addColumn<QString>("failing");
        // Three ways to fail: the customer lookup errors, the mail call errors, or the lookup
        // answers with no record.
        QTest::newRow("customer") << "MobilCariBilgisiGetir";
        QTest::newRow("mail") << "MailGonserCariNormal";
        QTest::newRow("no customer record") << "";
    }
    void failuresEndInTheErrorMessage()
    {
        QFETCH(QString, failing);
        TRecordingUi ui;
        // The empty row selects the case with no record: the lookup succeeds but returns nothing.
        if (failing.isEmpty())
            FServer.SetFault(QStringLiteral("MobilCariBilgisiGetir"), StandinFault::NullResult);
        else
            FServer.SetFault(failing, StandinFault::Error, QStringLiteral("Sunucu hatası"));
        const auto f = Shown();
        QTest::keyClicks(f->baslik, QStringLiteral("Konu"));
        QTest::keyClicks(f->konu, QStringLiteral("Metin"));
        QVERIFY(Send(*f));
        // All three failures end in this one text, with the server's own error text not shown.
        QCOMPARE(ui.Texts(), QStringList{"Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"});
        QCOMPARE(ui.Messages()[0].Kind, mtError);
        // After a failure "Gönder" is enabled again and both texts are kept, so the user can retry
        // without typing them again.
        QVERIFY(f->Button2->isEnabled());
        QCOMPARE(f->baslik->text(), QStringLiteral("Konu"));
        QCOMPARE(f->konu->toPlainText(), QStringLiteral("Metin"));
    }

    void noConnectionEndsInTheErrorMessage()
    {
        TRecordingUi ui;
        TSQLConnection dead;
        dead.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        dead.SetParam(QStringLiteral("Port"), QString::number(testsupport::ClosedPort()));
        auto f = Tmailform::Ac(nullptr, &dead, &FLogin);
        f->show();
        QTest::keyClicks(f->baslik, QStringLiteral("Konu"));
        QTest::keyClicks(f->konu, QStringLiteral("Metin"));
        // Even without a connection the send finishes and emits SendFinished, carrying the
        // failure.
        QVERIFY(Send(*f));
        const QList<TRecordedMessage> m = ui.Messages();
        QCOMPARE(m.size(), 2);   // the opener's one word, the form's
        QCOMPARE(m[0].Text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QCOMPARE(m[1].Text, QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"));
        QVERIFY(f->Button2->isEnabled());
    }

    // While a send runs "Gönder" is disabled and neither "Kapat", Escape nor the title bar closes
    // the form; afterwards "Kapat" does.
    void closingWaitsForTheSend()
    {
        TRecordingUi ui;
        // Holds the mail call for 700 ms, so the send is still running while the test tries to
        // close the form.
        FServer.SetFault(QStringLiteral("MailGonserCariNormal"), StandinFault::Delay, QString(), 700);
        const auto f = Shown();
        QTest::keyClicks(f->baslik, QStringLiteral("Konu"));
        QTest::keyClicks(f->konu, QStringLiteral("Metin"));
        QSignalSpy finished(f.get(), &Tmailform::SendFinished);
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        // "Gönder" is disabled as soon as the click returns, before the server has answered.
        QVERIFY(!f->Button2->isEnabled());
        // Three ways of closing, "Kapat", Escape and close(), are all refused while the send runs.
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        QTest::keyClick(f.get(), Qt::Key_Escape);
        f->close();
        QVERIFY(f->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(ui.Texts(), QStringList{"Mail Gönderildi !"});
        // Once the send has finished, "Kapat" closes the form.
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        QVERIFY(!f->isVisible());
    }
};

QTEST_MAIN(TestMailform)
#include "test_mailformu.moc"
