// The opening adverts window against the stand-in server: paging by buttons and arrow keys, the
// counter, closing by keys and by a click on the picture, and what the main window does with the
// advert's search word.
#include "basketfixture.h"
#include "common/selvora.h"
#include "iconcontrast.h"
#include "imagecontrol.h"
#include "main/acilisreklamu.h"
#include "sqlconnection.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

using namespace basket;

namespace {

// The tests open the adverts window themselves; the one the start-up loads would open is left out.
class TAdvertForm : public TTestForm1 {
public:
    // Skipping the start-up adverts keeps LogInAndShow from stopping at an adverts window.
    // OpenAdverts calls the base method directly, which gets past the TTestForm1 override that
    // checks this flag.
    TAdvertForm() { SkipOpeningAdverts = true; }
    void OpenAdverts() { TForm1::ShowOpeningAdverts(); }
};

// Polls Loading() while events are processed, for up to 10 s; false when the load is still running
// then.
bool WaitLoaded(Tacilisreklam &w)
{
    return QTest::qWaitFor([&] { return !w.Loading(); }, 10000);
}

void ClickPicture(Tacilisreklam *w)
{
    QTest::mouseClick(w->cxImage1, Qt::LeftButton, {}, w->cxImage1->rect().center());
}

}  // namespace

class TestAcilisReklam : public QObject {
    Q_OBJECT
    TServerData FData;

    // The adverts, as (title, search word); plain announcements are added after them.
    void SetAdverts(const QList<QPair<QString, QString>> &items)
    {
        // Each advert row has the same number in its first two columns, then title and word, and 1
        // in the last column. The closing row with 0 is a plain announcement numbered after them:
        // three adverts give rows 1 to 3 and the announcement 4, which the "1 / 3" counter must
        // leave out.
        FData.Exec(QStringLiteral("DELETE FROM duyuru"));
        int i = 0;
        for (; i < items.size(); ++i)
            FData.Exec(QStringLiteral("INSERT INTO duyuru VALUES (?,?,?,?,1)"),
                       {i + 1, i + 1, items[i].first, items[i].second});
        FData.Exec(QStringLiteral("INSERT INTO duyuru VALUES (?,?,'Duyuru','X',0)"), {i + 1, i + 1});
    }

private slots:
    void initTestCase()
    {
        // Adverts is set before Start(), so the server starts with it in place.
        testsupport::UseTurkishLocale();
        FData.Adverts = true;
        QVERIFY2(FData.Start(), qPrintable(FData.Server.LastError()));
    }
    void init()
    {
        FData.BeginTest();
        // Three adverts: a campaign tag, a stock search word and a word of two blanks. The tests
        // below rely on these positions.
        SetAdverts({{QStringLiteral("Birinci"), QStringLiteral("#KAMPANYA#")},
                    {QStringLiteral("İkinci"), QStringLiteral("FREN")},
                    {QStringLiteral("Üçüncü"), QStringLiteral("  ")}});
    }

