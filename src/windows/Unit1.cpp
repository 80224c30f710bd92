/*
 * Builds and drives the program's main window: a header with the user, company and representative
 * labels and a menu, a search row, a tab control with grid views, a status legend and a news
 * strip. Grid columns are declared for each view through SetViewColumns. It records each
 * declaration in FDeclaredColumns and applies the customer-type rules from
 * CustomerTypeColumnRules. After login, ApplyCustomerTypeRules replays every recorded declaration
 * with the logged-in customer type. FormCreate fills the result record with machine facts, sets
 * the connection's host and port, runs the login dialog and then StartLoads. StartLoads runs the
 * startup loads one after another on a worker and calls ShowOpeningAdverts once they end.
 */
#include "Unit1.h"

#include "baglantiu.h"
#include "beklesinu.h"
#include "busyanimation.h"
#include "girisformu.h"
#include "gridicons.h"
#include "gridview.h"
#include "selvora.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "tolvarconfig.h"
#include "upperedit.h"
#include "utils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Short names that keep each row of the rule table below readable.
constexpr TColumnRule K = TColumnRule::Keep;
constexpr TColumnRule S = TColumnRule::Show;
constexpr TColumnRule H = TColumnRule::Hide;

} // namespace

TColumnRule TCustomerTypeColumnRule::For(int musteriTipi) const
{
    // Types 1 and 2 share one rule. Any other type value keeps the column as its declaration left
    // it.
    switch (musteriTipi) {
    case 1:
    case 2: return Type12;
    case 3: return Type3;
    case 4: return Type4;
    default: return TColumnRule::Keep;
    }
}

const QList<TCustomerTypeColumnRule> &CustomerTypeColumnRules()
{
    // Each rule matches a view by object name and a column by field name. A view or column with no
    // matching entry keeps its declared state. The static list is built once, on the first call.
    static const QList<TCustomerTypeColumnRule> rules = {
        {"cxGrid1DBTableView1", "cxGrid1DBTableView1KALAN", "KALAN", S, K, K},
        {"cxGrid1DBTableView1", "cxGrid1DBTableView1ALINANSIPARIS", "ALINANSIPARIS", S, K, K},
        {"cxGrid1DBTableView1", "cxGrid1DBTableView1VERILENSIPARIS", "VERILENSIPARIS", S, K, K},
        {"cxGrid1DBTableView1", "cxGrid1DBTableView1K", "K", K, K, H},
        {"cxGrid1DBTableView1", "cxGrid1DBTableView1KAMPFIYAT", "KAMPFIYAT", K, K, H},
        {"cxGridDBTableView1", "cxGridDBTableView1KALAN", "KALAN", S, K, K},
        {"cxGridDBTableView1", "cxGridDBTableView1DURUM", "DURUM", K, H, K},
        {"cxGridDBTableView5", "cxGridDBColumn19", "KALAN", S, K, K},
        {"cxGridDBTableView5", "cxGridDBColumn22", "ALINANSIPARIS", S, K, K},
        {"cxGridDBTableView5", "cxGridDBColumn23", "VERILENSIPARIS", S, K, K},
        {"cxGridDBTableView5", "cxGridDBTableView5K", "K", K, K, H},
        {"cxGridDBTableView5", "cxGridDBTableView5KAMPFIYAT", "KAMPFIYAT", K, K, H},
        {"cxGridDBTableViewkampanyali", "cxGridDBColumnKALAN", "KALAN", S, K, K},
        {"cxGridDBTableViewkampanyali", "cxGridDBColumn49", "ALINANSIPARIS", S, K, K},
        {"cxGridDBTableViewkampanyali", "cxGridDBColumn50", "VERILENSIPARIS", S, K, K},
    };
    return rules;
}

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 13, true));
    // The connection exists before any part is built, and the login dialog later receives it as a
    // raw pointer, so it must outlive that dialog.
    bagc = std::make_unique<TSQLConnection>();
    // The stored settings of the DataSnap connection are the component's defaults; the host and
    // port are set at creation.
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    // Each Build step creates its panel first, so the panel can only be added to the layout after
    // its Build call.
    BuildHeader();
    layout->addWidget(Panel1);
    BuildSearchRow();
    layout->addWidget(Panel2);
    RxGIFAnimator2 = new QLabel(central);
    RxGIFAnimator2->setObjectName(QStringLiteral("RxGIFAnimator2"));
    // A label of zero height keeps a place for the animator between the search row and the tabs
    // without taking any space.
    RxGIFAnimator2->setFixedHeight(0);
    RxGIFAnimator2->setAlignment(Qt::AlignCenter);
    layout->addWidget(RxGIFAnimator2);
    BuildTabs();
    // Stretch 1 gives the tab control all the height the fixed-height panels leave over.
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
    SetupStockTab();
    SetupPromotionTabs();
    ConnectCariParts();
    SetupBanners();

    // Focus starts in the search edit, so the user can type at once.
    araedit->setFocus();
}

