// The main window's start-up decoration against the stand-in server: the news line, the three
// banners, the opening-advert count and the tab counters, with the server's empty answers, short
// streams, failures and a connection that cannot be opened.
#include "TickerMarquee.h"
#include "basketfixture.h"
#include "picturedecode.h"
#include "utils.h"

#include <QLabel>
#include <QToolButton>

using namespace basket;

namespace {

// A main window whose start-up loads run with extra steps of the test around the real ones.
class TBannerForm : public TTestForm1 {
public:
    // The count of opening adverts is what these tests read; their window has its own tests.
    TBannerForm() { SkipOpeningAdverts = true; }
    // Runs on the worker before the load of that name.
    QHash<QString, std::function<void()>> Before;

protected:
    QList<TStartupLoad> StartupLoads() override
    {
        QList<TStartupLoad> loads;
        for (const TStartupLoad &load : TForm1::StartupLoads()) {
            if (Before.contains(load.Name))
                loads << TStartupLoad{load.Name + QStringLiteral(" (test)"), Before.value(load.Name)};
            loads << load;
        }
        return loads;
    }
};

bool HasRedPixel(const QImage &image)
{
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 100 && c.green() < 60 && c.blue() < 60)
                return true;
        }
    return false;
}

}  // namespace

class TestBanner : public QObject {
    Q_OBJECT
    TServerData FData;

