// Tabs made on a small host of their own instead of a logged-in main window: what a tab asks of
// its host, what it reports up by its signals, and what the stand-in server receives.
#include "baglantiu.h"
#include "basket/addtobasket.h"
#include "basket/basket.h"
#include "basket/baskettab.h"
#include "common/busyanimation.h"
#include "common/tabhost.h"
#include "dealerlogin.h"
#include "gridview.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "stock/promotiontab.h"
#include "stock/stocktab.h"
#include "testsupport.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The host: a page control, a search row with its box, the connection to the stand-in and the
// dealer's login record, and the basket path. It records the grids whose columns it declared.
class TFakeHost : public TTabHost {
public:
    TFakeHost(quint16 port, const TSonucBilgisi &login)
        : bagc(std::make_unique<TSQLConnection>()), sbilgi(std::make_unique<TSonucBilgisi>())
    {
        auto *column = new QVBoxLayout(&Window);
        SearchRow = new QWidget(&Window);
        auto *row = new QHBoxLayout(SearchRow);
        Box = new QLineEdit(SearchRow);
        row->addWidget(Box);
        row->addStretch(1);
        column->addWidget(SearchRow);
        Tabs = new QTabWidget(&Window);
        column->addWidget(Tabs);
        Other = new QWidget(Tabs);
        Tabs->addTab(Other, QStringLiteral("Başka"));
        bagc->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        bagc->SetParam(QStringLiteral("Port"), QString::number(port));
        sbilgi->Kopyala(login);
        Basket = new TBasket(bagc, sbilgi, &Window);
        Adder = std::make_unique<TAddToBasket>(this, Basket);
        Window.resize(1000, 700);
    }

    QWidget *HostWindow() override { return &Window; }
    QTabWidget *Pages() override { return Tabs; }
    TSQLConnection *Connection() override { return bagc.get(); }
    TSonucBilgisi *LoginRecord() override { return sbilgi.get(); }
    int CustomerType() const override { return 0; }
    void SetViewColumns(TGridView *view, QVector<TGridColumn> columns) override
    {
        Declared << view->objectName();
        view->SetColumns(columns);
    }
    int ScreenWidth() const override { return FakeScreenWidth; }
    int WindowWidth() const override { return Window.width(); }
    TAddToBasket &BasketAdder() override { return *Adder; }
    TBusyAnimation *AddSearchRowBusySign(const QString &name) override
    {
        auto *busy = new TBusyAnimation(SearchRow, 24);
        busy->setObjectName(name);
        static_cast<QHBoxLayout *>(SearchRow->layout())->insertWidget(1, busy);
        return busy;
    }
    QWidget *SearchBox() override { return Box; }

    // The window goes first (before the connection and the record its tabs may still read).
    std::unique_ptr<TSQLConnection> bagc;
    std::unique_ptr<TSonucBilgisi> sbilgi;
    QWidget Window;
    QWidget *SearchRow = nullptr;
    QLineEdit *Box = nullptr;
    QTabWidget *Tabs = nullptr;
    QWidget *Other = nullptr;
    TBasket *Basket = nullptr;
    std::unique_ptr<TAddToBasket> Adder;
    QStringList Declared;
    int FakeScreenWidth = 1366;
};

// The widths of a grid's visible columns.
QList<int> Widths(TGridView *grid)
{
    QList<int> widths;
    for (int c : grid->VisibleColumns())
        widths << grid->ColumnWidth(c);
    return widths;
}

QString LastCaption(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

}  // namespace

