// The main window against the stand-in server: the login inside its creation, the customer-type
// matrix, the start-up loads, the general menu, the close question, and the program from its entry.
#include "baglantiu.h"
#include "basket/addtobasket.h"
#include "basket/basket.h"
#include "basket/baskettab.h"
#include "errors.h"
#include "gridview.h"
#include "history/historytab.h"
#include "login/girisformu.h"
#include "main/Unit1.h"
#include "main/announcementtab.h"
#include "main/mainbanners.h"
#include "main/startup.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "stock/promotiontab.h"
#include "stock/stocktab.h"
#include "tabbadgestyle.h"
#include "testsupport.h"
#include "tolvarconfig.h"
#include "uiservices.h"
#include "windowtests.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <atomic>

namespace {

// Logs in through the login window as the user types it.
void LoginAs(const QString &name, const QString &password)
{
    // WhenShown registers the callback before any login window exists, so callers run this before
    // FormCreate, which shows the login window while it runs; Return in the password field submits
    // the filled-in name and password.
    WhenShown<Tgirisform>([name, password](Tgirisform *g) {
        g->adi->setText(name);
        g->sifre->setText(password);
        QTest::keyClick(g->sifre, Qt::Key_Return);
    });
}

// Collects the captions of the menu's visible, non-separator actions in menu order, so a whole
// menu can be compared with one QStringList; actions hidden for a customer type drop out.
QStringList VisibleMenuItems(QMenu *menu)
{
    QStringList items;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            items << a->text();
    return items;
}

// "shown", "hidden" (neither visible nor offered) or "offered" (hidden but offered).
QString ColumnState(TGridView *view, const QString &field)
{
    // FindColumn gives a negative index when the grid has no column for the field; reporting
    // "missing" makes a comparison fail with a readable value instead of querying an invalid
    // column.
    const int c = view->FindColumn(QStringView(field));
    if (c < 0)
        return "missing";
    const bool visible = view->ColumnVisible(c);
    const bool offered = view->ColumnOffered(c);
    // The four combinations of visible and offered map to four strings; for example a column not
    // visible but still offered gives "offered", which the stock grid's KAMPFIYAT column is
    // expected to give for types 0 to 3.
    if (visible && offered)
        return "shown";
    if (!visible && !offered)
        return "hidden";
    return visible ? "visible, not offered" : "offered";
}

// Counts the login windows shown and how many of them found the main window's pages built.
class TLoginShownWatch : public QObject {
public:
    // Incremented on each Show event of any login window while the watch lives.
    int LoginShows = 0;
    // Counts only shows whose login window has a TForm1 parent whose page control already exists;
    // the entry test expects 0 here.
    int PagesAtLoginShow = 0;
    // Installed on the application so it sees events of every object, including a login window
    // created inside RunApplication; the destructor removes it so later tests are not counted.
    TLoginShownWatch() { qApp->installEventFilter(this); }
    ~TLoginShownWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *login = qobject_cast<Tgirisform *>(watched);
        if (login && event->type() == QEvent::Show) {
            ++LoginShows;
            auto *form = qobject_cast<TForm1 *>(login->parentWidget());
            if (form && form->sPageControl1)
                ++PagesAtLoginShow;
        }
        // Returning false lets the Show event reach the login window unchanged; the filter only
        // observes.
        return false;
    }
};

// A main window whose start-up loads the test chooses.
class TTestForm : public TForm1 {
public:
    // Returned in place of the base window's loads only while UseOwnLoads is true.
    QList<TStartupLoad> Loads;
    bool UseOwnLoads = false;
    // Records, in order, the hook after the loads and whatever a test's own loads or message
    // callback append, so the order of events can be compared as one list.
    QStringList Events;
    // Exposes the protected base loads so a test can put its own loads around the real ones.
    QList<TStartupLoad> BaseLoads() { return TForm1::StartupLoads(); }

protected:
    QList<TStartupLoad> StartupLoads() override
    {
        return UseOwnLoads ? Loads : TForm1::StartupLoads();
    }
    // The base window calls this once the loads are done; recording "after loads" before
    // delegating lets loadSequence check that it comes before the error of a failed load.
    void ShowOpeningAdverts() override
    {
        Events << "after loads";
        TForm1::ShowOpeningAdverts();
    }
};

} // namespace

