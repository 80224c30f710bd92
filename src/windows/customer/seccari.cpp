/*
 * Shows a modal customer chooser: a search box and eight list buttons above a grid of customers, a
 * details panel for the focused row, and a context menu for reports and balances. Each list action
 * sends a copy of the login record through CallServer on the lent connection and hands the
 * returned table to ShowCustomers. ShowCustomers puts the table in the grid, whose focus change
 * then fills the details panel. Choosing writes the focused row's CARINO, code and name into the
 * login record and accepts. Handlers wrap server work in Guarded, so an exception becomes an error
 * box and the event loop goes on.
 */
#include "customer/seccari.h"

#include "baglantiu.h"
#include "common/dialogparts.h"
#include "common/servercall.h"
#include "customer/bakiyesiparisler.h"
#include "customer/tarihsec.h"
#include "dsutils.h"
#include "gridview.h"
#include "numberformat.h"
#include "uiservices.h"
#include "upperedit.h"
#include "utils.h"

#include <QAction>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Eleven visible columns in grid order, then 26 hidden ones that carry the fields the details
// panel and the choice read from the focused row without showing them.
QVector<TGridColumn> CustomerColumns()
{
    QVector<TGridColumn> columns;
    for (const char *f : {"CARIKOD", "CARIADI", "SATICISI", "TLBAKIYE", "DURUM", "SEPET", "ALINDI", "ONAYLANDI",
                          "GORULDU", "HAZIRLANDI", "PARCALIHAZIRLANDI"})
        columns << TGridColumn(QString::fromLatin1(f));
    for (const char *f : {"CARINO", "OZELKOD", "KOD1", "KOD2", "KOD3", "KOD4", "KOD5", "TEL1", "TEL2", "ILCE", "IL",
                          "GSM", "YETKILI", "INDIRIM", "VADE", "VADEKONTROLGUN", "VADEKONTROLAY", "VERGIDAIRESI",
                          "VERGINO", "ADRES1", "ADRES2", "ANAGRUP", "ALTGRUP", "FAX1", "FAX2", "EMAIL"})
        columns << TGridColumn(QString::fromLatin1(f)).Hidden();
    return columns;
}

// The glyph of a list button: a coloured disc with the list's sign.
QIcon ButtonGlyph(const QColor &colour, const QString &sign)
{
    // The 32 × 32 pixmap matches the icon size set on each button, so the glyph is not scaled.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A light ring keeps a dark disc visible on the dark button.
    p.setPen(QPen(QColor(235, 238, 242), 2));
    p.setBrush(colour);
    // The disc is inset by 2 px so the 2 px ring stays inside the pixmap.
    p.drawEllipse(2, 2, 28, 28);
    p.setPen(Qt::white);
    QFont f = TahomaPx(16, true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, sign);
    return QIcon(pm);
}

} // namespace

