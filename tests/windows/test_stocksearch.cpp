// The stock tab of the main window against the stand-in server: the search box's folding and
// search keys, the tab caption after a search, a failed search, "Temizle", the drawn price column
// and the width rules of the main window's grids.
#include "baglantiu.h"
#include "clientdataset.h"
#include "common/busyanimation.h"
#include "gridview.h"
#include "gridview_p.h"
#include "mainformfixture.h"
#include "recordingui.h"
#include "standinprocess.h"
#include "tabbadgestyle.h"
#include "testsupport.h"
#include "utils.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QThreadPool>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

namespace {

// The tab is found by its page widget, not by a fixed index, so the caption is read wherever the
// stock tab sits. After a search it reads "N=Stok Listesi", for example "0=Stok Listesi" when
// nothing was found; before any search and after a failed one it is the bare "Stok Listesi".
QString StockCaption(const TForm1 &form)
{
    return form.sPageControl1->tabText(form.sPageControl1->indexOf(form.sstoklistesi));
}

// Types text as key presses that carry it, one character at a time (QTest::keyClicks cannot
// type ş, ğ, ı or İ).
void TypeKeys(QWidget *w, const QString &text)
{
    // Only press events are sent, with Qt::Key_unknown and the character as the event text, so the
    // box has to act on the event's text rather than its key code; the folding checks in
    // typedTurkishLettersAreFolded depend on that.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Paints record 0 of ds through the stock tab's own custom-draw handler onto a black 220 x 100
// image; position and selected pick the row background. The result is compared pixel for pixel
// with ExpectedPriceCell, so both images must have the same size and format.
QImage DrawPriceCell(const TForm1 &form, const TClientDataSet &ds, int position, bool selected, const TGridStyle &style)
{
    QImage image(220, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    TGridCellDraw cell;
    cell.Rect = QRect(0, 0, 220, 100);
    cell.Record = 0;
    cell.Position = position;
    cell.Selected = selected;
    cell.Font = style.Font;
    cell.DataSet = &ds;
    cell.Style = &style;
    // A false return means the handler did not draw the cell. The red fill then makes the image
    // differ from any expected picture, so the comparison fails instead of matching by chance.
    if (!form.sstoklistesi->cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(p, cell))
        image.fill(Qt::red);
    return image;
}

// Builds the reference picture: the background, then the text right-aligned, vertically centred
// and word-wrapped inside a rectangle inset 10 px on the left and right (x 10 to 210). The
// comparison is pixel-exact, so the font, pen and rectangle must be the ones the handler uses.
QImage ExpectedPriceCell(const QString &text, QColor background, QColor pen, const TGridStyle &style)
{
    QImage image(220, 100, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setFont(style.Font);
    p.setPen(pen);
    p.drawText(QRect(10, 0, 200, 100), Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, text);
    return image;
}

// Builds an open one-row dataset with the four Float price columns in a fixed order. The value
// array follows the same order, so SetDouble(r, c, v[c]) puts each price into its named column,
// for example liste into LISTEFIYAT1 at column 0.
std::shared_ptr<TClientDataSet> PriceRow(double liste, double kamp, double net, double kdvdahil)
{
    auto ds = std::make_shared<TClientDataSet>();
    for (const char *f : {"LISTEFIYAT1", "KAMPFIYAT", "NETFIYAT", "KDVDAHIL"})
        ds->AddColumn(QString::fromLatin1(f), TFieldType::Float);
    const int r = ds->AppendRow();
    const double v[] = {liste, kamp, net, kdvdahil};
    for (int c = 0; c < 4; ++c)
        ds->SetDouble(r, c, v[c]);
    ds->Open();
    return ds;
}

// Calls seen() before each paint of the widget.
class TPaintCounter : public QObject {
public:
    // Only installs itself as an event filter and does not own the widget. A counter scoped inside
    // a loop stops watching when it goes out of scope, because Qt removes a filter object from the
    // widget when that object is destroyed.
    TPaintCounter(QWidget *widget, std::function<void()> seen) : FSeen(std::move(seen))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            FSeen();
        // Returning false lets the paint go on as usual; the filter only observes.
        return false;
    }

private:
    std::function<void()> FSeen;
};

} // namespace

class TestStockSearch : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;
    StandinServer FServer;
    // Created before the form in initTestCase, so messages raised during login are already
    // recorded; cleanupTestCase destroys the form first.
    std::unique_ptr<TRecordingUi> FUi;
    std::unique_ptr<TTestForm1> FForm;

    // Sets the text directly and presses Return, then waits up to 20 s for the tab to report that
    // no search is running. It does not check what the search returned; callers do that.
    void Search(const QString &text)
    {
        FForm->araedit->setText(text);
        QTest::keyClick(FForm->araedit, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!FForm->sstoklistesi->StockSearchRunning(), 20000);
    }

    // The server answers the next searches only after ms milliseconds; the call log starts anew.
    void SlowSearches(int ms)
    {
        // Only the operation, kind and delay are set; the remaining fields keep their defaults.
        // The log is cleared after the fault is set, so Calls("Tolvar") counts only the searches
        // made from here on.
        StandinFault slow;
        slow.Operation = QStringLiteral("Tolvar");
        slow.FaultKind = StandinFault::Delay;
        slow.DelayMs = ms;
        FServer.SetFault(slow);
        FServer.ClearCallLog();
    }

    // The client environment is exported under the given PC name before the form is constructed.
    // Returns nullptr when the login fails, so callers can QVERIFY the result.
    static std::unique_ptr<TTestForm1> LoggedIn(StandinServer &server, const char *pc, const char *name,
                                                const char *password)
    {
        server.ExportClientEnvironment(QString::fromLatin1(pc));
        auto form = std::make_unique<TTestForm1>();
        if (!LogIn(*form, QString::fromLatin1(name), QString::fromLatin1(password)))
            return nullptr;
        form->resize(1300, 800);
        form->show();
        return form;
    }

private slots:
    // The Turkish locale comes first because the expected figures use its format, for example
    // "1.234,50". The recorder is created before the login so nothing raised during it is lost.
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        testsupport::UseHomeFolder(FHome.path());
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FUi = std::make_unique<TRecordingUi>();
        FForm = LoggedIn(FServer, "DEMO-PC", "BAYI", "BAYI1");
        QVERIFY(FForm);
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    }
    void init()
    {
        FServer.ClearFaultsAndCallLog();
        FUi->ClearMessages();
    }
    void cleanupTestCase()
    {
        // The form goes before the recorder it may still report to, and the server stops last.
        FForm.reset();
        FUi.reset();
        QVERIFY(FServer.Stop());
    }

