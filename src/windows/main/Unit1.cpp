/*
 * Builds the client's main window and runs the start of a session. The constructor makes the
 * server connection, and FormCreate fills the login record with this computer's facts and hands
 * both to the login window; the window's parts are built during the login's first paint or right
 * after it is accepted. Once the customer type is known, its column and tab rules are applied. The
 * start-up loads then run in the background, and the opening adverts follow. Key presses in the
 * search box pass through TSearchKeyFilter into araeditKeyPress, and every way of closing the
 * window goes through one confirmation.
 */
#include "main/Unit1.h"

#include "baglantiu.h"
#include "basket/addtobasket.h"
#include "basket/basket.h"
#include "basket/baskettab.h"
#include "beklesinu.h"
#include "common/busyanimation.h"
#include "common/customertype.h"
#include "common/selvora.h"
#include "gridicons.h"
#include "gridview.h"
#include "history/historytab.h"
#include "login/girisformu.h"
#include "main/acilisreklamu.h"
#include "main/announcementtab.h"
#include "main/mainbanners.h"
#include "sqlconnection.h"
#include "stock/promotiontab.h"
#include "stock/stocktab.h"
#include "tabbadgestyle.h"
#include "tolvarconfig.h"
#include "upperedit.h"
#include "utils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The Turkish letters typed into the search box become their ASCII base letters (the box then
// makes them upper case); ı becomes a capital I, not i.
QChar FoldSearchKey(QChar c)
{
    // Twelve code points are mapped here; every other character, ASCII letters and digits
    // included, comes back as it went in. For example, ş comes back as 's' and İ as 'I'.
    switch (c.unicode()) {
    case 0x011F: return QLatin1Char('g');   // ğ
    case 0x00FC: return QLatin1Char('u');   // ü
    case 0x015F: return QLatin1Char('s');   // ş
    case 0x00F6: return QLatin1Char('o');   // ö
    case 0x00E7: return QLatin1Char('c');   // ç
    case 0x011E: return QLatin1Char('G');   // Ğ
    case 0x00DC: return QLatin1Char('U');   // Ü
    case 0x015E: return QLatin1Char('S');   // Ş
    case 0x0130: return QLatin1Char('I');   // İ
    case 0x00D6: return QLatin1Char('O');   // Ö
    case 0x00C7: return QLatin1Char('C');   // Ç
    case 0x0131: return QLatin1Char('I');   // ı
    default: return c;
    }
}

// Hands every key press of the search box to TForm1::araeditKeyPress; a folded letter is typed
// in place of the original one. Text that arrives otherwise (pasted, set) is not folded.
class TSearchKeyFilter : public QObject {
public:
    // The form is the filter's parent, so the filter is deleted with the form and FForm stays
    // valid for as long as the filter can be called.
    explicit TSearchKeyFilter(TForm1 *form) : QObject(form), FForm(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false hands every other event to the box as usual.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // araeditKeyPress treats character 13 as Enter, so Return and the keypad Enter both reach
        // it as that one character.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QChar enter(13);
            FForm->araeditKeyPress(enter);
            return false;   // the Enter key itself goes on unchanged
        }
        const QString text = key->text();
        // Keys with no text (arrows, Shift) and multi-character input are not offered for folding.
        if (text.size() != 1)
            return false;
        QChar typed = text.front();
        FForm->araeditKeyPress(typed);
        // When the character was not folded, the event goes on and the box types it itself. When
        // it was, the folded letter is inserted here and the event is swallowed, so the original
        // never reaches the box: ğ inserts g.
        if (typed == text.front())
            return false;
        auto *edit = qobject_cast<QLineEdit *>(watched);
        // The event is consumed even when nothing is inserted, so a read-only box gets neither
        // letter.
        if (edit && !edit->isReadOnly())
            edit->insert(QString(typed));
        return true;
    }

private:
    TForm1 *FForm;
};

