// The basket tab of the main window: the background load with the overdue-balance warning beside
// it, the totals of the selected lines, selecting, changing and deleting lines, the Excel export
// and sending the order.
//
// While the tab's background load runs, the grid is detached and disabled, and every command that
// reads the basket is refused (the buttons and the popup are disabled, the handlers check) or, for
// the add path of the stock grids, deferred until the load has been shown (WhenBasketLoaded).
#include "Unit1_sepet.h"

#include "Unit1.h"
#include "baglantiu.h"
#include "beklesinu.h"
#include "busyanimation.h"
#include "dsutils.h"
#include "errors.h"
#include "gridicons.h"
#include "gridview.h"
#include "onaysip.h"
#include "proxim.h"
#include "selvora.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "utils.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

int RequiredColumn(const TClientDataSet &ds, const char *name)
{
    const QString field = QString::fromLatin1(name);
    const int col = ds.ColumnIndex(field);
    if (col < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    return col;
}

// Closes a connection when the scope ends, also on an error.
struct TCloseOnExit {
    TSQLConnection *Conn;
    ~TCloseOnExit() { Conn->Close(); }
};

// The icons of the two selection buttons: a ticked and an empty box.
QIcon SelectionIcon(bool ticked)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(61, 65, 74), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 2, 2);
    if (ticked) {
        p.setPen(QPen(QColor(0, 140, 60), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(5.5, 10), QPointF(8.5, 13.5), QPointF(14.5, 6)}));
    }
    return QIcon(pm);
}

}  // namespace

TBasketTotals BasketTotals(const TClientDataSet &sepet)
{
    TBasketTotals t;
    if (sepet.RecordCount() > 0) {
        const int sec = RequiredColumn(sepet, "SEC");
        const int tutar = RequiredColumn(sepet, "TUTAR");
        const int indirim = RequiredColumn(sepet, "INDIRIMTUTAR");
        const int vergi = RequiredColumn(sepet, "VERGITUTARI");
        for (int row = 0; row < sepet.RecordCount(); ++row) {
            if (sepet.IsNull(row, sec) || sepet.GetDouble(row, sec) != 1.0)
                continue;
            t.Toplam = Round2(t.Toplam + sepet.GetDouble(row, tutar));
            t.Indirim = Round2(t.Indirim + sepet.GetDouble(row, indirim));
            t.Vergi = Round2(t.Vergi + sepet.GetDouble(row, vergi));
        }
    }
    t.AraToplam = Round2(t.Toplam - t.Indirim);
    t.GenelToplam = Round2(t.AraToplam + t.Vergi);
    return t;
}

QString BasketAmountText(double value)
{
    return FormatFloat(FloatDisplayFormat, value);
}

TClientDataSetPtr FetchBasket(TSQLConnection &conn, int carino)
{
    if (!OpenConnection(&conn, 1))
        return nullptr;
    TCloseOnExit closer{&conn};
    TServerMethods1Client proxy(conn.DBXConnection());
    TClientDataSetPtr table(proxy.SepetVer2(carino));
    // The fields the basket tab, its totals and the change dialog read.
    RequireFields(*table, QStringLiteral("SepetVer2"),
                  {u"SEC", u"SIRANO", u"STOKNO", u"BARKOD", u"STOKADI", u"MARKA", u"FINISHKOD", u"MODEL", u"MIKTAR",
                   u"BIRIMFIYAT", u"TUTAR", u"INDIRIMTUTAR", u"KDV", u"VERGITUTARI", u"INDIRIMORANI1",
                   u"INDIRIMORANI2", u"INDIRIMORANI3", u"INDIRIMORANI4"});
    SetFloatDisplayFormats(*table);
    return table;
}

// ---------------------------------------------------------------- building

