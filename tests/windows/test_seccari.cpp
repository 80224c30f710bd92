// The customer chooser against the stand-in server: the counters on the buttons, the search text
// and the seven lists, the details of the focused customer, the choice, "Vazgeç", the three
// account reports and the balances of the chosen row.
#include "baglantiu.h"
#include "customer/bakiyesiparisler.h"
#include "customer/seccari.h"
#include "customer/tarihsec.h"
#include "gridmodel.h"
#include "gridview.h"
#include "modaltest.h"
#include "proxim.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "testsupport.h"
#include "utils.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestSeccari : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;
    // Started in initTestCase and stopped in cleanupTestCase; faults set by one test are cleared
    // by cleanup before the next test runs.
    StandinServer FServer;
    // Handed to every chooser but never opened by the test itself; several tests assert it is
    // still disconnected after the window has done its work.
    std::unique_ptr<TSQLConnection> FBag;
    std::unique_ptr<TSQLConnection> FCheck;   // for the expected values
    // Built on FCheck's connection, so Login and the expected counts do not depend on the
    // connection the window uses.
    std::unique_ptr<TServerMethods1Client> FProxy;

    // Dereferencing the proxy's result returns a value, so each test owns its login record and can
    // change it, for example with SetSaticiNo.
    TSonucBilgisi Login(const QString &computerId) { return *FProxy->BuyukGetir(computerId); }

    // The window keeps only the pointer to the login record, so the caller must keep that record
    // alive for as long as the window exists.
    std::unique_ptr<Tseccari> Chooser(TSonucBilgisi *bilgim)
    {
        auto w = std::make_unique<Tseccari>(nullptr);
        w->bag = FBag.get();
        w->bilgim = bilgim;
        return w;
    }
    // Shows the chooser with every customer listed.
    std::unique_ptr<Tseccari> Listed(TSonucBilgisi *bilgim)
    {
        auto w = Chooser(bilgim);
        w->show();
        // QVERIFY returns from the function it is in, and this helper returns a value, so the
        // check runs in a lambda that returns void.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(w.get())); }();
        // This is the all-customers button; searchText shows that it empties the box and sends an
        // empty search text.
        QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);
        return w;
    }
    static void Focus(Tseccari &w, int record)
    {
        // The details panel follows this focus change, as detailsOfTheFocusedCustomer checks for
        // records 0 and 5.
        w.cxGrid1DBTableView1->SetFocusedRecord(record);
    }
    static QVariant Focused(Tseccari &w, const char *field)
    {
        return w.cxGrid1DBTableView1->FocusedValue(QString::fromLatin1(field));
    }

