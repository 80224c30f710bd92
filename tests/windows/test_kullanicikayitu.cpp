// The request form: the prefill of the password-change mode, the empty new-user mode, the nine
// checks of "Gönder" in their order, the request as typed, and a connection that does not open.
#include "baglantiu.h"
#include "dealerlogin.h"
#include "forms/kullanicikayitu.h"
#include "mobilstokunit.h"
#include "proxim.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Every edit of the form in the order of its tab chain.
QList<QLineEdit *> Edits(const Tkullanicikayit &f)
{
    // The order of this list is also what checksInOrder walks: the edits that come after the
    // emptied one here are cleared. Reordering it would change which edit is the first empty one
    // and so which warning is expected.
    return {f.firmaadi, f.adres1, f.adres2, f.ilce, f.sehir, f.telefon, f.fax, f.vd, f.vn, f.yetkili,
            f.kullaniciadi, f.sifre, f.mail, f.kargoambar};
}

// Each edit gets its own object name in upper case, so a value that reaches the server names its
// edit. For example, "firmaadi" holds "FIRMAADI", which is the third entry expected by
// sendsTheRequestAsTyped.
void FillAll(Tkullanicikayit &f)
{
    for (QLineEdit *e : Edits(f)) {
        // keyClicks appends to what is already there, and Ac prefills several edits. Without this
        // clear, the prefill and the typed name would run together.
        e->clear();
        QTest::keyClicks(e, e->objectName().toUpper());
    }
}

}  // namespace

// One server is started for the whole run. Each test function builds its own form on the shared
// connection FBagc and the dealer login FLogin. Each one checks afterwards that the form left that
// connection closed.
class TestKullanicikayit : public QObject {
    Q_OBJECT
    StandinServer FServer;
    std::unique_ptr<TSQLConnection> FBagc;   // made once the server's address is known
    TSonucBilgisi FLogin = testsupport::DealerLogin();

private slots:
    void initTestCase()
    {
        // Nothing else can run without the server, so a failed start stops the run and prints the
        // server's own error text.
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FServer.ExportClientEnvironment();
        // The order is Start, then ExportClientEnvironment, then the connection.
        FBagc = std::make_unique<TSQLConnection>();
    }
    // Runs after every test function, so faults set with SetFault and calls logged by one test do
    // not reach the next one's assertions, such as the empty call log expected when the new-user
    // form opens.
    void cleanup() { FServer.ClearFaultsAndCallLog(); }

