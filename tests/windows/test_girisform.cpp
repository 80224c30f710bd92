// The login window against the stand-in server: remembered login, the checks in their order with
// their messages, the retry state, the windows that end the process, the input rules.
#include "baglantiu.h"
#include "fiforelease.h"
#include "httpresponder.h"
#include "login/ayarini.h"
#include "login/dosyaindir.h"
#include "login/formistekyeni.h"
#include "login/girisformu.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "testsupport.h"
#include "tolvarconfig.h"
#include "utils.h"
#include "windowtests.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A login window on its own connection and login record, as the main window hands them over.
struct TLogin {
    TSQLConnection Conn;
    // The login record that the window fills on success and that the customer chooser may change.
    TSonucBilgisi Bilgi;
    // Declared last, so it is destroyed first, before the connection and the record it points to.
    std::unique_ptr<Tgirisform> W;

    TLogin()
    {
        // The port is read when TLogin is built, so tests that change the server's environment do
        // so before constructing it.
        Conn.SetParam("Port", QString::number(ServerPort()));
        W = std::make_unique<Tgirisform>(nullptr);
        // Both pointers are set before show(), which is when the window first runs.
        W->bagim = &Conn;
        W->Bilgim = &Bilgi;
        W->show();
        // Activation lets the tests wait for an active window and check keyboard focus.
        W->activateWindow();
    }
    void Type(const QString &name, const QString &password)
    {
        // Fields are cleared first because remembered settings may already have filled them.
        W->adi->clear();
        W->sifre->clear();
        QTest::keyClicks(W->adi, name);
        QTest::keyClicks(W->sifre, password);
    }
    void EnterInPassword() { QTest::keyClick(W->sifre, Qt::Key_Return); }
    // Both conditions are needed: while a fetch runs the button is disabled but already reads
    // "Giriş!", so the text alone cannot tell that the window is idle.
    bool Idle() const { return W->Button1->isEnabled() && !W->LoginRunning(); }
};


// The refusal test compares the expected text against this one to choose between a warning and an
// error box.
const QString kWrong = "Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !";

} // namespace

class TestGirisForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(FHome.isValid());
        testsupport::UseHomeFolder(FHome.path());
        UseFakeWebView();
        FServer = std::make_unique<StandinServer>();
        QVERIFY2(FServer->Start(), qPrintable(FServer->LastError()));
    }

    void init()
    {
        // Each test starts without a settings file unless it writes one itself.
        QFile::remove(Tgirisform::SettingsPath());
        // Faults are cleared but the call log is not, so tests that count calls take a baseline
        // first.
        FServer->ClearFaults();
        // Several tests overwrite TOLVAR_* variables with qputenv; each test starts from the
        // client environment exported here.
        FServer->ExportClientEnvironment("DEMO-PC");
        // Removes any chooser an earlier test installed, whose lambda captured that test's locals
        // by reference.
        Tgirisform::SetCustomerChooser({});
    }

    // ---- remembered login

    void settingsAtStart_data()
    {
        // Only rows with content write the file before the window opens.
        QTest::addColumn<QByteArray>("content");  // empty: no file
        QTest::addColumn<QString>("isim");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<bool>("hatirla");
        QTest::newRow("no file") << QByteArray() << "" << "" << true;
        QTest::newRow("hatırla=0 keeps fields empty")
                << QByteArray("[kullanici]\nisim=BAYI\nsifre=BAYI1\nhat\xC4\xB1rla=0\n") << "" << "" << false;
        // Any value other than 0 keeps the box ticked and the remembered fields filled.
        QTest::newRow("garbage counts as ticked")
                << QByteArray("[kullanici]\nisim=BAYI\nsifre=BAYI1\nhat\xC4\xB1rla=x\n") << "BAYI" << "BAYI1" << true;
        QTest::newRow("lower case in the file shows in upper case")
                << QByteArray("[kullanici]\nisim=bayi\nsifre=bayi1\n") << "BAYI" << "BAYI1" << true;
        // The same keys in a Windows-1254 file with CRLF line ends must come out as the Turkish
        // letters shown.
        QTest::newRow("Windows-1254 file")
                << QByteArray("[kullanici]\r\nisim=\xDE\xDDR\xDDN\r\nsifre=\xC7\xD0\r\nhat\xFDrla=1\r\n") << "ŞİRİN"
                << "ÇĞ" << true;
        // An invalid byte in another section must not change how the kullanici section is read.
        QTest::newRow("a stray byte in another section keeps hatırla=0")
                << QByteArray("[kullanici]\nisim=BAYI\nsifre=BAYI1\nhat\xC4\xB1rla=0\n[di\xC4\x9F" "er]\nnot=G\xC3\xBCl\xFF\n")
                << "" << "" << false;
    }

    // A FIFO where the settings file belongs: the window opens at once, with the defaults.
    void fifoInPlaceOfTheSettingsFile()
    {
        const QString path = Tgirisform::SettingsPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Opening a FIFO for reading blocks until a writer appears. TFifoRelease is the fallback
        // writer after 3 s, and Released() tells whether it was needed.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QElapsedTimer clock;
        clock.start();
        {
            TFifoRelease release(QFile::encodeName(path), std::chrono::seconds(3));
            TLogin l;
            // False means the window never waited for the pipe.
            QVERIFY2(!release.Released(), "the window waited for a writer");
            QCOMPARE(l.W->adi->text(), QString());
            QCOMPARE(l.W->sifre->text(), QString());
            QVERIFY(l.W->benihatirla->isChecked());
        }
        // The whole step, release timeout included, stays under 3 s.
        QVERIFY(clock.elapsed() < 3000);
        QFile::remove(path);
    }

    // A settings file that is not written over says why, not a guess about the disk.
    void settingsNotWrittenOverSaysWhy()
    {
        const QString path = Tgirisform::SettingsPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // A FIFO again, this time in the path that a successful login writes to.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        {
            TFifoRelease release(QFile::encodeName(path), std::chrono::seconds(3));
            TRecordingUi ui;
            TLogin l;
            l.Type("bayi", "bayi1");
            l.EnterInPassword();
            QTRY_VERIFY(!l.W->isVisible());
            // The login still succeeds; only saving the settings fails.
            QCOMPARE(l.W->result(), int(QDialog::Accepted));
            // The message gives the reason and the path in native separators.
            QCOMPARE(ui.Texts(), QStringList{QStringLiteral("Giriş bilgileri kaydedilemedi !\nAyar dosyası normal bir dosya değil: ")
                                             + QDir::toNativeSeparators(path)});
            QVERIFY(!release.Released());
        }
        // The FIFO is left in place, neither replaced nor written over.
        QVERIFY(QFileInfo(path).isFile() == false);   // still the FIFO, not replaced
        QFile::remove(path);
    }

    void settingsAtStart()
    {
        QFETCH(QByteArray, content);
        if (!content.isEmpty()) {
            QDir().mkpath(QFileInfo(Tgirisform::SettingsPath()).absolutePath());
            QFile f(Tgirisform::SettingsPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // f closes when the block ends, so the content is on disk before the window reads it.
            f.write(content);
        }
        TLogin l;
        QTEST(l.W->adi->text(), "isim");
        QTEST(l.W->sifre->text(), "sifre");
        QTEST(l.W->benihatirla->isChecked(), "hatirla");
        // idsi comes from the computer id exported in init.
        QCOMPARE(l.W->idsi, QString("DEMO-PC"));
    }

    // ---- the window

    void windowAndInput()
    {
        TLogin l;
        QVERIFY(QTest::qWaitForWindowActive(l.W.get()));
        QCOMPARE(l.W->windowTitle(), QString("Giriş"));
        QCOMPARE(l.W->size(), QSize(344, 548));
        QCOMPARE(l.W->Button1->text(), QString("Giriş"));
        QCOMPARE(l.W->Button2->text(), QString("Vazgeç"));
        QCOMPARE(l.W->benihatirla->text(), QString("Beni hatırla"));
        QCOMPARE(l.W->Label1->text(), QString(" Kullanıcı Adı:"));
        QCOMPARE(l.W->Label2->text(), QString(" Şifre:"));
        // With neither button default, Return in a field follows that field's own rule instead of
        // pressing Giriş.
        QVERIFY(!l.W->Button1->isDefault() && !l.W->Button1->autoDefault());
        QVERIFY(!l.W->Button2->isDefault() && !l.W->Button2->autoDefault());
        QVERIFY(l.W->adi->hasFocus());
        // The contact block: black text with a white shadow at the lower left.
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(l.W->RxLabel1->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->color(), QColor(Qt::white));
        // Negative x and positive y put the shadow to the lower left.
        QVERIFY(shadow->offset().x() < 0 && shadow->offset().y() > 0);
        QCOMPARE(l.W->RxLabel1->text().count('\n'), 4);  // five lines

        // Upper case without the locale, typed or pasted; the password shows "*".
        QTest::keyClicks(l.W->adi, "ali");
        // Letters with no Qt key code are sent as text. For example "ali", then "ı", then "ş"
        // gives "ALI" + "I" + "Ş", with i and ı both becoming plain I.
        QTest::sendKeyEvent(QTest::KeyAction::Click, l.W->adi, Qt::Key_unknown, QString("ı"), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::KeyAction::Click, l.W->adi, Qt::Key_unknown, QString("ş"), Qt::NoModifier);
        QCOMPARE(l.W->adi->text(), QString("ALIIŞ"));
        QApplication::clipboard()->setText("veli ı");
        l.W->adi->clear();
        l.W->adi->paste();
        // Pasted text is upper-cased by the same rule, and the space is kept.
        QCOMPARE(l.W->adi->text(), QString("VELI I"));
        QTest::keyClicks(l.W->sifre, "gizli");
        QCOMPARE(l.W->sifre->text(), QString("GIZLI"));
        QCOMPARE(l.W->sifre->echoMode(), QLineEdit::Password);
        // 42 is the character code of "*".
        QCOMPARE(l.W->sifre->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, l.W->sifre), 42);

        // Esc does not close the window.
        QTest::keyClick(l.W->adi, Qt::Key_Escape);
        QVERIFY(l.W->isVisible());
    }

    void emptyFieldsOnEnter()
    {
        // Baseline taken because the call log survives between tests.
        const int before = FServer->Calls("BuyukGetir").size();
        TRecordingUi ui;
        TLogin l;
        // Spaces alone count as an empty name; the warning leaves them selected.
        QTest::keyClicks(l.W->adi, "  ");
        QTest::keyClick(l.W->adi, Qt::Key_Return);
        QCOMPARE(ui.Texts(), QStringList{"Lütfen kullanıcı adını giriniz !"});
        QCOMPARE(ui.Messages()[0].Kind, mtWarning);
        QCOMPARE(l.W->adi->selectedText(), QString("  "));

        // The typed text replaces the selected spaces, leaving exactly "BAYI".
        QTest::keyClicks(l.W->adi, "BAYI");
        QTest::keyClick(l.W->adi, Qt::Key_Return);  // moves on to the password
        // Return in the name field moves on without a new message.
        QCOMPARE(ui.Texts().size(), 1);
        QTest::keyClick(l.W->sifre, Qt::Key_Return);
        QCOMPARE(ui.Texts().last(), QString("Lütfen kullanıcı şifresini giriniz !"));
        QVERIFY(l.Idle());
        // Gives any stray request time to reach the server before the count is checked.
        QTest::qWait(100);
        QCOMPARE(FServer->Calls("BuyukGetir").size(), before);  // nothing sent
    }

    // ---- the checks

    void successWritesSettings()
    {
        TRecordingUi ui;
        TLogin l;
        l.Type("bayi", "bayi1");
        l.EnterInPassword();
        // Checked right after Return, before the server answers: the button shows that a
        // connection is under way and cannot be pressed again.
        QCOMPARE(l.W->Button1->text(), QString("Bağlanıyor..."));
        QVERIFY(!l.W->Button1->isEnabled());
        QTRY_VERIFY(!l.W->isVisible());
        QCOMPARE(l.W->result(), int(QDialog::Accepted));
        QVERIFY(ui.Messages().isEmpty());
        QVERIFY(ui.ExitCodes().isEmpty());

        QCOMPARE(l.Bilgi.ADI(), QString("BAYI"));
        QCOMPARE(l.Bilgi.MusteriTipi(), 0);
        QCOMPARE(l.Bilgi.Varmi(), true);
        QCOMPARE(l.Bilgi.BILGISAYARID(), QString("DEMO-PC"));
        QCOMPARE(l.Bilgi.Disip(), QString("127.0.0.1"));
        QCOMPARE(l.Bilgi.BilgiSayarAdi(), ReadComputerName());
        QCOMPARE(l.Bilgi.Icip(), GetLocalIp());
        // The connection handed in is pointed at the server's address.
        QCOMPARE(l.Conn.Param("HostName"), QString("127.0.0.1"));

        const QString path = Tgirisform::SettingsPath();
        // Name and password are saved upper-cased with hatırla=1, in UTF-8 with LF line ends.
        QCOMPARE(testsupport::ReadFile(path), QByteArray("[kullanici]\nisim=BAYI\nsifre=BAYI1\nhat\xC4\xB1rla=1\n"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Only the owner may read the file, and only the owner may enter its folder.
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
    }

    void notRememberedKeepsNoPassword()
    {
        TRecordingUi ui;
        {
            TLogin l;
            l.W->benihatirla->setChecked(false);
            l.Type("BAYI", "BAYI1");
            l.EnterInPassword();
            QTRY_VERIFY(!l.W->isVisible());
            QCOMPARE(l.W->result(), int(QDialog::Accepted));
        }
        // The name is saved and the password is blanked; with hatırla=0 the next window shows
        // neither.
        QCOMPARE(testsupport::ReadFile(Tgirisform::SettingsPath()), QByteArray("[kullanici]\nisim=BAYI\nsifre=\nhat\xC4\xB1rla=0\n"));
        TLogin next;
        QCOMPARE(next.W->adi->text(), QString());
        QCOMPARE(next.W->sifre->text(), QString());
        QVERIFY(!next.W->benihatirla->isChecked());
    }

    void refusalsLeaveRetryState_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("fault");  // kind of a BuyukGetir fault, or empty
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("settingsWritten");
        QTest::newRow("wrong password") << "DEMO-PC" << "BAYI" << "YANLIS" << "" << kWrong << false;
        QTest::newRow("wrong name") << "DEMO-PC" << "BAY" << "BAYI1" << "" << kWrong << false;
        QTest::newRow("empty name by Enter in password") << "DEMO-PC" << "" << "BAYI1" << "" << kWrong << false;
        // Name and password are right here, so the settings are written even though the account is
        // refused.
        QTest::newRow("inactive account") << "DEMO-PC-PASIF" << "PASIF" << "PASIF6" << "" << kWrong << true;
        // A failed or null BuyukGetir answer gives the connection message instead of the
        // credentials one.
        QTest::newRow("fetch fails") << "DEMO-PC" << "BAYI" << "BAYI1" << "error" << "Bağlantı Kurulamadı !"
                                     << false;
        QTest::newRow("null record") << "DEMO-PC" << "BAYI" << "BAYI1" << "null" << "Bağlantı Kurulamadı !"
                                     << false;
    }

    void refusalsLeaveRetryState()
    {
        QFETCH(QString, computer);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, settingsWritten);
        // Overrides the computer id for this row only; init exports the default again.
        qputenv("TOLVAR_COMPUTER_ID", computer.toLatin1());
        if (!fault.isEmpty())
            FServer->SetFault("BuyukGetir", fault == "null" ? StandinFault::NullResult : StandinFault::Error, "arıza");

        TRecordingUi ui;
        TLogin l;
        QVERIFY(QTest::qWaitForWindowActive(l.W.get()));
        l.Type(name, password);
        l.EnterInPassword();
        QTRY_VERIFY(l.Idle());
        QCOMPARE(ui.Texts(), QStringList{message});
        // Wrong credentials give a warning box; connection failures give an error box.
        QCOMPARE(ui.Messages()[0].Kind, message == kWrong ? mtWarning : mtError);
        QVERIFY(l.W->isVisible());
        QVERIFY(ui.ExitCodes().isEmpty());
        // "Giriş!" is the retry text, unlike the "Giriş" the window opens with.
        QCOMPARE(l.W->Button1->text(), QString("Giriş!"));
        QVERIFY(l.W->adi->hasFocus());
        // The whole name is selected, so typing replaces it.
        QCOMPARE(l.W->adi->selectedText(), l.W->adi->text());
        QCOMPARE(QFile::exists(Tgirisform::SettingsPath()), settingsWritten);

        // The user may try again at once.
        FServer->ClearFaults();
        // With faults cleared, the retry either returns to idle (wrong credentials) or closes the
        // window (right ones); either way the button is disabled at once.
        l.EnterInPassword();
        QVERIFY(!l.W->Button1->isEnabled());
        QTRY_VERIFY(l.Idle() || !l.W->isVisible());
    }

    void serverDownShowsOneMessage()
    {
        QTcpServer closed;
        // Port 0 lets the system pick a free port; closing the listener leaves nothing on it, so
        // connecting is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        qputenv("TOLVAR_SERVER_PORT", QByteArray::number(port));

        TRecordingUi ui;
        TLogin l;
        l.Type("BAYI", "BAYI1");
        l.EnterInPassword();
        // Allows for the connection attempts before the window becomes idle again.
        QTRY_VERIFY_WITH_TIMEOUT(l.Idle(), 30000);
        // The attempts go to the log; the user reads the login's own message once.
        const QList<TRecordedMessage> m = ui.Messages();
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].What, TRecordedMessage::Dialog);
        QCOMPARE(m[0].Text, QString("Bağlantı Kurulamadı !"));
        QCOMPARE(m[0].Kind, mtError);
        // The box is recorded as shown on the UI thread.
        QVERIFY(m[0].OnUiThread);
        QCOMPARE(l.W->Button1->text(), QString("Giriş!"));
    }

    void otherVersionOpensUpdateBeforePasswordCheck()
    {
        StandinServer v6;
        QVERIFY2(v6.Start({"--client-version", "6"}), qPrintable(v6.LastError()));
        v6.ExportClientEnvironment();
        THttpResponder http;
        http.Body = QByteArray(2000, 'x');
        http.HoldAfter = 1000;  // until the test has seen the update window
        qputenv("TOLVAR_UPDATE_URL", http.Url("/exe/TolvarSetup.exe").toLatin1());

        TRecordingUi ui;
        TLogin l;
        QString label;
        // Registered before Return; the label is read while the download is still held, then the
        // download is let go.
        WhenShown<Tdosyaindir>([&](Tdosyaindir *d) {
            label = d->sLabel1->text();
            http.Release();
        });
        l.Type("BAYI", "YANLIS");  // wrong credentials do not matter
        l.EnterInPassword();
        // The process ends once, with code 0, after the download.
        QTRY_COMPARE(ui.ExitCodes(), QList<int>{0});
        QTRY_VERIFY(!l.W->isVisible());
        QVERIFY(label.endsWith("Version: 6-5"));
        QVERIFY2(ui.Launches().size() == 1, qPrintable(ui.Texts().join('|')));
        // The downloaded installer is launched once, with /silent.
        QCOMPARE(ui.Launches()[0].Arguments, QStringList{"/silent"});
        // The password is never checked, so the wrong one raises no message.
        QVERIFY(!ui.Texts().contains(kWrong));
        QCOMPARE(l.W->result(), Tgirisform::ProcessEnded);
        // A login that ends the process writes no settings.
        QVERIFY(!QFile::exists(Tgirisform::SettingsPath()));
    }

    void unknownComputerOpensRequestFormThenEnds()
    {
        // An id the server does not know.
        qputenv("TOLVAR_COMPUTER_ID", "YENI-PC");
        TRecordingUi ui;
        TLogin l;
        QString title;
        QUrl url;
        WhenShown<Tformistekyeni>([&](Tformistekyeni *f) {
            title = f->windowTitle();
            url = f->sitem()->Url();
            QVERIFY(ui.ExitCodes().isEmpty());  // the process ends only when the form is closed
            QTest::mouseClick(f->Button1, Qt::LeftButton);
        });
        l.Type("BAYI", "BAYI1");
        l.EnterInPassword();
        QTRY_COMPARE(ui.ExitCodes(), QList<int>{0});
        QCOMPARE(title, QString("Tolvar Otomotiv B2B İstek Formu"));
        // The form address uses the server's web address and this computer's id, with carino 0 and
        // a blank user.
        QCOMPARE(url.toString(), FServer->WebUrl() + "formmailgonder.aspx?carino=0&kullanici= &id=YENI-PC");
        QCOMPARE(l.W->result(), Tgirisform::ProcessEnded);
        QVERIFY(!l.W->isVisible());
        // The process ends without any message box.
        QVERIFY(ui.Texts().isEmpty());
    }

    void representativeChoosesCustomer_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void representativeChoosesCustomer()
    {
        QFETCH(bool, chosen);
        // A representative's computer, so the login goes through the customer chooser.
        qputenv("TOLVAR_COMPUTER_ID", "DEMO-PC-1");
        int calls = 0;
        // Replaces the real chooser; it receives the login window as owner, the connection and the
        // login record.
        Tgirisform::SetCustomerChooser([&](QWidget *owner, TSQLConnection *bag, TSonucBilgisi *bilgim) {
            ++calls;
            // The checks sit in a void lambda because QVERIFY returns from its function, and this
            // hook must return an int.
            [&] {
                QVERIFY(qobject_cast<Tgirisform *>(owner));
                QCOMPARE(bilgim->ADI(), QString("TEMSILCI"));
                QVERIFY(bag);
            }();
            // A cancelled choice ends the process with code 0 instead of accepting the login.
            if (!chosen)
                return int(QDialog::Rejected);
            // Values the chooser writes into the record are what the caller finds after the login.
            bilgim->SetCARINO(4242);
            bilgim->SetCariAdi("SEÇİLEN CARİ");
            return int(QDialog::Accepted);
        });
        TRecordingUi ui;
        TLogin l;
        l.Type("TEMSILCI", "TEMSILCI1");
        l.EnterInPassword();
        QTRY_VERIFY(!l.W->isVisible());
        QCOMPARE(calls, 1);
        if (chosen) {
            QCOMPARE(l.W->result(), int(QDialog::Accepted));
            QCOMPARE(l.Bilgi.CARINO(), 4242);
            QVERIFY(ui.ExitCodes().isEmpty());
        } else {
            QCOMPARE(l.W->result(), Tgirisform::ProcessEnded);
            QCOMPARE(ui.ExitCodes(), QList<int>{0});
        }
    }

    void secondEnterWhileRunningStartsNothing()
    {
        // Delays BuyukGetir by 1200 ms, so the fetch is still running during the second attempts.
        FServer->SetFault("BuyukGetir", StandinFault::Delay, QString(), 1200);
        const int before = FServer->Calls("BuyukGetir").size();
        TRecordingUi ui;
        TLogin l;
        l.Type("BAYI", "BAYI1");
        l.EnterInPassword();
        QTRY_COMPARE(l.W->Button1->text(), QString("Giriş!"));  // first step done, fetch running
        QVERIFY(!l.W->Button1->isEnabled());
        // Neither Return nor a click may start a second login while the fetch runs.
        l.EnterInPassword();
        QTest::mouseClick(l.W->Button1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!l.W->isVisible(), 10000);
        QCOMPARE(l.W->result(), int(QDialog::Accepted));
        // Exactly one fetch was sent.
        QCOMPARE(FServer->Calls("BuyukGetir").size(), before + 1);
    }

    void vazgecEndsEvenDuringFetch()
    {
        // 800 ms delay keeps the fetch running when Vazgeç is clicked.
        FServer->SetFault("BuyukGetir", StandinFault::Delay, QString(), 800);
        TRecordingUi ui;
        TLogin l;
        l.Type("BAYI", "BAYI1");
        l.EnterInPassword();
        QTRY_COMPARE(l.W->Button1->text(), QString("Giriş!"));
        // Vazgeç ends the process at once, without waiting for the fetch.
        QTest::mouseClick(l.W->Button2, Qt::LeftButton);
        QCOMPARE(ui.ExitCodes(), QList<int>{0});
        QCOMPARE(l.W->result(), Tgirisform::ProcessEnded);
        QTest::qWait(1200);  // the fetch ends without touching the closed window
        QCOMPARE(l.W->result(), Tgirisform::ProcessEnded);
        // The late fetch shows no message either.
        QVERIFY(ui.Texts().isEmpty());
    }

private:
    // Declared before FServer, so the server is destroyed first and the home folder last.
    QTemporaryDir FHome;
    std::unique_ptr<StandinServer> FServer;
};

QTEST_MAIN(TestGirisForm)
#include "test_girisform.moc"
