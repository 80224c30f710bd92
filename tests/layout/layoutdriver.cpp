// tolvar-layout: opens every window and dialog of the client the way a user reaches it, on a real X
// server with a window manager, and checks each with TLayoutChecker. Run by run-layout-test, which
// starts Xvfb and openbox at one screen size and the stand-in server's executable is named by
// TOLVAR_STANDIN_BIN. Exit code 0 when nothing but expected failures was found.
//
//   tolvar-layout [--screenshots DIR]
#include "layoutcheck.h"

#include "TickerMarquee.h"
#include "basket/addtobasket.h"
#include "basket/basket.h"
#include "basket/baskettab.h"
#include "basket/onaysip.h"
#include "basket/stokayarinti.h"
#include "common/selvora.h"
#include "currencyedit.h"
#include "customer/bakiyedegistir.h"
#include "customer/bakiyesiparisler.h"
#include "customer/fiyatdegistir.h"
#include "customer/seccari.h"
#include "customer/tarihsec.h"
#include "forms/kullanicikayitu.h"
#include "forms/mailformu.h"
#include "forms/raporformu.h"
#include "gridview.h"
#include "history/ayrinti_faturau.h"
#include "history/ayrinti_siparisu.h"
#include "history/ayrinti_tahsilatu.h"
#include "history/hareket_stoku.h"
#include "history/historytab.h"
#include "history/tumsiparisler.h"
#include "login/dosyaindir.h"
#include "login/formistekyeni.h"
#include "login/girisformu.h"
#include "main/Unit1.h"
#include "main/acilisreklamu.h"
#include "main/announcementtab.h"
#include "main/mainbanners.h"
#include "messagedialog.h"
#include "recordingui.h"
#include "standinprocess.h"
#include "stock/promotiontab.h"
#include "stock/stocktab.h"
#include "tabbadgestyle.h"
#include "testsupport.h"
#include "uiservices.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <cstdio>
#include <functional>

namespace {

// The one checker of the run, set by main before any window is expected; every Expect callback and
// helper reports through this pointer, so none of them may run before main assigns it.
TLayoutChecker *gCheck = nullptr;
// Expect skips any top-level window of the wanted class that is listed here, so a window already
// checked and still visible is not taken a second time. An entry turns null when its window is
// destroyed and then matches no live window. Main clears the list after each user.
QList<QPointer<QWidget>> gHandled;   // windows already checked
// Raised by Expect as soon as it starts watching and lowered once that window has been checked and
// closed, or once the wait for it timed out. Callers wait for it to fall back to zero, or to an
// earlier value, to know the windows they triggered have come and gone.
int gPending = 0;                    // windows the driver waits for

// Polls cond every 20 ms and processes events in between, so the program under test keeps running
// while the driver waits. Returns true as soon as cond holds and false once ms have passed. cond
// is tested before the deadline, so a condition that already holds returns true even when ms is 0.
bool WaitFor(const std::function<bool()> &cond, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        // qWait processes events; a plain sleep would hold back the timers and the window
        // manager's answers that cond waits for.
        QTest::qWait(20);
    }
    return true;
}

// Waits until the window manager has mapped and placed w: exposed, framed (every window of the
// program has a frame; a busy machine may take seconds to frame it) and no longer moving.
void Settle(QWidget *w)
{
    // Neither wait's result is used: after a timeout Settle goes on, and the checks then report
    // what they see. Once this wait succeeds, the window handle exists for the frame test below.
    WaitFor([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }, 10000);
    // The frame margins are null until the window manager has put the window into its frame.
    WaitFor([w] { return !w->windowHandle()->frameMargins().isNull(); }, 10000);
    // Further waits until the frame geometry stops changing, for at most 5 s.
    QDeadlineTimer deadline(5000);
    QRect last;
    int stable = 0;
    while (!deadline.hasExpired() && stable < 8) {
        const QRect f = w->windowHandle()->frameGeometry();
        // stable counts consecutive equal samples taken 25 ms apart; 8 of them means about 200 ms
        // without a move or a resize. last starts as a null rectangle, so the first sample only
        // counts if the frame itself is null.
        stable = f == last ? stable + 1 : 0;
        last = f;
        QTest::qWait(25);
    }
    QTest::qWait(60);   // let it paint
}

// The X window name that the window manager shows in the title bar.
QString XWindowName(QWidget *w)
{
    // Runs xdotool with the native window id and waits up to 5 s. The result is the trimmed
    // standard output, which is empty when the tool fails or prints nothing.
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(w->winId())});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The decorations a window asks the window manager for (_MOTIF_WM_HINTS; 1 all, 8 title bar);
// all of them when it asks for nothing in particular.
uint MotifDecorations(QWidget *w)
{
    // Asks xprop for the window's Motif hints; its output lists flags, functions, decorations and
    // further fields after an '='.
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_MOTIF_WM_HINTS")});
    p.waitForFinished(5000);
    // Takes what follows the '=' and splits it at the commas. Base 0 in toUInt accepts xprop's
    // hexadecimal "0x…" numbers.
    const QStringList v = QString::fromUtf8(p.readAllStandardOutput()).section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    // Field 0 is the flags word, and its bit 2 says the decorations field is set. Without the
    // property there is no '=', fewer than three fields are found, and 1 (all decorations) is
    // returned. For "= 0x2, 0x0, 0x8, 0x0, 0x0" the flags have bit 2 set, so the function returns
    // 8.
    if (v.size() < 3 || !(v[0].trimmed().toUInt(nullptr, 0) & 2))
        return 1;
    return v[2].trimmed().toUInt(nullptr, 0);
}