QVector<TGridColumn> TForm1::BasketColumns() const
{
    // Weights of the width rule: 3 for the name, 2 for codes and the discount text, 0 for keys.
    auto col = [](const QString &field, const QString &caption, int tag) { return TGridColumn(field, caption, tag); };
    auto key = [](const QString &field) { return TGridColumn(field, QString(), 0).Hidden().NotOffered(); };
    return {
        TGridColumn::CheckBox("SEC", "Seç", 1).Center(),
        col("VERILISTARIHI", "Sipariş Tarihi", 1),
        key("SIRANO"),
        TGridColumn("SIPARISNO", "Sipariş No", 0).Hidden().NotOffered(),
        key("CARINO"),
        col("TARIH", "Tarih", 1).Hidden(),
        key("AKTAR"),
        key("STOKNO"),
        col("BARKOD", "Ürün Kodu", 2),
        col("FINISHKOD", "FinishKod", 2).Hidden(),
        col("OEMNO", "OEMNo", 2),
        col("STOKADI", "Stok Açıklama", 3),
        col("MIKTAR", "Miktar", 1),
        col("BIRIMFIYAT", "Birim Fiyat", 1),
        col("TUTAR", "Tutar", 1),
        col("INDIRIMYAZI", "İndirim Oran", 2).Center(),
        col("INDIRIMORANI1", "İndirim Oranı %", 1).Hidden(),
        col("INDIRIMORANI2", QString(), 1).Hidden(),
        col("INDIRIMORANI3", QString(), 1).Hidden(),
        col("INDIRIMTUTAR", "İndirim Tutar", 1).Hidden(),
        col("NETBIRIMFIYAT", "Net Fiyat", 1),
        col("KDV", QString(), 1),
        col("VERGITUTARI", "Vergi Tutarı", 1),
        col("NETTUTAR", "Net Tutar", 1),
        col("KUR", "Kur", 1).Hidden(),
        col("KURTL", QString(), 1).Hidden(),
        col("VERENIDNO", QString(), 1).Hidden(),
        col("SAAT", "Saat", 1).Hidden(),
        col("TESLIMID", QString(), 1).Hidden(),
        col("KARGOID", QString(), 1).Hidden(),
        col("ACIKLAMA", "Açıklama", 1).Hidden(),
        col("IDNO", QString(), 1).Hidden(),
        col("VERENSIRANO", QString(), 1).Hidden(),
        col("VEREN", "Veren", 1),
        col("CARIKOD", "Cari Kod", 1).Hidden(),
        col("CARIADI", "Cari Adı", 1).Hidden(),
        col("OEM1", QString(), 1).Hidden(),
        col("OEM2", QString(), 1).Hidden(),
        col("OEM3", QString(), 1).Hidden(),
        col("OEM4", QString(), 1).Hidden(),
        col("STOK_STOKNO", QString(), 1).Hidden(),
        col("URETICIKODU", QString(), 1).Hidden(),
        col("DIGERADI", QString(), 1).Hidden(),
        col("DPKOD", QString(), 1).Hidden(),
        col("MARKA", "Marka", 1).Hidden(),
        col("MODEL", "Model", 1).Hidden(),
        col("ANAGRUP", "Ana Grup", 1).Hidden(),
        col("OZELKOD", "Özel Kod", 1).Hidden(),
        col("PKOD", QString(), 1).Hidden(),
        TGridColumn::Picture("DURUM", "Durum", 1, GridIcons::DurumItems()).Center(),
        col("KALAN", "Kalan", 1).Hidden().NotOffered(),
        key("INDIRIMORANI4"),
    };
}