class TestTabHost : public QObject {
    Q_OBJECT
    StandinServer FServer;
    TSonucBilgisi FLogin;

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        FLogin = testsupport::DealerLogin();
    }
    void init()
    {
        FServer.ClearFaults();
        FServer.ClearCallLog();
    }

    // The search takes its text as a parameter, asks to be shown, holds the host's search box while
    // it runs, and reports its caption and the wish for the box's focus when it ends.
    void stockSearchReportsUp()
    {
        TRecordingUi ui;
        TFakeHost host(FServer.Port(), FLogin);
        auto *tab = new TStockTab(&host);
        host.Tabs->addTab(tab, QStringLiteral("Stok Listesi"));
        host.Tabs->setCurrentWidget(host.Other);
        host.Window.show();
        QVERIFY(host.Declared.contains(QStringLiteral("cxGrid1DBTableView1")));
        QVERIFY(host.SearchRow->findChild<TBusyAnimation *>(QStringLiteral("gifstokara")));

        QSignalSpy shown(tab, &TTabSheet::ShowWanted);
        QSignalSpy captions(tab, &TTabSheet::CaptionChanged);
        QSignalSpy focus(tab, &TTabSheet::SearchFocusWanted);
        host.Box->setText(QStringLiteral("NOT THIS"));
        tab->StartStockSearch(QStringLiteral("FREN"));
        QCOMPARE(shown.size(), 1);
        QVERIFY(!host.Box->isEnabled());
        QVERIFY(tab->gifstokara->Running());
        QVERIFY(QTest::qWaitFor([&] { return !tab->StockSearchRunning(); }, 10000));

        QVERIFY(host.Box->isEnabled());
        QVERIFY(!tab->gifstokara->Running());
        QCOMPARE(FServer.Calls(QStringLiteral("Tolvar")).size(), 1);
        QCOMPARE(FServer.Calls(QStringLiteral("Tolvar"))[0].Inputs.at(0).toString(), QStringLiteral("FREN"));
        QVERIFY(tab->stok && tab->stok->RecordCount() > 0);
        QCOMPARE(LastCaption(captions), QString::number(tab->stok->RecordCount()) + QStringLiteral("=Stok Listesi"));
        QCOMPARE(tab->cxGrid1DBTableView1->ShownRecordCount(), tab->stok->RecordCount());
        QCOMPARE(focus.size(), 1);
        QVERIFY(ui.Messages().isEmpty());

        // A failed search: the connection message, and the caption loses its count.
        FServer.SetFault(QStringLiteral("Tolvar"), StandinFault::Error, QStringLiteral("Arama yapılamadı"));
        tab->StartStockSearch(QStringLiteral("BALATA"));
        QVERIFY(QTest::qWaitFor([&] { return !tab->StockSearchRunning(); }, 10000));
        QCOMPARE(ui.Texts(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
        QCOMPARE(LastCaption(captions), QStringLiteral("Stok Listesi"));
        QCOMPARE(tab->stok->RecordCount(), 0);
        QVERIFY(host.Box->isEnabled());
    }

    // A new-stock tab loads for the customer of the host's login record when it is shown, reports
    // its badge caption, and sizes its grid by the host's screen width.
    void newStocksTabLoadsForTheHostsCustomer()
    {
        TRecordingUi ui;
        TFakeHost host(FServer.Port(), FLogin);
        auto *tab = new TNewStocksTab(&host);
        host.Tabs->addTab(tab, QStringLiteral("Yeni Stoklar"));
        host.Window.show();
        QSignalSpy captions(tab, &TTabSheet::CaptionChanged);

        host.Tabs->setCurrentWidget(tab);
        QVERIFY(tab->Loading());
        QVERIFY(tab->gifyeniler->Running());
        QVERIFY(QTest::qWaitFor([&] { return !tab->Loading(); }, 10000));
        QCOMPARE(FServer.Calls(QStringLiteral("YenilerVer2")).size(), 1);
        QCOMPARE(FServer.Calls(QStringLiteral("YenilerVer2"))[0].Inputs, QJsonArray{FLogin.CARINO()});
        QVERIFY(tab->YENILER);
        QCOMPARE(LastCaption(captions), QString::number(tab->YENILER->RecordCount()) + QStringLiteral("=Yeni Stoklar"));
        QVERIFY(ui.Messages().isEmpty());

        // The width rule reads the host's screen width: above 1152 px the proportional rule
        // (weights 3, 2 and 1), otherwise a best fit.
        TGridView *v = tab->cxGridDBTableView5;
        host.SetViewColumns(v, {TGridColumn("ADI", "Açıklama"), TGridColumn("BARKOD", "Barkod"),
                                TGridColumn("BIRIM", "Birim")});
        QTRY_VERIFY(v->width() > 300);
        host.FakeScreenWidth = 1153;
        tab->cxGrid6Resize();
        const int f = (v->width() - 30) / 6;
        const QList<int> proportional{3 * f, 2 * f, f};
        const auto widths = [v] { return QList<int>{v->ColumnWidth(0), v->ColumnWidth(1), v->ColumnWidth(2)}; };
        QCOMPARE(widths(), proportional);
        host.FakeScreenWidth = 1152;
        tab->cxGrid6Resize();
        QVERIFY(widths() != proportional);

        // The customer chosen away: the badge loses its count.
        tab->ForgetCustomerStocks();
        QCOMPARE(LastCaption(captions), QStringLiteral("0=Yeni Stoklar"));
        QVERIFY(!tab->YENILER);
    }

    // The grids' resize handlers while their tab loads: the new stocks' runs its width rule
    // always, the campaign and basket grids keep their widths until the load has ended.
    void resizeHandlersWhileTheTabLoads_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("fitsWhileLoading");
        QTest::newRow("cxGrid6Resize") << "yeniler" << "YenilerVer2" << true;
        QTest::newRow("cxkampanyaliResize") << "kampanyali" << "KampanyaliVer2" << false;
        QTest::newRow("cxGrid2Resize") << "sepet" << "SepetVer2" << false;
    }
    void resizeHandlersWhileTheTabLoads()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, operation);
        QFETCH(bool, fitsWhileLoading);
        TRecordingUi ui;
        TFakeHost host(FServer.Port(), FLogin);
        TTabSheet *tab = nullptr;
        TGridView *grid = nullptr;
        std::function<bool()> loading;
        if (sheet == QLatin1String("yeniler")) {
            auto *t = new TNewStocksTab(&host);
            tab = t;
            grid = t->cxGridDBTableView5;
            loading = [t] { return t->Loading(); };
        } else if (sheet == QLatin1String("kampanyali")) {
            auto *t = new TCampaignTab(&host);
            tab = t;
            grid = t->cxGridDBTableViewkampanyali;
            loading = [t] { return t->Loading(); };
        } else {
            auto *t = new TBasketTab(&host, host.Basket);
            tab = t;
            grid = t->cxGridDBTableView1;
            loading = [t] { return t->BasketLoading(); };
        }
        host.Tabs->addTab(tab, sheet);
        host.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.Window));
        FServer.SetFault(operation, StandinFault::Delay, QString(), 2000);
        host.Tabs->setCurrentWidget(tab);
        QVERIFY(loading());
        // The sheet has been laid out and shown (its grid's widths stay as they are).
        QTRY_VERIFY(grid->isVisible() && grid->width() > 100);
        QList<int> before;
        QTRY_VERIFY([&] {
            const QList<int> now = Widths(grid);
            QTest::qWait(200);
            before = Widths(grid);
            return now == before;
        }());
        const int gridWidth = grid->width();
        host.Window.resize(host.Window.width() + 400, host.Window.height());
        QTRY_VERIFY(grid->width() > gridWidth);
        QVERIFY(loading());
        QCOMPARE(Widths(grid) != before, fitsWhileLoading);
        QVERIFY(QTest::qWaitFor([&] { return !loading(); }, 10000));
        if (auto *basketTab = qobject_cast<TBasketTab *>(tab))
            basketTab->StopBasketWork();
    }
};

QTEST_MAIN(TestTabHost)
#include "test_tabhost.moc"