// Clicks the close button of the title bar (openbox puts it at the right end of the title).
void ClickTitleBarClose(QWidget *w)
{
    // The point is worked out in screen coordinates from the frame. It lies max(8, half the title
    // height) pixels left of the frame's right edge and halfway down the title. Example: a frame
    // whose right edge is 1299 and top is 100, with a 24-pixel title, gives (1287, 112).
    const QRect frame = w->windowHandle()->frameGeometry();
    const int titleHeight = w->windowHandle()->frameMargins().top();
    const QPoint p(frame.right() - std::max(8, titleHeight / 2), frame.top() + titleHeight / 2);
    // xdotool moves the real pointer and clicks. The window manager therefore handles the click as
    // a user's, unlike an event Qt sends directly to a widget.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()),
                                                  QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// When a visible window of class T (and matching) shows: waits for the window manager, checks it,
// then runs act, which must close it. Call before the action that opens the window.
template <class T>
void Expect(TWindowSpec spec, std::function<void(T *)> act, int timeoutMs = 20000,
            std::function<void(T *, TWindowSpec &)> prepare = {})
{
    // Counted at once, so a caller waiting on gPending already waits for this window before the
    // action that opens it has even run.
    ++gPending;
    // A parentless timer polls for the window instead of blocking here. The caller can then go on
    // to the action that opens the window, and the timer still fires inside that window's own
    // event loop. The timer deletes itself with deleteLater once it has found the window or given
    // up.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // The deadline starts when Expect is called, not when the opening action runs.
    const QDeadlineTimer deadline(timeoutMs);
    // mutable lets the callback fill in spec.Anchor on its own copy of the spec.
    QObject::connect(timer, &QTimer::timeout, [timer, spec, act, deadline, prepare]() mutable {
        T *found = nullptr;
        // Every visible top-level of class T that is not yet in gHandled is a candidate; when
        // there are several, the last one in the list wins.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *t = qobject_cast<T *>(w);
            if (!t || !t->isVisible())
                continue;
            bool seen = false;
            for (const QPointer<QWidget> &h : gHandled)
                seen = seen || h == w;
            if (!seen)
                found = t;
        }
        // Until the deadline the callback just returns and runs again 20 ms later. After it, the
        // wait is given up: the timer goes, the count drops and an "open" finding is logged.
        if (!found) {
            if (deadline.hasExpired()) {
                timer->stop();
                timer->deleteLater();
                --gPending;
                gCheck->Fail(spec.Name, QStringLiteral("open"), QStringLiteral("the window did not open"));
            }
            return;
        }
        // The timer stops before anything else. Settle, the check and act all spin the event loop,
        // and a running timer would enter this callback again while it is still working.
        timer->stop();
        timer->deleteLater();
        // Recorded before Settle spins the loop, so another Expect for the same class that fires
        // meanwhile cannot take this window too.
        gHandled << QPointer<QWidget>(found);
        Settle(found);
        // Owner placement without an explicit anchor is measured against the window of the
        // dialog's parent widget. A dialog without a parent keeps a null anchor.
        if (spec.Placement == TPlacement::Owner && !spec.Anchor && found->parentWidget())
            spec.Anchor = found->parentWidget()->window();
        if (spec.Placement == TPlacement::MainWindow && !spec.Anchor)
            spec.Anchor = MainWindow();
        // prepare sees the opened window and can fill spec with pointers to its controls, which do
        // not exist before it opens.
        if (prepare)
            prepare(found, spec);
        gCheck->Check(found, spec);
        // act may close and delete the window; the QPointer turns null then, so it is never used
        // after deletion.
        QPointer<T> guard(found);
        act(found);
        // After act, the window has 10 s to be deleted or hidden. If it is neither, a "close"
        // finding is logged and the window is closed here so that the run can go on.
        if (guard && !WaitFor([guard] { return !guard || !guard->isVisible(); }, 10000)) {
            gCheck->Fail(spec.Name, QStringLiteral("close"), QStringLiteral("the window did not close"));
            guard->close();
        }
        // Lowered only after act has finished. A caller waiting for zero therefore also waits for
        // windows that act opened and handled in turn.
        --gPending;
    });
    timer->start();
}

// A message dialog: checked, then answered with the button of that caption.
void ExpectMessage(const QString &name, const QString &answer)
{
    // Centred on the main window; before there is one (at the login) on the screen.
    const TPlacement on = MainWindow() && MainWindow()->isVisible() ? TPlacement::MainWindow : TPlacement::Screen;
    // The spec gives a name and a placement, no anchor and no named controls, so only the generic
    // checks apply to message dialogs.
    Expect<TMessageDialog>({name, on, {}, {}}, [answer](TMessageDialog *d) {
        // Buttons are matched by caption with the mnemonic ampersand removed, so "&Tamam" matches
        // the answer "Tamam". The first match is clicked.
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text().remove(u'&') == answer) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        // When no caption matches, the finding is logged under "message" and the dialog is
        // rejected, so the flow that opened it does not hang.
        gCheck->Fail(QStringLiteral("message"), QStringLiteral("answer"), QStringLiteral("no button ") + answer);
        d->reject();
    });
}