    void pagingWithButtonsAndArrows()
    {
        TRecordingUi ui;
        TAdvertForm form;
        QVERIFY(LogInAndShow(form));
        // Clearing the log after the login leaves only the adverts window's own calls to count.
        FData.Server.ClearCallLog();
        // The window begins loading the first advert when it is constructed. That is why the
        // buttons are disabled before WaitLoaded and enabled after it.
        Tacilisreklam w(&form, form.bagc.get(), form.sbilgi.get());
        // The arrows and the cross stand out from the buttons' dark face.
        for (QPushButton *b : {w.Button1, w.Button2, w.Button1xxx})
            QVERIFY2(testsupport::IconContrast(b->icon(), selvora::DugmeYuzu) >= 3, qPrintable(b->text()));
        QVERIFY(!w.Button1->isEnabled() && !w.Button2->isEnabled());
        QVERIFY(WaitLoaded(w));
        QVERIFY(w.Button1->isEnabled() && w.Button2->isEnabled());
        QCOMPARE(w.Label1->text(), QStringLiteral("Birinci"));
        QVERIFY(w.cxImage1->HasPicture());
        QCOMPARE(w.Label2->text(), QStringLiteral("1 / 3"));
        QCOMPARE(w.arama, QStringLiteral("#KAMPANYA#"));
        QCOMPARE(FData.Server.Calls(QStringLiteral("AcilisReklamAdet")).size(), 1);
        // The first advert is requested with index 0, while sirasi counts from 1.
        QCOMPARE(FData.Server.Calls(QStringLiteral("AcilisREklamVer"))[0].Inputs, QJsonArray{0});
        w.show();

        // Left on the first advert does nothing.
        QTest::keyClick(&w, Qt::Key_Left);
        // The window was not reloaded: sirasi stays at 1 and no second AcilisREklamVer call was
        // made.
        QCOMPARE(w.sirasi, 1);
        QCOMPARE(FData.Server.Calls(QStringLiteral("AcilisREklamVer")).size(), 1);

        QTest::mouseClick(w.Button2, Qt::LeftButton);
        QCOMPARE(w.Label2->text(), QStringLiteral("2 / 3"));
        QVERIFY(WaitLoaded(w));
        QCOMPARE(w.Label1->text(), QStringLiteral("İkinci"));
        QCOMPARE(w.arama, QStringLiteral("FREN"));
        QTest::keyClick(&w, Qt::Key_Right);
        QVERIFY(WaitLoaded(w));
        QCOMPARE(w.Label1->text(), QStringLiteral("Üçüncü"));
        QCOMPARE(w.Label2->text(), QStringLiteral("3 / 3"));
        // Right on the last advert does nothing.
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(w.sirasi, 3);
        QTest::keyClick(&w, Qt::Key_Left);
        QVERIFY(WaitLoaded(w));
        QCOMPARE(w.Label1->text(), QStringLiteral("İkinci"));
        // Four loads in all: pages 1, 2, 3 and back to 2. The last one asked for index 1, which is
        // page 2 minus one.
        QCOMPARE(FData.Server.Calls(QStringLiteral("AcilisREklamVer")).size(), 4);
        QCOMPARE(FData.Server.Calls(QStringLiteral("AcilisREklamVer"))[3].Inputs, QJsonArray{1});
        QVERIFY(w.isVisible());
        QVERIFY(ui.Messages().isEmpty());
    }

    // The zoom bar under the picture: at first the whole picture fits; a click on the bar enlarges
    // its middle. The bar takes no focus: the arrows still page and the window stays open.
    void zoomBar()
    {
        TRecordingUi ui;
        TAdvertForm form;
        QVERIFY(LogInAndShow(form));
        Tacilisreklam w(&form, form.bagc.get(), form.sbilgi.get());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(WaitLoaded(w));
        QVERIFY(w.ZoomBar->isVisible());
        const int barTop = w.ZoomBar->mapTo(&w, QPoint(0, 0)).y();
        QVERIFY(barTop >= w.cxImage1->geometry().bottom());
        QVERIFY(barTop + w.ZoomBar->height() <= w.Panel1xx->geometry().top());
        QCOMPARE(w.ZoomBar->value(), 100);
        QCOMPARE(w.ZoomLabel->text(), QStringLiteral("%100"));
        const QRect fitted = w.cxImage1->DestRect();
        QVERIFY(w.cxImage1->rect().contains(fitted));
        const QImage before = w.cxImage1->grab().toImage();

        // A click near the bar's right end. Only a value above 100 is required, not an exact one.
        QTest::mouseClick(w.ZoomBar, Qt::LeftButton, {}, QPoint(w.ZoomBar->width() - 4, w.ZoomBar->height() / 2));
        const int zoom = w.ZoomBar->value();
        QVERIFY(zoom > 100);
        QCOMPARE(w.ZoomLabel->text(), QStringLiteral("%") + QString::number(zoom));
        const QRect zoomed = w.cxImage1->DestRect();
        // The drawn width scales with the percentage within 1 px of rounding: 400 px fitted at 150
        // gives 600 px. The centre stays where it was, so the middle of the picture is what grows.
        QVERIFY(qAbs(zoomed.width() - fitted.width() * zoom / 100) <= 1);
        QVERIFY(qAbs(zoomed.center().x() - fitted.center().x()) <= 1);
        QVERIFY(w.cxImage1->grab().toImage() != before);

        QVERIFY(w.isVisible());
        // The arrow still pages after the click on the bar, which shows the bar did not take the
        // focus.
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(w.sirasi, 2);
        QVERIFY(WaitLoaded(w));
        QVERIFY(w.isVisible());
        QVERIFY(ui.Messages().isEmpty());
    }