void TForm1::BuildBasketTab()
{
    TGridView *grid = cxGridDBTableView1;
    SetViewColumns(grid, BasketColumns());
    grid->SetRowHeight(60);
    grid->SetHeaderHeight(40);
    grid->SetIncrementalSearch(true);
    grid->SetFilterButtons(true);
    grid->SetFooterVisible(true);
    grid->SetFooterSummaries({{TSummaryKind::Count},
                              {TSummaryKind::Count, QStringLiteral("VERILISTARIHI")},
                              {TSummaryKind::Sum, QStringLiteral("MIKTAR")},
                              {TSummaryKind::Sum, QStringLiteral("NETTUTAR")}});
    connect(grid, &TGridView::CellDoubleClicked, this, &TForm1::cxGridDBTableView1DblClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Deitir1 = PopupMenu1->addAction(QStringLiteral("Satır Değiştir"));
    Deitir1->setObjectName(QStringLiteral("Deitir1"));
    PopupMenu1->addSeparator();
    SatrSil1 = PopupMenu1->addAction(QStringLiteral("Satır Sil"));
    SatrSil1->setObjectName(QStringLiteral("SatrSil1"));
    PopupMenu1->addSeparator();
    HepsiniSil1 = PopupMenu1->addAction(QStringLiteral("Hepsini Sil"));
    HepsiniSil1->setObjectName(QStringLiteral("HepsiniSil1"));
    grid->SetPopupMenu(PopupMenu1);
    connect(Deitir1, &QAction::triggered, this, &TForm1::Deitir1Click);
    connect(SatrSil1, &QAction::triggered, this, &TForm1::SatrSil1Click);
    connect(HepsiniSil1, &QAction::triggered, this, &TForm1::HepsiniSil1Click);

    // Under the grid: the selection buttons and the overdue-balance warning.
    auto *selectionRow = new QWidget(ssepet);
    auto *row = new QHBoxLayout(selectionRow);
    row->setContentsMargins(4, 2, 4, 2);
    Button4 = new QPushButton(SelectionIcon(true), QStringLiteral("Hepsini Seç"), selectionRow);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setFixedSize(150, 33);
    Button5 = new QPushButton(SelectionIcon(false), QStringLiteral("Seçimleri Kaldır"), selectionRow);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button5->setFixedSize(150, 33);
    // The fixed 150 px hold icon and caption only with narrower side padding.
    for (QPushButton *b : {Button4, Button5})
        b->setStyleSheet(QStringLiteral("QPushButton { padding-left: 4px; padding-right: 4px; }"));
    lbluyarbakiye = new QLabel(selectionRow);
    lbluyarbakiye->setObjectName(QStringLiteral("lbluyarbakiye"));
    lbluyarbakiye->setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 16, true));
    lbluyarbakiye->setStyleSheet(QStringLiteral("color: red;"));
    lbluyarbakiye->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The server's text shows as far as the row has room: a long one must not widen the window.
    lbluyarbakiye->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(Button4);
    row->addWidget(Button5);
    row->addWidget(lbluyarbakiye, 1);
    ssepet->layout()->addWidget(selectionRow);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);

    // At the bottom: the totals (hidden) and, on the right, "Gönder" above "Excel Kaydet".
    Panel4 = new QWidget(ssepet);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *bottom = new QHBoxLayout(Panel4);
    bottom->setContentsMargins(4, 2, 4, 2);
    GroupBoxMesaj = new QGroupBox(QStringLiteral("Mesaj"), Panel4);
    GroupBoxMesaj->setObjectName(QStringLiteral("GroupBoxMesaj"));
    auto *totals = new QGridLayout(GroupBoxMesaj);
    auto total = [&](int r, const QString &caption, const QString &name, bool bold) {
        auto *c = new QLabel(caption, GroupBoxMesaj);
        auto *v = new QLabel(GroupBoxMesaj);
        v->setObjectName(name);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = c->font();
        f.setBold(bold);
        c->setFont(f);
        v->setFont(f);
        totals->addWidget(c, r, 0);
        totals->addWidget(v, r, 1);
        return v;
    };
    aratoplaml = total(0, QStringLiteral("Toplam:"), QStringLiteral("aratoplaml"), false);
    indiriml = total(1, QStringLiteral("İndirim Toplam:"), QStringLiteral("indiriml"), false);
    nettutarl = total(2, QStringLiteral("Ara Toplam:"), QStringLiteral("nettutarl"), false);
    vergil = total(3, QStringLiteral("Vergi:"), QStringLiteral("vergil"), false);
    geneltoplaml = total(4, QStringLiteral("Genel Toplam:"), QStringLiteral("geneltoplaml"), true);
    GroupBoxMesaj->setVisible(false);
    bottom->addWidget(GroupBoxMesaj, 1);
    bottom->addStretch(1);
    auto *sendColumn = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Gönder"), Panel4);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), Panel4);
    Button2->setObjectName(QStringLiteral("Button2"));
    // The tab's buttons in one size, the selection buttons' above.
    for (QPushButton *b : {Button1, Button2})
        b->setFixedSize(Button4->size());
    sendColumn->addWidget(Button1);
    sendColumn->addWidget(Button2);
    bottom->addLayout(sendColumn);
    ssepet->layout()->addWidget(Panel4);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    // The busy animation of the tab sits in the search row, before its closing stretch.
    gifsepet = new TBusyAnimation(Panel2, 24);
    gifsepet->setObjectName(QStringLiteral("gifsepet"));
    auto *searchRow = static_cast<QHBoxLayout *>(Panel2->layout());
    searchRow->insertWidget(searchRow->count() - 1, gifsepet);

    connect(sPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (sPageControl1->widget(index) == ssepet)
            ssepetShow();
    });
}