// Clears the edit and then types the text key by key, so the edit receives the same key events a
// user would send.
void Type(QLineEdit *e, const QString &text)
{
    e->clear();
    QTest::keyClicks(e, text);
}

// Registers the expectation for the login window; the login itself runs when the caller calls
// FormCreate. With check set, the window is named "login" and gets a wrong-password round first.
// Otherwise it is named "login-" plus the lower-cased user, e.g. "login-bayi".
void LogIn(const QString &name, const QString &password, bool check)
{
    // The spec asks for screen centring, eight named controls and a tool-window border (Tool is
    // true).
    Expect<Tgirisform>({check ? QStringLiteral("login") : QStringLiteral("login-") + name.toLower(), TPlacement::Screen, {},
                        {QStringLiteral("adi"), QStringLiteral("sifre"), QStringLiteral("benihatirla"),
                         QStringLiteral("Button1"), QStringLiteral("Button2"), QStringLiteral("Label1"),
                         QStringLiteral("Label2"), QStringLiteral("RxLabel1")}, true},
                       [name, password, check](Tgirisform *g) {
                           if (check) {
                               // A wrong password first: the warning over the login window.
                               const int before = gPending;
                               ExpectMessage(QStringLiteral("message-warning"), QStringLiteral("Tamam"));
                               Type(g->adi, name);
                               Type(g->sifre, QStringLiteral("YANLIS"));
                               QTest::keyClick(g->sifre, Qt::Key_Return);
                               // The warning's expectation must finish first: it is answered
                               // inside the login window's event loop, and only then is the count
                               // back to before.
                               WaitFor([before] { return gPending == before; }, 20000);
                               // Waits up to 5 s until Button1 is enabled before the correct
                               // password is typed.
                               WaitFor([g] { return g->Button1->isEnabled(); }, 5000);
                           }
                           // The correct credentials are submitted with Return. The login window
                           // then has to close, and the close wait of its Expect sees that.
                           Type(g->adi, name);
                           Type(g->sifre, password);
                           QTest::keyClick(g->sifre, Qt::Key_Return);
                       },
                       30000);
}

// Shows a tab of the main window and waits for its load.
void ShowTab(TForm1 &f, QWidget *page, const std::function<bool()> &loading)
{
    // The 50 ms after switching let a load that the switch starts get under way; polling loading()
    // straight away could see false before the load has begun.
    f.sPageControl1->setCurrentWidget(page);
    QTest::qWait(50);
    // Capturing by reference is sound here because WaitFor returns before ShowTab does.
    WaitFor([&] { return !loading(); }, 20000);
    // Gives the loaded page time to paint before it is checked.
    QTest::qWait(150);
}

// The main window: its regions from top to bottom are always there.
void CheckMain(TForm1 &f, const QString &name, const QStringList &named = {})
{
    // The caller's named controls come first; the fixed regions listed below are added to them for
    // every main-window check.
    TWindowSpec spec{name, TPlacement::Maximized, {}, named};
    spec.Named << QStringLiteral("Panel1") << QStringLiteral("Image1") << QStringLiteral("GridPanel1")
               << QStringLiteral("Button3") << QStringLiteral("Panel2") << QStringLiteral("araedit")
               << QStringLiteral("SpeedButton2") << QStringLiteral("SpeedButton1") << QStringLiteral("sPageControl1")
               << QStringLiteral("Panel3") << QStringLiteral("Panel5");
    // These controls are reached through members rather than object names; kayanyazi sits under
    // the form's Banners.
    spec.Widgets = {{"kullanicilbl", f.kullanicilbl}, {"cariadilbl", f.cariadilbl}, {"saticilbl", f.saticilbl},
                    {"kayanyazi", f.Banners->kayanyazi}};
    // Only customer types 1 and 2 get musteritus in their list of controls that must be visible.
    if (f.CustomerType() == 1 || f.CustomerType() == 2)
        spec.Named << QStringLiteral("musteritus");
    // Checked directly rather than through Expect, because the main window is already open,
    // settled and not closed by the check.
    gCheck->Check(&f, spec);
}