Tseccari::Tseccari(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("seccari"));
    setWindowTitle(QStringLiteral("Cari Seçimi"));
    setFont(TahomaPx(13, true));

    auto *layout = new QVBoxLayout(this);
    // Without a size constraint, the layout does not fight the geometry that showEvent sets on the
    // first show.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // BuildTop adds its row through layout(), so the vertical layout must be created first; this
    // also puts the search row above the splitter.
    BuildTop();

    auto *splitter = new QSplitter(this);
    cxGrid1DBTableView1 = new TGridView(splitter);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1->SetColumns(CustomerColumns());
    cxGrid1DBTableView1->SetIncrementalSearch(true);
    cxGrid1DBTableView1->SetFooterVisible(true);
    // The footer shows the number of rows, counted on CARIKOD.
    cxGrid1DBTableView1->SetFooterSummaries({{TSummaryKind::Count, QStringLiteral("CARIKOD")}});
    splitter->addWidget(cxGrid1DBTableView1);
    // GroupBox1 exists only after BuildDetails, so that call has to come before the splitter adds
    // it.
    BuildDetails();
    splitter->addWidget(GroupBox1);
    // The grid takes all the extra width; the details panel keeps its fixed 380 px.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    layout->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Seç"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(100, 41);
    Button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedSize(100, 41);
    // With auto-default off, Enter pressed elsewhere in the dialog fires neither "Seç" nor
    // "Vazgeç", which would end the program.
    for (QPushButton *b : {Button1, Button2})
        b->setAutoDefault(false);
    bottom->addWidget(Button1);
    bottom->addStretch(1);
    bottom->addWidget(Button2);
    layout->addLayout(bottom);

    PopupMenu1 = new QMenu(this);
    C1 = PopupMenu1->addAction(QStringLiteral("Cari Özeti Göster"));
    PopupMenu1->addSeparator();
    B1 = PopupMenu1->addAction(QStringLiteral("Bakiyelerini Göster"));
    PopupMenu1->addSeparator();
    CariAlSatTablosuSatcl1 = PopupMenu1->addAction(QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)"));
    CariTopluAlacakVadeleri1 = PopupMenu1->addAction(QStringLiteral("Cari Toplu Alacak Vadeleri"));
    cxGrid1DBTableView1->SetPopupMenu(PopupMenu1);

    connect(C1, &QAction::triggered, this, &Tseccari::C1Click);
    connect(B1, &QAction::triggered, this, &Tseccari::B1Click);
    connect(CariAlSatTablosuSatcl1, &QAction::triggered, this, &Tseccari::CariAlSatTablosuSatcl1Click);
    connect(CariTopluAlacakVadeleri1, &QAction::triggered, this, &Tseccari::CariTopluAlacakVadeleri1Click);
    // A double click on a cell chooses in the same way as "Seç"; a row without a usable CARINO
    // leaves the dialog open.
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseCustomer(); }); });
    connect(cxGrid1DBTableView1, &TGridView::CellDoubleClicked, this,
            [this](int, int) { Guarded([this] { ChooseCustomer(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        ExitProgram(0);
        done(ProcessEnded);   // only a test's exit hook comes back here
    });
    connect(cxGrid1DBTableView1, &TGridView::FocusedRecordChanged, this, &Tseccari::FocusedRecordChanged);

    // The details panel is hidden until a list has been loaded and a row is focused.
    FocusedRecordChanged(-1);
    NEdit1->setFocus();
}

Tseccari::~Tseccari() = default;

void Tseccari::BuildTop()
{
    auto *row = new QHBoxLayout;
    NEdit1 = new QLineEdit(this);
    NEdit1->setObjectName(QStringLiteral("NEdit1"));
    NEdit1->setFont(TahomaPx(20));
    NEdit1->setMinimumWidth(220);
    MakeUpperCase(NEdit1);
    // The filter lets eventFilter turn Return and Enter in this box into a search.
    NEdit1->installEventFilter(this);
    row->addWidget(NEdit1, 1);

    // The button text is the list's count, set by SepetSayisiYaz and TusSonuclari, drawn large and
    // in red beside the glyph.
    const QFont captionFont = TahomaPx(27, true);
    auto button = [&](const char *name, const QString &hint, const QColor &colour, const QString &sign) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // The eight list buttons share what the search box leaves, up to 155 px each.
        b->setMinimumSize(100, 60);
        b->setMaximumSize(155, 60);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFont(captionFont);
        b->setStyleSheet(QStringLiteral("color: red;"));
        b->setIcon(ButtonGlyph(colour, sign));
        b->setIconSize(QSize(32, 32));
        b->setAutoDefault(false);
        row->addWidget(b, 1);
        return b;
    };
    sBitBtn2 = button("sBitBtn2", QStringLiteral("Tüm Carileri Listeler"), QColor(61, 65, 74), QStringLiteral("T"));
    sepettus = button("sepettus", QStringLiteral("Sipariş sepetinde \nstok olan carileri listeler."),
                      QColor(226, 10, 23), QStringLiteral("S"));
    alinditus = button("alinditus", QStringLiteral("Yeni Alınan \nSiparişleri Listeler"), QColor(0, 120, 215),
                       QStringLiteral("A"));
    onaylanditus = button("onaylanditus", QStringLiteral("Onaylanan Siparişler"), QColor(0, 150, 80),
                          QStringLiteral("O"));
    goruldutus = button("goruldutus", QStringLiteral("Görülen Siparişler"), QColor(120, 80, 190), QStringLiteral("G"));
    parcalihazirlandi = button("parcalihazirlandi", QStringLiteral("Eksik Hazırlanan siparişler"),
                               QColor(230, 140, 0), QStringLiteral("E"));
    hazirlanditus = button("hazirlanditus", QStringLiteral("Hazırlanan Siparişler"), QColor(0, 140, 140),
                           QStringLiteral("H"));
    sevktus = button("sevktus", QStringLiteral("Sevk Edilen Siparişler"), QColor(90, 90, 90), QStringLiteral("K"));
    goruldutus->setText(QStringLiteral("0"));

    // An empty search text is what this button sends to get the full list.
    connect(sBitBtn2, &QPushButton::clicked, this, [this] {
        NEdit1->clear();
        Guarded([this] { SearchCustomers(); });
        FocusSearchBox();
    });
    connect(sepettus, &QPushButton::clicked, this, [this] {
        Guarded([this] { LoadStatusList(1); });
        FocusSearchBox();
    });
    // The numbers 2 to 7 are passed to LoadStatusList as the order state of each list, as the
    // header lists them; the basket button uses 1.
    const std::pair<QPushButton *, int> lists[] = {{alinditus, 2},         {onaylanditus, 3},  {goruldutus, 4},
                                                   {parcalihazirlandi, 5}, {hazirlanditus, 6}, {sevktus, 7}};
    for (auto [b, n] : lists)
        connect(b, &QPushButton::clicked, this, [this, n = n] { Guarded([this, n] { LoadStatusList(n); }); });

    // The cast relies on the constructor having already installed a QVBoxLayout on the dialog.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void Tseccari::BuildDetails()
{
    // The box is created without a parent; splitter->addWidget later gives it one.
    GroupBox1 = new QGroupBox(QStringLiteral("Cari Bilgileri"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedWidth(380);
    auto *form = new QFormLayout(GroupBox1);
    auto value = [&](const char *name, Qt::Alignment align = Qt::AlignLeft) {
        auto *l = new QLabel(GroupBox1);
        l->setObjectName(QString::fromLatin1(name));
        // Server values are shown as plain text and wrap within the fixed width, so a long address
        // grows the row instead of the panel.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    // Zero margins and spacing make the stacked labels read as one multi-line value, for example
    // address lines followed by district and city.
    auto stacked = [&](std::initializer_list<QLabel *> labels) {
        auto *box = new QWidget(GroupBox1);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        for (QLabel *l : labels)
            v->addWidget(l);
        return box;
    };
    carikod = value("carikod");
    cariadi = value("cariadi");
    yetkili = value("yetkili");
    ozelkod = value("ozelkod");
    anagrup = value("anagrup");
    altgrup = value("altgrup");
    adres1 = value("adres1");
    adres2 = value("adres2");
    ilce = value("ilce");
    vergi = value("vergi");
    telefon1 = value("telefon1");
    telefon2 = value("telefon2");
    fax1 = value("fax1");
    fax2 = value("fax2");
    gsm = value("gsm");
    email = value("email");
    indirim = value("indirim");
    vade = value("vade");
    bakiye = value("bakiye", Qt::AlignRight);
    form->addRow(QStringLiteral("CariKod:"), carikod);
    form->addRow(QStringLiteral("Cari Adı:"), cariadi);
    form->addRow(QStringLiteral("Yetkili:"), yetkili);
    form->addRow(QStringLiteral("Özel Kod:"), ozelkod);
    form->addRow(QStringLiteral("Ana Grup:"), anagrup);
    form->addRow(QStringLiteral("Alt Grup:"), altgrup);
    form->addRow(QStringLiteral("Adres:"), stacked({adres1, adres2, ilce}));
    form->addRow(QStringLiteral("Vergi D.:"), vergi);
    form->addRow(QStringLiteral("Telefon:"), stacked({telefon1, telefon2}));
    form->addRow(QStringLiteral("Fax:"), stacked({fax1, fax2}));
    form->addRow(QStringLiteral("Gsm:"), gsm);
    form->addRow(QStringLiteral("E-mail:"), email);
    form->addRow(QStringLiteral("İndirim %:"), indirim);
    form->addRow(QStringLiteral("Vade (Gün):"), vade);
    form->addRow(QStringLiteral("Bakiye:"), bakiye);
}

template <class F>
void Tseccari::Guarded(F &&f)
{
    // Every exception is caught and shown, and control returns to the caller. After a failed
    // search, for instance, the search box is still refocused.
    try {
        f();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

QString Tseccari::SearchText(QString text)
{
    // Example: " kırmızı\t" becomes "kirmizi".
    return TrimControls(text.replace(QChar(u'ı'), QChar(u'i')));
}

int Tseccari::Choose(QWidget *owner, TSQLConnection *bag, TSonucBilgisi *bilgim)
{
    // bag and bilgim must be set before any server call, because each call dereferences them.
    Tseccari w(owner);
    w.bag = bag;
    w.bilgim = bilgim;
    w.Guarded([&] {
        w.SepetSayisiYaz();
        w.TusSonuclari();
    });
    // The result is Accepted after a choice, Rejected when the title bar closes the window, or
    // ProcessEnded after "Vazgeç".
    return w.exec();
}

void Tseccari::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only the first show places the window; later shows keep whatever size the user gave it.
    if (FShownOnce)
        return;
    FShownOnce = true;
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // The window leaves a 50 px margin on each side of its screen's available area. For
        // example, 1920 × 1040 at (0,0) gives 50, 50, 1820, 940.
        setGeometry(area.x() + 50, area.y() + 50, area.width() - 100, area.height() - 100);
    }
}

void Tseccari::keyPressEvent(QKeyEvent *e)
{
    // Escape closes nothing: the chooser ends only by a choice, its title bar or "Vazgeç". At the
    // login a stray Escape would otherwise end the program, and from the main window it would
    // throw away the stock list.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Accepting the event stops a plain Escape from reaching the parent; Escape with a
        // modifier still goes to QDialog.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Tseccari::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { SearchCustomers(); });
            FocusSearchBox();
            // Returning true keeps QDialog from also handling the Enter key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tseccari::FocusSearchBox()
{
    // Selecting the whole text lets the next keystroke start a fresh search.
    NEdit1->selectAll();
    NEdit1->setFocus();
}

// ---- counters and lists

void Tseccari::SepetSayisiYaz()
{
    TSonucBilgisi copy;
    // The server method gets a copy, so the login record itself is never handed to the proxy.
    copy.Kopyala(*bilgim);
    const int n = CallServer(bag, [&](TServerMethods1Client &p) { return p.SepetSayisi(&copy); });
    // Example: 0 leaves the button blank, and 3 shows "3".
    sepettus->setText(n < 1 ? QString() : QString::number(n));
}

void Tseccari::TusSonuclari()
{
    TSonucBilgisi copy;
    copy.Kopyala(*bilgim);
    // counts starts from a default-constructed value and is overwritten only when the server
    // answers.
    TTusSonuclari counts;
    std::unique_ptr<TTusSonuclari> answer =
        CallServer(bag, [&](TServerMethods1Client &p) { return p.TusSonuclariVer(&copy); });
    // A null answer leaves the counters at 0.
    if (answer)
        counts.Kopyala(*answer);
    alinditus->setText(QString::number(counts.Alindi()));
    onaylanditus->setText(QString::number(counts.Onaylandi()));
    goruldutus->setText(QString::number(counts.Goruldu()));
    parcalihazirlandi->setText(QString::number(counts.ParcaliHazirlandi()));
    hazirlanditus->setText(QString::number(counts.Hazirlandi()));
    sevktus->setText(QString::number(counts.SevkEdildi()));
}

void Tseccari::SearchCustomers()
{
    const QString text = SearchText(NEdit1->text());
    TSonucBilgisi copy;
    copy.Kopyala(*bilgim);
    ShowCustomers(CallServer(bag, [&](TServerMethods1Client &p) { return p.CariAra(&copy, text); }));
}

void Tseccari::LoadStatusList(int n)
{
    TSonucBilgisi copy;
    copy.Kopyala(*bilgim);
    ShowCustomers(CallServer(bag, [&](TServerMethods1Client &p) { return p.CariSepetVer(&copy, n); }));
}

// The table is dereferenced at once, so the server call must return one.
void Tseccari::ShowCustomers(std::unique_ptr<TClientDataSet> table)
{
    SetFloatDisplayFormats(*table);
    // FCariler is replaced before SetDataSet, so FocusedRecordChanged, fired when the first row
    // gets focus, reads the new table.
    FCariler = TClientDataSetPtr(std::move(table));
    // The update bracket keeps the grid from redrawing while the data set is swapped; BestFit then
    // sizes the columns to the new rows.
    cxGrid1DBTableView1->BeginUpdate();
    cxGrid1DBTableView1->SetDataSet(FCariler);   // the first row is focused, which fills the details
    cxGrid1DBTableView1->EndUpdate();
    cxGrid1DBTableView1->BestFit();
}

// ---- the focused customer

QString Tseccari::FocusedText(const char *field) const
{
    // An invalid grid value, or no table yet, gives an empty string, as does a field the table
    // lacks.
    const QVariant v = cxGrid1DBTableView1->FocusedValue(QString::fromLatin1(field));
    if (!v.isValid() || !FCariler)
        return QString();
    const int record = cxGrid1DBTableView1->FocusedRecord();
    const int col = FCariler->ColumnIndex(QString::fromLatin1(field));
    if (col < 0)
        return QString();
    switch (FCariler->ColumnType(col)) {
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::Bcd:
        // Numbers as the user's locale writes them ("12,5").
        return GeneralFloatText(v.toDouble(), CurrentLocaleSymbols().Decimal);
    default:
        // Other types use the table's own string for the cell.
        return FCariler->GetString(record, col);
    }
}

std::optional<int> Tseccari::FocusedCarino() const
{
    const int record = cxGrid1DBTableView1->FocusedRecord();
    if (record < 0 || !FCariler)
        return std::nullopt;
    // A null CARINO converts to 0 and so counts as no customer.
    const int carino = FCariler->GetValue(record, FCariler->FieldByName(u"CARINO").Index()).toInt();
    // A row with CARINO 0 or below can be neither chosen nor reported on.
    if (carino <= 0)
        return std::nullopt;
    return carino;
}

void Tseccari::FocusedRecordChanged(int record)
{
    // The panel is hidden while no row is focused, for example after an empty list.
    GroupBox1->setVisible(record >= 0);
    if (record < 0)
        return;
    carikod->setText(FocusedText("CARIKOD"));
    cariadi->setText(FocusedText("CARIADI"));
    yetkili->setText(FocusedText("YETKILI"));
    ozelkod->setText(FocusedText("OZELKOD"));
    anagrup->setText(FocusedText("ANAGRUP"));
    altgrup->setText(FocusedText("ALTGRUP"));
    adres1->setText(FocusedText("ADRES1"));
    adres2->setText(FocusedText("ADRES2"));
    // District and city are joined with a slash, for example "Kadıköy/İstanbul". A missing part
    // leaves the slash at one end.
    ilce->setText(FocusedText("ILCE") + u'/' + FocusedText("IL"));
    vergi->setText(FocusedText("VERGIDAIRESI") + u'/' + FocusedText("VERGINO"));
    telefon1->setText(FocusedText("TEL1"));
    telefon2->setText(FocusedText("TEL2"));
    fax1->setText(FocusedText("FAX1"));
    fax2->setText(FocusedText("FAX2"));
    gsm->setText(FocusedText("GSM"));
    email->setText(FocusedText("EMAIL"));
    indirim->setText(FocusedText("INDIRIM"));
    vade->setText(FocusedText("VADE"));
    const QVariant balance = cxGrid1DBTableView1->FocusedValue(u"TLBAKIYE");
    // The balance uses the float display format, followed by the DURUM text, for example "1.250,00
    // B".
    bakiye->setText(FormatFloat(FloatDisplayFormat, balance.toDouble()) + u' ' + FocusedText("DURUM"));
}

void Tseccari::ChooseCustomer()
{
    const std::optional<int> carino = FocusedCarino();
    // Without a valid CARINO the dialog stays open and the login record is untouched.
    if (!carino)
        return;
    bilgim->SetCARINO(*carino);
    bilgim->Setcarikod(FocusedText("CARIKOD"));
    bilgim->SetCariAdi(FocusedText("CARIADI"));
    // accept makes exec in Choose return Accepted once the three fields are written.
    accept();
}

// ---- reports

QString Tseccari::ReportFileName(int raporno, int carino)
{
    // Example: raporno 7 and carino 120 give "<documents>/rapor127.pdf".
    return GetDocumentsFolder() + QStringLiteral("/rapor") + QString::number(raporno + carino) + QStringLiteral(".pdf");
}

bool Tseccari::AskDates(bool twoDates, QDate &tarih1, QDate &tarih2)
{
    Ttarihsec d(this);
    if (!twoDates)
        d.UseOneDate();
    if (d.exec() != QDialog::Accepted)
        return false;
    tarih1 = d.Tarih1();
    // With one date, both bounds are that date, so the report covers a single day.
    tarih2 = twoDates ? d.Tarih2() : d.Tarih1();
    return true;
}

bool Tseccari::ShowReport(int raporno, int carino, QDate tarih1, QDate tarih2, const QString &saticiadi)
{
    const QString fileName = ReportFileName(raporno, carino);
    // Any earlier file under this name is deleted before the fetch, even if the fetch then fails.
    if (QFile::exists(fileName))
        QFile::remove(fileName);
    try {
        bag->Open();
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
    std::optional<QByteArray> report;
    try {
        // The proxy works on the connection that was just opened.
        TServerMethods1Client proxy(bag->DBXConnection());
        int64_t size = 0;
        // Whole days: the reports cover calendar days.
        const QByteArray stream = proxy.RaporGetir(raporno, raporno, bilgim->Sirano(), carino, saticiadi,
                                                   DateToDayNumber(tarih1), DateToDayNumber(tarih2), size);
        report = ReadServerStream(stream, size);
    } catch (...) {
        // A report that cannot be fetched opens nothing; there is no message.
    }
    // The connection is closed whether the fetch succeeded or threw, because the catch above
    // swallows the exception.
    bag->Close();
    // Only a report that arrived whole and that this call wrote is opened.
    return report && !report->isEmpty() && SaveAndOpenDocument(fileName, *report);
}

void Tseccari::RowReport(int raporno, bool twoDates)
{
    Guarded([&] {
        // The customer and its sales person are read from the focused row before the date dialog
        // opens.
        const std::optional<int> carino = FocusedCarino();
        if (!carino)
            return;
        const QString satici = FocusedText("SATICISI");
        QDate d1, d2;
        if (AskDates(twoDates, d1, d2))
            ShowReport(raporno, *carino, d1, d2, satici);
    });
}

void Tseccari::C1Click()
{
    // Report 6 for the focused customer over a single day.
    RowReport(6, false);
}

void Tseccari::CariAlSatTablosuSatcl1Click()
{
    // Report 7 for the focused customer over a date range, with its sales person.
    RowReport(7, true);
}

void Tseccari::CariTopluAlacakVadeleri1Click()
{
    Guarded([this] {
        QDate d1, d2;
        if (AskDates(false, d1, d2))
            ShowReport(6, 0, d1, d2, bilgim->MusteriTipi() == 1 ? bilgim->ADI() : QStringLiteral("."));
    });
}

void Tseccari::B1Click()
{
    Guarded([this] {
        const int record = cxGrid1DBTableView1->FocusedRecord();
        if (record < 0 || !FCariler)
            return;
        TSonucBilgisi bilgi;
        bilgi.Kopyala(*bilgim);
        // The balances window gets a copy of the login record that names the focused customer; the
        // login record itself is not changed.
        bilgi.SetCARINO(FCariler->GetValue(record, FCariler->FieldByName(u"CARINO").Index()).toInt());
        Tbakiyesiparisler w(this);
        w.bagim = bag;
        // The pointer to the local bilgi stays valid: exec is modal, and w, declared after bilgi,
        // is destroyed first.
        w.bilgi = &bilgi;
        w.setWindowState(Qt::WindowMaximized);
        // The column rules are applied before BakiyeAlalim loads the balances.
        w.ApplyColumnRules(TBakiyeOpener::CustomerChooser, bilgim->MusteriTipi());
        w.BakiyeAlalim();
        w.exec();
    });
}