// Runs a step once the watched window has been drawn for the first time, after the drawing has
// reached the screen; nothing when the receiver has gone by then.
class TAfterFirstPaint : public QObject {
public:
    // The watched window is the parent, so the helper is deleted with it if no paint ever arrives.
    TAfterFirstPaint(QWidget *watched, QObject *receiver, std::function<void()> step)
        : QObject(watched), FReceiver(receiver), FStep(std::move(step))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first paint counts: the filter is removed and the helper is scheduled for
        // deletion, so later paints run nothing. The queued call runs the step from the event loop
        // after this paint has been handled, and Qt drops it if the receiver has been destroyed by
        // then.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(FReceiver, FStep, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QObject *FReceiver;
    std::function<void()> FStep;
};

// One-letter aliases keep each row of the rule table on one line.
constexpr TColumnRule K = TColumnRule::Keep;
constexpr TColumnRule S = TColumnRule::Show;
constexpr TColumnRule H = TColumnRule::Hide;

// The customer-type rules of the main window's grid columns, one per column, in the order they
// are applied: types 0, 1, 2 (the representatives), 3 and 4.
const QList<TCustomerTypeColumnRule> &CustomerTypeColumnRules()
{
    // Each row names a view, a column, its field and five entries, read in the order of the types
    // above. So KALAN with {K, S, S, K, K} is shown for types 1 and 2, and K with H last is hidden
    // for type 4. The list is built once, on the first call.
    static const QList<TCustomerTypeColumnRule> rules = {
        {"cxGrid1DBTableView1", "cxGrid1DBTableView1KALAN", "KALAN", {K, S, S, K, K}},
        {"cxGrid1DBTableView1", "cxGrid1DBTableView1ALINANSIPARIS", "ALINANSIPARIS", {K, S, S, K, K}},
        {"cxGrid1DBTableView1", "cxGrid1DBTableView1VERILENSIPARIS", "VERILENSIPARIS", {K, S, S, K, K}},
        {"cxGrid1DBTableView1", "cxGrid1DBTableView1K", "K", {K, K, K, K, H}},
        {"cxGrid1DBTableView1", "cxGrid1DBTableView1KAMPFIYAT", "KAMPFIYAT", {K, K, K, K, H}},
        {"cxGridDBTableView1", "cxGridDBTableView1KALAN", "KALAN", {K, S, S, K, K}},
        {"cxGridDBTableView1", "cxGridDBTableView1DURUM", "DURUM", {K, K, K, H, K}},
        {"cxGridDBTableView5", "cxGridDBColumn19", "KALAN", {K, S, S, K, K}},
        {"cxGridDBTableView5", "cxGridDBColumn22", "ALINANSIPARIS", {K, S, S, K, K}},
        {"cxGridDBTableView5", "cxGridDBColumn23", "VERILENSIPARIS", {K, S, S, K, K}},
        {"cxGridDBTableView5", "cxGridDBTableView5K", "K", {K, K, K, K, H}},
        {"cxGridDBTableView5", "cxGridDBTableView5KAMPFIYAT", "KAMPFIYAT", {K, K, K, K, H}},
        {"cxGridDBTableViewkampanyali", "cxGridDBColumnKALAN", "KALAN", {K, S, S, K, K}},
        {"cxGridDBTableViewkampanyali", "cxGridDBColumn49", "ALINANSIPARIS", {K, S, S, K, K}},
        {"cxGridDBTableViewkampanyali", "cxGridDBColumn50", "VERILENSIPARIS", {K, S, S, K, K}},
    };
    return rules;
}

} // namespace

// bagc must exist before BuildWindow, because BuildTabs hands it to the basket. Any build other
// than Whole leaves the window empty until RunLogin builds it.
TForm1::TForm1(QWidget *parent, TBuild build) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 13, true));
    bagc = std::make_unique<TSQLConnection>();
    // The stored settings of the DataSnap connection are the component's defaults; the host and
    // port are set at creation.
    if (build == TBuild::Whole)
        BuildWindow();
}