// The main window of a user, after the login (and for a representative the customer choice).
std::unique_ptr<TForm1> OpenMain(const QString &user, const QString &password, bool representative,
                                 bool adverts, const QString &tag)
{
    // The form is created before the login is expected, and its FormCreate later drives the login
    // and the windows expected below.
    auto form = std::make_unique<TForm1>();
    // Only the dealer run, whose check lands on the name "login", gets the wrong-password round.
    LogIn(user, password, tag == QLatin1String("dealer"));
    // A representative chooses a customer after the login; this chooser window is expected next.
    if (representative)
        Expect<Tseccari>({QStringLiteral("customer-chooser-") + tag, TPlacement::Free, {},
                          {QStringLiteral("NEdit1"), QStringLiteral("sBitBtn2"), QStringLiteral("sepettus"),
                           QStringLiteral("alinditus"), QStringLiteral("onaylanditus"), QStringLiteral("goruldutus"),
                           QStringLiteral("parcalihazirlandi"), QStringLiteral("hazirlanditus"),
                           QStringLiteral("sevktus"), QStringLiteral("cxGrid1"),
                           QStringLiteral("Button1"), QStringLiteral("Button2")}},
                         [tag](Tseccari *w) {
                             // sBitBtn2 is clicked and given 200 ms before anything else is done
                             // in the chooser.
                             QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);
                             QTest::qWait(200);
                             if (tag == QLatin1String("manager")) {
                                 // The chooser's own windows: the balances with both change dialogs,
                                 // and the date chooser of an account report.
                                 w->cxGrid1DBTableView1->SetFocusedRecord(0);
                                 // Registered before w->B1 triggers it. The balances window's own
                                 // Expects run inside its modal loop and must each be registered
                                 // before the action that opens them.
                                 Expect<Tbakiyesiparisler>(
                                     {QStringLiteral("balances-of-customer"), TPlacement::Maximized, {},
                                      {QStringLiteral("Button1"), QStringLiteral("Button2")}},
                                     [](Tbakiyesiparisler *b) {
                                         // The first row is focused so that the change actions
                                         // have a record to act on.
                                         b->cxGridDBTableView1->SetFocusedRecord(0);
                                         // The confirmation message comes before the balance
                                         // change dialog, so both are expected before B2 is
                                         // triggered.
                                         ExpectMessage(QStringLiteral("message-confirm"), QStringLiteral("Evet"));
                                         Expect<Tbakiyedegistir>({QStringLiteral("balance-change"), TPlacement::Owner, {},
                                                                  {QStringLiteral("adet"), QStringLiteral("Button1"),
                                                                   QStringLiteral("Button2")}, true},
                                                                 [](Tbakiyedegistir *d) { d->Button2->click(); });
                                         b->B2->trigger();
                                         // A tool window that the user may size: Tool is true,
                                         // Widgets empty and Sizeable true.
                                         Expect<Tfiyatdegistir>({QStringLiteral("price-change"), TPlacement::Owner, {},
                                                                 {QStringLiteral("Button1"), QStringLiteral("Button2")}, true, {}, true},
                                                                [](Tfiyatdegistir *d) { d->Button2->click(); });
                                         b->F1->trigger();
                                         ExpectMessage(QStringLiteral("message-question"), QStringLiteral("Hayır"));
                                         b->B1->trigger();   // the delete question, answered No
                                         // Button1 closes the balances window, which lets its own
                                         // close wait succeed.
                                         b->Button1->click();
                                     });
                                 // Opens the balances window; the chooser's callback blocks here
                                 // until that window and its nested windows are done.
                                 w->B1->trigger();
                                 Expect<Ttarihsec>({QStringLiteral("date-chooser"), TPlacement::Owner, {},
                                                    {QStringLiteral("DateTimePicker1"), QStringLiteral("DateTimePicker2"),
                                                     QStringLiteral("Button1")}, true},
                                                   [](Ttarihsec *d) { d->close(); });
                                 // Opens the date chooser, which is closed without choosing.
                                 w->CariAlSatTablosuSatcl1->trigger();
                             }
                             // Moves the data set to customer 1001 and focuses that row in the
                             // grid, so Button1 confirms that customer and closes the chooser.
                             w->CARILER()->Locate(u"CARINO", 1001);
                             w->cxGrid1DBTableView1->SetFocusedRecord(w->CARILER()->CurrentRow());
                             QTest::mouseClick(w->Button1, Qt::LeftButton);
                         },
                         30000);
    if (adverts)
        Expect<Tacilisreklam>({QStringLiteral("opening-adverts-") + tag, TPlacement::MainWindow, {},
                               {QStringLiteral("Label1"), QStringLiteral("cxImage1"), QStringLiteral("Button1"),
                                QStringLiteral("Button2"), QStringLiteral("Label2"), QStringLiteral("Button1xxx")}},
                              [](Tacilisreklam *a) {
                                  // A sizeable window with a title bar without caption text whose close
                                  // button answers Cancel.
                                  if (a->windowFlags() & Qt::FramelessWindowHint || a->windowHandle()->frameMargins().top() < 10)
                                      gCheck->Fail(QStringLiteral("opening-adverts"), QStringLiteral("frame"),
                                                   QStringLiteral("no title bar"));
                                  // Bit 1 asks for all decorations and bit 8 for the title bar; a
                                  // value with neither, such as 0, means the window asks for no
                                  // title bar.
                                  if (!(MotifDecorations(a) & (1 | 8)))
                                      gCheck->Fail(QStringLiteral("opening-adverts"), QStringLiteral("frame"),
                                                   QStringLiteral("the window asks for no title bar"));
                                  // Equal minimum and maximum sizes mean the window cannot be
                                  // sized.
                                  if (a->minimumSize() == a->maximumSize())
                                      gCheck->Fail(QStringLiteral("opening-adverts"), QStringLiteral("frame"),
                                                   QStringLiteral("not sizeable"));
                                  // The title bar must show no caption, so any non-empty X window
                                  // name is a finding.
                                  if (const QString t = XWindowName(a); !t.isEmpty())
                                      gCheck->Fail(QStringLiteral("opening-adverts"), QStringLiteral("frame"),
                                                   QStringLiteral("the title bar reads \"%1\"").arg(t));
                                  // result stays -1 unless the dialog emits finished; the
                                  // connection stores the code it reports.
                                  int result = -1;
                                  QObject::connect(a, &QDialog::finished, [&result](int r) { result = r; });
                                  QPointer<Tacilisreklam> guard(a);
                                  ClickTitleBarClose(a);
                                  // If the window closes within 3 s, the recorded result must be
                                  // QDialog::Rejected; any other code, or -1, is reported.
                                  if (!WaitFor([guard] { return !guard || !guard->isVisible(); }, 3000))
                                      gCheck->Fail(QStringLiteral("opening-adverts"), QStringLiteral("frame"),
                                                   QStringLiteral("the title bar's close button does not close it"));
                                  else if (result != QDialog::Rejected)
                                      gCheck->Fail(QStringLiteral("opening-adverts"), QStringLiteral("frame"),
                                                   QStringLiteral("closing answers %1, not Cancel").arg(result));
                              },
                              40000);
    // FormCreate runs the login and the windows expected above while it runs. When it returns
    // false, nothing else is done for this user.
    if (!form->FormCreate()) {
        gCheck->Fail(tag, QStringLiteral("login"), QStringLiteral("the login did not go through"));
        return nullptr;
    }
    // From here MainWindow() returns this form, so message dialogs and MainWindow placements are
    // measured against it.
    SetMainWindow(form.get());
    form->showMaximized();
    Settle(form.get());
    // Waits up to 40 s for the form's loads and for every pending expectation; either may still be
    // running when the wait ends.
    WaitFor([&] { return form->LoadsFinished() && gPending == 0; }, 40000);
    // A progress line stating whether the loads finished and the form's _acilisadet count.
    std::printf("%s: loads %s, %d adverts\n", qPrintable(tag), form->LoadsFinished() ? "done" : "running",
                form->_acilisadet);
    // Settled again after the loads, so that the checks which follow see a stable frame.
    Settle(form.get());
    return form;
}

