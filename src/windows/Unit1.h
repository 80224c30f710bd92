#pragma once
// The main window. It owns the one server connection `bagc` and the login record `sbilgi` for the
// whole run. Its creation runs the login; nothing of it is shown before the login succeeded. The
// customer type of the login then shapes it (columns, tabs, buttons, menu items), and the start-up
// loads fill its labels, news line, banners and tab counters on one worker, one after another.
#include "clientdataset.h"
#include "gridcolumn.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QTableWidget;
class QThread;
class QTimer;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TBusyAnimation;
class TGridView;
class TImage;
class TSQLConnection;
class TServerMethods1Client;
class TSonucBilgisi;
class TSiparisDipAyrinti;
class Tbakiyesiparisler;
class TTabBadgeWidget;
class TTickerMarquee;
class TMarqueeItem;
class TAnimationPlayer;
struct TAnimation;
struct TBannerPicture;

// What a customer type does to one grid column: nothing, shown (visible and offered in the
// column chooser) or hidden (neither).
enum class TColumnRule : uint8_t { Keep, Show, Hide };

// One row of the customer-type rules of the main window's grid columns.
struct TCustomerTypeColumnRule {
    QString View;        // the grid view's name
    QString Component;   // the column's name
    QString Field;
    TColumnRule Type12;  // customer types 1 and 2 (representatives)
    TColumnRule Type3;
    TColumnRule Type4;
    TColumnRule For(int musteriTipi) const;
};
// The rules, one per column, in the order they are applied.
const QList<TCustomerTypeColumnRule> &CustomerTypeColumnRules();

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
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

    // Declares a grid view's columns with the customer-type rules of the logged-in user applied.
    void SetViewColumns(TGridView *view, QVector<TGridColumn> columns);
    int CustomerType() const { return FCustomerType; }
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

    // ---- search row
    QWidget *Panel2 = nullptr;
    QLineEdit *araedit = nullptr;
    QToolButton *SpeedButton2 = nullptr;   // "Ara"
    QToolButton *SpeedButton1 = nullptr;   // "Temizle"
    QPushButton *musteritus = nullptr;     // "Başka Cari Seç"
    TBusyAnimation *gifstokara = nullptr;
    QLabel *RxGIFAnimator2 = nullptr;      // banner strip under the search row

    // ---- tabs
    TTabBadgeWidget *sPageControl1 = nullptr;
    QWidget *sstoklistesi = nullptr;
    QWidget *ssepet = nullptr;
    QWidget *sonceki = nullptr;
    QWidget *sccariekstre = nullptr;
    QWidget *syeniler = nullptr;
    QWidget *skampanyali = nullptr;
    QWidget *sTabSheetduyuru = nullptr;
    QWidget *sbakiyeler = nullptr;
    QWidget *ssanalpos = nullptr;
    TGridView *cxGrid1DBTableView1 = nullptr;          // stock list
    TGridView *cxGridDBTableView1 = nullptr;           // basket
    TGridView *cxGridDBTableView5 = nullptr;           // new stocks
    TGridView *cxGridDBTableViewkampanyali = nullptr;  // campaign stocks

    // ---- bottom
    QWidget *Panel3 = nullptr;   // status legend
    QWidget *Panel5 = nullptr;   // news strip

    // ---- general menu: mail form, password-change request, reports (Unit1_forms.cpp)
    void SetupFormsMenu();   // connects "Mail Gönder", "Şifre Değiştirme İsteği" and "Raporlar"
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

    // ---- stock list and adding to the basket (Unit1_stok.cpp)
    TClientDataSetPtr stok;    // the stock list; null until the first successful search
    TClientDataSetPtr sepet;   // the basket lines; null until the basket is first loaded
    QMenu *popstok = nullptr;  // the stock grid's popup menu
    QAction *S2 = nullptr;     // "Sepete Ekle"
    QAction *Siparisbakiyeleriniz1 = nullptr;
    QAction *Siparisgoster1 = nullptr;
    QAction *Stokhareketleri1 = nullptr;

    // A typed character of the search box: the Turkish letters are folded (ş -> s, İ -> I,
    // ı -> I...); Enter (13) starts a search unless one is running.
    void araeditKeyPress(QChar &Key);
    void SpeedButton2Click();   // "Ara": Enter in the search box, while it is enabled
    void SpeedButton1Click();   // "Temizle"
    bool StockSearchRunning() const;
    // The text of a "Fiyat Bilgisi" cell; the campaign line only when asked and kamp > 0.
    static QString FiyatBilgisiText(double liste, double kamp, double net, double kdvdahil, bool campaignLine);
    bool cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(QPainter &ACanvas, const TGridCellDraw &AViewInfo) const;
    // The width rules of the stock, basket, new-stock and campaign grids.
    void FitStockColumns();
    void FitBasketColumns();
    void FitNewStockColumns();
    void FitCampaignColumns();
    // The weights of the width rule in the basket, new-stock and campaign grids, by field.
    static int BasketColumnWeight(const QString &field);
    static int NewStockColumnWeight(const QString &field);
    static int CampaignColumnWeight(const QString &field);

    // Adding the focused stock to the basket (or opening its line when it is there already).
    void cxGrid1DBTableView1DblClick();
    void S2Click();
    // Changes the basket line sirano of sepet in the dialog.
    void EditBasketLine(int sirano);
    // Loads the basket lines of the login record's customer into sepet (user-interface thread),
    // shows them and computes their totals; the opener's messages when the server cannot be
    // reached, and the basket keeps its lines.
    void LoadBasket();
    // The stock's picture from the server into image; nothing when there is none.
    void LoadStockPicture(int stokno, TImage *image);

    // ---- order-line history and stock movements (Unit1_history.cpp)
    // "Siparişleri Göster": the order lines of stock n (0: of every stock) for the customer.
    void ShowOrderLinesOfStock(int n);
    // "Stok Hareketleri": the movements of the focused stock; nothing without a focused row.
    void ShowStockMovements();
    void S3Click();   // "Siparişleri Göster" of the stock list: the focused stock's lines
    // ---- new, campaign and announcement tabs (Unit1_yeni.cpp)
    // Where a stock goes into the basket from: the three grids differ in the dialog's captions and
    // in the representatives' discount panel.
    enum class TBasketSource { StockList, NewStocks, CampaignStocks };
    TClientDataSetPtr YENILER;    // new stocks; null until the first load
    TClientDataSetPtr kampstok;   // campaign stocks; null until the first load
    TBusyAnimation *gifyeniler = nullptr;
    TBusyAnimation *gifkampanyali = nullptr;
    TBusyAnimation *gifduyuru = nullptr;
    QTableWidget *cxGridduyuru = nullptr;   // announcements: picture, title (hidden), search word (hidden)
    // Each tab loads again every time it is shown.
    void syenilerShow();
    void skampanyaliShow();
    void sTabSheetduyuruShow();
    bool NewStocksLoading() const { return FNewStocksLoad.Running; }
    bool CampaignStocksLoading() const { return FCampaignStocksLoad.Running; }
    bool AnnouncementsLoading() const { return FAnnouncementsLoading; }
    // The focused announcement: the campaign tab, the new-stock tab or a stock search.
    void cxGridduyuruBandedDuyuruDblClick();
    void cxGridDBTableView5DblClick();
    void cxGridDBTableViewkampanyaliDblClick();
    void AddNewStockToBasket(int stokno);
    void AddCampaignStockToBasket(int stokno);

    // ---- basket tab (Unit1_sepet.cpp)
    // The totals of the selected lines into the labels of the "Mesaj" box.
    void ComputeBasketTotals();
    // Stores a line's selection on the server; false when it was not stored.
    bool StoreLineSelection(int sirano, int secim);
    // Sends the selected lines as an order; false when the server refused it or could not be
    // reached. Raises when the call fails on the way.
    bool SendOrder(int kargoyeni, int kargo, int teslim, const QString &aciklama);
    // A background load of the basket runs (the tab was shown and its lines are not in yet).
    bool BasketLoading() const { return FBasketLoading; }
    // An overdue-balance warning is still being asked for.
    bool WarningRunning() const
    {
        return std::any_of(FWarningThreads.begin(), FWarningThreads.end(),
                           [](const QPointer<QThread> &t) { return t && t->isRunning(); });
    }
    // Runs fn now, or after the running basket load has been shown when one runs.
    void WhenBasketLoaded(std::function<void()> fn);
    // Showing the tab: the background load and the overdue-balance warning.
    void ssepetShow();

    QPushButton *Button4 = nullptr;      // "Hepsini Seç"
    QPushButton *Button5 = nullptr;      // "Seçimleri Kaldır"
    QLabel *lbluyarbakiye = nullptr;     // overdue-balance warning
    QWidget *Panel4 = nullptr;
    QPushButton *Button1 = nullptr;      // "Gönder"
    QPushButton *Button2 = nullptr;      // "Excel Kaydet"
    QGroupBox *GroupBoxMesaj = nullptr;  // "Mesaj": the totals (hidden)
    QLabel *aratoplaml = nullptr;        // "Toplam:"
    QLabel *indiriml = nullptr;          // "İndirim Toplam:"
    QLabel *nettutarl = nullptr;         // "Ara Toplam:"
    QLabel *vergil = nullptr;            // "Vergi:"
    QLabel *geneltoplaml = nullptr;      // "Genel Toplam:"
    TBusyAnimation *gifsepet = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Deitir1 = nullptr;          // "Satır Değiştir"
    QAction *SatrSil1 = nullptr;         // "Satır Sil"
    QAction *HepsiniSil1 = nullptr;      // "Hepsini Sil"

    // ---- previous orders and account statement (Unit1_onceki.cpp)
    // Each showing of a tab reloads its rows in the background; the detail windows are filled on
    // this thread with calls on bagc.
    TClientDataSetPtr ONCEKILER;                   // previous orders; null until the first load
    TClientDataSetPtr EKSTRE;                      // statement rows; null until the first load
    TGridView *cxGridDBTableView2 = nullptr;       // previous orders
    TGridView *cxGridDBTableView4 = nullptr;       // statement
    TBusyAnimation *gifoncekiler = nullptr;
    TBusyAnimation *gifekstre = nullptr;
    QMenu *poponceki = nullptr;
    QAction *S1 = nullptr;                         // "Siparişi İncele"
    QAction *SipariBakiyeleriniz1 = nullptr;       // "Sipariş Bakiyeleriniz"
    QAction *T1 = nullptr;                         // "Tüm Siparişler"
    QMenu *popekstre = nullptr;
    QAction *H1 = nullptr;                         // "Hareket İncele"
    void soncekiShow();
    void sccariekstreShow();
    bool PreviousOrdersLoading() const { return FOrdersLoadNo != FOrdersShownNo; }
    bool StatementLoading() const { return FStatementLoadNo != FStatementShownNo; }
    void S1Click();
    void SipariBakiyeleriniz1Click();
    void T1Click();
    void H1Click();
    // The running balance of the statement rows in their order: BAKIYE and the sign D ("B" debit,
    // "A" credit, " " settled), rounded to the cent after each row and signed by the rounded
    // value. A missing BORC or ALACAK counts as 0.
    static void ComputeRunningBalance(TClientDataSet &ds);
    // 1 for a collection ("Tediye", "Tahsilat"), 2 for an invoice (contains "Fatura"), else 0.
    static int ClassifyStatementRow(const QString &TURADI);
    void ShowOrder(int idno);
    void ShowInvoice(int idno);
    void ShowCollection(int idno);
    // The detail loaders: false when bagc could not be opened (its dialogs have been shown);
    // server errors are raised.
    bool LoadOrderLines(TClientDataSetPtr &into, int idno);
    bool LoadOrderFooter(TSiparisDipAyrinti &into, int idno);
    bool LoadInvoiceLines(TClientDataSetPtr &into, int idno);
    bool LoadInvoiceFooter(TClientDataSetPtr &into, int idno);
    bool LoadCollection(TClientDataSetPtr &into, int idno, int &n);
    // ---- news line, banners and tab counters (Unit1_banner.cpp)
    TTickerMarquee *kayanyazi = nullptr;       // the news line at the bottom of Panel5
    TTickerMarquee *TickerMarquee1 = nullptr;  // the scrolling bottom banner above it
    QLabel *Image3 = nullptr;                  // holds the bottom banner (hidden)
    TAnimationPlayer *RxGIFAnimator1Movie = nullptr;   // the server's animated banner in the header
    TAnimationPlayer *RxGIFAnimator2Movie = nullptr;   // the animated strip under the search row
    // The strip and the bottom banner are each no taller than the header's banner, so that the
    // lists keep their rows.
    static constexpr int kMaxBannerHeight = 100;
    // Start-up steps; they run on the worker of the start-up loads, one after another.
    static void LoadNewsLine(const QPointer<TForm1> &self);
    static void BannerREsimAl(const QPointer<TForm1> &self);
    static void BannerREsimAlUst(const QPointer<TForm1> &self);
    static void BannerREsimAlAlt(const QPointer<TForm1> &self);
    static void AcilisReklamAdetAl(const QPointer<TForm1> &self);
    static void BalonYaz(const QPointer<TForm1> &self);
    // The owner-drawn item of TickerMarquee1: a copy of the bottom banner (marquee thread).
    void TickerMarquee1DrawItem(TTickerMarquee *Sender, TMarqueeItem *Item, QImage &Bitmap);