void TForm1::BuildWindow()
{
    // BuildWindow may be called twice, by the first-paint step and again after the login. The
    // second call finds the central widget and returns at once.
    if (centralWidget())
        return;
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    // The order of the addWidget calls gives the order from top to bottom. RxGIFAnimator2 has zero
    // height, and the tabs take all the spare height because of their stretch of 1.
    BuildHeader();
    layout->addWidget(Panel1);
    BuildSearchRow();
    layout->addWidget(Panel2);
    RxGIFAnimator2 = new QLabel(central);
    RxGIFAnimator2->setObjectName(QStringLiteral("RxGIFAnimator2"));
    RxGIFAnimator2->setFixedHeight(0);
    RxGIFAnimator2->setAlignment(Qt::AlignCenter);
    layout->addWidget(RxGIFAnimator2);
    BuildTabs();
    layout->addWidget(sPageControl1, 1);
    // At the bottom: the status legend, and under it the news strip.
    BuildLegend();
    layout->addWidget(Panel3);
    Panel5 = new QWidget(central);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedHeight(40);
    Panel5->setLayout(new QHBoxLayout);
    Panel5->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel5);
    // AdvertCount stores the count that ShowOpeningAdverts checks later, and puts it in the
    // caption: three adverts give "3=Duyurular".
    Banners = new TMainBanners(this);
    connect(Banners, &TMainBanners::AdvertCount, this, [this](int adet) {
        _acilisadet = adet;
        SetTabCaption(sTabSheetduyuru, QString::number(adet) + QStringLiteral("=Duyurular"));
    });
    connect(Banners, &TMainBanners::Counters, this, &TForm1::WriteCounters);
    ConnectCariParts();

    araedit->setFocus();
}

TForm1::~TForm1()
{
    // ssepet is null when the window was never built, for example after a refused login. The
    // basket work is stopped before the members go.
    if (ssepet)
        ssepet->StopBasketWork();
}