TForm1::~TForm1()
{
    // This runs before the members and the child widgets are destroyed.
    StopBasketWork();
}

void TForm1::BuildHeader()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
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
    // addRow puts the caption in column 0 and an empty value label in column 1, and returns the
    // value label so the caller can keep it. Column 1 gets the stretch below.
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
    // item and separator return their action so each can be kept by name. Separators are actions
    // too, which lets N10 be shown or hidden together with R1.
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
    websitesi1 = item(QStringLiteral("websitesi1"), QString());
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
    // With MenuButtonPopup, the arrow part of the button opens Genelmenu.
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
    // Stays hidden until ApplyCustomerTypeRules finds customer type 1 or 2.
    musteritus->setVisible(false);
    row->addWidget(musteritus);
    gifstokara = new TBusyAnimation(Panel2, 24);
    gifstokara->setObjectName(QStringLiteral("gifstokara"));
    row->addWidget(gifstokara);
    // The stretch keeps the search controls packed to the left.
    row->addStretch(1);
}

QVector<TGridColumn> TForm1::StockColumns() const
{
    // label columns wrap their text. hiddenLabel columns start hidden and are not offered, but
    // SetViewColumns can later set both Visible and Offered from a rule for the same field.
    auto label = [](const QString &field, const QString &caption, int tag) {
        return TGridColumn(field, caption, tag).Wrap();
    };
    auto hiddenLabel = [](const QString &field, int tag) {
        return TGridColumn(field, QString(), tag).Hidden().NotOffered();
    };
    return {
        TGridColumn::Picture("DURUM", "Merkez", 1, GridIcons::DurumItems()).Center(),
        TGridColumn::Picture("TolvarDURUM", "Depo +1-2 Gün", 1, GridIcons::VarYokItems()),
        label("OEM1", "Oem1", 2).Hidden(),
        label("OEM2", "Oem2", 2).Hidden(),
        label("OEM3", "Oem3", 2).Hidden(),
        label("BARKOD", "Ürün Kodu", 2),
        label("ADI", "Açıklama", 3),
        label("OEM4", "Oem4", 2).Hidden(),
        hiddenLabel("STOK_STOKNO", 1),
        label("FINISHKOD", "Finish Kod", 2).Hidden(),
        label("URETICIKODU", "Üretici Kod", 2).Hidden(),
        TGridColumn::Picture("RESIM", "Resim", 1, GridIcons::ResimItems()),
        hiddenLabel("BARKOD_BARKODNO", 1),
        label("DIGERADI", "Diğer Adı", 3).Hidden(),
        hiddenLabel("DPKOD", 2),
        label("OEMNO", "Oem No", 2).Hidden(),
        label("BIRIM", "Birim", 1).Hidden(),
        label("MARKA", "Marka", 2),
        label("MODEL", "Model", 2),
        label("ANAGRUP", "Ana Grup", 2).Hidden(),
        label("OZELKOD", "Özel Kod", 2),
        hiddenLabel("KALAN", 1),
        hiddenLabel("PKOD", 1),
        TGridColumn("KDV", QString(), 1).Hidden(),
        hiddenLabel("ALINANSIPARIS", 1),
        hiddenLabel("VERILENSIPARIS", 1),
        TGridColumn("LISTEFIYAT1", "Liste Fiyatı", 2).Hidden(),
        TGridColumn("KAMPFIYAT", "Kampanyalı Fiyat", 2).Hidden(),
        label("FIYAT", "Liste Fiyatı", 2).Hidden(),
        TGridColumn::Picture("Y", "Yeni", 1, GridIcons::YesNoItems()).Center(),
        TGridColumn::Picture("K", "Kampanyalı", 1, GridIcons::YesNoItems(QString())).Center(),
        TGridColumn("INDIRIMYAZI", "İndirim Oran", 2).Center(),
        label("NETFIYAT", "Net Fiyatı", 2).Hidden(),
        label("KDVDAHIL", "KDV Dahil Fiyat", 3),
        TGridColumn::Custom("Fiyat Bilgisi", 2,
                            [this](QPainter &p, const TGridCellDraw &cell) {
                                // The custom column draws through this form's own cell painter.
                                // Capturing this ties the column to the form's lifetime.
                                return cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(p, cell);
                            }),
    };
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
    auto page = [&](const QString &name, const QString &caption) {
        auto *w = new QWidget(sPageControl1);
        w->setObjectName(name);
        w->setLayout(new QVBoxLayout);
        w->layout()->setContentsMargins(0, 0, 0, 0);
        sPageControl1->addTab(w, caption);
        return w;
    };
    auto grid = [&](QWidget *tab, const QString &name) {
        auto *g = new TGridView(tab);
        g->setObjectName(name);
        tab->layout()->addWidget(g);
        return g;
    };
    sstoklistesi = page(QStringLiteral("sstoklistesi"), QStringLiteral("Stok Listesi"));
    ssepet = page(QStringLiteral("ssepet"), QStringLiteral("Sepet"));
    sonceki = page(QStringLiteral("sonceki"), QStringLiteral("Önceki Siparişler"));
    sccariekstre = page(QStringLiteral("sccariekstre"), QStringLiteral("Cari Ekstre"));
    syeniler = page(QStringLiteral("syeniler"), QStringLiteral("Yeni Stoklar"));
    skampanyali = page(QStringLiteral("skampanyali"), QStringLiteral("Kampanyalı Stoklar"));
    sTabSheetduyuru = page(QStringLiteral("sTabSheetduyuru"), QStringLiteral("Duyurular"));
    sbakiyeler = page(QStringLiteral("sbakiyeler"), QStringLiteral("Bakiyeler"));
    ssanalpos = page(QStringLiteral("ssanalpos"), QStringLiteral("Sanal Pos"));
    // The virtual-pos tab is created hidden.
    sPageControl1->setTabVisible(sPageControl1->indexOf(ssanalpos), false);

    cxGrid1DBTableView1 = grid(sstoklistesi, QStringLiteral("cxGrid1DBTableView1"));
    cxGridDBTableView1 = grid(ssepet, QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView5 = grid(syeniler, QStringLiteral("cxGridDBTableView5"));
    cxGridDBTableViewkampanyali = grid(skampanyali, QStringLiteral("cxGridDBTableViewkampanyali"));

    // The columns the customer-type rules look at; the tabs' own parts declare the rest.
    SetViewColumns(cxGrid1DBTableView1, StockColumns());
    BuildBasketTab();
    BuildHistoryTabs();
    // The new-stock and promotion views declare only the fields the rules look at. The three
    // stock-level fields start hidden and not offered, so only a matching Show rule brings them
    // out.
    SetViewColumns(cxGridDBTableView5, {TGridColumn("KALAN", QString(), 1).Hidden().NotOffered(),
                                        TGridColumn("ALINANSIPARIS", QString(), 1).Hidden().NotOffered(),
                                        TGridColumn("VERILENSIPARIS", QString(), 1).Hidden().NotOffered(),
                                        TGridColumn("K", "Kampanyalı", 1),
                                        TGridColumn("KAMPFIYAT", "Kampanyalı Fiyatı", 2)});
    SetViewColumns(cxGridDBTableViewkampanyali,
                   {TGridColumn("KALAN", QString(), 1).Hidden().NotOffered(),
                    TGridColumn("ALINANSIPARIS", QString(), 1).Hidden().NotOffered(),
                    TGridColumn("VERILENSIPARIS", QString(), 1).Hidden().NotOffered()});

    // The stock list is the tab shown first.
    sPageControl1->setCurrentWidget(sstoklistesi);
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
    // The legend uses a smaller font than the window's, set on each label.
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
    // Icon and caption pairs are drawn in this list's order, not in the order of their status
    // numbers.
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

TGridView *TForm1::View(const QString &name) const
{
    // Looks among the four grid views by object name and skips a null member; any other name gives
    // nullptr.
    for (TGridView *v : {cxGrid1DBTableView1, cxGridDBTableView1, cxGridDBTableView5, cxGridDBTableViewkampanyali})
        if (v && v->objectName() == name)
            return v;
    return nullptr;
}

void TForm1::SetViewColumns(TGridView *view, QVector<TGridColumn> columns)
{
    // The declaration is stored before any rule changes it. A later replay then starts from the
    // declared visibility, not from an earlier rule's result.
    FDeclaredColumns[view] = columns;
    for (const TCustomerTypeColumnRule &rule : CustomerTypeColumnRules()) {
        if (rule.View != view->objectName())
            continue;
        // Keep leaves the declared state. Show sets both Visible and Offered, and Hide clears
        // both.
        const TColumnRule r = rule.For(FCustomerType);
        if (r == TColumnRule::Keep)
            continue;
        for (TGridColumn &c : columns)
            if (c.FieldName == rule.Field) {
                c.Visible = r == TColumnRule::Show;
                c.Offered = c.Visible;
            }
    }
    view->SetColumns(columns);
}

bool TForm1::FormCreate()
{
    _acilisadet = 0;
    QCoreApplication::setApplicationName(QStringLiteral("Tolvar Otomotiv B2B"));
    setWindowTitle(QStringLiteral("Tolvar Otomotiv B2B Programı"));
    QFont dialogFont = QApplication::font();
    dialogFont.setPointSize(15);
    // The 15-point font applies only to widgets of the TMessageDialog class.
    QApplication::setFont(dialogFont, "TMessageDialog");

    // The result record is filled with machine facts before login, because the login dialog
    // receives a pointer to it.
    sbilgi = std::make_unique<TSonucBilgisi>();
    sbilgi->SetBilgiSayarAdi(ReadComputerName());
    sbilgi->SetBilgisayarKullanici(ReadUserName());
    sbilgi->SetIcip(GetLocalIp());
    sbilgi->SetBILGISAYARID(GetComputerId());

    // Host and port are set on the connection before RunLogin hands it to the login dialog.
    bagc->SetParam(QStringLiteral("HostName"), ServerHost());
    bagc->SetParam(QStringLiteral("Port"), QString::number(ServerPort()));
    websitesi1->setText(QUrl(WebUrl()).host());

    // When login fails, StartLoads never runs and FormCreate returns false.
    if (!RunLogin())
        return false;
    StartLoads();
    return true;
}

bool TForm1::RunLogin()
{
    int result = QDialog::Rejected;
    {
        // The inner scope destroys the dialog before ExitProgram or ApplyCustomerTypeRules runs.
        Tgirisform login(this);
        login.bagim = bagc.get();
        login.Bilgim = sbilgi.get();
        result = login.exec();
    }
    if (result != QDialog::Accepted) {
        // The window that ended the process has called the exit hook already.
        if (result != Tgirisform::ProcessEnded)
            ExitProgram(0);
        return false;
    }
    // Runs only after an accepted login and reads the customer type from sbilgi, which the dialog
    // was given.
    ApplyCustomerTypeRules();
    return true;
}

void TForm1::ApplyCustomerTypeRules()
{
    FCustomerType = sbilgi->MusteriTipi();
    // Types 1 and 2 get the other-customer button and the reports item with its separator. Nothing
    // here hides them again.
    const bool representative = FCustomerType == 1 || FCustomerType == 2;
    if (representative) {
        musteritus->setVisible(true);
        R1->setVisible(true);
        N10->setVisible(true);
    }
    // Type 4 also loses the whole promotion tab, not only columns.
    if (FCustomerType == 4)
        sPageControl1->setTabVisible(sPageControl1->indexOf(skampanyali), false);
    // Each stored declaration is passed through SetViewColumns again, now with the logged-in
    // FCustomerType. This also stores the same declaration again.
    for (auto it = FDeclaredColumns.cbegin(); it != FDeclaredColumns.cend(); ++it)
        SetViewColumns(it.key(), it.value());
}

QList<TForm1::TStartupLoad> TForm1::StartupLoads()
{
    // The loads run on the worker and may outlive the window: they reach it only through a guard
    // taken here, on the user-interface thread, and look at it only there.
    QPointer<TForm1> self(this);
    // The name and the call are paired in run order. Each lambda holds only the guard, so a window
    // that has been destroyed shows up as null.
    return {{QStringLiteral("AnaBilgiAl"), [self] { AnaBilgiAl(self); }},
            {QStringLiteral("LoadNewsLine"), [self] { LoadNewsLine(self); }},
            {QStringLiteral("BannerREsimAl"), [self] { BannerREsimAl(self); }},
            {QStringLiteral("BannerREsimAlUst"), [self] { BannerREsimAlUst(self); }},
            {QStringLiteral("BannerREsimAlAlt"), [self] { BannerREsimAlAlt(self); }},
            {QStringLiteral("AcilisReklamAdetAl"), [self] { AcilisReklamAdetAl(self); }},
            {QStringLiteral("BalonYaz"), [self] { BalonYaz(self); }}};
}

void TForm1::StartLoads()
{
    const QList<TStartupLoad> loads = StartupLoads();
    QPointer<TForm1> self(this);
    // One worker runs the loads strictly one after another. An error that escapes a load ends the
    // sequence; the step after the loads runs all the same, and the error is shown after it.
    CreateAwait([loads] {
        // The loads run in list order, AnaBilgiAl first, each one waiting for the one before it.
        for (const TStartupLoad &load : loads)
            load.Run();
    })->Await([self] {
        // The window may be gone by the time the worker ends. FLoadsFinished is set before the
        // adverts step runs.
        if (!self)
            return;
        self->FLoadsFinished = true;
        self->ShowOpeningAdverts();
    });
}

void TForm1::AnaBilgiAl(const QPointer<TForm1> &self)
{
    // Widgets are touched only inside Synchronize, and the guard is checked there too, since the
    // window can be destroyed while the load waits.
    Synchronize([self] {
        if (self)
            self->ShowHeaderLabels();
    });
}

void TForm1::ShowHeaderLabels()
{
    const TSonucBilgisi &b = *sbilgi;
    kullanicilbl->setText(b.ADI());
    cariadilbl->setText(b.CariAdi());
    // The representative line joins the name, phone and mail with fixed captions, so empty values
    // still leave the captions.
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
    // mbYes is the default button, so Enter confirms the exit.
    if (ShowMessageDialog(QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"), mtConfirmation, {mbYes, mbNo},
                          mbYes, 0)
        == mrYes) {
        ExitProgram(0);
        return true;
    }
    // No leaves the program running; closeEvent has already ignored the close.
    return false;
}

void TForm1::G1Click()
{
    // Going through close() makes the menu's exit ask the same question as the window's close
    // button.
    close();
}

void TForm1::websitesi1Click()
{
    UrlOpener().OpenUrl(QUrl(WebUrl()));
    // The search text is then selected and focused, so typing replaces it.
    araedit->selectAll();
    araedit->setFocus();
}