private slots:
    void initTestCase()
    {
        // Set first, so that upper-casing in the search box and number formats follow Turkish
        // rules.
        testsupport::UseTurkishLocale();
        QVERIFY(FHome.isValid());
        // HOME and XDG_CONFIG_HOME point into the temporary folder before anything reads settings,
        // so reports land inside it, as the last check here confirms.
        qputenv("HOME", FHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (FHome.path() + "/config").toLocal8Bit());
        // On failure, the server's last error becomes the failure message.
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        // Called before either connection is created.
        FServer.ExportClientEnvironment();
        FBag = std::make_unique<TSQLConnection>();
        FCheck = std::make_unique<TSQLConnection>();
        // Only the checking connection is opened; FBag is left closed for the windows.
        FCheck->Open();
        FProxy = std::make_unique<TServerMethods1Client>(FCheck->DBXConnection());
        QVERIFY(GetDocumentsFolder().startsWith(FHome.path()));
    }
    void cleanup() { FServer.ClearFaultsAndCallLog(); }
    void cleanupTestCase()
    {
        // The proxy is built on FCheck's connection, so it is released before that connection, and
        // both are released before the server stops.
        FProxy.reset();
        FCheck.reset();
        QVERIFY(FServer.Stop());
    }

    // ---- counters

    void counterCaptions_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<int>("saticiNo");   // 0: the login's own
        QTest::newRow("manager sees all") << "DEMO-PC-2" << 0;
        QTest::newRow("representative sees his own") << "DEMO-PC-1" << 0;
        // Sales number 99 has no customers, so every counter should read zero.
        QTest::newRow("a sales person without customers") << "DEMO-PC-1" << 99;
    }
    void counterCaptions()
    {
        QFETCH(QString, computer);
        QFETCH(int, saticiNo);
        TSonucBilgisi login = Login(computer);
        // A nonzero saticiNo replaces the login's own sales number before anything is asked.
        if (saticiNo)
            login.SetSaticiNo(saticiNo);
        // The expected basket count and the six counters come through the checking proxy, not
        // through the window.
        const int basket = FProxy->SepetSayisi(&login);
        const std::unique_ptr<TTusSonuclari> c = FProxy->TusSonuclariVer(&login);

        auto w = Chooser(&login);
        QCOMPARE(w->windowTitle(), QStringLiteral("Cari Seçimi"));
        // Before the counters are loaded, goruldutus already reads "0" and alinditus is empty.
        QCOMPARE(w->goruldutus->text(), QStringLiteral("0"));
        QCOMPARE(w->alinditus->text(), QString());
        w->SepetSayisiYaz();
        w->TusSonuclari();
        // A basket count below 1 leaves the caption empty instead of "0": for example, 0 gives ""
        // and 3 gives "3".
        QCOMPARE(w->sepettus->text(), basket < 1 ? QString() : QString::number(basket));
        // The order of the six captions matches the order of the TTusSonuclari getters in the
        // expected list.
        const QStringList shown = {w->alinditus->text(),         w->onaylanditus->text(),  w->goruldutus->text(),
                                   w->parcalihazirlandi->text(), w->hazirlanditus->text(), w->sevktus->text()};
        const QStringList expected = {QString::number(c->Alindi()),     QString::number(c->Onaylandi()),
                                      QString::number(c->Goruldu()),    QString::number(c->ParcaliHazirlandi()),
                                      QString::number(c->Hazirlandi()), QString::number(c->SevkEdildi())};
        QCOMPARE(shown, expected);
        // For a sales person without customers, the basket shows empty while the six counters show
        // "0".
        if (saticiNo) {
            QCOMPARE(w->sepettus->text(), QString());
            QCOMPARE(shown, QStringList(6, QStringLiteral("0")));
        }
        // Each call got a copy of the login record.
        QCOMPARE(FServer.Calls(QStringLiteral("SepetSayisi"))[0].Inputs[0].toObject()["fields"].toObject()["FADI"]
                     .toString(),
                 login.ADI());
        // Fetching the counters leaves the window's connection closed.
        QVERIFY(!FBag->Connected());
    }

    void nullCountersCountAsZeros()
    {
        TRecordingUi ui;
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-2"));
        // With a null counter result the window still opens, the counters read "0", and no message
        // appears.
        FServer.SetFault(QStringLiteral("TusSonuclariVer"), StandinFault::NullResult);
        int result = -1;
        // The handler runs while Choose shows the window modally; closing the window ends Choose
        // with Rejected.
        OnModal<Tseccari>([&](Tseccari *w) {
            QCOMPARE(w->alinditus->text(), QStringLiteral("0"));
            QCOMPARE(w->sevktus->text(), QStringLiteral("0"));
            // Only TusSonuclariVer is faulted, so the basket is still counted.
            QVERIFY(!w->sepettus->text().isEmpty());
            w->close();
        });
        result = Tseccari::Choose(nullptr, FBag.get(), &login);
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(ui.Messages().isEmpty());
    }

    void failedCountersStillOpen()
    {
        TRecordingUi ui;
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-2"));
        // The server's error text is shown exactly once, and the window still opens afterwards.
        FServer.SetFault(QStringLiteral("SepetSayisi"), StandinFault::Error, QStringLiteral("Sayılamadı"));
        bool opened = false;
        OnModal<Tseccari>([&](Tseccari *w) {
            opened = true;
            w->close();
        });
        Tseccari::Choose(nullptr, FBag.get(), &login);
        QVERIFY(opened);
        QCOMPARE(ui.Texts(), QStringList{QStringLiteral("Sayılamadı")});
    }

    // ---- search and lists

    void searchTextFolding_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // SearchText trims whitespace and control characters at both ends and maps the dotless ı
        // to i, but does not upper-case: " aıb " becomes "aib".
        QTest::newRow("blanks and a dotless i") << " aıb " << "aib";
        QTest::newRow("upper-case I stays") << "IŞIK" << "IŞIK";
        // \x01 is a control character, so it is trimmed together with the blank after it.
        QTest::newRow("controls at both ends") << "\t\r\nKAYA OTO\x01 " << "KAYA OTO";
        QTest::newRow("inner blanks stay") << "  A  B  " << "A  B";
        // Input made only of whitespace gives an empty search text.
        QTest::newRow("only blanks") << " \t " << "";
        // The dotted İ is left as it is; only the ı is mapped.
        QTest::newRow("dotted İ stays") << "İı" << "İi";
    }
    void searchTextFolding()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(Tseccari::SearchText(typed), sent);
    }

    void searchText()
    {
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-2"));
        auto w = Chooser(&login);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The details group stays hidden until a search lists something.
        QVERIFY(!w->GroupBox1->isVisible());   // nothing listed before a search
        // The search box holds the focus as soon as the window is shown.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->NEdit1));

        // The box holds upper case, also for text set or pasted; blanks around it go.
        w->NEdit1->setText(QStringLiteral(" aıb "));
        // Setting the text upper-cases it with Turkish rules, so ı becomes I; the surrounding
        // blanks stay in the box and are trimmed only when the text is sent.
        QCOMPARE(w->NEdit1->text(), QStringLiteral(" AIB "));
        // Return sends the first search, "AIB".
        QTest::keyClick(w->NEdit1, Qt::Key_Return);
        w->NEdit1->setText(QStringLiteral("\tIşIk\n"));
        // Enter sends a search too; "\tIşIk\n" goes out as "IŞIK".
        QTest::keyClick(w->NEdit1, Qt::Key_Enter);
        // Typed text arrives in upper case.
        w->NEdit1->clear();
        QTest::keyClicks(w->NEdit1, QStringLiteral("kaya"));
        QCOMPARE(w->NEdit1->text(), QStringLiteral("KAYA"));
        QTest::keyClick(w->NEdit1, Qt::Key_Return);
        // After a search the text is selected and the focus stays in the box, ready for the next
        // search.
        QCOMPARE(w->NEdit1->selectedText(), QStringLiteral("KAYA"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->NEdit1));

        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("CariAra"));
        // Three searches gave exactly three CariAra calls, with the search text as the second
        // input.
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[0].Inputs[1].toString(), QStringLiteral("AIB"));
        QCOMPARE(calls[1].Inputs[1].toString(), QStringLiteral("IŞIK"));
        QCOMPARE(calls[2].Inputs[1].toString(), QStringLiteral("KAYA"));
        // The list keeps the server's order and focuses its first row.
        QVERIFY(w->CARILER()->RecordCount() > 0);
        QCOMPARE(w->cxGrid1DBTableView1->FocusedRecord(), 0);
        QVERIFY(w->GroupBox1->isVisible());
        // Every row either starts its name with Kaya or has Kaya in its contact.
        for (int r = 0; r < w->CARILER()->RecordCount(); ++r)
            QVERIFY(w->CARILER()->GetString(r, w->CARILER()->ColumnIndex(u"CARIADI")).startsWith(QStringLiteral("Kaya"))
                    || w->CARILER()->GetString(r, w->CARILER()->ColumnIndex(u"YETKILI")).contains(QStringLiteral("Kaya")));

        // All customers: the box is emptied and the server gets an empty text.
        QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);
        QCOMPARE(w->NEdit1->text(), QString());
        QCOMPARE(FServer.Calls(QStringLiteral("CariAra")).last().Inputs[1].toString(), QString());
        // The demo data holds 40 customers, and footer column 0 shows that count.
        QCOMPARE(w->CARILER()->RecordCount(), 40);
        QCOMPARE(w->cxGrid1DBTableView1->FooterText(0), QStringLiteral("40"));
        QVERIFY(!FBag->Connected());
    }

    // The server lists customers by name in Turkish alphabetical order, and the grid shows them so:
    // Ç after C, I before İ, Ö after O, Ş after S, Ü after U, and all of them before Y.
    void customersInTurkishOrder()
    {
        // The index of a letter in this string gives its Turkish alphabetical rank.
        const QString alphabet = QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ");
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-2"));
        auto w = Listed(&login);
        TGridView *view = w->cxGrid1DBTableView1;
        QStringList initials;
        for (int row = 0; row < view->RowCount(); ++row)
            initials << view->Model()->index(row, view->FindColumn(u"CARIADI")).data().toString().left(1);
        QCOMPARE(initials.size(), 40);
        // These letters must appear among the initials, so that the order check really covers
        // Turkish letters.
        for (const char *letter : {"Ç", "I", "Ö", "Ş", "Ü", "Y"})
            QVERIFY2(initials.contains(QString::fromUtf8(letter)), letter);
        // The ranks of consecutive initials may never fall; on failure, all the initials are
        // printed.
        for (int i = 1; i < initials.size(); ++i)
            QVERIFY2(alphabet.indexOf(initials[i - 1]) <= alphabet.indexOf(initials[i]),
                     qPrintable(initials.join(u' ')));
    }

    void sevenLists()
    {
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-2"));
        auto w = Chooser(&login);
        // The counters are loaded first, so every button caption holds a number to compare with.
        w->SepetSayisiYaz();
        w->TusSonuclari();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QList<QPushButton *> buttons = {w->sepettus,         w->alinditus,     w->onaylanditus, w->goruldutus,
                                              w->parcalihazirlandi, w->hazirlanditus, w->sevktus};
        // Button i asks for list i + 1: the basket is list 1 and sevktus is list 7.
        for (int i = 0; i < buttons.size(); ++i) {
            QTest::mouseClick(buttons[i], Qt::LeftButton);
            const StandinCall call = FServer.Calls(QStringLiteral("CariSepetVer")).last();
            QCOMPARE(call.Inputs[1].toInt(), i + 1);
            // The count on the button is the number of customers the list shows.
            QCOMPARE(QString::number(w->CARILER()->RecordCount()), buttons[i]->text());
        }
        // Seven clicks made exactly seven CariSepetVer calls.
        QCOMPARE(FServer.Calls(QStringLiteral("CariSepetVer")).size(), 7);
    }

    void detailsOfTheFocusedCustomer()
    {
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-2"));
        auto w = Listed(&login);
        // Two different records, to show that the panel follows a change of focus.
        for (int record : {0, 5}) {
            Focus(*w, record);
            QCOMPARE(w->carikod->text(), Focused(*w, "CARIKOD").toString());
            QCOMPARE(w->cariadi->text(), Focused(*w, "CARIADI").toString());
            QCOMPARE(w->yetkili->text(), Focused(*w, "YETKILI").toString());
            QCOMPARE(w->adres1->text(), Focused(*w, "ADRES1").toString());
            // District and city are joined with "/", and so are tax office and tax number below.
            QCOMPARE(w->ilce->text(), Focused(*w, "ILCE").toString() + "/" + Focused(*w, "IL").toString());
            QCOMPARE(w->vergi->text(),
                     Focused(*w, "VERGIDAIRESI").toString() + "/" + Focused(*w, "VERGINO").toString());
            QCOMPARE(w->telefon2->text(), QString());   // a null value shows empty
            QCOMPARE(w->email->text(), Focused(*w, "EMAIL").toString());
            // The balance is formatted with FloatDisplayFormat and followed by a space and DURUM.
            QCOMPARE(w->bakiye->text(), FormatFloat(FloatDisplayFormat, Focused(*w, "TLBAKIYE").toDouble()) + " "
                                            + Focused(*w, "DURUM").toString());
        }
        // Customers' discount as the user's locale writes numbers.
        QVERIFY(w->CARILER()->Locate(u"INDIRIM", 5.0));
        Focus(*w, w->CARILER()->CurrentRow());
        // A discount of 5.0 shows without decimals.
        QCOMPARE(w->indirim->text(), QStringLiteral("5"));
        QCOMPARE(w->vade->text(), QStringLiteral("60"));
    }

    // The details panel follows the list a counter button loads: the first row of the new list, or
    // nothing when the list is empty; and the rows that a header filter leaves.
    void detailsFollowTheListedCustomers()
    {
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-1"));
        auto w = Listed(&login);
        // True when the panel is visible, a row is focused, and both name and code match the
        // focused row.
        auto shownMatchesFocused = [&] {
            return w->GroupBox1->isVisible() && w->cxGrid1DBTableView1->FocusedRecord() >= 0
                && w->cariadi->text() == Focused(*w, "CARIADI").toString()
                && w->carikod->text() == Focused(*w, "CARIKOD").toString();
        };
        QVERIFY(shownMatchesFocused());
        const QString first = w->cariadi->text();

        int otherFirst = 0;
        for (QPushButton *b : {w->sepettus, w->alinditus, w->onaylanditus, w->goruldutus, w->parcalihazirlandi,
                               w->hazirlanditus, w->sevktus}) {
            // The full list is reloaded before each button, so every button starts from the same
            // state.
            QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);
            QTest::mouseClick(b, Qt::LeftButton);
            // An empty list hides the panel instead of showing a stale customer.
            if (w->CARILER()->RecordCount() == 0) {
                QVERIFY(!w->GroupBox1->isVisible());
                continue;
            }
            QVERIFY2(shownMatchesFocused(), qPrintable(b->objectName() + ": " + w->cariadi->text()));
            QCOMPARE(w->cxGrid1DBTableView1->FocusedRecord(), 0);
            otherFirst += w->cariadi->text() != first;
        }
        // At least one button's list must begin with a different customer, or the focus check
        // would prove nothing.
        QVERIFY(otherFirst > 0);   // a list began with another customer than the full list

        // A list without customers (a sales person who has none) leaves the panel empty.
        login.SetSaticiNo(99);
        QTest::mouseClick(w->alinditus, Qt::LeftButton);
        QCOMPARE(w->CARILER()->RecordCount(), 0);
        QVERIFY(!w->GroupBox1->isVisible());

        // A header filter that takes the focused customer away: the panel shows the row now focused.
        login.SetSaticiNo(Login(QStringLiteral("DEMO-PC-1")).SaticiNo());
        QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);
        QVERIFY(w->CARILER()->RecordCount() > 2);
        const QString third = w->CARILER()->GetString(2, w->CARILER()->ColumnIndex(u"CARIADI"));
        // The third row is not the shown one, so filtering on its name removes the focused row.
        QVERIFY(w->cariadi->text() != third);
        w->cxGrid1DBTableView1->SetColumnFilter(u"CARIADI", {third});
        QVERIFY(shownMatchesFocused());
        QCOMPARE(w->cariadi->text(), third);
    }

    // ---- choice and "Vazgeç"

    void choiceWritesThreeFields()
    {
        // The choice is made once with the OK button and once by double-clicking, each time on a
        // new login and window.
        for (bool doubleClick : {false, true}) {
            TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-1"));
            const TSonucBilgisi before = login;
            auto w = Listed(&login);
            // The last row is taken, and its CARINO differs from the login's, as the final check
            // of the loop confirms.
            const int record = w->CARILER()->RecordCount() - 1;
            Focus(*w, record);
            const int carino = Focused(*w, "CARINO").toInt();
            if (doubleClick) {
                QTableView *v = w->cxGrid1DBTableView1->TableView();
                // A cell in column 1 of the current row, double-clicked at its centre.
                const QRect cell = v->visualRect(v->model()->index(v->currentIndex().row(), 1));
                QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cell.center());
            } else {
                QTest::mouseClick(w->Button1, Qt::LeftButton);
            }
            QVERIFY(!w->isVisible());
            QCOMPARE(w->result(), int(QDialog::Accepted));
            // Comparing whole records shows that only CARINO, carikod and CariAdi change.
            TSonucBilgisi expected = before;
            expected.SetCARINO(carino);
            expected.Setcarikod(Focused(*w, "CARIKOD").toString());
            expected.SetCariAdi(Focused(*w, "CARIADI").toString());
            QVERIFY(login == expected);
            QVERIFY(login.CARINO() != before.CARINO());
        }
    }

    void noChoiceWithoutARow()
    {
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-1"));
        const TSonucBilgisi before = login;
        auto w = Chooser(&login);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // With nothing listed, the OK button does nothing.
        QTest::mouseClick(w->Button1, Qt::LeftButton);   // nothing listed
        // A name that matches no customer gives an empty list.
        w->NEdit1->setText(QStringLiteral("YOKBÖYLEBİRCARİ"));
        QTest::keyClick(w->NEdit1, Qt::Key_Return);       // an empty list
        QCOMPARE(w->CARILER()->RecordCount(), 0);
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // The window stays open, and the login below is unchanged.
        QVERIFY(w->isVisible());
        QVERIFY(!w->GroupBox1->isVisible());
        QVERIFY(login == before);
    }

    void vazgecEndsTheProgram()
    {
        TRecordingUi ui;
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-1"));
        const TSonucBilgisi before = login;
        auto w = Listed(&login);
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        // Exactly one exit was recorded, with code 0.
        QCOMPARE(ui.ExitCodes(), QList<int>{0});
        // The dialog's result is ProcessEnded, not Accepted or Rejected.
        QCOMPARE(w->result(), Tseccari::ProcessEnded);
        QVERIFY(login == before);
    }

    void titleBarCancels()
    {
        TRecordingUi ui;
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-1"));
        bool openAfterEscape = false;
        OnModal<Tseccari>([&](Tseccari *w) {
            // Escape, in the search box or in the list, is not a way out.
            QTest::keyClick(w->NEdit1, Qt::Key_Escape);
            QTest::keyClick(w->cxGrid1DBTableView1->TableView(), Qt::Key_Escape);
            openAfterEscape = w->isVisible();
            // close() stands for closing by the title bar; Choose then returns Rejected and no
            // exit is recorded.
            w->close();
        });
        QCOMPARE(Tseccari::Choose(nullptr, FBag.get(), &login), int(QDialog::Rejected));
        QVERIFY(openAfterEscape);
        QVERIFY(ui.ExitCodes().isEmpty());
    }

    // ---- reports

    void reportArguments_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<int>("item");   // 0 C1, 1 CariAlSat, 2 CariTopluAlacak
        QTest::newRow("summary") << "DEMO-PC-2" << 0;
        QTest::newRow("purchases and sales") << "DEMO-PC-2" << 1;
        // For the bulk report, the customer type decides who is sent: type 1 sends the login's
        // name, type 2 sends ".".
        QTest::newRow("bulk, type 2 sends '.'") << "DEMO-PC-2" << 2;
        QTest::newRow("bulk, type 1 sends his name") << "DEMO-PC-1" << 2;
    }
    void reportArguments()
    {
        QFETCH(QString, computer);
        QFETCH(int, item);
        TRecordingUi ui;
        TSonucBilgisi login = Login(computer);
        auto w = Listed(&login);
        // Record 3 supplies the customer number and sales person that the row-based reports send.
        Focus(*w, 3);
        const int carino = Focused(*w, "CARINO").toInt();
        const QString satici = Focused(*w, "SATICISI").toString();
        const QDate d1(2024, 3, 1), d2(2024, 3, 31);
        bool oneDate = false;
        OnModal<Ttarihsec>([&](Ttarihsec *d) {
            // Only one date is asked when the second picker and its label are hidden.
            oneDate = d->DateTimePicker2->isHidden() && d->Label2->isHidden();
            d->DateTimePicker1->setDate(d1);
            d->DateTimePicker2->setDate(d2);
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        if (item == 0)
            w->C1Click();
        else if (item == 1)
            w->CariAlSatTablosuSatcl1Click();
        else
            w->CariTopluAlacakVadeleri1Click();
        // Only the purchases and sales report asks for a date range.
        QCOMPARE(oneDate, item != 1);

        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("RaporGetir"));
        QCOMPARE(calls.size(), 1);
        // The report number is 7 for purchases and sales and 6 for the other two; the bulk report
        // sends account 0.
        const int no = item == 1 ? 7 : 6;
        const int account = item == 2 ? 0 : carino;
        const QString who = item == 2 ? (login.MusteriTipi() == 1 ? login.ADI() : QStringLiteral(".")) : satici;
        const double day1 = DateToDayNumber(d1);
        // With a single date, both day numbers are the same.
        const double day2 = item == 1 ? DateToDayNumber(d2) : day1;
        QCOMPARE(calls[0].Inputs, (QJsonArray{no, no, login.Sirano(), account, who, day1, day2}));
        // The file name adds the report number and the account: report 6 with account 0 gives
        // rapor6.pdf.
        const QString file = GetDocumentsFolder() + "/rapor" + QString::number(no + account) + ".pdf";
        QCOMPARE(Tseccari::ReportFileName(no, account), file);
        QCOMPARE(ui.OpenedDocuments(), QStringList{file});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The opened file holds the PDF the server sent.
        QVERIFY(f.readAll().startsWith("%PDF"));
        QVERIFY(ui.Messages().isEmpty());
        QVERIFY(!FBag->Connected());
    }

    void reportNeedsARowAndDates()
    {
        TRecordingUi ui;
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-2"));
        auto w = Chooser(&login);
        // No row: no date chooser, nothing sent (a modal here would hang the test).
        w->C1Click();
        w->CariAlSatTablosuSatcl1Click();
        QVERIFY(FServer.Calls(QStringLiteral("RaporGetir")).isEmpty());
        // The date chooser closed by its title bar: nothing sent.
        OnModal<Ttarihsec>([](Ttarihsec *d) { d->close(); });
        // The bulk report needs no row, so it still asks for a date.
        w->CariTopluAlacakVadeleri1Click();
        QVERIFY(FServer.Calls(QStringLiteral("RaporGetir")).isEmpty());
        QVERIFY(ui.OpenedDocuments().isEmpty());
    }

    void badReportLeavesNoFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("announced");
        // Each row pairs a fault kind with the stream size the server announces for RaporGetir.
        QTest::newRow("size 0") << int(StandinFault::WrongStreamSize) << qint64(0);
        QTest::newRow("size one more") << int(StandinFault::WrongStreamSize) << qint64(-1);
        QTest::newRow("size one less") << int(StandinFault::WrongStreamSize) << qint64(100);
        QTest::newRow("server error") << int(StandinFault::Error) << qint64(-1);
        QTest::newRow("no stream") << int(StandinFault::NullResult) << qint64(-1);
        QTest::newRow("connection dropped") << int(StandinFault::Drop) << qint64(-1);
    }
    void badReportLeavesNoFile()
    {
        QFETCH(int, kind);
        QFETCH(qint64, announced);
        TRecordingUi ui;
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-2"));
        auto w = Chooser(&login);
        // The same file name as a report 6 for account 0.
        const QString file = Tseccari::ReportFileName(6, 0);
        {
            QFile old(file);   // a report of an earlier call
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("%PDF-eski");
        }
        StandinFault f;
        f.Operation = QStringLiteral("RaporGetir");
        f.FaultKind = StandinFault::Kind(kind);
        f.AnnouncedSize = announced;
        FServer.SetFault(f);
        const QDate today = QDate::currentDate();
        // ShowReport reports the failure by returning false.
        QVERIFY(!w->ShowReport(6, 0, today, today, QStringLiteral(".")));
        // The file from the earlier call is removed even though the new report failed.
        QVERIFY(!QFile::exists(file));
        QVERIFY(ui.OpenedDocuments().isEmpty());
        QVERIFY(ui.Messages().isEmpty());   // silent
        QVERIFY(!FBag->Connected());
    }

    // ---- balances of the row

    void balancesOfTheRow()
    {
        TRecordingUi ui;
        TSonucBilgisi login = Login(QStringLiteral("DEMO-PC-1"));
        auto w = Listed(&login);
        QVERIFY(w->CARILER()->Locate(u"CARINO", 1001));
        Focus(*w, w->CARILER()->CurrentRow());
        // price starts as true, so the check that it is false proves the handler ran.
        bool maximised = false, eldeki = false, orders = false, price = true;
        int lines = -1;
        OnModal<Tbakiyesiparisler>([&](Tbakiyesiparisler *b) {
            maximised = b->isMaximized();
            TGridView *g = b->cxGridDBTableView1;
            eldeki = g->ColumnVisible(g->FindColumn(u"ELDEKI"));
            orders = g->ColumnVisible(g->FindColumn(u"ALINANSIPARIS"));
            price = b->F1->isVisible();
            lines = b->bakiyesepet()->RecordCount();
            b->close();
        });
        // B1Click opens the balances window for the focused customer, which is 1001.
        w->B1Click();
        QVERIFY(maximised);
        QVERIFY(eldeki);
        QVERIFY(orders);
        QVERIFY(!price);   // type 1 changes no prices
        QVERIFY(lines > 0);
        // BakiyelerVer2 receives only the customer number.
        QCOMPARE(FServer.Calls(QStringLiteral("BakiyelerVer2"))[0].Inputs, QJsonArray{1001});
        QCOMPARE(login.CARINO(), 0);   // the login record is not touched
    }
};

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSeccari)
#include "test_seccari.moc"