signals:
    // sepet has been replaced by a fresh load.
    void BasketLoaded();

protected:
    // The width of the screen the window is on (the width rules of three grids look at it).
    virtual int ScreenWidth() const;

    void closeEvent(QCloseEvent *e) override;
    // The loads of the start-up sequence, in order.
    virtual QList<TStartupLoad> StartupLoads();
    // After the loads: the opening adverts, when there are any.
    virtual void ShowOpeningAdverts();

private:
    void BuildHeader();
    void BuildSearchRow();
    void BuildTabs();
    void BuildLegend();
    QVector<TGridColumn> StockColumns() const;
    TGridView *View(const QString &name) const;

    bool RunLogin();
    void ApplyCustomerTypeRules();
    void StartLoads();
    // The header labels from the login record; callable from any thread, the labels are set on the
    // user-interface thread (nothing happens when the window has gone meanwhile).
    static void AnaBilgiAl(const QPointer<TForm1> &self);
    bool FormCloseQuery();
    void G1Click();
    void websitesi1Click();

    // ---- customer choice and balances (Unit1_cari.cpp)
    void ConnectCariParts();
    void ShowHeaderLabels();
    void musteritusClick();
    void sTabbakiyelerShow();
    void sTabbakiyelerHide();

    // ---- stock list (Unit1_stok.cpp)
    struct TStockSearchJob;
    struct TStockRow;
    struct TBasketLine;
    void SetupStockTab();
    void SetStockTabCaption(const QString &caption);
    void StartStockSearch();
    static bool SearchStock(TStockSearchJob &job);
    void StockSearchDone(TStockSearchJob &job);
    void FitGridColumns(TGridView *view, int (*weight)(const QString &field));
    void InsertBasketLine(const TStockRow &row, double miktar, double fiyat, double ind1, double ind2, double ind3,
                          double ind4);
    void UpdateBasketLine(const TBasketLine &line, double miktar, double fiyat);
    // Opens bagc and stores a basket line through call (1: stored). The basket is reloaded after
    // 1, and after a call whose outcome is unknown (its answer lost or unreadable).
    void StoreBasketLine(const std::function<int(TServerMethods1Client &, TSonucBilgisi *)> &call);

    // ---- new, campaign and announcement tabs (Unit1_yeni.cpp)
    struct TTabLoadJob;
    void SetupPromotionTabs();
    void StartStockTabLoad(bool campaign);
    static bool LoadNewStocks(TTabLoadJob &job);
    static bool LoadCampaignStocks(TTabLoadJob &job);
    static bool LoadAnnouncements(TTabLoadJob &job);
    void StockTabLoadDone(bool campaign, TTabLoadJob &job);
    void FollowAnnouncement(const QString &w);
    void AnnouncementsDone(TTabLoadJob &job);
    // The latest load of a stock tab: its number and the customer it loads for.
    struct TStockTabLoad {
        bool Running = false;
        int No = 0;
        int Carino = 0;
    };
    TStockTabLoad FNewStocksLoad;
    TStockTabLoad FCampaignStocksLoad;
    // After another customer is chosen: the stock tabs hold nothing of the previous one.
    void ForgetCustomerStocks();
    bool FAnnouncementsLoading = false;
    // Shared by the three stock grids: looks the focused stock up in the basket and opens its line
    // or the add dialog on the source's row.
    void AddFocusedStockToBasket(TGridView *view, TClientDataSetPtr TForm1::*data, TBasketSource source);
    void AddRowToBasket(TClientDataSet &ds, int stokno, TBasketSource source);

    // ---- basket tab (Unit1_sepet.cpp)
    void BuildBasketTab();
    QVector<TGridColumn> BasketColumns() const;
    void ShowBasket(const TClientDataSetPtr &table);
    void BasketLoadDone(int loadNo, int tableNo, const TClientDataSetPtr &table);
    void SetBasketCommandsEnabled(bool enabled);
    void CariBakiyeUyariBak();
    void StopBasketWork();
    void cxGridDBTableView1DblClick(int record, int column);
    // Storing a selection: stored, not stored (no connection, or the server refused it), or
    // unknown (the answer was lost on the way, so the server may have stored it).
    enum class TStoreOutcome { Stored, NotStored, Unknown };
    TStoreOutcome StoreSelection(int sirano, int secim);
    void ToggleLineSelection(int record);
    void WriteSelection(const TClientDataSetPtr &table, int record, const QVariant &secim);
    void SetAllSelections(int secim);
    void Deitir1Click();
    // The focused cell's action: toggles the selection in the "Seç" column, else opens the line.
    void ChangeOrToggleLine(int record, int column);
    void Button4Click();
    void Button5Click();
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button1Click();
    void Button2Click();

    // ---- news line, banners and tab counters (Unit1_banner.cpp)
    void SetupBanners();
    void ShowNewsLine(const QString &text);
    // The banners arrive decoded (the worker decodes them) and at the size they are shown.
    void ShowBannerTop(TAnimation &animation);
    void ShowBannerStrip(TAnimation &animation);
    void ClearBannerStrip();
    void ShowBannerBottom(QImage image);
    // The height the banner strip and the bottom banner may take together: what the screen's
    // available height leaves once the window's frame and its other regions have their least height.
    int BannerRoom() const;
    // The height a picture of the given height gets in the strip or the bottom banner: its own,
    // at most kMaxBannerHeight and no more than the room the other banner leaves.
    int StripHeight(int pictureHeight) const;
    int BottomBannerHeight(int pictureHeight) const;
    static constexpr int kTitleBarAllowance = 30;
    void WriteCounters(int sepet, int yeniler, int kampanyali, double bakiyeler);
    std::shared_ptr<TBannerPicture> FBannerBottom;  // shared with the marquee's thread
    QTimer *FHeaderAnimation = nullptr;  // turns the header's own picture until the server's banner
    int FHeaderFrame = 0;

    bool FBasketLoading = false;
    int FBasketShowNo = 0;                 // the latest background load of the tab
    int FBasketTableNo = 0;                // loads of any kind, counted as they start
    int FBasketShownNo = 0;                // the load whose table is shown: older ones are dropped
    int FWarningNo = 0;                    // the latest overdue-warning request
    QList<QPointer<QThread>> FWarningThreads;
    QList<std::function<void()>> FAfterBasketLoad;

    // ---- previous orders and account statement (Unit1_onceki.cpp)
    void BuildHistoryTabs();
    static TClientDataSetPtr FetchHistory(TSQLConnection &clone, int carino, bool statement);
    void HistoryLoadDone(bool statement, int loadNo, const TClientDataSetPtr &table);
    int FOrdersLoadNo = 0;
    int FOrdersShownNo = 0;
    int FStatementLoadNo = 0;
    int FStatementShownNo = 0;

    int FCustomerType = 0;
    bool FLoadsFinished = false;
    QHash<TGridView *, QVector<TGridColumn>> FDeclaredColumns;
};
