#pragma once
// The main window. It owns the one server connection `bagc` and the login record `sbilgi` for the
// whole run. Its creation runs the login; nothing of it is shown before the login succeeded. The
// customer type of the login then shapes it (columns, tabs, buttons, menu items), and the start-up
// loads fill its labels, news line, banners and tab counters on one worker, one after another.
//
// The window keeps what belongs to it as a whole: the header with the general menu, the search
// row, the page control, the start-up, choosing another customer across the tabs, and closing.
// Each tab sheet is a class of its own that holds the tab's controls, data and handlers (see the
// map of the windows in docs/architecture.md); the basket lines are the model TBasket, which the
// basket tab shows and the stock grids add to through TAddToBasket. The sheets see the window only
// as their TTabHost and report up by signals, which WireTabs connects.
#include "common/tabhost.h"
#include "gridcolumn.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TAddToBasket;
class TAnnouncementTab;
class TBasket;
class TBasketTab;
class TBusyAnimation;
class TCampaignTab;
class TGridView;
class TMainBanners;
class TNewStocksTab;
class TOrdersTab;
class TSQLConnection;
class TSonucBilgisi;
class TStatementTab;
class TStockTab;
class TTabBadgeWidget;
class TTabSheet;
class Tbakiyesiparisler;

class TForm1 : public QMainWindow, public TTabHost {
    Q_OBJECT
public:
    // What the constructor builds: the whole window, or only the window with its connection; the
    // header, the search row, the pages and their grids are then built once the login window has
    // been drawn (while it waits for the user), or after the login at the latest. The program
    // starts with the latter, so that its login window does not wait for the pages.
    enum class TBuild { Whole, DuringLogin };
    explicit TForm1(QWidget *parent = nullptr, TBuild build = TBuild::Whole);
    ~TForm1() override;

    // The creation of the main window: caption and title, login record and connection settings,
    // the login with its customer-type rules, then the start-up loads. False when the login did not
    // end with "OK": the process has then been ended and the window must not be shown.
    bool FormCreate();

    // One start-up load: runs on the worker; control changes go through Synchronize.
    struct TStartupLoad {
        QString Name;
        std::function<void()> Run;
    };

    // ---- what the tab sheets see of the window (TTabHost)
    QWidget *HostWindow() override { return this; }
    QTabWidget *Pages() override;
    TSQLConnection *Connection() override { return bagc.get(); }
    TSonucBilgisi *LoginRecord() override { return sbilgi.get(); }
    // Declares a grid view's columns with the customer-type rules of the logged-in user applied.
    void SetViewColumns(TGridView *view, QVector<TGridColumn> columns) override;
    int CustomerType() const override { return FCustomerType; }
    // The width of the screen the window is on (the width rules of three grids look at it).
    int ScreenWidth() const override;
    int WindowWidth() const override { return width(); }
    TAddToBasket &BasketAdder() override { return *AddToBasket; }
    // A busy sign in the search row, before its closing stretch.
    TBusyAnimation *AddSearchRowBusySign(const QString &name) override;
    QWidget *SearchBox() override;

    // The start-up loads and the step after them have run.
    bool LoadsFinished() const { return FLoadsFinished; }

    // ---- fields other windows read
    std::unique_ptr<TSQLConnection> bagc;
    std::unique_ptr<TSonucBilgisi> sbilgi;
    int _acilisadet = 0;

    // ---- header
    QWidget *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QWidget *GridPanel1 = nullptr;
    QLabel *kullanicilbl = nullptr;
    QLabel *cariadilbl = nullptr;
    QLabel *saticilbl = nullptr;
    QLabel *RxGIFAnimator1 = nullptr;   // banner
    QToolButton *Button3 = nullptr;
    QMenu *Genelmenu = nullptr;
    QAction *M1 = nullptr;
    QAction *N8 = nullptr;
    QAction *N4 = nullptr;
    QAction *N3 = nullptr;
    QAction *websitesi1 = nullptr;
    QAction *N2 = nullptr;
    QAction *G1 = nullptr;
    QAction *N10 = nullptr;
    QAction *R1 = nullptr;