void TForm1::BuildHeader()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Without this attribute a plain QWidget does not paint a style-sheet background.
    Panel1->setAttribute(Qt::WA_StyledBackground);
    Panel1->setFixedHeight(100);
    auto *row = new QHBoxLayout(Panel1);
    // No margin above and below: the banner takes the panel's full height.
    row->setContentsMargins(8, 0, 8, 0);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(selvora::Logo(84));
    row->addWidget(Image1);

    GridPanel1 = new QWidget(Panel1);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    auto *grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(12, 0, 0, 0);
    grid->setVerticalSpacing(2);
    // Each row puts its caption in column 0 and returns the value label from column 1. Stretching
    // column 1 gives the values the spare width.
    auto addRow = [&](int r, const QString &caption, const QString &name) {
        auto *c = new QLabel(caption, GridPanel1);
        grid->addWidget(c, r, 0);
        auto *v = new QLabel(GridPanel1);
        v->setObjectName(name);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long text is cut at the banner rather than pushing the banner aside.
        v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(v, r, 1);
        return v;
    };
    kullanicilbl = addRow(0, QStringLiteral("Kullanıcı: "), QStringLiteral("kullanicilbl"));
    cariadilbl = addRow(1, QStringLiteral("Firma: "), QStringLiteral("cariadilbl"));
    saticilbl = addRow(2, QStringLiteral("Temsilci: "), QStringLiteral("saticilbl"));
    grid->setColumnStretch(1, 1);
    row->addWidget(GridPanel1, 1);

    RxGIFAnimator1 = new QLabel(Panel1);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->setAlignment(Qt::AlignCenter);
    row->addWidget(RxGIFAnimator1);

    Genelmenu = new QMenu(this);
    Genelmenu->setObjectName(QStringLiteral("Genelmenu"));
    auto item = [&](const QString &name, const QString &caption) {
        QAction *a = Genelmenu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    auto separator = [&](const QString &name) {
        QAction *a = Genelmenu->addSeparator();
        a->setObjectName(name);
        return a;
    };
    M1 = item(QStringLiteral("M1"), QStringLiteral("Mail Gönder"));
    N8 = separator(QStringLiteral("N8"));
    N4 = item(QStringLiteral("N4"), QStringLiteral("Şifre Değiştirme İsteği"));
    N3 = separator(QStringLiteral("N3"));
    // The item's caption is only the host of WebUrl(), without its scheme or path.
    websitesi1 = item(QStringLiteral("websitesi1"), QUrl(WebUrl()).host());
    N2 = separator(QStringLiteral("N2"));
    G1 = item(QStringLiteral("G1"), QStringLiteral("Çıkış"));
    N10 = separator(QStringLiteral("N10"));
    R1 = item(QStringLiteral("R1"), QStringLiteral("Raporlar"));
    // "Raporlar" and the separator before it belong to representatives only.
    R1->setVisible(false);
    N10->setVisible(false);
    connect(websitesi1, &QAction::triggered, this, &TForm1::websitesi1Click);
    connect(G1, &QAction::triggered, this, &TForm1::G1Click);
    SetupFormsMenu();

    Button3 = new QToolButton(Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    // With MenuButtonPopup the arrow part of the button opens Genelmenu.
    Button3->setPopupMode(QToolButton::MenuButtonPopup);
    Button3->setMenu(Genelmenu);
    Button3->setIcon(selvora::MenuIcon());
    Button3->setIconSize(QSize(48, 48));
    row->addWidget(Button3);
}

void TForm1::BuildSearchRow()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAttribute(Qt::WA_StyledBackground);
    Panel2->setFixedHeight(35);
    auto *row = new QHBoxLayout(Panel2);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);

    auto *icon = new QLabel(Panel2);
    icon->setPixmap(selvora::SearchRowIcon());
    row->addWidget(icon);
    araedit = new QLineEdit(Panel2);
    araedit->setObjectName(QStringLiteral("araedit"));
    araedit->setFixedWidth(340);
    araedit->setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 20, true));
    MakeUpperCase(araedit);
    row->addWidget(araedit);
    SpeedButton2 = new QToolButton(Panel2);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setToolTip(QStringLiteral("Ara"));
    SpeedButton2->setIcon(selvora::SearchIcon());
    row->addWidget(SpeedButton2);
    SpeedButton1 = new QToolButton(Panel2);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Temizle"));
    SpeedButton1->setIcon(selvora::ClearIcon());
    row->addWidget(SpeedButton1);
    musteritus = new QPushButton(QStringLiteral("Başka Cari Seç"), Panel2);
    musteritus->setObjectName(QStringLiteral("musteritus"));
    musteritus->setVisible(false);
    row->addWidget(musteritus);
    // The tabs' busy signs come here, before the closing stretch.
    row->addStretch(1);
    // The filter's parent is the form, so it needs no separate deletion.
    araedit->installEventFilter(new TSearchKeyFilter(this));
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
}