    void SetSetting(const QString &key, const QVariant &value)
    {
        if (value.isNull())
            FData.Exec(QStringLiteral("DELETE FROM ayar WHERE ANAHTAR = ?"), {key});
        else
            FData.Exec(QStringLiteral("INSERT OR REPLACE INTO ayar (ANAHTAR, DEGER) VALUES (?, ?)"), {key, value});
    }

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        FData.Adverts = true;
        QVERIFY2(FData.Start(), qPrintable(FData.Server.LastError()));
    }
    void init()
    {
        FData.BeginTest();
        for (const char *key : {"BANNER1", "BANNER2", "BANNER3", "BALON"})
            SetSetting(QString::fromLatin1(key), QVariant());
    }

    void startupFillsTheDecorationInOrder()
    {
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QStringList ops = FData.Operations();
        ops.removeIf([](const QString &op) {
            return !QStringList{"KayanYaziGetir", "BannerResimVer", "BannerResimVer2", "BannerResimVer3",
                                "AcilisReklamAdet", "BalonGetir"}
                        .contains(op);
        });
        QCOMPARE(ops, (QStringList{"KayanYaziGetir", "BannerResimVer", "BannerResimVer2", "BannerResimVer3",
                                   "AcilisReklamAdet", "BalonGetir"}));
        // The counters are asked for with a copy of the login record.
        const QJsonObject bil = FData.Server.Calls("BalonGetir")[0].Inputs[0].toObject();
        QCOMPARE(bil.value("fields").toObject().value("FCARINO").toInt(), 1001);

        // News line: the whole HTML text as one item, scrolling.
        QVERIFY(form.Banners->kayanyazi->Active());
        QCOMPARE(form.Banners->kayanyazi->Items()->Count(), 1);
        TMarqueeItem *item = form.Banners->kayanyazi->Items()->GetItems(0);
        QCOMPARE(item->Style(), msHTML);
        QCOMPARE(item->Text(), FData.Scalar("SELECT DEGER FROM ayar WHERE ANAHTAR = 'HABER'").toString());
        QCOMPARE(form.Banners->kayanyazi->height(), 40);

        // The header banner and the strip animate the server's GIFs; the strip takes its height.
        QVERIFY(form.Banners->RxGIFAnimator1Movie);
        QVERIFY(form.Banners->RxGIFAnimator1Movie->IsRunning());
        QVERIFY(form.Banners->RxGIFAnimator1Movie->FrameCount() > 1);
        QCOMPARE(form.Banners->RxGIFAnimator1Movie->FrameSize(), QSize(409, 100));
        QVERIFY(form.Banners->RxGIFAnimator2Movie);
        QVERIFY(form.Banners->RxGIFAnimator2Movie->IsRunning());
        QCOMPARE(form.RxGIFAnimator2->height(), 40);
        QCOMPARE(form.RxGIFAnimator2->pixmap().size(), QSize(800, 40));

        // The bottom banner scrolls above the news line.
        QVERIFY(form.Banners->TickerMarquee1->isVisible());
        QVERIFY(form.Banners->TickerMarquee1->Active());
        QCOMPARE(form.Banners->TickerMarquee1->height(), 50);
        QCOMPARE(form.Panel5->height(), 90);
        QTRY_VERIFY(HasRedPixel(form.Banners->TickerMarquee1->Frame()));

        // Two opening adverts in the demo data; the counters from the data.
        QCOMPARE(form._acilisadet, 2);
        QCOMPARE(TabText(form, form.sTabSheetduyuru), QStringLiteral("2=Duyurular"));
        QCOMPARE(ParseTabCaption(TabText(form, form.ssepet)).baslik, QStringLiteral("Sepet"));
        QVERIFY(ui.Messages().isEmpty());
    }

    // Until the server's banner arrives the header shows our own animated picture, right-aligned
    // beside the menu button; the server's banner then replaces it for good.
    void headerShowsItsOwnAnimationUntilTheBanner()
    {
        SetSetting("BANNER1", "YOK");
        TRecordingUi ui;
        TBannerForm form;
        form.resize(1200, 800);
        QVERIFY(LogInAndShow(form));
        QVERIFY(!form.Banners->RxGIFAnimator1Movie);
        QLabel *header = form.RxGIFAnimator1;
        QCOMPARE(header->size(), QSize(409, 100));
        const QRect placed(header->mapTo(form.Panel1, QPoint(0, 0)), header->size());
        QCOMPARE(placed.top(), 0);
        QVERIFY(placed.left() > form.GridPanel1->geometry().right());
        QVERIFY(placed.right() < form.Button3->geometry().left());
        const QImage first = header->pixmap().toImage();
        QCOMPARE(first.size(), QSize(409, 100));
        QVERIFY(HasRedPixel(first));
        // It moves.
        QTRY_VERIFY(header->pixmap().toImage() != first);
        QVERIFY(ui.Messages().isEmpty());
    }

    void theServersBannerReplacesTheOwnAnimation()
    {
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(form.Banners->RxGIFAnimator1Movie);
        // The own animation has stopped: it does not take the place back. The server's frames
        // follow each other.
        const QImage first = form.RxGIFAnimator1->pixmap().toImage();
        QTRY_VERIFY(form.Banners->RxGIFAnimator1Movie->CurrentFrame() != 0);
        QTest::qWait(300);
        QVERIFY(form.Banners->RxGIFAnimator1Movie->IsRunning());
        QCOMPARE(form.RxGIFAnimator1->pixmap().size(), QSize(409, 100));
        QTRY_VERIFY(form.RxGIFAnimator1->pixmap().toImage() != first);
    }

    void newsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("items");
        QTest::newRow("only blanks") << "   " << 0;
        QTest::newRow("control characters") << "\t\r\n \x01" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("surrounding blanks kept") << "  <b>Duyuru</b> metni  " << 1;
        QTest::newRow("several lines stay one item") << "Birinci satır\nİkinci satır" << 1;
    }
    void newsText()
    {
        QFETCH(QString, text);
        QFETCH(int, items);
        const QVariant old = FData.Scalar("SELECT DEGER FROM ayar WHERE ANAHTAR = 'HABER'");
        SetSetting("HABER", text);
        TRecordingUi ui;
        TBannerForm form;
        const bool loggedIn = LogInAndShow(form);
        SetSetting("HABER", old);
        QVERIFY(loggedIn);
        QVERIFY(form.Banners->kayanyazi->Active());
        QCOMPARE(form.Banners->kayanyazi->Items()->Count(), items);
        if (items)
            QCOMPARE(form.Banners->kayanyazi->Items()->GetItems(0)->Text(), text);
    }

    // An oversized news text is cut; an oversized picture is not shown.
    void oversizedAnswers()
    {
        const QVariant old = FData.Scalar("SELECT DEGER FROM ayar WHERE ANAHTAR = 'HABER'");
        SetSetting("HABER", QString(100000, u'x'));
        SetSetting("BANNER3", "BMP 3000x1000");   // about 9 MB
        TRecordingUi ui;
        TBannerForm form;
        const bool loggedIn = LogInAndShow(form);
        SetSetting("HABER", old);
        QVERIFY(loggedIn);
        QCOMPARE(form.Banners->kayanyazi->Items()->Count(), 1);
        QCOMPARE(form.Banners->kayanyazi->Items()->GetItems(0)->Text(), QString(64 * 1024, u'x'));
        QVERIFY(!form.Banners->TickerMarquee1->isVisible());
        QCOMPARE(form.Panel5->height(), 40);
        QVERIFY(ui.Messages().isEmpty());
    }

    void noPictures()
    {
        SetSetting("BANNER1", "YOK");
        SetSetting("BANNER2", "YOK");
        SetSetting("BANNER3", "YOK");
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(!form.Banners->RxGIFAnimator1Movie);
        QVERIFY(!form.Banners->RxGIFAnimator2Movie);
        QCOMPARE(form.RxGIFAnimator2->height(), 0);
        QVERIFY(!form.Banners->TickerMarquee1->isVisible());
        QCOMPARE(form.Panel5->height(), 40);
        QVERIFY(ui.Messages().isEmpty());
    }

    void bottomBannerTakesThePictureHeight_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("height");
        QTest::newRow("bitmap") << "BMP 600x100" << 100;
        QTest::newRow("jpeg") << "JPEG 300x64" << 64;
    }
    void bottomBannerTakesThePictureHeight()
    {
        QFETCH(QString, setting);
        QFETCH(int, height);
        SetSetting("BANNER2", "GIF 500x30");
        SetSetting("BANNER3", setting);
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QCOMPARE(form.Banners->TickerMarquee1->height(), height);
        QCOMPARE(form.Panel5->height(), height + 40);
        QCOMPARE(form.Banners->kayanyazi->height(), 40);
        QCOMPARE(form.RxGIFAnimator2->height(), 30);
    }

    // A banner wider than the window does not hold the window wide.
    void wideBannersGiveWay()
    {
        SetSetting("BANNER2", "GIF 1600x40");
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(form.Banners->RxGIFAnimator1Movie && form.Banners->RxGIFAnimator2Movie);
        form.resize(1000, 700);
        QTRY_COMPARE(form.width(), 1000);
        QCOMPARE(form.RxGIFAnimator2->height(), 40);
    }

    // Banners taller than the screen has room for give way: the window still fits its screen's
    // height, with the status legend and the news line on it; the strip comes first, the bottom
    // banner gets what is left, and a picture that does not fit is shown scaled down.
    void tallBannersGiveWay_data()
    {
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<int>("stripHeight");   // the picture's height
        QTest::addColumn<int>("bottomHeight");
        QTest::newRow("bottom banner too tall") << "GIF 800x300" << "BMP 900x400" << 300 << 400;
        QTest::newRow("strip too tall") << "GIF 800x700" << "BMP 900x50" << 700 << 50;
    }
    void tallBannersGiveWay()
    {
        QFETCH(QString, strip);
        QFETCH(QString, bottom);
        QFETCH(int, stripHeight);
        QFETCH(int, bottomHeight);
        SetSetting("BANNER2", strip);
        SetSetting("BANNER3", bottom);
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        const int screenHeight = form.screen()->availableGeometry().height();
        QVERIFY2(form.minimumSizeHint().height() <= screenHeight,
                 qPrintable(QStringLiteral("the window needs %1 px of %2").arg(form.minimumSizeHint().height()).arg(screenHeight)));
        form.showMaximized();
        QTRY_VERIFY(form.isMaximized() && form.height() <= screenHeight);
        QTest::qWait(50);
        for (QWidget *region : {static_cast<QWidget *>(form.Panel3), static_cast<QWidget *>(form.Banners->kayanyazi)}) {
            const QRect r(region->mapTo(&form, QPoint(0, 0)), region->size());
            QVERIFY2(form.rect().contains(r), qPrintable(region->objectName()));
        }
        QCOMPARE(form.Banners->kayanyazi->height(), 40);
        const int shownStrip = form.RxGIFAnimator2->height();
        QVERIFY(shownStrip > 0 && shownStrip <= stripHeight);
        if (shownStrip < stripHeight)
            QCOMPARE(form.Banners->RxGIFAnimator2Movie->FrameSize().height(), shownStrip);
        const int shownBottom = form.Banners->TickerMarquee1->isVisible() ? form.Banners->TickerMarquee1->height() : 0;
        QVERIFY(shownBottom <= bottomHeight);
        QVERIFY(shownStrip < stripHeight || shownBottom < bottomHeight);
        QCOMPARE(form.Panel5->height(), shownBottom + 40);
    }

    // Huge banners are shown no taller than the header's banner, each, whatever room the screen
    // has: the lists keep their rows.
    void bannerHeightsAreBounded()
    {
        SetSetting("BANNER2", "GIF 1000x1000");
        SetSetting("BANNER3", "BMP 1500x1500");
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(form.Banners->RxGIFAnimator2Movie);
        QCOMPARE(form.RxGIFAnimator2->height(), TMainBanners::kMaxBannerHeight);
        QCOMPARE(form.Banners->RxGIFAnimator2Movie->FrameSize(), QSize(TMainBanners::kMaxBannerHeight, TMainBanners::kMaxBannerHeight));
        QCOMPARE(form.Banners->TickerMarquee1->height(), TMainBanners::kMaxBannerHeight);
        QCOMPARE(form.Banners->Image3->pixmap().size(), QSize(TMainBanners::kMaxBannerHeight, TMainBanners::kMaxBannerHeight));
        QCOMPARE(form.Panel5->height(), TMainBanners::kMaxBannerHeight + 40);
        QVERIFY(ui.Messages().isEmpty());
    }

    // A stream shorter or longer than announced, a failed call or a picture that cannot be read
    // shows nothing and says nothing; the later steps still run.
    void brokenDownloadsShowNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("announced");
        QTest::newRow("short stream") << int(StandinFault::WrongStreamSize) << qint64(-1);
        QTest::newRow("long stream") << int(StandinFault::WrongStreamSize) << qint64(20);
        QTest::newRow("call fails") << int(StandinFault::Error) << qint64(-1);
        QTest::newRow("null stream") << int(StandinFault::NullResult) << qint64(-1);
    }
    void brokenDownloadsShowNothing()
    {
        QFETCH(int, kind);
        QFETCH(qint64, announced);
        for (const char *op : {"BannerResimVer", "BannerResimVer2", "BannerResimVer3"}) {
            StandinFault f;
            f.Operation = QString::fromLatin1(op);
            f.FaultKind = StandinFault::Kind(kind);
            f.AnnouncedSize = announced;
            FData.Server.SetFault(f);
        }
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(!form.Banners->RxGIFAnimator1Movie);
        QVERIFY(!form.Banners->RxGIFAnimator2Movie);
        QCOMPARE(form.RxGIFAnimator2->height(), 0);
        QVERIFY(!form.Banners->TickerMarquee1->isVisible());
        QCOMPARE(form.Panel5->height(), 40);
        QVERIFY(ui.Messages().isEmpty());
        QCOMPARE(FData.Server.Calls("BalonGetir").size(), 1);
    }

    void pictureOfTheWrongKindShowsNothing()
    {
        SetSetting("BANNER1", "JPEG 409x92");
        SetSetting("BANNER2", "BMP 400x30");
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QVERIFY(!form.Banners->RxGIFAnimator1Movie);
        QVERIFY(!form.Banners->RxGIFAnimator2Movie);
        QCOMPARE(form.RxGIFAnimator2->height(), 0);
        QVERIFY(ui.Messages().isEmpty());
    }

    void counters_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("whole numbers") << "3,12,5,7,2"
                                       << QStringList{"3=Sepet", "12=Yeni Stoklar", "5=Kampanyalı", "2=Bakiyeler"};
        QTest::newRow("fractional balance rounds") << "0,1,0,0,2.6"
                                                   << QStringList{"0=Sepet", "1=Yeni Stoklar", "0=Kampanyalı", "3=Bakiyeler"};
    }
    void counters()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, captions);
        SetSetting("BALON", row);
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QCOMPARE((QStringList{TabText(form, form.ssepet), TabText(form, form.syeniler), TabText(form, form.skampanyali),
                              TabText(form, form.sbakiyeler)}),
                 captions);
        // The announcements badge is the opening-advert count, not the counters' fourth value.
        QCOMPARE(TabText(form, form.sTabSheetduyuru), QStringLiteral("2=Duyurular"));
    }

    void openingAdvertCountFails()
    {
        FData.Server.SetFault("AcilisReklamAdet", StandinFault::Error, "Sunucu hatası");
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QCOMPARE(form._acilisadet, 0);
        QCOMPARE(TabText(form, form.sTabSheetduyuru), QStringLiteral("Duyurular"));
        QVERIFY(ui.Messages().isEmpty());
        QCOMPARE(FData.Server.Calls("BalonGetir").size(), 1);
    }

    // The news line cannot reach the server: the opener's messages and error, the line stays
    // empty, and the next steps still run.
    void newsLineWithoutConnection()
    {
        TRecordingUi ui;
        TBannerForm form;
        StandinServer &server = FData.Server;
        form.Before.insert("LoadNewsLine", [&server] {
            StandinFault f;
            f.Operation = QStringLiteral("connect");
            f.FaultKind = StandinFault::Drop;
            server.SetFault(f);
        });
        form.Before.insert("BannerREsimAl", [&server] { server.ClearFaults(); });
        QVERIFY(LogIn(form, QStringLiteral("BAYI"), QStringLiteral("BAYI1")));
        form.show();
        QVERIFY(QTest::qWaitFor([&] { return form.LoadsFinished(); }, 30000));
        QVERIFY(!form.Banners->kayanyazi->Active());
        QCOMPARE(form.Banners->kayanyazi->Items()->Count(), 0);
        QCOMPARE(FData.Server.Calls("KayanYaziGetir").size(), 0);
        QVERIFY(ui.Texts().contains(ConnectionFailedMessage()));
        QCOMPARE(form._acilisadet, 2);
        QCOMPARE(FData.Server.Calls("BalonGetir").size(), 1);
    }

    // The counters call fails: that error ends the start-up steps and is shown once they end.
    void countersCallFails()
    {
        FData.Server.SetFault("BalonGetir", StandinFault::Error, "Sayaçlar alınamadı");
        TRecordingUi ui;
        TBannerForm form;
        QVERIFY(LogInAndShow(form));
        QTRY_VERIFY(ui.Texts().join('\n').contains("Sayaçlar alınamadı"));
        QCOMPARE(ParseTabCaption(TabText(form, form.syeniler)).sayi, 0);
    }
};

QTEST_MAIN(TestBanner)
#include "test_banner.moc"