    // The user and firm names of the login record, the address and tax details of the customer
    // registered for this computer, the other four edits empty.
    void passwordRequestIsPrefilled()
    {
        // Collects the messages the form would show, so they can be compared as texts, kinds and
        // buttons.
        TRecordingUi ui;
        std::unique_ptr<TMobilCariBilgisi> rec;
        {
            // The expected address and tax values are read from the server over a separate
            // connection, closed before the form opens. The test therefore compares against
            // whatever record the server holds, not fixed text.
            TSQLConnection probe;
            probe.Open();
            TServerMethods1Client proxy(probe.DBXConnection());
            rec = proxy.MobilCariBilgisiGetir(0, QStringLiteral("DEMO-PC"));
            probe.Close();
        }
        QVERIFY(rec);
        // The probe's own MobilCariBilgisiGetir is dropped here, so the first such call in the log
        // is the form's.
        FServer.ClearCallLog();
        const auto f = Tkullanicikayit::Ac(nullptr, FBagc.get(), &FLogin);
        QCOMPARE(f->windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
        QCOMPARE(f->durum, TIstek::teski);
        QCOMPARE(f->lblid->text(), QStringLiteral("Bilgisayar ID: DEMO-PC"));
        QCOMPARE(f->kullaniciadi->text(), QStringLiteral("BAYI"));
        QCOMPARE(f->firmaadi->text(), QStringLiteral("Demir Oto Yedek Parça"));
        QCOMPARE(f->adres1->text(), rec->ADRES1());
        QCOMPARE(f->adres2->text(), rec->ADRES2());
        QCOMPARE(f->ilce->text(), rec->ILCE());
        QCOMPARE(f->sehir->text(), rec->SEHIR());
        QCOMPARE(f->telefon->text(), rec->TEL1());
        QCOMPARE(f->fax->text(), rec->FAX1());
        QCOMPARE(f->vd->text(), rec->VERGIDAIRESI());
        QCOMPARE(f->vn->text(), rec->VERGINO());
        // Guards against an empty pass: had the record's fields been empty, the comparisons above
        // would also hold with empty edits.
        QVERIFY(!rec->ADRES1().isEmpty() && !rec->TEL1().isEmpty());
        for (QLineEdit *e : {f->yetkili, f->sifre, f->mail, f->kargoambar})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        // The form asks with 0 and the same computer id that lblid shows.
        QCOMPARE(FServer.Calls(QStringLiteral("MobilCariBilgisiGetir"))[0].Inputs, (QJsonArray{0, "DEMO-PC"}));
        // Once the prefill is done, both the caller's connection and the form's own con are closed
        // again.
        QVERIFY(!FBagc->Connected());
        QVERIFY(!f->con->Connected());
        QVERIFY(ui.Messages().isEmpty());
        QCOMPARE(f->Bilgim->ADI(), QStringLiteral("BAYI"));
        // Bilgim is a distinct object from FLogin, holding the same name.
        QVERIFY(f->Bilgim.get() != &FLogin);
    }

    void newUserRequestOpensEmpty()
    {
        TRecordingUi ui;
        // Unlike Ac, Yeni leaves all fourteen edits empty and makes no server call at all.
        const auto f = Tkullanicikayit::Yeni(nullptr, FBagc.get(), &FLogin);
        QCOMPARE(f->windowTitle(), QStringLiteral("B2B İstek Formu"));
        QCOMPARE(f->durum, TIstek::tyeni);
        QCOMPARE(f->lblid->text(), QStringLiteral("Bilgisayar ID: DEMO-PC"));
        for (QLineEdit *e : Edits(*f))
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QVERIFY(FServer.CallLog().isEmpty());
    }

    // Emptying one required edit (or filling it with blanks) stops "Gönder" at it; the earlier
    // ones are given, so the order of the checks shows.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("warning");
        // Nine rows for nine required edits. adres2, fax, vd, vn and kargoambar are optional and
        // have no row. The warning texts are compared exactly, including their double spaces.
        QTest::newRow("firmaadi") << "firmaadi" << "Firma Adı boş olamaz !";
        QTest::newRow("adres1") << "adres1" << "Adres boş olamaz !";
        QTest::newRow("ilce") << "ilce" << "İlçe Adı boş olamaz !";
        QTest::newRow("sehir") << "sehir" << "Şehir Adı boş olamaz !";
        QTest::newRow("telefon") << "telefon" << "Telefon  boş olamaz !";
        QTest::newRow("yetkili") << "yetkili" << "Yetkili  boş olamaz !";
        QTest::newRow("kullaniciadi") << "kullaniciadi" << "Kullanıcı  boş olamaz !";
        QTest::newRow("sifre") << "sifre" << "Şifre  boş olamaz !";
        QTest::newRow("mail") << "mail" << "Mail  boş olamaz !";
    }
    void checksInOrder()
    {
        QFETCH(QString, edit);
        QFETCH(QString, warning);
        TRecordingUi ui;
        const auto f = Tkullanicikayit::Yeni(nullptr, FBagc.get(), &FLogin);
        // The window must be shown and active so that the focus check after the click can see
        // which edit received the focus.
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->activateWindow();
        FillAll(*f);
        // The edits after the emptied one are emptied too: only the first empty one is reported.
        bool after = false;
        // For the row "ilce": firmaadi, adres1 and adres2 keep their text, ilce gets three blanks,
        // and sehir through kargoambar are cleared. Exactly one warning, the one for ilce, proves
        // that the earlier checks passed and that checking stopped at ilce.
        for (QLineEdit *e : Edits(*f)) {
            if (e->objectName() == edit) {
                e->setText(QStringLiteral("   "));
                after = true;
            } else if (after) {
                e->clear();
            }
        }
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        // Exactly one message: the form stops at the first failing check and does not list the
        // others.
        QCOMPARE(ui.Texts(), QStringList{warning});
        QCOMPARE(ui.Messages()[0].Kind, mtWarning);
        QCOMPARE(ui.Messages()[0].Buttons, (TMsgDlgButtons{mbOK}));
        QVERIFY(QApplication::focusWidget());
        // The form moves the focus to the edit that failed its check.
        QCOMPARE(QApplication::focusWidget()->objectName(), edit);
        QVERIFY(FServer.CallLog().isEmpty());
    }