    void fastPagingLoadsOneAtATime()
    {
        TRecordingUi ui;
        TAdvertForm form;
        QVERIFY(LogInAndShow(form));
        // Each AcilisREklamVer answer is delayed by 200 ms, so the second Right arrives while the
        // load for page 2 is still outstanding.
        FData.Server.SetFault(QStringLiteral("AcilisREklamVer"), StandinFault::Delay, QString(), 200);
        Tacilisreklam w(&form, form.bagc.get(), form.sbilgi.get());
        w.show();
        QVERIFY(WaitLoaded(w));
        QTest::keyClick(&w, Qt::Key_Right);
        QTest::keyClick(&w, Qt::Key_Right);
        // The counter follows each key at once, before any load has finished.
        QCOMPARE(w.Label2->text(), QStringLiteral("3 / 3"));
        // Waits for the page 3 title with no load running, so a late answer for page 2 must not
        // overwrite it.
        QVERIFY(QTest::qWaitFor([&] { return !w.Loading() && w.Label1->text() == QStringLiteral("Üçüncü"); }, 10000));
        // Page 3's word is two blanks, kept as it is rather than trimmed.
        QCOMPARE(w.arama, QStringLiteral("  "));
        QCOMPARE(w.Label2->text(), QStringLiteral("3 / 3"));
    }