void TForm1::BuildTabs()
{
    sPageControl1 = new TTabBadgeWidget(this);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    // The window's bold font, also where the platform names fonts of its own for tab controls.
    sPageControl1->setFont(font());
    sPageControl1->tabBar()->setFont(font());
    // Tabs of one size: a long title wraps inside its tab, the count sits in its top right corner.
    sPageControl1->BadgeBar()->SetTabSize(QSize(120, 45));
    // page names a widget and adds it as a tab, and plain makes an empty page with a zero-margin
    // layout for it.
    auto page = [&](QWidget *w, const QString &name, const QString &caption) {
        w->setObjectName(name);
        sPageControl1->addTab(w, caption);
        return w;
    };
    auto plain = [&](const QString &name, const QString &caption) {
        auto *w = new QWidget(sPageControl1);
        w->setLayout(new QVBoxLayout);
        w->layout()->setContentsMargins(0, 0, 0, 0);
        return page(w, name, caption);
    };
    // The basket lines come first: the basket tab shows them and the stock tabs add to them.
    Basket = new TBasket(bagc, sbilgi, this);
    // Made after Basket, which it is given.
    AddToBasket = std::make_unique<TAddToBasket>(this, Basket);
    sstoklistesi = new TStockTab(this);
    page(sstoklistesi, QStringLiteral("sstoklistesi"), QStringLiteral("Stok Listesi"));
    ssepet = new TBasketTab(this, Basket);
    page(ssepet, QStringLiteral("ssepet"), QStringLiteral("Sepet"));
    sonceki = new TOrdersTab(this);
    page(sonceki, QStringLiteral("sonceki"), QStringLiteral("Önceki Siparişler"));
    sccariekstre = new TStatementTab(this);
    page(sccariekstre, QStringLiteral("sccariekstre"), QStringLiteral("Cari Ekstre"));
    syeniler = new TNewStocksTab(this);
    page(syeniler, QStringLiteral("syeniler"), QStringLiteral("Yeni Stoklar"));
    skampanyali = new TCampaignTab(this);
    page(skampanyali, QStringLiteral("skampanyali"), QStringLiteral("Kampanyalı Stoklar"));
    sTabSheetduyuru = new TAnnouncementTab(this);
    page(sTabSheetduyuru, QStringLiteral("sTabSheetduyuru"), QStringLiteral("Duyurular"));
    sbakiyeler = plain(QStringLiteral("sbakiyeler"), QStringLiteral("Bakiyeler"));
    ssanalpos = plain(QStringLiteral("ssanalpos"), QStringLiteral("Sanal Pos"));
    // The Sanal Pos page exists but its tab is hidden.
    sPageControl1->setTabVisible(sPageControl1->indexOf(ssanalpos), false);
    sPageControl1->setCurrentWidget(sstoklistesi);
    WireTabs();
}

void TForm1::WireTabs()
{
    // Only these seven sheets are wired. sbakiyeler and ssanalpos are plain widgets and get no
    // signals. Each lambda captures its own sheet, so it knows which tab it speaks for.
    for (TTabSheet *sheet : std::initializer_list<TTabSheet *>{sstoklistesi, ssepet, sonceki, sccariekstre, syeniler,
                                                               skampanyali, sTabSheetduyuru}) {
        connect(sheet, &TTabSheet::CaptionChanged, this,
                [this, sheet](const QString &caption) { SetTabCaption(sheet, caption); });
        connect(sheet, &TTabSheet::ShowWanted, this, [this, sheet] {
            if (sPageControl1->currentWidget() != sheet)
                sPageControl1->setCurrentWidget(sheet);
        });
        // The box takes the focus only when it takes input (not while a search runs).
        connect(sheet, &TTabSheet::SearchFocusWanted, this, [this] {
            if (araedit->isEnabled())
                FocusSearchBox();
        });
    }
    connect(sTabSheetduyuru, &TAnnouncementTab::AnnouncementFollowed, this, &TForm1::FollowAnnouncement);
}

QTabWidget *TForm1::Pages()
{
    return sPageControl1;
}

QWidget *TForm1::SearchBox()
{
    return araedit;
}

TBusyAnimation *TForm1::AddSearchRowBusySign(const QString &name)
{
    auto *busy = new TBusyAnimation(Panel2, 24);
    busy->setObjectName(name);
    auto *searchRow = static_cast<QHBoxLayout *>(Panel2->layout());
    // Each call inserts the sign just before the last item, the closing stretch. With icon, box,
    // two buttons, musteritus and the stretch (6 items), the first sign goes to index 5, and later
    // signs follow it. Panel2 must already be built.
    searchRow->insertWidget(searchRow->count() - 1, busy);
    return busy;
}

void TForm1::SetTabCaption(QWidget *tab, const QString &caption)
{
    // The tab is found by its widget, so a hidden tab or a changed order does not misplace the
    // caption.
    sPageControl1->setTabText(sPageControl1->indexOf(tab), caption);
}