// Searches "FREN" as a user types it and checks the main window with the stock list it shows.
void SearchAndCheckStockList(TForm1 &f, const QString &prefix)
{
    // The search is typed key by key and started with Return; the wait ends when the stock list's
    // search is no longer running.
    Type(f.araedit, QStringLiteral("FREN"));
    QTest::keyClick(f.araedit, Qt::Key_Return);
    WaitFor([&] { return !f.sstoklistesi->StockSearchRunning(); }, 20000);
    // 300 ms more let the list paint before the main window is checked with it.
    QTest::qWait(300);
    CheckMain(f, prefix + QStringLiteral("stock-list"));
}

// Every tab and the windows opened from them.
void WalkMain(TForm1 &f, const QString &tag, bool representative)
{
    // The prefix of every main-window name of this user, e.g. "main-dealer-".
    const QString p = QStringLiteral("main-") + tag + u'-';
    // Stock list after a search, its add-to-basket dialog and the two history windows.
    SearchAndCheckStockList(f, p);
    // The dearest stock of the list: the add-to-basket dialog's largest totals.
    int dearest = 0;
    // Finds the row with the highest KDVDAHIL value. SetRecNo counts from 1 while r counts from 0,
    // so r + 1 is passed. For values 10, 40 and 25, dearest becomes row 1. Without a data set or
    // rows it stays 0.
    if (f.sstoklistesi->stok) {
        double most = -1;
        for (int r = 0; r < f.sstoklistesi->stok->RecordCount(); ++r) {
            f.sstoklistesi->stok->SetRecNo(r + 1);
            if (const double v = f.sstoklistesi->stok->FieldByName(u"KDVDAHIL").AsFloat(); v > most) {
                most = v;
                dearest = r;
            }
        }
    }
    // S2 opens the add-to-basket dialog for the focused row.
    f.sstoklistesi->cxGrid1DBTableView1->SetFocusedRecord(dearest);
    Expect<Tstokayarinti>({QStringLiteral("add-to-basket-") + tag, TPlacement::Screen, {}, {}},
                          [tag](Tstokayarinti *d) {
                              // The largest totals of a representative's order: every amount still whole.
                              d->adet->setValue(150);
                              // Each check of the dialog runs as Embedded: only its controls are
                              // checked again, not its placement or border.
                              QTest::qWait(100);
                              gCheck->Check(d, {QStringLiteral("add-to-basket-150-") + tag, TPlacement::Embedded, {}, {}});
                              // The largest amounts the dialog can compute: the highest quantity, at the
                              // highest price a representative may type (else at the stock's own price).
                              const double price = d->birimfiyat->Value();
                              // The price is raised only when the field is editable; otherwise the
                              // largest totals use the stock's own price.
                              if (!d->birimfiyat->isReadOnly())
                                  d->birimfiyat->SetValue(Tstokayarinti::kMaxPrice);
                              d->adet->setValue(Tstokayarinti::kMaxQuantity);
                              // Recalculate is called directly so the totals follow the values
                              // just set before the dialog is checked.
                              d->Recalculate();
                              QTest::qWait(100);
                              gCheck->Check(d, {QStringLiteral("add-to-basket-largest-") + tag, TPlacement::Embedded, {}, {}});
                              // The line goes into the basket as 150 at the stock's own price.
                              d->birimfiyat->SetValue(price);
                              d->adet->setValue(150);
                              QTest::mouseClick(d->ParcaliTus1, Qt::LeftButton);
                          },
                          20000,
                          [](Tstokayarinti *d, TWindowSpec &spec) {
                              // The controls are known only once the dialog exists, so prepare
                              // adds them by pointer for the visibility check.
                              spec.Widgets = {{"adet", d->adet}, {"birimfiyat", d->birimfiyat},
                                              {"indtutar", d->indtutar}, {"kdvdahiltutar", d->kdvdahiltutar},
                                              {"geneltutar", d->geneltutar}, {"ParcaliTus1", d->ParcaliTus1},
                                              {"ParcaliTus2", d->ParcaliTus2}};
                          });
    // Opens the dialog; the wait below lets it finish before the next expectations are registered.
    f.sstoklistesi->S2->trigger();
    WaitFor([] { return gPending == 0; }, 20000);
    // Both history windows are for the first row of the list. Each expectation is registered just
    // before the action that opens it.
    f.sstoklistesi->cxGrid1DBTableView1->SetFocusedRecord(0);
    Expect<Ttumsiparisler>({QStringLiteral("order-lines-of-stock-") + tag, TPlacement::Free, {},
                            {QStringLiteral("Button1"), QStringLiteral("Button2")}},
                           [](Ttumsiparisler *d) { d->Button1->click(); });
    f.sstoklistesi->Siparisgoster1->trigger();
    Expect<Thareket_stok>({QStringLiteral("stock-movements-") + tag, TPlacement::Owner, {},
                           {QStringLiteral("Button1")}},
                          [](Thareket_stok *d) { d->Button1->click(); });
    f.sstoklistesi->Stokhareketleri1->trigger();

    // Basket and the order confirmation.
    ShowTab(f, f.ssepet, [&] { return f.ssepet->BasketLoading(); });
    // The basket check adds its four buttons to the fixed regions.
    CheckMain(f, p + QStringLiteral("basket"),
              {QStringLiteral("Button1"), QStringLiteral("Button2"), QStringLiteral("Button4"),
               QStringLiteral("Button5")});
    // Button4 is clicked and given 200 ms. Button1 then opens the order confirmation, which is
    // left through its Button2.
    f.ssepet->Button4->click();
    QTest::qWait(200);
    Expect<TONAYSIP>({QStringLiteral("order-confirmation-") + tag, TPlacement::Owner, {},
                      {QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Button1"),
                       QStringLiteral("Button2")}, true},
                     [](TONAYSIP *d) { d->Button2->click(); });
    f.ssepet->Button1->click();

    // Previous orders with the order detail and the order-line history of every stock.
    ShowTab(f, f.sonceki, [&] { return f.sonceki->Loading(); });
    // The first order is focused, so S1 opens its detail and T1 the order lines.
    CheckMain(f, p + QStringLiteral("previous-orders"));
    f.sonceki->cxGridDBTableView2->SetFocusedRecord(0);
    Expect<Tayrinti_siparis>({QStringLiteral("order-detail-") + tag, TPlacement::Owner, {}, {}},
                             [](Tayrinti_siparis *d) { d->close(); });
    f.sonceki->S1->trigger();
    Expect<Ttumsiparisler>({QStringLiteral("order-lines-all-") + tag, TPlacement::Free, {}, {}},
                           [](Ttumsiparisler *d) { d->Button1->click(); });
    f.sonceki->T1->trigger();
    if (representative) {
        // This window has only 8 s to appear instead of the default 20 s.
        Expect<Tbakiyesiparisler>({QStringLiteral("balances-of-orders-") + tag, TPlacement::Owner, {}, {}},
                                  [](Tbakiyesiparisler *d) { d->Button1->click(); }, 8000);
        f.sonceki->SipariBakiyeleriniz1->trigger();
    }

    // Statement with an invoice and a collection.
    ShowTab(f, f.sccariekstre, [&] { return f.sccariekstre->Loading(); });
    CheckMain(f, p + QStringLiteral("statement"));
    // When the statement has no data set, neither detail window is expected.
    if (f.sccariekstre->EKSTRE) {
        // Kind 2 opens the invoice detail and kind 1 the collection detail. For each kind the
        // first row classified as that kind is used.
        for (int kind : {2, 1}) {
            TClientDataSet &ds = *f.sccariekstre->EKSTRE;
            int row = -1;
            for (int r = 0; r < ds.RecordCount() && row < 0; ++r) {
                ds.SetRecNo(r + 1);
                if (TStatementTab::ClassifyStatementRow(ds.FieldByName(u"TURADI").AsString()) == kind)
                    row = r;
            }
            // A statement without a row of that kind opens no window, so nothing is expected for
            // it.
            if (row < 0)
                continue;
            f.sccariekstre->cxGridDBTableView4->SetFocusedRecord(row);
            if (kind == 2)
                Expect<Tayrinti_fatura>({QStringLiteral("invoice-detail-") + tag, TPlacement::Owner, {}, {}},
                                        [](Tayrinti_fatura *d) { d->close(); });
            else
                Expect<Tayrinti_tahsilat>({QStringLiteral("collection-detail-") + tag, TPlacement::Owner, {}, {}},
                                          [](Tayrinti_tahsilat *d) { d->close(); });
            // H1 opens the detail of the focused row; the matching expectation was registered just
            // before.
            f.sccariekstre->H1->trigger();
        }
    }

    // The campaign tab is visited only when it exists in the tab control and is visible.
    ShowTab(f, f.syeniler, [&] { return f.syeniler->Loading(); });
    CheckMain(f, p + QStringLiteral("new-stocks"));
    if (f.sPageControl1->indexOf(f.skampanyali) >= 0 && f.sPageControl1->isTabVisible(f.sPageControl1->indexOf(f.skampanyali))) {
        ShowTab(f, f.skampanyali, [&] { return f.skampanyali->Loading(); });
        CheckMain(f, p + QStringLiteral("campaign-stocks"));
    }
    ShowTab(f, f.sTabSheetduyuru, [&] { return f.sTabSheetduyuru->AnnouncementsLoading(); });
    CheckMain(f, p + QStringLiteral("announcements"));
    // The balances tab has no loading state to poll, so the fixed 500 ms wait below takes its
    // place.
    ShowTab(f, f.sbakiyeler, [] { return false; });
    QTest::qWait(500);
    CheckMain(f, p + QStringLiteral("balances"));

    // The general menu's windows.
    Expect<Tmailform>({QStringLiteral("mail-form-") + tag, TPlacement::MainWindow, {},
                       {QStringLiteral("baslik"), QStringLiteral("konu"), QStringLiteral("Button1"),
                        QStringLiteral("Button2")}},
                      [](Tmailform *d) { d->Button1->click(); });
    // Each menu action is triggered right after its window's expectation is registered.
    f.M1->trigger();
    Expect<Tkullanicikayit>({QStringLiteral("password-request-") + tag, TPlacement::MainWindow, {},
                             {QStringLiteral("Button1"), QStringLiteral("Button2")}},
                            [](Tkullanicikayit *d) { d->Button1->click(); });
    f.N4->trigger();
    // Reports are expected only for representatives.
    if (representative) {
        Expect<Traporform>({QStringLiteral("reports-") + tag, TPlacement::Free, {},
                            {QStringLiteral("tarih1"), QStringLiteral("tarih2"), QStringLiteral("Button1")}},
                           [tag](Traporform *d) {
                               // The start date is set a year back so that the report has rows to
                               // show.
                               d->tarih1->setDate(QDate::currentDate().addYears(-1));   // rows to show
                               d->Button1->click();
                               QTest::qWait(300);
                               gCheck->Check(d, {QStringLiteral("reports-received-orders-") + tag,
                                                 TPlacement::Embedded, {}, {}});
                               // The second page is checked after switching to it, as Embedded,
                               // because the window has not moved.
                               d->PageControl1->setCurrentWidget(d->tabstok);
                               QTest::qWait(300);
                               gCheck->Check(d, {QStringLiteral("reports-sold-stocks-") + tag,
                                                 TPlacement::Embedded, {}, {}});
                               d->close();
                           });
        f.R1->trigger();
    }
    // The close question, answered No.
    ExpectMessage(QStringLiteral("message-close-question-") + tag, QStringLiteral("Hayır"));
    // The close question is answered no, so the form stays open; main destroys it afterwards.
    f.close();
    // Lets every window of the walk come and go before main moves on to the next user.
    WaitFor([] { return gPending == 0; }, 20000);
}