class TestUnit1 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(FHome.isValid());
        // Points the program's home folder at the temporary directory, which is removed when the
        // test object is destroyed.
        testsupport::UseHomeFolder(FHome.path());
        FServer = std::make_unique<StandinServer>();
        // LastError tells why the server could not start; a failure here stops the run before any
        // test needs the server.
        QVERIFY2(FServer->Start(), qPrintable(FServer->LastError()));
    }

    void init()
    {
        FServer->ExportClientEnvironment("DEMO-PC");
        // Representatives keep the account of their login record here; the customer chooser has
        // tests of its own (test_seccari, test_form1_cari).
        Tgirisform::SetCustomerChooser({});
    }

    // Both rows cancel the login: one clicks Button2, the other closes the window as its title-bar
    // button would.
    void loginCancelledEndsBeforeTheWindowShows_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Vazgeç") << false;
        QTest::newRow("title-bar button") << true;
    }

    void loginCancelledEndsBeforeTheWindowShows()
    {
        QFETCH(bool, titleBar);
        TRecordingUi ui;
        TForm1 form;
        WhenShown<Tgirisform>([titleBar](Tgirisform *g) {
            if (titleBar)
                g->close();
            else
                QTest::mouseClick(g->Button2, Qt::LeftButton);
        });
        // A cancelled login makes FormCreate return false and request exit code 0, which the
        // recording UI records so the test process goes on.
        QVERIFY(!form.FormCreate());
        QCOMPARE(ui.ExitCodes(), QList<int>{0});
        QVERIFY(!form.isVisible());
        QVERIFY(!form.LoadsFinished());
        // The wait gives any load started on another thread time to finish; LoadsFinished still
        // being false shows none was started.
        QTest::qWait(50);
        QVERIFY(!form.LoadsFinished());  // no start-up load was started
    }

    void dealerWindow()
    {
        TRecordingUi ui;
        TForm1 form;
        LoginAs("BAYI", "BAYI1");
        QVERIFY(form.FormCreate());
        form.show();
        QCOMPARE(form.windowTitle(), QString("Tolvar Otomotiv B2B Programı"));
        QCOMPARE(QCoreApplication::applicationName(), QString("Tolvar Otomotiv B2B"));
        QCOMPARE(form.bagc->Param("HostName"), QString("127.0.0.1"));
        QCOMPARE(form.bagc->Param("Port"), QString::number(FServer->Port()));

        // The search box has the focus: what the user types goes there (in upper case).
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The window is made active first, since the focus widget is checked on an active window.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.araedit));
        QTest::keyClicks(QApplication::focusWidget(), "fren");
        QCOMPARE(form.araedit->text(), QString("FREN"));

        // Regions from top to bottom: header, search row, tabs, status legend, news strip.
        const auto top = [&form](QWidget *w) { return w->mapTo(&form, QPoint(0, 0)).y(); };
        QVERIFY(top(form.Panel1) < top(form.Panel2));
        QVERIFY(top(form.Panel2) < top(form.sPageControl1));
        QVERIFY(top(form.sPageControl1) < top(form.Panel3));
        // Panel3 ends exactly where Panel5 begins, and Panel5 ends at the bottom of the central
        // widget, so the two bottom regions leave no gap.
        QCOMPARE(top(form.Panel3) + form.Panel3->height(), top(form.Panel5));
        QCOMPARE(top(form.Panel5) + form.Panel5->height(), form.centralWidget()->height());

        // Tabs: nine, the last hidden; the stock list is open.
        QStringList tabs;
        for (int i = 0; i < form.sPageControl1->count(); ++i)
            tabs << form.sPageControl1->tabText(i);
        QCOMPARE(tabs, (QStringList{"Stok Listesi", "Sepet", "Önceki Siparişler", "Cari Ekstre", "Yeni Stoklar",
                                    "Kampanyalı Stoklar", "Duyurular", "Bakiyeler", "Sanal Pos"}));
        // Index 8 is the ninth tab, "Sanal Pos" in the list above.
        QVERIFY(!form.sPageControl1->isTabVisible(8));
        QCOMPARE(form.sPageControl1->currentWidget(), form.sstoklistesi);
        QCOMPARE(form.Panel1->height(), 100);
        QCOMPARE(form.Panel2->height(), 35);
        QCOMPARE(form.Panel3->height(), 27);
        QCOMPARE(form.Panel5->height(), 40);
        // The animator has zero height, so it takes no room between the regions.
        QCOMPARE(form.RxGIFAnimator2->height(), 0);

        // The legend.
        QStringList legend;
        // Labels with empty text are skipped, so only captions are compared, in the order
        // findChildren returns them.
        for (QLabel *l : form.Panel3->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                legend << l->text();
        QCOMPARE(legend, (QStringList{"Durum Açıklaması:    ", " Stok mevcut  ", " Kritik Seviye ", " Telefon Açınız  ",
                                      " Yolda  ", " Tedarik Sürecinde ", " Özel Sipariş  ", " Yok  "}));

        // The header labels come from the login record once the loads have run.
        QTRY_VERIFY(form.LoadsFinished());
        // The labels are filled by a start-up load, which is why LoadsFinished is awaited first;
        // the login here yields the user name BAYI.
        QCOMPARE(form.kullanicilbl->text(), form.sbilgi->ADI());
        QCOMPARE(form.kullanicilbl->text(), QString("BAYI"));
        QCOMPARE(form.cariadilbl->text(), form.sbilgi->CariAdi());
        QCOMPARE(form.saticilbl->text(), form.sbilgi->SaticiAdi() + " Telefonu: " + form.sbilgi->SaticiTelefon()
                                                 + " email: " + form.sbilgi->SaticiMail());
        // The recording UI collects message boxes instead of showing them; an empty list means
        // neither creation nor the loads reported anything.
        QVERIFY(ui.Messages().isEmpty());
    }

    void customerTypeMatrix_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("type");
        // Each row name starts with the customer type its login must yield; every row logs in from
        // its own computer name.
        QTest::newRow("0 dealer") << "DEMO-PC" << "BAYI" << "BAYI1" << 0;
        QTest::newRow("1 representative") << "DEMO-PC-1" << "TEMSILCI" << "TEMSILCI1" << 1;
        QTest::newRow("2 representative") << "DEMO-PC-2" << "YONETICI" << "YONETICI2" << 2;
        QTest::newRow("3") << "DEMO-PC-3" << "KISITLI" << "KISITLI3" << 3;
        QTest::newRow("4") << "DEMO-PC-4" << "SINIRLI" << "SINIRLI4" << 4;
    }

    void customerTypeMatrix()
    {
        QFETCH(QString, computer);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, type);
        // The computer name is put in the environment before the window is created, so the login
        // made inside FormCreate sees it.
        qputenv("TOLVAR_COMPUTER_ID", computer.toLatin1());
        TRecordingUi ui;
        TForm1 form;
        LoginAs(name, password);
        QVERIFY(form.FormCreate());
        form.show();
        QCOMPARE(form.sbilgi->MusteriTipi(), type);
        // Types 1 and 2 are representatives: they get the "Başka Cari Seç" button, R1, the
        // "Raporlar" menu item and the KALAN, ALINANSIPARIS and VERILENSIPARIS columns; other
        // types have these hidden.
        const bool rep = type == 1 || type == 2;
        const QString repCols = rep ? "shown" : "hidden";

        QCOMPARE(!form.musteritus->isHidden(), rep);
        QCOMPARE(form.musteritus->text(), QString("Başka Cari Seç"));
        QCOMPARE(form.R1->isVisible(), rep);
        QCOMPARE(VisibleMenuItems(form.Genelmenu),
                 rep ? QStringList({"Mail Gönder", "Şifre Değiştirme İsteği", QUrl(WebUrl()).host(), "Çıkış",
                                    "Raporlar"})
                     : QStringList({"Mail Gönder", "Şifre Değiştirme İsteği", QUrl(WebUrl()).host(), "Çıkış"}));
        // Only type 4 loses the skampanyali tab; looking its index up with indexOf keeps the check
        // independent of tab order.
        QCOMPARE(form.sPageControl1->isTabVisible(form.sPageControl1->indexOf(form.skampanyali)), type != 4);

        TGridView *stock = form.sstoklistesi->cxGrid1DBTableView1;
        for (const char *f : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"}) {
            QCOMPARE(ColumnState(stock, f), repCols);
            QCOMPARE(ColumnState(form.syeniler->cxGridDBTableView5, f), repCols);
            QCOMPARE(ColumnState(form.skampanyali->cxGridDBTableViewkampanyali, f), repCols);
        }
        QCOMPARE(ColumnState(form.ssepet->cxGridDBTableView1, "KALAN"), repCols);
        // Type 3 loses the basket's DURUM column; type 4 loses K and KAMPFIYAT in the stock and
        // syeniler grids, while other types see KAMPFIYAT shown in syeniler but only offered in
        // the stock grid.
        QCOMPARE(ColumnState(form.ssepet->cxGridDBTableView1, "DURUM"), QString(type == 3 ? "hidden" : "shown"));
        QCOMPARE(ColumnState(stock, "K"), QString(type == 4 ? "hidden" : "shown"));
        QCOMPARE(ColumnState(stock, "KAMPFIYAT"), QString(type == 4 ? "hidden" : "offered"));
        QCOMPARE(ColumnState(form.syeniler->cxGridDBTableView5, "K"), QString(type == 4 ? "hidden" : "shown"));
        QCOMPARE(ColumnState(form.syeniler->cxGridDBTableView5, "KAMPFIYAT"), QString(type == 4 ? "hidden" : "shown"));
        // The stock grid's "Merkez" status column stays for every type.
        QCOMPARE(ColumnState(stock, "DURUM"), QString("shown"));
        QCOMPARE(stock->Column(stock->FindColumn(u"DURUM")).Caption, QString("Merkez"));

        // Columns that a tab declares later get the same rules.
        form.SetViewColumns(form.ssepet->cxGridDBTableView1, {TGridColumn("STOKADI", "Stok Adı", 3),
                                                      TGridColumn("KALAN", "Kalan", 1).Hidden().NotOffered(),
                                                      TGridColumn("DURUM", "Durum", 1)});
        // The type rules are applied again to the newly declared columns: KALAN, declared hidden
        // and not offered, comes out shown for representatives, and STOKADI, with no rule of its
        // own, stays shown.
        QCOMPARE(ColumnState(form.ssepet->cxGridDBTableView1, "KALAN"), repCols);
        QCOMPARE(ColumnState(form.ssepet->cxGridDBTableView1, "DURUM"), QString(type == 3 ? "hidden" : "shown"));
        QCOMPARE(ColumnState(form.ssepet->cxGridDBTableView1, "STOKADI"), QString("shown"));
        QTRY_VERIFY(form.LoadsFinished());
    }

    void loadSequence()
    {
        TRecordingUi ui;
        TTestForm form;
        form.UseOwnLoads = true;
        // Set by the first load to the thread it ran on; compared afterwards to show the loads run
        // off the GUI thread.
        QThread *loadThread = nullptr;
        // The second load throws; the expected events hold nothing from the third load, so loads
        // after a failing one do not run before the after-loads hook.
        form.Loads = {
            {"AnaBilgiAl", [&] { loadThread = QThread::currentThread(); }},
            {"LoadNewsLine", [&] { throw EServerError("Haber metni alınamadı"); }},
            {"BalonYaz", [&] { form.Events << "later load ran"; }},
        };
        // Each message the recording UI receives is appended to Events too, so its place relative
        // to the after-loads hook can be checked.
        ui.SetOnMessage([&](const TRecordedMessage &m) { form.Events << "error: " + m.Text; });
        LoginAs("BAYI", "BAYI1");
        QVERIFY(form.FormCreate());
        QTRY_COMPARE(form.Events, (QStringList{"after loads", "error: Haber metni alınamadı"}));
        QVERIFY(loadThread && loadThread != QThread::currentThread());
        // The thrown EServerError's text reaches the user as an error message.
        QCOMPARE(ui.Messages()[0].What, TRecordedMessage::Error);
    }

    // The loads run on after the window has gone (the header labels' load included) without
    // touching it.
    void windowGoneWhileLoadsRun()
    {
        TRecordingUi ui;
        // Held in a unique_ptr so the test can destroy the window in the middle of the loads with
        // reset.
        auto form = std::make_unique<TTestForm>();
        // Atomic because a load thread reads release and writes finished while the test thread
        // does the opposite.
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
        form->UseOwnLoads = true;
        // The first load spins until released, holding back every later load while the window is
        // destroyed.
        form->Loads = {{"slow", [&] {
                            while (!release)
                                QThread::msleep(5);
                        }}};
        form->Loads += form->BaseLoads();
        // Appended after the real loads, so finished becomes true only once all of them, the
        // header labels' load included, have run.
        form->Loads += TForm1::TStartupLoad{"last", [&] { finished = true; }};
        LoginAs("BAYI", "BAYI1");
        QVERIFY(form->FormCreate());
        // Destroys the window while the first load is still blocked; only then is it released.
        form.reset();
        release = true;
        QTRY_VERIFY(finished);
        QTest::qWait(50);  // the step after the loads finds no window
        QVERIFY(ui.Messages().isEmpty());
    }

    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Yes by title bar") << int(mrYes) << false;
        QTest::newRow("No by title bar") << int(mrNo) << false;
        QTest::newRow("Yes by Çıkış") << int(mrYes) << true;
        QTest::newRow("No by Çıkış") << int(mrNo) << true;
    }

    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, fromMenu);
        TRecordingUi ui;
        TForm1 form;
        LoginAs("BAYI", "BAYI1");
        QVERIFY(form.FormCreate());
        form.show();
        QTRY_VERIFY(form.LoadsFinished());
        // The queued answer is what the next question put to the recording UI returns, here the
        // confirmation asked on close.
        ui.QueueAnswer(answer);
        if (fromMenu)
            form.G1->trigger();
        else
            form.close();
        // Both G1 and the title-bar close lead to the same single question.
        QCOMPARE(ui.Messages().size(), 1);
        const TRecordedMessage m = ui.Messages()[0];
        QCOMPARE(m.Text, QString("Programdan Çıkmak İstiyor musunuz ?"));
        QCOMPARE(m.Kind, mtConfirmation);
        QCOMPARE(m.Buttons, TMsgDlgButtons({mbYes, mbNo}));
        QCOMPARE(m.DefaultButton, mbYes);
        // Only Yes requests exit code 0; No leaves the exit codes empty.
        QCOMPARE(ui.ExitCodes(), answer == mrYes ? QList<int>{0} : QList<int>{});
        if (answer == mrNo) {
            QVERIFY(form.isVisible());  // the program goes on with all its state
            QCOMPARE(form.kullanicilbl->text(), QString("BAYI"));
        }
    }

    void webSiteItem()
    {
        TRecordingUi ui;
        TForm1 form;
        LoginAs("BAYI", "BAYI1");
        QVERIFY(form.FormCreate());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.websitesi1->text(), QString("127.0.0.1"));
        QTest::keyClicks(form.araedit, "filtre");
        // Focus is moved off the search box so the later check shows that triggering the item
        // returns focus to it.
        form.Button3->setFocus();
        form.websitesi1->trigger();
        QCOMPARE(ui.OpenedUrls(), QList<QUrl>{QUrl(FServer->WebUrl())});
        QVERIFY(form.araedit->hasFocus());
        // The typed "filtre" was upper-cased, and on returning focus the whole text is selected.
        QCOMPARE(form.araedit->selectedText(), QString("FILTRE"));
        QTRY_VERIFY(form.LoadsFinished());
    }

    // ---- the program from its entry on (last: it applies the look to the whole application)

    void loginThenMainWindowInTheLoop()
    {
        // Read before the run so the final check counts only the fetches the entry makes: exactly
        // one.
        const int fetches = FServer->Calls("BuyukGetir").size();
        TRecordingUi ui;
        // The login window comes up before the main window's pages are built; they are built
        // while it waits for the user.
        TLoginShownWatch watch;
        bool builtBeforeLogin = false;
        WhenShown<Tgirisform>([&builtBeforeLogin](Tgirisform *g) {
            auto *form = qobject_cast<TForm1 *>(g->parentWidget());
            // QTRY_VERIFY spins the event loop until the parent window's page control exists, so
            // the pages are built while the login window waits.
            QTRY_VERIFY(form && form->sPageControl1);
            builtBeforeLogin = true;
            // The fields are cleared so only the typed lower-case text is submitted; it still logs
            // in as BAYI, as the header check later shows.
            g->adi->clear();
            g->sifre->clear();
            QTest::keyClicks(g->adi, "bayi");
            QTest::keyClick(g->adi, Qt::Key_Return);
            QTest::keyClicks(g->sifre, "bayi1");
            QTest::keyClick(g->sifre, Qt::Key_Return);
        });
        // Once the loop runs: what the user sees; the loop ends when the start-up loads are done.
        bool seen = false, maximized = false, mainWindow = false, searchBoxFocused = false;
        QString title, user;
        QStringList tabs;
        // Runs when the main window is shown inside the loop; it records what the user sees then
        // and starts a poll that ends the loop.
        WhenShown<TForm1>([&](TForm1 *form) {
            seen = true;
            maximized = form->isMaximized();
            mainWindow = MainWindow() == form;
            title = form->windowTitle();
            for (int i = 0; i < form->sPageControl1->count(); ++i)
                if (form->sPageControl1->isTabVisible(i))
                    tabs << form->sPageControl1->tabText(i);
            // Parented to the form so the timer is destroyed with the window.
            auto *poll = new QTimer(form);
            connect(poll, &QTimer::timeout, form, [form, &user, &searchBoxFocused] {
                // The poll waits until the loads are done and the window is active before reading
                // the header and the focus.
                if (!form->LoadsFinished() || !form->isActiveWindow())
                    return;
                user = form->kullanicilbl->text();
                searchBoxFocused = QApplication::focusWidget() == form->araedit;
                // Exit code 7 tells this poll's ending apart from the give-up timer's 99 and the 0
                // of a cancelled login.
                QCoreApplication::exit(7);
            });
            poll->start(20);
        });
        QTimer giveUp;  // a loop that does not end fails the test instead of hanging it
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        giveUp.start(30000);
        // RunApplication returns the loop's exit code, so 7 means the poll ended it.
        QCOMPARE(RunApplication(*qApp), 7);
        QCOMPARE(watch.LoginShows, 1);
        // With one login show, zero here shows that login window appeared before the page control
        // existed.
        QCOMPARE(watch.PagesAtLoginShow, 0);
        QVERIFY(builtBeforeLogin);
        QVERIFY(seen);
        QVERIFY(maximized);
        QCOMPARE(tabs.size(), 8);
        QVERIFY(tabs.contains("Stok Listesi") && tabs.contains("Bakiyeler"));
        QVERIFY(searchBoxFocused);
        QVERIFY(mainWindow);
        QCOMPARE(title, QString("Tolvar Otomotiv B2B Programı"));
        QCOMPARE(user, QString("BAYI"));
        // The style sheet is applied to the whole application by the entry path, which is why the
        // entry tests come last.
        QVERIFY(qApp->styleSheet().contains("lineedit-password-character"));  // "Selvora" applied
        QVERIFY(ui.Messages().isEmpty());
        QVERIFY(ui.ExitCodes().isEmpty());
        QCOMPARE(FServer->Calls("BuyukGetir").size(), fetches + 1);
    }

    void cancelledLoginNeverRunsTheLoop()
    {
        TRecordingUi ui;
        WhenShown<Tgirisform>([](Tgirisform *g) { QTest::mouseClick(g->Button2, Qt::LeftButton); });
        // With the login cancelled, RunApplication returns 0 and the recording UI also records
        // exit code 0.
        QCOMPARE(RunApplication(*qApp), 0);  // without entering the loop
        QCOMPARE(ui.ExitCodes(), QList<int>{0});
    }

    // Every tab is 120 x 45 whatever its caption and count, drawn in the window's bold font also
    // where the platform names a font of its own for tab controls (as on X11). The basket tab's
    // buttons are of one size, "Gönder" included. (Last: the platform's font stays set.)
    void tabsAndButtons()
    {
        // Sets fonts for the tab classes by class name, as a platform may; the tab bar must still
        // use the window's bold font.
        QApplication::setFont(QFont("Sans Serif", 9), "QTabWidget");
        QApplication::setFont(QFont("Sans Serif", 9), "QTabBar");
        TForm1 form;
        // A caption with an added prefix must still give the fixed 120 x 45 tab.
        form.sPageControl1->setTabText(1, "5=Sepet");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Only the first eight tabs are checked; the ninth is hidden.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(form.sPageControl1->tabBar()->tabRect(i).size(), QSize(120, 45));
        // The failure message prints both font descriptions so a mismatch shows which attribute
        // differs.
        QVERIFY2(form.sPageControl1->tabBar()->font() == form.font(),
                 qPrintable(form.sPageControl1->tabBar()->font().toString() + " / " + form.font().toString()));
        QVERIFY(form.font().bold());
        // Button4's size is the reference the other three basket buttons must match.
        for (QPushButton *b : {form.ssepet->Button1, form.ssepet->Button2, form.ssepet->Button5})
            QCOMPARE(b->size(), form.ssepet->Button4->size());
    }

private:
    // QTemporaryDir creates its directory on construction and removes it on destruction;
    // initTestCase checks that creation worked.
    QTemporaryDir FHome;
    // Started once in initTestCase and shared by all tests, so its call counts grow across tests,
    // which is why the entry test reads the count before it runs.
    std::unique_ptr<StandinServer> FServer;
};

// QTEST_MAIN supplies main and creates the QApplication that the windows and RunApplication use.
QTEST_MAIN(TestUnit1)
#include "test_unit1.moc"