void TForm1::BuildLegend()
{
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setAttribute(Qt::WA_StyledBackground);
    Panel3->setFixedHeight(27);
    auto *row = new QHBoxLayout(Panel3);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(0);
    const QFont font = selvora::PixelFont(QStringLiteral("Tahoma"), 11, true);
    auto text = [&](const QString &t) {
        auto *l = new QLabel(t, Panel3);
        l->setFont(font);
        l->setStyleSheet(QStringLiteral("color: rgb(67, 76, 88);"));
        row->addWidget(l);
    };
    auto icon = [&](const QIcon &i) {
        auto *l = new QLabel(Panel3);
        l->setPixmap(i.pixmap(16, 16));
        row->addWidget(l);
    };
    text(QStringLiteral("Durum Açıklaması:    "));
    // The legend shows the states in its own order (1, critical, 2, 3, 5, 4, 0), not in the order
    // of their numbers. Each pair adds an icon and then its text.
    const QList<QPair<QIcon, QString>> pairs = {
        {GridIcons::Status(1), QStringLiteral(" Stok mevcut  ")},
        {GridIcons::CriticalLevel(), QStringLiteral(" Kritik Seviye ")},
        {GridIcons::Status(2), QStringLiteral(" Telefon Açınız  ")},
        {GridIcons::Status(3), QStringLiteral(" Yolda  ")},
        {GridIcons::Status(5), QStringLiteral(" Tedarik Sürecinde ")},
        {GridIcons::Status(4), QStringLiteral(" Özel Sipariş  ")},
        {GridIcons::Status(0), QStringLiteral(" Yok  ")},
    };
    for (const auto &p : pairs) {
        icon(p.first);
        text(p.second);
    }
    row->addStretch(1);
}

void TForm1::SetViewColumns(TGridView *view, QVector<TGridColumn> columns)
{
    // The columns are a copy, changed by the rules for this view's object name and the current
    // customer type before the view gets them.
    ApplyColumnRules(CustomerTypeColumnRules(), FCustomerType, view->objectName(), columns);
    view->SetColumns(columns);
}

int TForm1::ScreenWidth() const
{
    const QScreen *s = screen();
    // Zero while the window is on no screen.
    return s ? s->geometry().width() : 0;
}

bool TForm1::FormCreate()
{
    // Reset, so the adverts window stays away unless a count arrives.
    _acilisadet = 0;
    QCoreApplication::setApplicationName(QStringLiteral("Tolvar Otomotiv B2B"));
    setWindowTitle(QStringLiteral("Tolvar Otomotiv B2B Programı"));
    QFont dialogFont = QApplication::font();
    dialogFont.setPointSize(15);
    // Applies only to widgets of the class named TMessageDialog.
    QApplication::setFont(dialogFont, "TMessageDialog");

    // The record gets the local computer facts before the login, which writes the server's record
    // into it through its Bilgim pointer.
    sbilgi = std::make_unique<TSonucBilgisi>();
    sbilgi->SetBilgiSayarAdi(ReadComputerName());
    sbilgi->SetBilgisayarKullanici(ReadUserName());
    sbilgi->SetIcip(GetLocalIp());
    sbilgi->SetBILGISAYARID(GetComputerId());

    // Host and port are set before the login, which uses this connection. The login sets HostName
    // again before it connects.
    bagc->SetParam(QStringLiteral("HostName"), ServerHost());
    bagc->SetParam(QStringLiteral("Port"), QString::number(ServerPort()));

    // False means the process has ended or is ending, so no loads are started.
    if (!RunLogin())
        return false;
    StartLoads();
    return true;
}

bool TForm1::RunLogin()
{
    int result = QDialog::Rejected;
    {
        // The scope destroys the login window before BuildWindow and the rules run. The
        // first-paint helper builds the main window while the user types. Its parent is the login
        // window, so it goes with it if that window is never painted.
        Tgirisform login(this);
        login.bagim = bagc.get();
        login.Bilgim = sbilgi.get();
        if (!centralWidget())
            new TAfterFirstPaint(&login, this, [this] { BuildWindow(); });
        result = login.exec();
    }
    if (result != QDialog::Accepted) {
        // The window that ended the process has called the exit hook already.
        if (result != Tgirisform::ProcessEnded)
            ExitProgram(0);
        return false;
    }
    BuildWindow();
    // This runs after BuildWindow, because it changes musteritus, the menu and the tabs that
    // BuildWindow makes.
    ApplyCustomerTypeRules();
    return true;
}