// ---------------------------------------------------------------- loading

void TForm1::ssepetShow()
{
    lbluyarbakiye->clear();
    if (!FBasketLoading) {
        gifsepet->Start();
        cxGridDBTableView1->setEnabled(false);
        SetBasketCommandsEnabled(false);
        cxGridDBTableView1->DetachData();
        cxGridDBTableView1->BeginUpdate();
        FBasketLoading = true;
    }
    CariBakiyeUyariBak();

    // The worker gets a clone with its own socket and the customer number; it builds a new table
    // and never touches the one the grid shows.
    const int loadNo = ++FBasketShowNo;
    const int tableNo = ++FBasketTableNo;
    const int carino = sbilgi->CARINO();
    std::shared_ptr<TSQLConnection> clone(bagc->CloneConnection());
    auto result = std::make_shared<TClientDataSetPtr>();
    QPointer<TForm1> self(this);
    CreateAwait([clone, carino, result] { *result = FetchBasket(*clone, carino); })->Await([self, loadNo, tableNo, result] {
        if (self)
            self->BasketLoadDone(loadNo, tableNo, *result);
    });
}

void TForm1::BasketLoadDone(int loadNo, int tableNo, const TClientDataSetPtr &table)
{
    // A table older than the one shown is dropped; the latest tab load ends the loading state.
    const bool fresh = table && tableNo > FBasketShownNo;
    if (fresh) {
        FBasketShownNo = tableNo;
        sepet = table;
    }
    if (loadNo != FBasketShowNo) {
        if (fresh)
            emit BasketLoaded();
        return;
    }
    FBasketLoading = false;
    sPageControl1->setTabText(sPageControl1->indexOf(ssepet),
                              QStringLiteral("%1=Sepet").arg(sepet ? sepet->RecordCount() : 0));
    try {
        ComputeBasketTotals();
    } catch (...) {
        ShowException(std::current_exception());
    }
    SetBasketCommandsEnabled(true);
    cxGridDBTableView1->setEnabled(true);
    cxGridDBTableView1->SetDataSet(sepet);
    cxGridDBTableView1->EndUpdate();
    gifsepet->Stop();
    if (fresh)
        emit BasketLoaded();

    const QList<std::function<void()>> waiting = std::exchange(FAfterBasketLoad, {});
    for (const std::function<void()> &fn : waiting) {
        try {
            fn();
        } catch (...) {
            ShowException(std::current_exception());
        }
    }
}