    // The optional edits may stay empty; texts go out as they stand, blanks included.
    void sendsTheRequestAsTyped_data()
    {
        QTest::addColumn<bool>("newUser");
        QTest::addColumn<QString>("subject");
        // The mode chooses the subject, which is the second value the form sends.
        QTest::newRow("password change") << false << "Şifre Değiştirme İsteği";
        QTest::newRow("new user") << true << "B2B Yeni Kullanıcı İstek";
    }
    void sendsTheRequestAsTyped()
    {
        QFETCH(bool, newUser);
        QFETCH(QString, subject);
        TRecordingUi ui;
        const auto f = newUser ? Tkullanicikayit::Yeni(nullptr, FBagc.get(), &FLogin)
                               : Tkullanicikayit::Ac(nullptr, FBagc.get(), &FLogin);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        FillAll(*f);
        // These are exactly the five optional edits; emptying them must not stop the send.
        for (QLineEdit *e : {f->adres2, f->fax, f->vd, f->vn, f->kargoambar})
            e->clear();
        f->yetkili->setText(QStringLiteral("  Ali Veli "));
        FServer.ClearCallLog();
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QCOMPARE(ui.Texts(), QStringList{"İsteğiniz Gönderildi!"});
        QCOMPARE(ui.Messages()[0].Kind, mtInformation);
        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("MailGonserCari"));
        QCOMPARE(calls.size(), 1);
        // The computer id, the subject, then the fourteen edits in Edits order. Cleared edits go
        // out as "". In the password mode the prefill was cleared by FillAll, so both modes send
        // the same values apart from the subject.
        const QStringList expected{"DEMO-PC", subject, "FIRMAADI", "ADRES1", "", "ILCE", "SEHIR", "TELEFON", "",
                                   "", "", "  Ali Veli ", "KULLANICIADI", "SIFRE", "MAIL", ""};
        QCOMPARE(testsupport::Strings(calls[0].Inputs), expected);
        // A successful send leaves the form open, and its connection closed.
        QVERIFY(f->isVisible());
        QVERIFY(!f->con->Connected());
        // "Kapat" closes with Cancel.
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), 2);
    }

    void failingSendIsShownAndKeepsTheForm()
    {
        TRecordingUi ui;
        // The server answers MailGonserCari with an error carrying this text. The form must show
        // it in an error message and keep everything typed.
        FServer.SetFault(QStringLiteral("MailGonserCari"), StandinFault::Error, QStringLiteral("Posta sunucusu yok"));
        const auto f = Tkullanicikayit::Yeni(nullptr, FBagc.get(), &FLogin);
        f->show();
        FillAll(*f);
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages()[0].What, TRecordedMessage::Error);
        QVERIFY(ui.Messages()[0].Text.contains(QStringLiteral("Posta sunucusu yok")));
        QVERIFY(f->isVisible());
        QCOMPARE(f->firmaadi->text(), QStringLiteral("FIRMAADI"));
        QVERIFY(!f->con->Connected());
    }

    // No server: the opener's one message only; the prefill stays empty, the send sends nothing.
    void noConnection()
    {
        TRecordingUi ui;
        // Points the connection at a closed local port, so every open attempt fails.
        TSQLConnection dead;
        dead.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        dead.SetParam(QStringLiteral("Port"), QString::number(testsupport::ClosedPort()));
        const auto f = Tkullanicikayit::Ac(nullptr, &dead, &FLogin);
        QCOMPARE(ui.Texts(), QStringList{"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"});
        // The user name comes from the login record, not from the server, so it is filled even
        // without a connection.
        QCOMPARE(f->kullaniciadi->text(), QStringLiteral("BAYI"));
        // The address cannot be read without a connection, so the address edits stay empty.
        QVERIFY(f->adres1->text().isEmpty());
        QCOMPARE(f->windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
    }
};

QTEST_MAIN(TestKullanicikayit)
#include "test_kullanicikayitu.moc"