    void oneAdvert()
    {
        SetAdverts({{QStringLiteral("Tek"), QStringLiteral("#YENİ#")}});
        TRecordingUi ui;
        TAdvertForm form;
        QVERIFY(LogInAndShow(form));
        Tacilisreklam w(&form, form.bagc.get(), form.sbilgi.get());
        w.show();
        QVERIFY(WaitLoaded(w));
        QCOMPARE(w.Label2->text(), QStringLiteral("1 / 1"));
        // With a single advert both arrows are ignored: no load starts and sirasi stays at 1.
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
            QTest::keyClick(&w, key);
            QVERIFY(!w.Loading());
            QCOMPARE(w.sirasi, 1);
        }
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(w.Label2->text(), QStringLiteral("1 / 1"));
        QVERIFY(w.isVisible());
    }

    void closing_data()
    {
        QTest::addColumn<int>("page");   // 1-based
        QTest::addColumn<int>("key");    // 0: a click on the picture; -1: "Kapat"
        QTest::addColumn<int>("result");
        // Every key and the Kapat button reject. Only a click on a picture whose word is not blank
        // accepts.
        QTest::newRow("shift alone") << 1 << int(Qt::Key_Shift) << int(QDialog::Rejected);
        QTest::newRow("escape") << 1 << int(Qt::Key_Escape) << int(QDialog::Rejected);
        QTest::newRow("enter") << 1 << int(Qt::Key_Return) << int(QDialog::Rejected);
        QTest::newRow("a letter") << 1 << int(Qt::Key_A) << int(QDialog::Rejected);
        QTest::newRow("Kapat") << 1 << -1 << int(QDialog::Rejected);
        QTest::newRow("picture with a word") << 1 << 0 << int(QDialog::Accepted);
        QTest::newRow("picture with a blank word") << 3 << 0 << int(QDialog::Rejected);
    }
    void closing()
    {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(int, result);
        TRecordingUi ui;
        TAdvertForm form;
        QVERIFY(LogInAndShow(form));
        Tacilisreklam w(&form, form.bagc.get(), form.sbilgi.get());
        // Starts at -2, a value that matches no row's expected result.
        int answer = -2;
        // The handler runs from inside exec() below; WhenShown polls the top-level windows, so it
        // also finds the modal one.
        WhenShown<Tacilisreklam>([&](Tacilisreklam *d) {
            QVERIFY(WaitLoaded(*d));
            for (int i = 1; i < page; ++i) {
                QTest::keyClick(d, Qt::Key_Right);
                QVERIFY(WaitLoaded(*d));
            }
            if (key == 0)
                ClickPicture(d);
            else if (key == -1)
                QTest::mouseClick(d->Button1xxx, Qt::LeftButton);
            else
                QTest::keyClick(d, Qt::Key(key));
            // If the action left the window open, done(-3) ends exec() with a value no row
            // expects. The test then fails instead of waiting forever.
            if (d->isVisible())
                d->done(-3);
        });
        answer = w.exec();
        QCOMPARE(answer, result);
    }

    void mainWindowFollowsTheAdvert()
    {
        TRecordingUi ui;
        TAdvertForm form;
        QVERIFY(LogInAndShow(form));

        // No adverts counted: no window, no call.
        FData.Server.ClearCallLog();
        // With a count of 0, OpenAdverts opens no window and makes no server call.
        form._acilisadet = 0;
        form.OpenAdverts();
        QVERIFY(FData.Server.CallLog().isEmpty());

        form._acilisadet = 3;
        // The handler is armed before OpenAdverts, because the window is driven from inside that
        // call. The log is cleared just before, so only this page's calls are counted.
        auto clickPage = [&](int page) {
            WhenShown<Tacilisreklam>([page](Tacilisreklam *d) {
                QVERIFY(WaitLoaded(*d));
                for (int i = 1; i < page; ++i) {
                    QTest::keyClick(d, Qt::Key_Right);
                    QVERIFY(WaitLoaded(*d));
                }
                ClickPicture(d);
                if (d->isVisible())
                    d->reject();
            });
            FData.Server.ClearCallLog();
            form.OpenAdverts();
        };
        // Page 1's word #KAMPANYA# switches to the campaign tab, which loads once through
        // KampanyaliVer2.
        clickPage(1);
        QCOMPARE(form.sPageControl1->currentWidget(), form.skampanyali);
        QVERIFY(QTest::qWaitFor([&] { return !form.skampanyali->Loading(); }, 10000));
        QCOMPARE(FData.Server.Calls(QStringLiteral("KampanyaliVer2")).size(), 1);

        // Page 2's word FREN opens the stock list, puts the word in the search box and runs one
        // Tolvar search that finds records.
        clickPage(2);
        QVERIFY(QTest::qWaitFor([&] { return !form.sstoklistesi->StockSearchRunning(); }, 10000));
        QCOMPARE(form.sPageControl1->currentWidget(), form.sstoklistesi);
        QCOMPARE(form.araedit->text(), QStringLiteral("FREN"));
        QCOMPARE(FData.Server.Calls(QStringLiteral("Tolvar")).size(), 1);
        QVERIFY(form.sstoklistesi->cxGrid1DBTableView1->ShownRecordCount() > 0);

        // A blank word closes the window without action.
        form.sPageControl1->setCurrentWidget(form.ssepet);
        QVERIFY(QTest::qWaitFor([&] { return !form.ssepet->BasketLoading(); }, 10000));
        clickPage(3);
        QCOMPARE(form.sPageControl1->currentWidget(), form.ssepet);
        QVERIFY(FData.Server.Calls(QStringLiteral("Tolvar")).isEmpty());
    }

    void campaignAdvertForType4()
    {
        TRecordingUi ui;
        // The exported client environment and the SINIRLI user make up the type 4 case named by
        // the test. The campaign word must still open the campaign tab.
        FData.Server.ExportClientEnvironment(QStringLiteral("DEMO-PC-4"));
        TAdvertForm form;
        QVERIFY(LogInAndShow(form, QStringLiteral("SINIRLI"), QStringLiteral("SINIRLI4")));
        form._acilisadet = 3;
        WhenShown<Tacilisreklam>([](Tacilisreklam *d) {
            QVERIFY(WaitLoaded(*d));
            ClickPicture(d);
            if (d->isVisible())
                d->reject();
        });
        form.OpenAdverts();
        QCOMPARE(form.sPageControl1->currentWidget(), form.skampanyali);
        QVERIFY(QTest::qWaitFor([&] { return !form.skampanyali->Loading(); }, 10000));
    }

    void failedConnectionLeavesTheWindowUsable()
    {
        TRecordingUi ui;
        TAdvertForm form;
        QVERIFY(LogInAndShow(form));
        // Pointing the connection at a closed port makes the window's first load fail.
        form.bagc->SetParam(QStringLiteral("Port"), QString::number(testsupport::ClosedPort()));
        Tacilisreklam w(&form, form.bagc.get(), form.sbilgi.get());
        QVERIFY(WaitLoaded(w));
        // The failure is reported with the connection message, yet the buttons are enabled again
        // and no title or picture is left behind.
        QVERIFY(!ui.Messages().isEmpty());
        QCOMPARE(ui.Messages().back().Text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QVERIFY(w.Button1->isEnabled() && w.Button2->isEnabled());
        QCOMPARE(w.Label1->text(), QString());
        QVERIFY(!w.cxImage1->HasPicture());
    }
};

QTEST_MAIN(TestAcilisReklam)
#include "test_acilisreklam.moc"