void TForm1::ApplyCustomerTypeRules()
{
    FCustomerType = sbilgi->MusteriTipi();
    // Representatives get "Başka Cari Seç", "Raporlar" and its separator. Type 4 loses the
    // campaign tab, and the four grids get their column rules.
    if (IsRepresentative(FCustomerType)) {
        musteritus->setVisible(true);
        R1->setVisible(true);
        N10->setVisible(true);
    }
    if (FCustomerType == 4)
        sPageControl1->setTabVisible(sPageControl1->indexOf(skampanyali), false);
    for (TGridView *view : {sstoklistesi->cxGrid1DBTableView1, ssepet->cxGridDBTableView1,
                            syeniler->cxGridDBTableView5, skampanyali->cxGridDBTableViewkampanyali})
        ApplyColumnRules(CustomerTypeColumnRules(), FCustomerType, view);
}

QList<TForm1::TStartupLoad> TForm1::StartupLoads()
{
    // The loads run on the worker and may outlive the window: they reach it only through a guard
    // taken here, on the user-interface thread, and look at it only there.
    QPointer<TForm1> self(this);
    QPointer<TMainBanners> banners(Banners);
    // The loads run in this order. AnaBilgiAl comes first, so the header labels fill before the
    // banners. Each lambda holds only a guard.
    return {{QStringLiteral("AnaBilgiAl"), [self] { AnaBilgiAl(self); }},
            {QStringLiteral("LoadNewsLine"), [banners] { TMainBanners::LoadNewsLine(banners); }},
            {QStringLiteral("BannerREsimAl"), [banners] { TMainBanners::BannerREsimAl(banners); }},
            {QStringLiteral("BannerREsimAlUst"), [banners] { TMainBanners::BannerREsimAlUst(banners); }},
            {QStringLiteral("BannerREsimAlAlt"), [banners] { TMainBanners::BannerREsimAlAlt(banners); }},
            {QStringLiteral("AcilisReklamAdetAl"), [banners] { TMainBanners::AcilisReklamAdetAl(banners); }},
            {QStringLiteral("BalonYaz"), [banners] { TMainBanners::BalonYaz(banners); }}};
}

void TForm1::StartLoads()
{
    const QList<TStartupLoad> loads = StartupLoads();
    QPointer<TForm1> self(this);
    // One worker runs the loads strictly one after another. An error that escapes a load ends the
    // sequence; the step after the loads runs all the same, and the error is shown after it.
    CreateAwait([loads] {
        for (const TStartupLoad &load : loads)
            load.Run();
    })->Await([self] {
        if (!self)
            return;
        // Stays false while the loads run.
        self->FLoadsFinished = true;
        self->ShowOpeningAdverts();
    });
}

void TForm1::AnaBilgiAl(const QPointer<TForm1> &self)
{
    // The guard is checked inside the step, so the window is looked at when the step runs, not
    // when it is handed over.
    Synchronize([self] {
        if (self)
            self->ShowHeaderLabels();
    });
}

void TForm1::ShowHeaderLabels()
{
    // The record the login filled in.
    const TSonucBilgisi &b = *sbilgi;
    kullanicilbl->setText(b.ADI());
    cariadilbl->setText(b.CariAdi());
    // The seller line reads "name Telefonu: phone email: mail", with the record's fields put in.
    saticilbl->setText(b.SaticiAdi() + QStringLiteral(" Telefonu: ") + b.SaticiTelefon() + QStringLiteral(" email: ")
                       + b.SaticiMail());
}