    // ---- search row (the search itself is the stock tab's)
    QWidget *Panel2 = nullptr;
    QLineEdit *araedit = nullptr;
    QToolButton *SpeedButton2 = nullptr;   // "Ara"
    QToolButton *SpeedButton1 = nullptr;   // "Temizle"
    QPushButton *musteritus = nullptr;     // "Başka Cari Seç"
    QLabel *RxGIFAnimator2 = nullptr;      // banner strip under the search row
    // A typed character of the search box: the Turkish letters are folded (ş -> s, İ -> I,
    // ı -> I...); Enter (13) starts a search unless one is running.
    void araeditKeyPress(QChar &Key);
    void SpeedButton2Click();   // "Ara": Enter in the search box, while it is enabled
    void SpeedButton1Click();   // "Temizle"
    // Selects the search box's text and gives it the focus.
    void FocusSearchBox();

    // ---- tabs
    TTabBadgeWidget *sPageControl1 = nullptr;
    TStockTab *sstoklistesi = nullptr;
    TBasketTab *ssepet = nullptr;
    TOrdersTab *sonceki = nullptr;
    TStatementTab *sccariekstre = nullptr;
    TNewStocksTab *syeniler = nullptr;
    TCampaignTab *skampanyali = nullptr;
    TAnnouncementTab *sTabSheetduyuru = nullptr;
    QWidget *sbakiyeler = nullptr;
    QWidget *ssanalpos = nullptr;
    // Writes "count=title" into the badge of a tab.
    void SetTabCaption(QWidget *tab, const QString &caption);

    // The basket lines, shown by ssepet and added to from the three stock grids.
    TBasket *Basket = nullptr;
    std::unique_ptr<TAddToBasket> AddToBasket;
    // The news line, the banners and the counters of the start-up loads.
    TMainBanners *Banners = nullptr;

    // ---- bottom
    QWidget *Panel3 = nullptr;   // status legend
    QWidget *Panel5 = nullptr;   // news strip

    // ---- general menu: mail form, password-change request, reports (Unit1_forms.cpp)
    void M1Click();
    void N4Click();
    void ShowPasswordRequest();
    void R1Click();

    // ---- customer choice and balances (Unit1_cari.cpp)
    // "Başka Cari Seç": the customer chooser, then the header labels, the basket and an emptied
    // stock list for the customer now in the login record.
    void ChooseOtherCustomer();
    // The balances window of the "Bakiyeler" tab while the tab is shown; nullptr otherwise.
    QPointer<Tbakiyesiparisler> benimbakiyesiparisler;  // child of the tab: Qt may free it first

    // Opens the tab or runs the search an announcement or advert names.
    void FollowAnnouncement(const QString &w);

protected:
    void closeEvent(QCloseEvent *e) override;
    // The loads of the start-up sequence, in order.
    virtual QList<TStartupLoad> StartupLoads();
    // After the loads: the opening adverts, when there are any.
    virtual void ShowOpeningAdverts();

private:
    // Everything of the window below its title: header, search row, pages, legend, news strip.
    // Builds once; later calls do nothing.
    void BuildWindow();
    void BuildHeader();
    void BuildSearchRow();
    void BuildTabs();
    // What the sheets report up: their captions, the wish to be shown, the search box's focus and
    // an announcement to follow.
    void WireTabs();
    void BuildLegend();
    void SetupFormsMenu();

    bool RunLogin();
    void ApplyCustomerTypeRules();
    void StartLoads();
    // The header labels from the login record; callable from any thread, the labels are set on the
    // user-interface thread (nothing happens when the window has gone meanwhile).
    static void AnaBilgiAl(const QPointer<TForm1> &self);
    void ShowHeaderLabels();
    bool FormCloseQuery();
    void G1Click();
    void websitesi1Click();
    void WriteCounters(int sepet, int yeniler, int kampanyali, const QString &bakiyeler);

    // ---- customer choice and balances (Unit1_cari.cpp)
    void ConnectCariParts();
    void musteritusClick();
    void sTabbakiyelerShow();
    void sTabbakiyelerHide();

    int FCustomerType = 0;
    bool FLoadsFinished = false;
};