// The main window's tabs of a customer type, after a search.
void TabsOnly(TForm1 &f, const QString &tag)
{
    // TabsOnly runs the same search and tab checks as WalkMain but opens no dialogs.
    const QString p = QStringLiteral("main-") + tag + u'-';
    SearchAndCheckStockList(f, p);
    ShowTab(f, f.ssepet, [&] { return f.ssepet->BasketLoading(); });
    CheckMain(f, p + QStringLiteral("basket"));
    ShowTab(f, f.syeniler, [&] { return f.syeniler->Loading(); });
    CheckMain(f, p + QStringLiteral("new-stocks"));
    if (f.sPageControl1->isTabVisible(f.sPageControl1->indexOf(f.skampanyali))) {
        ShowTab(f, f.skampanyali, [&] { return f.skampanyali->Loading(); });
        CheckMain(f, p + QStringLiteral("campaign-stocks"));
    }
    ShowTab(f, f.sbakiyeler, [] { return false; });
    QTest::qWait(500);
    CheckMain(f, p + QStringLiteral("balances"));
}

// The windows of the login's other roads: the update download and the request form.
void LoginRoads(StandinServer &server)
{
    {
        // Started with client version 6 and without adverts. The login then leads to the update
        // download.
        StandinServer old;
        if (!old.Start({QStringLiteral("--client-version"), QStringLiteral("6"), QStringLiteral("--no-adverts")})) {
            gCheck->Fail(QStringLiteral("update"), QStringLiteral("server"), old.LastError());
            return;
        }
        old.ExportClientEnvironment(QStringLiteral("DEMO-PC"));
        // A download host that accepts and never answers: the window stays as the user first sees it.
        QTcpServer silent;
        // Listens on a free local port but never reads or answers, so the download does not
        // progress while the window is checked.
        silent.listen(QHostAddress::LocalHost);
        // The update URL points at that silent port.
        qputenv("TOLVAR_UPDATE_URL",
                QStringLiteral("http://127.0.0.1:%1/exe/TolvarSetup.exe").arg(silent.serverPort()).toUtf8());
        // Form, server and listener live only in this block, so they are gone before the second
        // road begins.
        TForm1 form;
        LogIn(QStringLiteral("BAYI"), QStringLiteral("BAYI1"), false);
        // The download window is left by rejecting it directly.
        Expect<Tdosyaindir>({QStringLiteral("update-download"), TPlacement::Screen, {},
                             {QStringLiteral("sLabel1"), QStringLiteral("bilgi"), QStringLiteral("ProgressBar1")}, true},
                            [](Tdosyaindir *d) { d->done(QDialog::Rejected); });
        // FormCreate's result is not checked here; what counts is that the download window
        // appeared.
        form.FormCreate();
        WaitFor([] { return gPending == 0; }, 20000);
    }
    {
        // The main server is given the id "UNKNOWN-PC", and the login then leads to the request
        // form.
        server.ExportClientEnvironment(QStringLiteral("UNKNOWN-PC"));
        TForm1 form;
        LogIn(QStringLiteral("BAYI"), QStringLiteral("BAYI1"), false);
        Expect<Tformistekyeni>({QStringLiteral("request-web-form"), TPlacement::Screen, {},
                                {QStringLiteral("Panel1"), QStringLiteral("Button1")}},
                               [](Tformistekyeni *d) { d->Button1->click(); });
        form.FormCreate();
        WaitFor([] { return gPending == 0; }, 20000);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The request form holds the real browser in a build with it, as in the program.
    PrepareEmbeddedBrowser();
    QApplication app(argc, argv);
    QString shots;
    const QStringList args = app.arguments();
    // i > 0 skips the program name at index 0, and a value must follow the flag; without one no
    // screenshots are saved.
    if (const int i = args.indexOf(QStringLiteral("--screenshots")); i > 0 && i + 1 < args.size())
        shots = args[i + 1];
    testsupport::UseTurkishLocale();
    QString error;
    // Without the style no window is checked at all, and the run fails at once.
    if (!TrySetStyle(app, QStringLiteral("Selvora"), &error)) {
        std::printf("FAIL style: %s\n", qPrintable(error));
        return 1;
    }
    // The screen name in every finding is width x height, e.g. "1366x768".
    const QSize screen = app.primaryScreen()->size();
    TLayoutChecker checker(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), shots);
    gCheck = &checker;

    QTemporaryDir home;
    // The client gets a fresh, empty home folder of its own.
    testsupport::UseHomeFolder(home.path());

    // Messages show as the program shows them; only the exit, the opener and the launcher are held.
    TRecordingUi ui;
    SetMessageSink(nullptr);

    // A watchdog: a modal window nobody waits for is a finding, and is closed so the run goes on.
    QTimer watchdog;
    QPointer<QWidget> lastModal;
    QDeadlineTimer modalSince;
    // Every 500 ms the current modal window is compared with the last one seen. When it changes, a
    // 25 s deadline starts. When the same modal window is still active after it, that is a
    // finding, and the window is rejected or closed. Windows handled by Expect close well within
    // that time.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (m != lastModal) {
            lastModal = m;
            modalSince = QDeadlineTimer(25000);
        } else if (m && modalSince.hasExpired()) {
            checker.Fail(QString::fromLatin1(m->metaObject()->className()), QStringLiteral("modal"),
                         QStringLiteral("an unexpected modal window \"%1\" stayed open").arg(m->windowTitle()));
            if (auto *d = qobject_cast<QDialog *>(m))
                d->done(QDialog::Rejected);
            else
                m->close();
        }
    });
    watchdog.start(500);

    StandinServer server;
    // Without the server no user can log in, and the run fails before any window is checked.
    if (!server.Start({QStringLiteral("--with-adverts")})) {
        std::printf("FAIL stand-in: %s\n", qPrintable(server.LastError()));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    struct TUser {
        const char *Id, *Name, *Password, *Tag;
        // Walk selects WalkMain; otherwise only TabsOnly runs for that user.
        bool Representative, Walk;   // Walk: every window; else the main window's tabs only
    };
    // One user of each customer type: they differ in columns, tabs, menus and dialogs.
    const TUser users[] = {
        {"DEMO-PC", "BAYI", "BAYI1", "dealer", false, true},
        {"DEMO-PC-2", "YONETICI", "YONETICI2", "manager", true, true},
        {"DEMO-PC-1", "TEMSILCI", "TEMSILCI1", "representative", true, false},
        {"DEMO-PC-3", "KISITLI", "KISITLI3", "restricted", false, false},
        {"DEMO-PC-4", "SINIRLI", "SINIRLI4", "limited", false, false},
    };
    // Each user gets its own client id and a fresh main window. MainWindow() is cleared before the
    // form is destroyed, so it never returns a deleted form. gHandled is emptied for the next
    // user.
    for (const TUser &u : users) {
        server.ExportClientEnvironment(QString::fromLatin1(u.Id));
        std::unique_ptr<TForm1> form = OpenMain(QString::fromLatin1(u.Name), QString::fromLatin1(u.Password),
                                                u.Representative, true, QString::fromLatin1(u.Tag));
        if (form && u.Walk)
            WalkMain(*form, QString::fromLatin1(u.Tag), u.Representative);
        else if (form)
            TabsOnly(*form, QString::fromLatin1(u.Tag));
        SetMainWindow(nullptr);
        form.reset();
        gHandled.clear();
    }
    // The login's other roads come after all users, with the main server still running for the
    // request form.
    LoginRoads(server);
    server.Stop();

    // Expected failures that did not occur in this run are printed as XPASS lines; they do not
    // affect the exit code.
    for (const QString &e : checker.UnusedExpectations())
        std::printf("XPASS %s: expected failure did not occur: %s\n", qPrintable(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())), qPrintable(e));
    std::printf("%s: %d windows checked, %d failures, %.1f s\n",
                qPrintable(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())), checker.Checked(),
                checker.Failures(), clock.elapsed() / 1000.0);
    // stdout is flushed by hand because std::_Exit ends the process without flushing the C
    // streams.
    std::fflush(stdout);
    // The end is immediate, as the program's own: nothing is torn down behind the windows.
    std::_Exit(checker.Failures() == 0 ? 0 : 1);
}