void TForm1::WhenBasketLoaded(std::function<void()> fn)
{
    if (FBasketLoading)
        FAfterBasketLoad.append(std::move(fn));
    else
        fn();
}

void TForm1::ShowBasket(const TClientDataSetPtr &table)
{
    // A synchronous load is the newest: a background load that started before it is dropped.
    FBasketShownNo = ++FBasketTableNo;
    sepet = table;
    // During a background load the grid stays detached; that load's completion attaches it.
    if (!FBasketLoading)
        cxGridDBTableView1->SetDataSet(sepet);
    ComputeBasketTotals();
    emit BasketLoaded();
}

void TForm1::SetBasketCommandsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(Button4), static_cast<QWidget *>(Button5),
                       static_cast<QWidget *>(Button1), static_cast<QWidget *>(Button2)})
        w->setEnabled(enabled);
    for (QAction *a : {Deitir1, SatrSil1, HepsiniSil1})
        a->setEnabled(enabled);
}

void TForm1::CariBakiyeUyariBak()
{
    // Its own short-lived thread on its own clone. Only the answer of the latest request for the
    // customer still logged in reaches the label.
    const int warningNo = ++FWarningNo;
    const int carino = sbilgi->CARINO();
    std::shared_ptr<TSQLConnection> clone(bagc->CloneConnection());
    QPointer<TForm1> self(this);
    QThread *thread = QThread::create([self, clone, carino, warningNo] {
        QString AL;
        if (OpenConnection(clone.get(), 0)) {
            try {
                TServerMethods1Client proxy(clone->DBXConnection());
                AL = proxy.CariVadeGunGecmismiBul(carino);
            } catch (...) {
                AL.clear();
            }
            clone->Close();
        }
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self, AL, carino, warningNo] {
                    if (self && warningNo == self->FWarningNo && self->sbilgi && self->sbilgi->CARINO() == carino)
                        self->lbluyarbakiye->setText(AL);
                },
                Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    FWarningThreads.removeAll(nullptr);
    FWarningThreads.append(thread);
    thread->start();
}

void TForm1::StopBasketWork()
{
    // A warning thread may be waiting for a message box on this thread: keep serving events until
    // every one has ended.
    for (const QPointer<QThread> &t : std::as_const(FWarningThreads))
        while (t && !t->wait(10))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    FWarningThreads.clear();
}

// ---------------------------------------------------------------- totals

void TForm1::ComputeBasketTotals()
{
    if (!sepet)
        return;
    const TBasketTotals t = BasketTotals(*sepet);
    aratoplaml->setText(BasketAmountText(t.Toplam));
    indiriml->setText(BasketAmountText(t.Indirim));
    nettutarl->setText(BasketAmountText(t.AraToplam));
    vergil->setText(BasketAmountText(t.Vergi));
    geneltoplaml->setText(BasketAmountText(t.GenelToplam));
}

// ---------------------------------------------------------------- selection

bool TForm1::StoreLineSelection(int sirano, int secim)
{
    return StoreSelection(sirano, secim) == TStoreOutcome::Stored;
}

TForm1::TStoreOutcome TForm1::StoreSelection(int sirano, int secim)
{
    std::unique_ptr<TSQLConnection> clone = bagc->CloneConnection();
    if (!OpenConnection(clone.get(), 1))
        return TStoreOutcome::NotStored;
    TCloseOnExit closer{clone.get()};
    try {
        TServerMethods1Client proxy(clone->DBXConnection());
        proxy.SepetSecimGuncelle(sirano, secim);
        return TStoreOutcome::Stored;
    } catch (const EConnectionError &) {
        ShowException(std::current_exception());
        return TStoreOutcome::Unknown;
    } catch (...) {
        ShowException(std::current_exception());
        return TStoreOutcome::NotStored;
    }
}

void TForm1::WriteSelection(const TClientDataSetPtr &table, int record, const QVariant &secim)
{
    table->SetValue(record, RequiredColumn(*table, "SEC"), secim);
    // The opener's message boxes let events through: the grid may show a newer table by now.
    if (cxGridDBTableView1->DataSet() == table)
        cxGridDBTableView1->RecordChanged(record);
}

void TForm1::ToggleLineSelection(int record)
{
    const TClientDataSetPtr table = sepet;
    const int sec = RequiredColumn(*table, "SEC");
    const int sirano = int(table->GetInt(record, RequiredColumn(*table, "SIRANO")));
    const QVariant old = table->GetValue(record, sec);
    const int secim = table->GetInt(record, sec) == 0 ? 1 : 0;
    WriteSelection(table, record, secim);
    // A selection the server did not store is taken back, so that what is shown is what will be
    // sent. When its answer was lost the server may have stored it: the basket is then shown as
    // the server has it.
    const TStoreOutcome stored = StoreSelection(sirano, secim);
    if (stored != TStoreOutcome::Stored)
        WriteSelection(table, record, old);
    if (stored == TStoreOutcome::Unknown)
        LoadBasket();
    ComputeBasketTotals();
}

void TForm1::SetAllSelections(int secim)
{
    if (FBasketLoading || !sepet)
        return;
    const TClientDataSetPtr table = sepet;
    if (table->RecordCount() > 0) {
        const int sec = RequiredColumn(*table, "SEC");
        const int siranoCol = RequiredColumn(*table, "SIRANO");
        for (int record = 0; record < table->RecordCount(); ++record) {
            const QVariant old = table->GetValue(record, sec);
            WriteSelection(table, record, secim);
            // The first line the server did not store is taken back and ends the run: a server
            // that cannot be reached costs its messages once, not once per line. A lost answer
            // shows the basket as the server has it.
            const TStoreOutcome stored = StoreSelection(int(table->GetInt(record, siranoCol)), secim);
            if (stored != TStoreOutcome::Stored) {
                WriteSelection(table, record, old);
                if (stored == TStoreOutcome::Unknown)
                    LoadBasket();
                break;
            }
        }
    }
    ComputeBasketTotals();
    if (araedit->isEnabled()) {
        araedit->selectAll();
        araedit->setFocus();
    }
}

void TForm1::Button4Click()
{
    try {
        SetAllSelections(1);
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TForm1::Button5Click()
{
    try {
        SetAllSelections(0);
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TForm1::cxGridDBTableView1DblClick(int record, int column)
{
    ChangeOrToggleLine(record, column);
}

// "Satır Değiştir" acts on the cell the right click focused, as a double click there would.
void TForm1::Deitir1Click()
{
    ChangeOrToggleLine(cxGridDBTableView1->FocusedRecord(), cxGridDBTableView1->FocusedColumn());
}

void TForm1::ChangeOrToggleLine(int record, int column)
{
    if (FBasketLoading || !sepet || record < 0 || record >= sepet->RecordCount())
        return;
    try {
        // Only the "Seç" column toggles; anywhere else the line opens for change.
        if (column >= 0 && cxGridDBTableView1->Column(column).HeaderText() == u"Seç") {
            ToggleLineSelection(record);
            return;
        }
        sepet->SetRecNo(record + 1);
        EditBasketLine(int(sepet->FieldByName(u"SIRANO").AsInteger()));
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// ---------------------------------------------------------------- deleting

void TForm1::SatrSil1Click()
{
    const int record = cxGridDBTableView1->FocusedRecord();
    if (FBasketLoading || !sepet || record < 0 || record >= sepet->RecordCount())
        return;
    try {
        // The line as it is now; the question does not change it.
        TClientDataSet &ds = *sepet;
        const int sirano = int(ds.GetInt(record, RequiredColumn(ds, "SIRANO")));
        const QString aciklama = ds.DisplayText(record, RequiredColumn(ds, "BARKOD")) + QLatin1Char('-') +
                                 ds.DisplayText(record, RequiredColumn(ds, "STOKADI"));
        if (ShowMessageDialog(QStringLiteral("Satırı silmek istiyor musunuz "), mtConfirmation, {mbYes, mbNo}, mbNo, 0) !=
            mrYes)
            return;
        if (!OpenConnection(bagc.get(), 1))
            return;
        {
            TCloseOnExit closer{bagc.get()};
            TSonucBilgisi bilgi;
            bilgi.Kopyala(*sbilgi);
            TServerMethods1Client proxy(bagc->DBXConnection());
            proxy.SepetSatirSil(&bilgi, sirano, aciklama);
        }
        LoadBasket();
        ShowMessageDialog(QStringLiteral("Satır silindi !"), mtInformation, {mbOK}, mbOK, 0);
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TForm1::HepsiniSil1Click()
{
    if (FBasketLoading || !sepet || !HasRecords(*sepet))
        return;
    try {
        if (ShowMessageDialog(QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "), mtConfirmation, {mbYes, mbNo}, mbNo,
                              0) != mrYes)
            return;
        if (!OpenConnection(bagc.get(), 1))
            return;
        {
            TCloseOnExit closer{bagc.get()};
            TSonucBilgisi bilgi;
            bilgi.Kopyala(*sbilgi);
            TServerMethods1Client proxy(bagc->DBXConnection());
            proxy.SepetHepsiniSil(&bilgi);
            ShowMessageDialog(QStringLiteral("Sepet Silindi !"), mtInformation, {mbOK}, mbOK, 0);
        }
        LoadBasket();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// ---------------------------------------------------------------- Excel and sending

void TForm1::Button2Click()
{
    if (FBasketLoading)
        return;
    cxGridDBTableView1->SaveToExcel();
}

bool TForm1::SendOrder(int kargoyeni, int kargo, int teslim, const QString &aciklama)
{
    TSonucBilgisi bilgi;
    bilgi.Kopyala(*sbilgi);
    if (!OpenConnection(bagc.get(), 1))
        return false;
    TCloseOnExit closer{bagc.get()};
    TServerMethods1Client proxy(bagc->DBXConnection());
    return proxy.SiparisKaydet(&bilgi, sbilgi->CARINO(), teslim, kargo, aciklama, sbilgi->Sirano(), kargoyeni);
}

void TForm1::Button1Click()
{
    if (FBasketLoading)
        return;
    try {
        if (!sepet || !AnyLineSelected(*sepet)) {
            ShowMessageDialog(QStringLiteral("Gönderilecek Parça Yok "), mtWarning, {mbOK}, mbOK, 0);
            return;
        }
        std::unique_ptr<TONAYSIP> dialog =
            TONAYSIP::Ac(this, bagc.get(), lbluyarbakiye->text(), sbilgi.get(), geneltoplaml->text());
        dialog->Label3->setText(lbluyarbakiye->text());
        if (dialog->exec() != QDialog::Accepted)
            return;
        bool sent = false;
        try {
            sent = SendOrder(dialog->KN, dialog->kt, dialog->td, dialog->Aciklama());
        } catch (...) {
            // The call failed on the way: the server may have stored the order all the same, so
            // the basket is shown as the server has it now.
            ShowMessageDialog(QStringLiteral("Sipariş Göndermede Hata"), mtError, {mbOK}, mbOK, 0);
            LoadBasket();
            return;
        }
        if (!sent) {
            ShowMessageDialog(QStringLiteral("Sipariş Göndermede Hata"), mtError, {mbOK}, mbOK, 0);
            return;
        }
        ShowMessageDialog(QStringLiteral("Siparişiniz Gönderildi !"), mtInformation, {mbOK}, mbOK, 0);
        LoadBasket();
    } catch (...) {
        ShowException(std::current_exception());
    }
}