void TForm1::closeEvent(QCloseEvent *e)
{
    // The process ends inside FormCloseQuery when the user answers Yes; the window itself is never
    // closed.
    e->ignore();
    FormCloseQuery();
}

bool TForm1::FormCloseQuery()
{
    // True only for Yes, after ExitProgram. No leaves everything as it was.
    if (ShowMessageDialog(QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"), mtConfirmation, {mbYes, mbNo},
                          mbYes, 0)
        == mrYes) {
        ExitProgram(0);
        return true;
    }
    return false;
}

void TForm1::G1Click()
{
    // close() goes through closeEvent, so the menu item asks the same question.
    close();
}

void TForm1::websitesi1Click()
{
    UrlOpener().OpenUrl(QUrl(WebUrl()));
    FocusSearchBox();
}

void TForm1::FocusSearchBox()
{
    araedit->selectAll();
    araedit->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The search row

void TForm1::araeditKeyPress(QChar &Key)
{
    // Key is a reference, so TSearchKeyFilter sees the folded letter. Only Enter goes on past this
    // point.
    Key = FoldSearchKey(Key);
    if (Key != QChar(13))
        return;
    // A disabled box means a search is running; the box receives no keys then, but "Ara" and
    // other callers come here too.
    if (!araedit->isEnabled())
        return;
    // The search takes the text as it stands in the box.
    sstoklistesi->StartStockSearch(araedit->text());
}

void TForm1::SpeedButton2Click()
{
    // A click during a running search does nothing.
    if (!araedit->isEnabled())
        return;
    QChar enter(13);
    araeditKeyPress(enter);
}

void TForm1::SpeedButton1Click()
{
    if (!araedit->isEnabled())
        return;
    // The stock list is emptied and shown with its filter cleared, and then the box is emptied and
    // focused.
    sstoklistesi->EmptyStockList();
    if (sPageControl1->currentWidget() != sstoklistesi)
        sPageControl1->setCurrentWidget(sstoklistesi);
    sstoklistesi->cxGrid1DBTableView1->ClearFilter();
    araedit->clear();
    FocusSearchBox();
}

// ---------------------------------------------------------------------------------------------
// The start-up counters

// The balances counter arrives as a floating-point number, while a badge shows whole counts.
void TForm1::WriteCounters(int sepet, int yeniler, int kampanyali, const QString &bakiyeler)
{
    // A count of 3 gives the caption "3=Sepet". The balances text is put in unchanged.
    SetTabCaption(ssepet, QString::number(sepet) + QStringLiteral("=Sepet"));
    SetTabCaption(syeniler, QString::number(yeniler) + QStringLiteral("=Yeni Stoklar"));
    SetTabCaption(skampanyali, QString::number(kampanyali) + QStringLiteral("=Kampanyalı"));
    SetTabCaption(sbakiyeler, bakiyeler + QStringLiteral("=Bakiyeler"));
}

// ---------------------------------------------------------------------------------------------
// Announcements and opening adverts

void TForm1::FollowAnnouncement(const QString &w)
{
    // The two markers must match exactly. They switch tabs. Any other text becomes a search, and
    // that search runs only when the box is enabled.
    if (w == QStringLiteral("#KAMPANYA#")) {
        sPageControl1->setCurrentWidget(skampanyali);
    } else if (w == QStringLiteral("#YENİ#")) {
        sPageControl1->setCurrentWidget(syeniler);
    } else {
        araedit->setText(w);
        SpeedButton2Click();
    }
}

void TForm1::ShowOpeningAdverts()
{
    // The window shows only when the server counted adverts.
    if (_acilisadet == 0)
        return;
    QString arama;
    {
        // The scope closes the adverts window before FollowAnnouncement acts on its arama. A
        // window that is not accepted leaves the main window as it was.
        Tacilisreklam adverts(this, bagc.get(), sbilgi.get());
        if (adverts.exec() != QDialog::Accepted)
            return;
        arama = adverts.arama;
    }
    FollowAnnouncement(arama);
}