    // Typed letters are folded to plain upper-case ASCII, one output letter for each key:
    // "şğüöçıİŞĞÜÖÇi" (13 keys) becomes "SGUOCIISGUOCI". Text inserted without keys is only
    // upper-cased, so "şı" becomes "ŞI".
    void typedTurkishLettersAreFolded()
    {
        QLineEdit *box = FForm->araedit;
        box->clear();
        box->setFocus();
        TypeKeys(box, QStringLiteral("şğüöçıİŞĞÜÖÇi"));
        QCOMPARE(box->text(), QStringLiteral("SGUOCIISGUOCI"));
        // Pasted or set text is only upper-cased.
        box->clear();
        box->insert(QStringLiteral("şı"));
        QCOMPARE(box->text(), QStringLiteral("ŞI"));
        box->clear();
    }

    void enterSearchesAndCountsTheRows()
    {
        // The search starts from the basket tab so the test can check that Return switches to the
        // stock tab.
        FForm->sPageControl1->setCurrentWidget(FForm->ssepet);
        FForm->araedit->clear();
        TypeKeys(FForm->araedit, QStringLiteral("triğer"));
        QCOMPARE(FForm->araedit->text(), QStringLiteral("TRIGER"));
        QTest::keyClick(FForm->araedit, Qt::Key_Return);
        // Checked right after Return, before the search has ended: the tab switch happens at once.
        QCOMPARE(FForm->sPageControl1->currentWidget(), FForm->sstoklistesi);
        QTRY_VERIFY_WITH_TIMEOUT(!FForm->sstoklistesi->StockSearchRunning(), 20000);
        QVERIFY(FForm->sstoklistesi->stok);
        const int rows = FForm->sstoklistesi->stok->RecordCount();
        QVERIFY(rows > 0);
        QCOMPARE(StockCaption(*FForm), QStringLiteral("%1=Stok Listesi").arg(rows));
        QCOMPARE(FForm->sstoklistesi->cxGrid1DBTableView1->ShownRecordCount(), rows);
        QCOMPARE(FForm->sstoklistesi->cxGrid1DBTableView1->DataSet(), FForm->sstoklistesi->stok);
        QVERIFY(FForm->araedit->isEnabled());
        QVERIFY(FForm->araedit->hasFocus());
        // After a search the box keeps the focus with its text selected, so the next typing
        // replaces the old search text.
        QCOMPARE(FForm->araedit->selectedText(), QStringLiteral("TRIGER"));
        QVERIFY(!FForm->sstoklistesi->gifstokara->Running());
        // Float columns show two decimals.
        QCOMPARE(FForm->sstoklistesi->stok->FieldByName(u"FIYAT").DisplayFormat(), QStringLiteral("#,###,##0.00"));

        // The server got the text and a copy of the login record.
        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("Tolvar"));
        // Inputs[0] is the folded search text; Inputs[1] is the login record serialised as a type
        // name plus a fields object, whose FCARINO must be the current customer's.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].Inputs[0].toString(), QStringLiteral("TRIGER"));
        const QJsonObject record = calls[0].Inputs[1].toObject();
        QCOMPARE(record.value("type").toString(), QStringLiteral("baglantiu.TSonucBilgisi"));
        QCOMPARE(record.value("fields").toObject().value("FCARINO").toInt(), FForm->sbilgi->CARINO());
        QVERIFY(FUi->Messages().isEmpty());
    }

    void araAndNoRows()
    {
        FForm->araedit->setText(QStringLiteral("YOKBOYLEBIRPARCA"));
        // SpeedButton2 is the "Ara" button; a search with no hits still sets the caption, to
        // "0=Stok Listesi".
        QTest::mouseClick(FForm->SpeedButton2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!FForm->sstoklistesi->StockSearchRunning(), 20000);
        QCOMPARE(StockCaption(*FForm), QStringLiteral("0=Stok Listesi"));
        QCOMPARE(FForm->sstoklistesi->cxGrid1DBTableView1->RowCount(), 0);
        // An empty box searches too; the server lists every stock.
        Search(QString());
        // The call count of 2 shows that the empty box reached the server instead of being skipped
        // on the client.
        QVERIFY(FForm->sstoklistesi->stok->RecordCount() > 300);
        QCOMPARE(FServer.Calls(QStringLiteral("Tolvar")).size(), 2);
    }

    void keysAndButtonsWaitForTheRunningSearch()
    {
        Search(QStringLiteral("FREN"));
        const int before = FForm->sstoklistesi->stok->RecordCount();
        // The 1.5 s delay keeps the BALATA search running while the busy state is checked and the
        // keys and buttons below are tried.
        SlowSearches(1500);

        TGridView *grid = FForm->sstoklistesi->cxGrid1DBTableView1;
        FForm->araedit->setText(QStringLiteral("BALATA"));
        QTest::keyClick(FForm->araedit, Qt::Key_Return);
        QVERIFY(FForm->sstoklistesi->StockSearchRunning());
        QVERIFY(!FForm->araedit->isEnabled());
        QVERIFY(FForm->sstoklistesi->gifstokara->Running());
        // While a search runs the grid is detached from any dataset; the column widths are
        // recorded here to show they stay put.
        QCOMPARE(grid->DataSet(), nullptr);
        QVector<int> widths;
        for (int c = 0; c < grid->ColumnCount(); ++c)
            widths << grid->ColumnWidth(c);

        QTest::mouseClick(FForm->SpeedButton2, Qt::LeftButton);   // "Ara"
        QTest::mouseClick(FForm->SpeedButton1, Qt::LeftButton);   // "Temizle"
        QTest::keyClick(FForm->araedit, Qt::Key_Return);
        // The click handler is called directly as well, so the test proves that the handler itself
        // refuses while a search runs, not only the disabled box.
        FForm->SpeedButton2Click();
        FForm->resize(1500, 800);   // the widths stay while the search runs
        QTest::qWait(50);
        for (int c = 0; c < grid->ColumnCount(); ++c)
            QCOMPARE(grid->ColumnWidth(c), widths[c]);
        // "Temizle" was ignored too: the box still holds BALATA.
        QCOMPARE(FForm->araedit->text(), QStringLiteral("BALATA"));

        QTRY_VERIFY_WITH_TIMEOUT(!FForm->sstoklistesi->StockSearchRunning(), 20000);
        // Only the running search reached the server; every retry above was dropped.
        QCOMPARE(FServer.Calls(QStringLiteral("Tolvar")).size(), 1);
        QVERIFY(FForm->sstoklistesi->stok->RecordCount() <= before);
        QCOMPARE(StockCaption(*FForm), QStringLiteral("%1=Stok Listesi").arg(FForm->sstoklistesi->stok->RecordCount()));
        FForm->resize(1300, 800);
    }

    void searchForThePreviousCustomerIsDropped()
    {
        Search(QStringLiteral("FREN"));
        const TClientDataSetPtr shown = FForm->sstoklistesi->stok;
        const int carino = FForm->sbilgi->CARINO();
        // The scope guard puts the customer number back even if a QCOMPARE below ends the test
        // early, since the form is shared with later tests.
        const auto restore = qScopeGuard([&] { FForm->sbilgi->SetCARINO(carino); });
        SlowSearches(1000);

        FForm->araedit->setText(QStringLiteral("BALATA"));
        QTest::keyClick(FForm->araedit, Qt::Key_Return);
        QVERIFY(FForm->sstoklistesi->StockSearchRunning());
        // Meanwhile another customer is chosen, which empties the list.
        FForm->sbilgi->SetCARINO(carino + 1);
        FForm->sstoklistesi->stok->EmptyDataSet();
        FForm->sPageControl1->setTabText(FForm->sPageControl1->indexOf(FForm->sstoklistesi),
                                         QStringLiteral("0=Stok Listesi"));

        QTRY_VERIFY_WITH_TIMEOUT(!FForm->sstoklistesi->StockSearchRunning(), 20000);
        QCOMPARE(FServer.Calls(QStringLiteral("Tolvar")).size(), 1);
        // The late answer belongs to the previous customer, so it is discarded: the same dataset
        // object stays, still empty, the caption stays "0=Stok Listesi" and no message is shown.
        QCOMPARE(FForm->sstoklistesi->stok, shown);
        QCOMPARE(FForm->sstoklistesi->stok->RecordCount(), 0);
        QCOMPARE(FForm->sstoklistesi->cxGrid1DBTableView1->DataSet(), FForm->sstoklistesi->stok);
        QCOMPARE(FForm->sstoklistesi->cxGrid1DBTableView1->RowCount(), 0);
        QCOMPARE(StockCaption(*FForm), QStringLiteral("0=Stok Listesi"));
        QVERIFY(FForm->araedit->isEnabled());
        QVERIFY(!FForm->sstoklistesi->gifstokara->Running());
        QVERIFY(FUi->Messages().isEmpty());

        // The next search is for the customer now chosen.
        FServer.ClearFaults();
        FServer.ClearCallLog();
        Search(QStringLiteral("FREN"));
        QVERIFY(FForm->sstoklistesi->stok->RecordCount() > 0);
        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("Tolvar"));
        QCOMPARE(calls.size(), 1);
        // The next search carries the new customer number, carino + 1, in its login record.
        QCOMPARE(calls[0].Inputs[1].toObject().value("fields").toObject().value("FCARINO").toInt(), carino + 1);
    }

    // The rows a search found are measured for the columns' widths off the window's thread before
    // they are shown; here the measuring waits while the grids' measuring threads are held.
    // Meanwhile the search counts as running, and what happens meanwhile leaves the list as it
    // would be without that step: a newer search's rows replace them, rows for the previous
    // customer stay out, and the tab shown meanwhile does not matter.
    void whileTheFoundRowsAreMeasured()
    {
        TGridView *grid = FForm->sstoklistesi->cxGrid1DBTableView1;
        // Collects the widths of the visible columns only, so lists taken after different searches
        // can be compared directly.
        const auto widths = [grid] {
            QVector<int> list;
            for (int c : grid->VisibleColumns())
                list << grid->ColumnWidth(c);
            return list;
        };
        Search(QStringLiteral("BALATA"));
        const int balataRows = FForm->sstoklistesi->stok->RecordCount();
        const QVector<int> balataWidths = widths();
        Search(QStringLiteral("FREN"));
        const int frenRows = FForm->sstoklistesi->stok->RecordCount();
        const QVector<int> frenWidths = widths();
        // The two searches must give different row counts, or the outcome could not tell whose
        // rows are shown.
        QVERIFY(balataRows > 0 && frenRows > 0 && balataRows != frenRows);
        const int carino = FForm->sbilgi->CARINO();
        const auto restore = qScopeGuard([&] { FForm->sbilgi->SetCARINO(carino); });

        enum class TMeanwhile { Nothing, NewerSearch, OtherTab, OtherCustomer };
        // Each case starts from a finished BALATA search for the original customer, then runs a
        // FREN search whose measuring is held while the case's event takes place.
        for (const auto &[meanwhile, label] : {std::pair{TMeanwhile::Nothing, "nothing"},
                                               std::pair{TMeanwhile::NewerSearch, "a newer search"},
                                               std::pair{TMeanwhile::OtherTab, "another tab shown"},
                                               std::pair{TMeanwhile::OtherCustomer, "another customer"}}) {
            FForm->sbilgi->SetCARINO(carino);
            Search(QStringLiteral("BALATA"));
            const TClientDataSetPtr before = FForm->sstoklistesi->stok;
            FServer.ClearCallLog();
            {
                // While hold lives, the grids' measuring pool cannot finish the FREN rows; the
                // hold ends at the block's closing brace, and the measuring then goes on.
                testsupport::TPoolHold hold(GridText::MeasuringPool());
                FForm->araedit->setText(QStringLiteral("FREN"));
                QTest::keyClick(FForm->araedit, Qt::Key_Return);
                // Waits until the search has reached its measuring step; the checks after it show
                // that this step still counts as a running search.
                QTRY_VERIFY2_WITH_TIMEOUT(FForm->sstoklistesi->StockRowsMeasuring(), label, 20000);
                QVERIFY2(FForm->sstoklistesi->StockSearchRunning(), label);
                QVERIFY2(!FForm->araedit->isEnabled(), label);
                QVERIFY2(FForm->sstoklistesi->gifstokara->Running(), label);
                QVERIFY2(!grid->DataSet(), label);
                switch (meanwhile) {
                case TMeanwhile::Nothing:
                    break;
                case TMeanwhile::NewerSearch:
                    // The box waits, but the tab takes a search from any caller; this one answers
                    // late, after the older search's measuring has ended.
                    SlowSearches(1000);
                    // The box is disabled, so the newer search is started on the tab itself. Its 1
                    // s delay makes the server answer after the older search's measuring has
                    // ended.
                    FForm->sstoklistesi->StartStockSearch(QStringLiteral("BALATA"));
                    break;
                case TMeanwhile::OtherTab:
                    FForm->sPageControl1->setCurrentWidget(FForm->ssepet);
                    break;
                case TMeanwhile::OtherCustomer:
                    FForm->sbilgi->SetCARINO(carino + 1);
                    FForm->sstoklistesi->ForgetCustomerStocks();
                    break;
                }
            }
            if (meanwhile == TMeanwhile::NewerSearch) {
                // The older search's rows, measured now, stay out while the newer search runs.
                GridText::MeasuringPool()->waitForDone();
                QCoreApplication::sendPostedEvents();
                QVERIFY(FForm->sstoklistesi->StockSearchRunning());
                QVERIFY(!grid->DataSet());
                QVERIFY(!FForm->araedit->isEnabled());
                // The delay was for this newer search only; clearing it keeps the later cases
                // fast.
                FServer.ClearFaults();
            }
            QTRY_VERIFY2_WITH_TIMEOUT(!FForm->sstoklistesi->StockSearchRunning(), label, 20000);
            // The OtherTab case left the basket tab shown; switching back gives every case the
            // same view for the checks.
            FForm->sPageControl1->setCurrentWidget(FForm->sstoklistesi);
            const TClientDataSetPtr stok = FForm->sstoklistesi->stok;
            QCOMPARE(grid->DataSet(), stok);
            switch (meanwhile) {
            case TMeanwhile::Nothing:
            case TMeanwhile::OtherTab:
                QCOMPARE(stok->RecordCount(), frenRows);
                QTRY_COMPARE(widths(), frenWidths);
                break;
            case TMeanwhile::NewerSearch:
                // SlowSearches cleared the call log after the FREN call, so the one call counted
                // is the newer BALATA search, whose rows and widths must win.
                QCOMPARE(FServer.Calls(QStringLiteral("Tolvar")).size(), 1);
                QCOMPARE(stok->RecordCount(), balataRows);
                QTRY_COMPARE(widths(), balataWidths);
                break;
            case TMeanwhile::OtherCustomer:
                // With another customer chosen, the FREN rows stay out: the dataset object from
                // before remains, emptied by ForgetCustomerStocks.
                QCOMPARE(stok, before);
                QCOMPARE(stok->RecordCount(), 0);
                break;
            }
            QCOMPARE(grid->ShownRecordCount(), stok->RecordCount());
            QCOMPARE(StockCaption(*FForm), QStringLiteral("%1=Stok Listesi").arg(stok->RecordCount()));
            QVERIFY2(FForm->araedit->isEnabled(), label);
            QVERIFY2(!FForm->sstoklistesi->gifstokara->Running(), label);
            QVERIFY2(FUi->Messages().isEmpty(), label);
        }
    }

    // A window closed while the rows it found are measured: the measuring ends on its own and
    // lets go of the rows; nothing reaches the closed window.
    void windowClosedWhileTheFoundRowsAreMeasured()
    {
        // A second form is used so that destroying it leaves the shared form intact.
        auto form = LoggedIn(FServer, "DEMO-PC", "BAYI", "BAYI1");
        QVERIFY(form);
        {
            testsupport::TPoolHold hold(GridText::MeasuringPool());
            form->araedit->setText(QStringLiteral("FREN"));
            QTest::keyClick(form->araedit, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(form->sstoklistesi->StockRowsMeasuring(), 20000);
            // The window is destroyed while its rows are still held in the measuring pool.
            form.reset();
        }
        // Once the hold is gone the measuring finishes; posted events are delivered so that
        // anything sent toward the destroyed window would arrive now, yet no message appears.
        GridText::MeasuringPool()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QVERIFY(FUi->Messages().isEmpty());
        // The second form may have taken the activation; the shared form must be active again
        // before its search box is used.
        FForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        Search(QStringLiteral("FREN"));
        QVERIFY(FForm->sstoklistesi->stok->RecordCount() > 0);
    }

    // The rows a search finds are painted once, in their final layout: the scroll bars and the
    // columns' widths do not change after that paint, so the rows are not painted again.
    void foundRowsArePaintedOnce()
    {
        TGridView *grid = FForm->sstoklistesi->cxGrid1DBTableView1;
        QWidget *viewport = grid->TableView()->viewport();
        const auto widths = [grid] {
            QVector<int> w;
            for (int c : grid->VisibleColumns())
                w << grid->ColumnWidth(c);
            return w;
        };
        struct TPaint {
            QSize Viewport;
            QVector<int> Widths;
        };
        for (const QString &word : {QStringLiteral("FREN"), QStringLiteral("BALATA")}) {
            // The list is emptied and the grid detached, and the short wait lets the paints of
            // that state pass before the counter starts watching.
            FForm->sstoklistesi->EmptyStockList();
            grid->DetachData();
            QTest::qWait(50);
            std::vector<TPaint> paints;
            TPaintCounter watch(viewport, [&] {
                // Only paints that show rows are counted, so the paints of the empty, detached
                // grid do not count.
                if (grid->DataSet() && grid->DataSet()->RecordCount() > 0)
                    paints.push_back({viewport->size(), widths()});
            });
            Search(word);
            // Whatever else the rows would cause comes within a few turns of the event loop.
            QTest::qWait(300);
            const QString label = word;
            // More rows than fit means a vertical scroll bar; if it arrived after the first paint,
            // it would show as a second paint or as a viewport size that differs from the first
            // one.
            QVERIFY2(FForm->sstoklistesi->stok->RecordCount() > 8, qPrintable(label));   // more than fit: a scroll bar
            QCOMPARE(paints.size(), size_t(1));
            QCOMPARE(paints[0].Viewport, viewport->size());
            QCOMPARE(paints[0].Widths, widths());
        }
    }

    void failedSearchEmptiesTheList()
    {
        Search(QStringLiteral("FREN"));
        QVERIFY(FForm->sstoklistesi->stok->RecordCount() > 0);
        // The server now answers the FREN search with an error.
        FServer.SetFault(QStringLiteral("Tolvar"), StandinFault::Error, QStringLiteral("Sunucu hatası"));
        FUi->ClearMessages();
        Search(QStringLiteral("FREN"));
        QCOMPARE(FUi->Messages().size(), 1);
        const TRecordedMessage m = FUi->Messages().first();
        QCOMPARE(m.What, TRecordedMessage::Dialog);
        QCOMPARE(m.Text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QCOMPARE(m.Kind, mtError);
        QCOMPARE(m.Buttons, TMsgDlgButtons({mbOK}));
        // After a failure the caption loses its count, the list is emptied and the box is enabled
        // and focused again, so the user can retry at once.
        QCOMPARE(StockCaption(*FForm), QStringLiteral("Stok Listesi"));
        QCOMPARE(FForm->sstoklistesi->stok->RecordCount(), 0);
        QCOMPARE(FForm->sstoklistesi->cxGrid1DBTableView1->RowCount(), 0);
        QVERIFY(FForm->araedit->isEnabled());
        QVERIFY(FForm->araedit->hasFocus());
        // The box works again at once.
        FServer.ClearFaults();
        Search(QStringLiteral("FREN"));
        QVERIFY(FForm->sstoklistesi->stok->RecordCount() > 0);
    }

    void temizle()
    {
        Search(QStringLiteral("FREN"));
        FForm->sPageControl1->setCurrentWidget(FForm->ssepet);
        // Starting from the basket tab with a column filter set shows that "Temizle" clears both
        // the filter and the tab choice.
        FForm->sstoklistesi->cxGrid1DBTableView1->SetColumnFilter(u"MARKA", {QStringLiteral("x")});
        QTest::mouseClick(FForm->SpeedButton1, Qt::LeftButton);
        QCOMPARE(FForm->sstoklistesi->stok->RecordCount(), 0);
        QCOMPARE(StockCaption(*FForm), QStringLiteral("Stok Listesi"));
        QCOMPARE(FForm->sPageControl1->currentWidget(), FForm->sstoklistesi);
        QVERIFY(!FForm->sstoklistesi->cxGrid1DBTableView1->IsFiltered());
        QVERIFY(FForm->araedit->text().isEmpty());
        QVERIFY(FForm->araedit->hasFocus());
    }

    void temizleBeforeAnySearchOnlyEmptiesTheBox()
    {
        auto form = LoggedIn(FServer, "DEMO-PC", "BAYI", "BAYI1");
        QVERIFY(form);
        // Before any search the stock dataset does not exist yet; "Temizle" only empties the box
        // and must not create one.
        form->sPageControl1->setTabText(0, QStringLiteral("Stok Listesi"));
        form->araedit->setText(QStringLiteral("ABC"));
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        QVERIFY(!form->sstoklistesi->stok);
        QCOMPARE(StockCaption(*form), QStringLiteral("Stok Listesi"));
        QVERIFY(form->araedit->text().isEmpty());
    }

    void priceInformationText()
    {
        // The arguments are list, campaign, net and VAT-included prices, then a flag. Each line
        // ends with \r\n and figures take Turkish format, for example 1234.5 gives "1.234,50".
        // With campaign price 0 no campaign line is written, so there are three lines.
        QCOMPARE(TStockTab::FiyatBilgisiText(1234.5, 0, 1000, 1200, true),
                 QStringLiteral("Liste Fiyatı: 1.234,50\r\nNetFiyat: 1.000,00\r\nKDV li Fiyat: 1.200,00\r\n"));
        QCOMPARE(TStockTab::FiyatBilgisiText(100, 85, 80.75, 96.9, true),
                 QStringLiteral("Liste Fiyatı: 100,00\r\nKampanyalı Fiyat: 85,00\r\nNetFiyat: 80,75\r\n"
                                "KDV li Fiyat: 96,90\r\n"));
        // A negative campaign price leaves out the campaign line too (three line ends), and so
        // does a false flag even with a campaign price of 85.
        QCOMPARE(TStockTab::FiyatBilgisiText(100, -1, 80, 96, true).count(QStringLiteral("\r\n")), 3);
        QCOMPARE(TStockTab::FiyatBilgisiText(100, 85, 80, 96, false).count(QStringLiteral("\r\n")), 3);
    }

    void priceInformationCellAsDrawn()
    {
        const TGridStyle &style = FForm->sstoklistesi->cxGrid1DBTableView1->Style();
        auto campaign = PriceRow(100, 85, 80.75, 96.9);
        const QString four = QStringLiteral("Liste Fiyatı: 100,00\nKampanyalı Fiyat: 85,00\nNetFiyat: 80,75\n"
                                            "KDV li Fiyat: 96,90");
        // Position 0 gets the grey (239, 239, 239) and position 1 white, both in the style's text
        // colour; a selected row, here at position 3, gets (210, 240, 249) with a black pen. The
        // drawn text has no trailing line break.
        QCOMPARE(DrawPriceCell(*FForm, *campaign, 0, false, style),
                 ExpectedPriceCell(four, QColor(239, 239, 239), style.Text, style));
        QCOMPARE(DrawPriceCell(*FForm, *campaign, 1, false, style),
                 ExpectedPriceCell(four, Qt::white, style.Text, style));
        QCOMPARE(DrawPriceCell(*FForm, *campaign, 3, true, style),
                 ExpectedPriceCell(four, QColor(210, 240, 249), Qt::black, style));
        // A campaign price of 0 leaves three lines in the cell.
        auto plain = PriceRow(100, 0, 80, 96);
        QCOMPARE(DrawPriceCell(*FForm, *plain, 0, false, style),
                 ExpectedPriceCell(QStringLiteral("Liste Fiyatı: 100,00\nNetFiyat: 80,00\nKDV li Fiyat: 96,00"),
                                   QColor(239, 239, 239), style.Text, style));
    }

    void priceCellWithTextsThatAreNoNumbers()
    {
        // A packet whose prices come as texts: what is no number draws as 0, nothing is thrown.
        auto ds = std::make_shared<TClientDataSet>();
        for (const char *f : {"LISTEFIYAT1", "KAMPFIYAT", "NETFIYAT", "KDVDAHIL"})
            ds->AddColumn(QString::fromLatin1(f), TFieldType::String);
        const int r = ds->AppendRow();
        // The empty KAMPFIYAT leaves out the campaign line, and "yok" for NETFIYAT draws as
        // "0,00".
        const QStringList v{"100", "", "yok", "96"};
        for (int c = 0; c < 4; ++c)
            ds->SetString(r, c, v[c]);
        ds->Open();
        const TGridStyle &style = FForm->sstoklistesi->cxGrid1DBTableView1->Style();
        QCOMPARE(DrawPriceCell(*FForm, *ds, 0, false, style),
                 ExpectedPriceCell(QStringLiteral("Liste Fiyatı: 100,00\nNetFiyat: 0,00\nKDV li Fiyat: 96,00"),
                                   QColor(239, 239, 239), style.Text, style));
    }

    void popupMenu()
    {
        QStringList items;
        // Separators are listed as "-" so the menu's order of items and separators is compared in
        // one list.
        for (QAction *a : FForm->sstoklistesi->popstok->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{"Sepete Ekle", "-", "Sipariş Bakiyeleriniz", "-", "Siparişleri Göster", "-",
                                     "Stok Hareketleri"}));
    }

    void stockLayoutFollowsTheWindowWidth()
    {
        TGridView *grid = FForm->sstoklistesi->cxGrid1DBTableView1;
        const QStringList prices{"LISTEFIYAT1", "KAMPFIYAT", "NETFIYAT", "KDVDAHIL"};
        // 1152 is the widest window that uses the compact layout: one "Fiyat Bilgisi" column
        // replaces the four price columns, rows are 100 px high for its four lines, and the price
        // and OEM columns get fixed widths.
        FForm->resize(1152, 800);
        QTRY_COMPARE(FForm->width(), 1152);
        QTRY_VERIFY(grid->ColumnVisible(grid->FindColumn(u"Fiyat Bilgisi")));
        for (const QString &f : prices)
            QVERIFY2(!grid->ColumnVisible(grid->FindColumn(f)), qPrintable(f));
        QCOMPARE(grid->Style().RowHeight, 100);
        QCOMPARE(grid->ColumnWidth(grid->FindColumn(u"Fiyat Bilgisi")), 150);
        for (const char16_t *oem : {u"OEM1", u"OEM2", u"OEM3"})
            QCOMPARE(grid->ColumnWidth(grid->FindColumn(oem)), 80);

        // One pixel wider switches to the four separate price columns and 60 px rows.
        FForm->resize(1153, 800);
        QTRY_VERIFY(!grid->ColumnVisible(grid->FindColumn(u"Fiyat Bilgisi")));
        for (const QString &f : prices)
            QVERIFY2(grid->ColumnVisible(grid->FindColumn(f)), qPrintable(f));
        QCOMPARE(grid->Style().RowHeight, 60);
        // Every visible column: its weight x Trunc((grid width - 30) / sum of the visible weights),
        // mended: a column of figures at least as wide as its values, the other columns (icons)
        // at least their share, the texts giving the difference; all inside the view.
        // (A figure column wider than its values may give to a caption.)
        int sum = 0;
        for (int c : grid->VisibleColumns())
            sum += grid->Column(c).Tag;
        // Integer division. For example, a 1000 px grid with weights summing to 20 gives f = (1000
        // - 30) / 20 = 48, so a column with Tag 3 has a share of 144.
        const int f = (grid->width() - 30) / sum;
        QVERIFY(f > 0);
        int total = 0;
        for (int c : grid->VisibleColumns()) {
            const int share = grid->Column(c).Tag * f;
            const int width = grid->ColumnWidth(c);
            total += width;
            if (grid->IsFigureColumn(c))
                QVERIFY2(width >= grid->FigureWidth(c), qPrintable(grid->Column(c).HeaderText()));
            else if (grid->Column(c).Kind == TColumnKind::Text)
                QVERIFY2(width <= share, qPrintable(grid->Column(c).HeaderText()));
            else
                QVERIFY2(width >= share, qPrintable(grid->Column(c).HeaderText()));
        }
        // Even after the adjustments to the shares, the columns together must fit inside the
        // viewport.
        QVERIFY(total <= grid->TableView()->viewport()->width());
        FForm->resize(1300, 800);
    }

    void otherGridsFollowTheScreenWidth()
    {
        TGridView *basket = FForm->ssepet->cxGridDBTableView1;
        FForm->SetViewColumns(basket, {TGridColumn("STOKADI", "Stok Açıklama"), TGridColumn("BARKOD", "Ürün Kodu"),
                                       TGridColumn("MIKTAR", "Miktar"), TGridColumn("SIRANO")});
        FForm->sPageControl1->setCurrentWidget(FForm->ssepet);
        QTRY_VERIFY(basket->width() > 300);
        // The weighted widths apply from a screen width of 1153. The basket weights here are 3, 2,
        // 1 and 0, summing to 6: a 630 px grid gives f = 100 and widths of 300, 200, 100 and 0.
        FForm->FakeScreenWidth = 1153;
        FForm->ssepet->FitBasketColumns();
        const int f = (basket->width() - 30) / 6;   // weights 3, 2, 1 and 0
        QCOMPARE(basket->ColumnWidth(0), 3 * f);
        QCOMPARE(basket->ColumnWidth(1), 2 * f);
        QCOMPARE(basket->ColumnWidth(2), f);
        QCOMPARE(basket->ColumnWidth(3), 0);
        // At 1152 the basket falls back to a best fit, which also gives the weightless SIRANO
        // column a width.
        FForm->FakeScreenWidth = 1152;   // best fit instead
        FForm->ssepet->FitBasketColumns();
        QVERIFY(basket->ColumnWidth(3) > 0);

        // A wide screen, but nothing to share out: only weightless columns, or a grid narrower
        // than 30 px, get a best fit instead of widths of 0.
        FForm->FakeScreenWidth = 1153;
        // Both columns here weigh 0, so the weights sum to 0 and there is nothing to share out; a
        // best fit must replace the widths of 0 set just below.
        FForm->SetViewColumns(basket, {TGridColumn("SIRANO", "Sıra"), TGridColumn("STOKNO", "Stok No")});
        basket->SetColumnWidth(0, 0);
        basket->SetColumnWidth(1, 0);
        FForm->ssepet->FitBasketColumns();
        QVERIFY(basket->ColumnWidth(0) > 0);
        QVERIFY(basket->ColumnWidth(1) > 0);
        FForm->SetViewColumns(basket, {TGridColumn("STOKADI", "Stok Açıklama"), TGridColumn("MIKTAR", "Miktar")});
        // Narrower than 30 px, the grid width minus 30 is negative, and a best fit must be used
        // instead.
        basket->setMaximumWidth(20);
        QTRY_VERIFY(basket->width() < 30);
        FForm->ssepet->FitBasketColumns();
        QVERIFY(basket->ColumnWidth(0) > 0);
        QVERIFY(basket->ColumnWidth(1) > 0);
        // The maximum width is lifted and the stock tab shown again so later tests see the usual
        // layout.
        basket->setMaximumWidth(QWIDGETSIZE_MAX);
        FForm->sPageControl1->setCurrentWidget(FForm->sstoklistesi);

        // The weight functions are static, so they are checked without a grid: the same column
        // name can weigh differently per tab, for example RESIM is 2 for new stocks but 1 for
        // campaigns.
        QCOMPARE(TNewStocksTab::NewStockColumnWeight("ADI"), 3);
        QCOMPARE(TNewStocksTab::NewStockColumnWeight("K"), 1);
        QCOMPARE(TNewStocksTab::NewStockColumnWeight("RESIM"), 2);
        QCOMPARE(TCampaignTab::CampaignColumnWeight("RESIM"), 1);
        QCOMPARE(TCampaignTab::CampaignColumnWeight("FIYAT"), 2);
        QCOMPARE(TBasketTab::BasketColumnWeight("INDIRIMORANI4"), 0);
        QCOMPARE(TBasketTab::BasketColumnWeight("INDIRIMORANI1"), 1);
    }

    void customerType4SeesNoCampaignPrices()
    {
        // Logs in as another customer, whose type is 4, from another PC name, so the shared form
        // is not touched.
        auto form = LoggedIn(FServer, "DEMO-PC-4", "SINIRLI", "SINIRLI4");
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TGridView *grid = form->sstoklistesi->cxGrid1DBTableView1;
        form->resize(1400, 800);
        QTRY_VERIFY(grid->ColumnVisible(grid->FindColumn(u"LISTEFIYAT1")));
        // For this customer the campaign price column and the K column stay hidden even at 1400
        // px, where the separate price columns are shown.
        QVERIFY(!grid->ColumnVisible(grid->FindColumn(u"KAMPFIYAT")));
        QVERIFY(!grid->ColumnVisible(grid->FindColumn(u"K")));
        auto campaign = PriceRow(100, 85, 80, 96);
        // The drawn price cell leaves out the campaign line for this customer, although the row
        // has a campaign price of 85.
        QCOMPARE(DrawPriceCell(*form, *campaign, 0, false, grid->Style()),
                 ExpectedPriceCell(QStringLiteral("Liste Fiyatı: 100,00\nNetFiyat: 80,00\nKDV li Fiyat: 96,00"),
                                   QColor(239, 239, 239), grid->Style().Text, grid->Style()));
    }
};

// Creates the application object these widget tests need and runs every private slot in order.
QTEST_MAIN(TestStockSearch)
#include "test_stocksearch.moc"
