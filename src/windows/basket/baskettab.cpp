// The basket tab of the main window: the background load with the overdue-balance warning beside
// it, the totals of the selected lines, selecting, changing and deleting lines, the Excel export
// and sending the order.
#include "basket/baskettab.h"

#include "baglantiu.h"
#include "basket/addtobasket.h"
#include "basket/basket.h"
#include "basket/onaysip.h"
#include "common/busyanimation.h"
#include "common/gridwidths.h"
#include "common/selvora.h"
#include "common/servercall.h"
#include "dsutils.h"
#include "errors.h"
#include "gridicons.h"
#include "gridview.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "tabbadgestyle.h"
#include "utils.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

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

QString UnknownBasketText()
{
    return QStringLiteral("Son siparişin kaydedilip kaydedilmediği bilinmiyor ve sepet sunucudan yeniden okunamadı: "
                          "sepet yeniden okunana kadar gönderilemez.");
}

}  // namespace

// ---------------------------------------------------------------- building

QVector<TGridColumn> TBasketTab::BasketColumns() const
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

TBasketTab::TBasketTab(TTabHost *host, TBasket *basket)
    : TTabSheet(host),
      cxGridDBTableView1(AddGrid(QStringLiteral("cxGridDBTableView1"))),
      gifsepet(host->AddSearchRowBusySign(QStringLiteral("gifsepet"))),
      FBasket(basket),
      FLoad(gifsepet, cxGridDBTableView1, ChosenCustomer())
{
    TGridView *grid = cxGridDBTableView1;
    host->SetViewColumns(grid, BasketColumns());
    grid->SetRowHeight(60);
    grid->SetHeaderHeight(40);
    grid->SetIncrementalSearch(true);
    grid->SetFilterButtons(true);
    grid->SetFooterVisible(true);
    grid->SetFooterSummaries({{TSummaryKind::Count},
                              {TSummaryKind::Count, QStringLiteral("VERILISTARIHI")},
                              {TSummaryKind::Sum, QStringLiteral("MIKTAR")},
                              {TSummaryKind::Sum, QStringLiteral("NETTUTAR")}});
    connect(grid, &TGridView::CellDoubleClicked, this, &TBasketTab::cxGridDBTableView1DblClick);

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
    connect(Deitir1, &QAction::triggered, this, &TBasketTab::Deitir1Click);
    connect(SatrSil1, &QAction::triggered, this, &TBasketTab::SatrSil1Click);
    connect(HepsiniSil1, &QAction::triggered, this, &TBasketTab::HepsiniSil1Click);

    // Under the grid: the selection buttons and the overdue-balance warning.
    auto *selectionRow = new QWidget(this);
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
    // After an order whose outcome is unknown the lines are not shown until the basket has been
    // read again; this label says why, in the warning's place.
    lblsepetbilinmiyor = new QLabel(UnknownBasketText(), selectionRow);
    lblsepetbilinmiyor->setObjectName(QStringLiteral("lblsepetbilinmiyor"));
    lblsepetbilinmiyor->setFont(lbluyarbakiye->font());
    lblsepetbilinmiyor->setStyleSheet(lbluyarbakiye->styleSheet());
    lblsepetbilinmiyor->setAlignment(lbluyarbakiye->alignment());
    lblsepetbilinmiyor->setWordWrap(true);
    lblsepetbilinmiyor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblsepetbilinmiyor->hide();
    row->addWidget(Button4);
    row->addWidget(Button5);
    row->addWidget(lbluyarbakiye, 1);
    row->addWidget(lblsepetbilinmiyor, 1);
    layout()->addWidget(selectionRow);
    connect(Button4, &QPushButton::clicked, this, &TBasketTab::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TBasketTab::Button5Click);

    // At the bottom: the totals (hidden) and, on the right, "Gönder" above "Excel Kaydet".
    Panel4 = new QWidget(this);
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
    layout()->addWidget(Panel4);
    connect(Button1, &QPushButton::clicked, this, &TBasketTab::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TBasketTab::Button2Click);

    // The busy animation of the tab sits in the search row, before its closing stretch.
    OnShow([this] { ssepetShow(); });
    connect(grid, &TGridView::Resized, this, &TBasketTab::cxGrid2Resize);
    // A synchronous load shows at once; during a background load the grid stays detached, and
    // that load's completion attaches it.
    connect(FBasket, &TBasket::BasketLoaded, this, [this] {
        if (!FBasket->BasketLoading())
            cxGridDBTableView1->SetDataSet(FBasket->sepet);
        ShowBasketKnown();
    });
    connect(FBasket, &TBasket::TotalsComputed, this, &TBasketTab::ShowTotals);
}

// ---------------------------------------------------------------- loading

// One background load: the number of its table among the basket's loads, and the lines.
struct TBasketTab::TBasketLoadJob : TTabLoadJob {
    int TableNo = 0;
    TClientDataSetPtr Result;
};

bool TBasketTab::BasketLoading() const
{
    return FBasket->BasketLoading();
}

void TBasketTab::ssepetShow()
{
    lbluyarbakiye->clear();
    SetBasketCommandsEnabled(false);
    FBasket->SetBasketLoading(true);
    CariBakiyeUyariBak();
    auto job = std::make_shared<TBasketLoadJob>();
    job->TableNo = FBasket->NextTableNo();
    FLoad.Start<TBasketLoadJob>(
        this, *FHost->Connection(), 1,
        [](TServerMethods1Client &proxy, TBasketLoadJob &job) { job.Result = FetchBasketLines(proxy, job.Carino); },
        [this](TBasketLoadJob &job) { BasketLoadDone(job); }, job);
}

void TBasketTab::BasketLoadDone(TBasketLoadJob &job)
{
    // A table older than the one shown is dropped.
    FBasket->Take(job.TableNo, job.Result);
    const TClientDataSetPtr &sepet = FBasket->sepet;
    emit CaptionChanged(QStringLiteral("%1=Sepet").arg(sepet ? sepet->RecordCount() : 0));
    try {
        FBasket->ComputeBasketTotals();
    } catch (...) {
        ShowException(std::current_exception());
    }
    SetBasketCommandsEnabled(true);
    cxGridDBTableView1->SetDataSet(sepet);
    FLoad.Finish();
    FBasket->SetBasketLoading(false);
    // A failed call is shown after the load has ended (the opener has spoken for a connection
    // that did not open).
    if (job.Error)
        ShowException(job.Error);
}

void TBasketTab::ShowBasketKnown()
{
    const bool unknown = FBasket->OrderOutcomeUnknown();
    lblsepetbilinmiyor->setVisible(unknown);
    lbluyarbakiye->setVisible(!unknown);
}

void TBasketTab::SetBasketCommandsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(Button4), static_cast<QWidget *>(Button5),
                       static_cast<QWidget *>(Button1), static_cast<QWidget *>(Button2)})
        w->setEnabled(enabled);
    for (QAction *a : {Deitir1, SatrSil1, HepsiniSil1})
        a->setEnabled(enabled);
}

void TBasketTab::CariBakiyeUyariBak()
{
    // Its own short-lived thread on its own clone. Only the answer of the latest request for the
    // customer still logged in reaches the label.
    const int warningNo = ++FWarningNo;
    const int carino = FHost->LoginRecord()->CARINO();
    std::shared_ptr<TSQLConnection> clone(FHost->Connection()->CloneConnection());
    QPointer<TBasketTab> self(this);
    QThread *thread = QThread::create([self, clone, carino, warningNo] {
        QString AL;
        try {
            CallOnConnection(clone.get(), 0,
                             [&](TServerMethods1Client &proxy) { AL = proxy.CariVadeGunGecmismiBul(carino); });
        } catch (...) {
            AL.clear();
        }
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self, AL, carino, warningNo] {
                    if (self && warningNo == self->FWarningNo && self->FHost->LoginRecord()
                        && self->FHost->LoginRecord()->CARINO() == carino)
                        self->lbluyarbakiye->setText(AL);
                },
                Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    FWarningThreads.removeAll(nullptr);
    FWarningThreads.append(thread);
    thread->start();
}

void TBasketTab::StopBasketWork()
{
    // A warning thread may be waiting for a message box on this thread: keep serving events until
    // every one has ended.
    for (const QPointer<QThread> &t : std::as_const(FWarningThreads))
        while (t && !t->wait(10))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    FWarningThreads.clear();
}

// ---------------------------------------------------------------- totals

void TBasketTab::ShowTotals(const TBasketTotals &t)
{
    aratoplaml->setText(BasketAmountText(t.Toplam));
    indiriml->setText(BasketAmountText(t.Indirim));
    nettutarl->setText(BasketAmountText(t.AraToplam));
    vergil->setText(BasketAmountText(t.Vergi));
    geneltoplaml->setText(BasketAmountText(t.GenelToplam));
}

// ---------------------------------------------------------------- selection

void TBasketTab::WriteSelection(const TClientDataSetPtr &table, int record, const QVariant &secim)
{
    table->SetValue(record, RequiredColumn(*table, "SEC"), secim);
    // The opener's message boxes let events through: the grid may show a newer table by now.
    if (cxGridDBTableView1->DataSet() == table)
        cxGridDBTableView1->RecordChanged(record);
}

void TBasketTab::ToggleLineSelection(int record)
{
    const TClientDataSetPtr table = FBasket->sepet;
    const int sec = RequiredColumn(*table, "SEC");
    const int sirano = int(table->GetInt(record, RequiredColumn(*table, "SIRANO")));
    const QVariant old = table->GetValue(record, sec);
    const int secim = table->GetInt(record, sec) == 0 ? 1 : 0;
    WriteSelection(table, record, secim);
    // A selection the server did not store is taken back, so that what is shown is what will be
    // sent. When its answer was lost the server may have stored it: the basket is then shown as
    // the server has it.
    const TBasket::TStoreOutcome stored = FBasket->StoreSelection(sirano, secim);
    if (stored != TBasket::TStoreOutcome::Stored)
        WriteSelection(table, record, old);
    if (stored == TBasket::TStoreOutcome::Unknown)
        FBasket->LoadBasket();
    FBasket->ComputeBasketTotals();
}

void TBasketTab::SetAllSelections(int secim)
{
    if (FBasket->BasketLoading() || !FBasket->sepet)
        return;
    const TClientDataSetPtr table = FBasket->sepet;
    if (table->RecordCount() > 0) {
        const int sec = RequiredColumn(*table, "SEC");
        const int siranoCol = RequiredColumn(*table, "SIRANO");
        for (int record = 0; record < table->RecordCount(); ++record) {
            const QVariant old = table->GetValue(record, sec);
            WriteSelection(table, record, secim);
            // The first line the server did not store is taken back and ends the run: a server
            // that cannot be reached costs its messages once, not once per line. A lost answer
            // shows the basket as the server has it.
            const TBasket::TStoreOutcome stored =
                FBasket->StoreSelection(int(table->GetInt(record, siranoCol)), secim);
            if (stored != TBasket::TStoreOutcome::Stored) {
                WriteSelection(table, record, old);
                if (stored == TBasket::TStoreOutcome::Unknown)
                    FBasket->LoadBasket();
                break;
            }
        }
    }
    FBasket->ComputeBasketTotals();
    emit SearchFocusWanted();
}

void TBasketTab::Button4Click()
{
    try {
        SetAllSelections(1);
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TBasketTab::Button5Click()
{
    try {
        SetAllSelections(0);
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TBasketTab::cxGridDBTableView1DblClick(int record, int column)
{
    ChangeOrToggleLine(record, column);
}

// "Satır Değiştir" acts on the cell the right click focused, as a double click there would.
void TBasketTab::Deitir1Click()
{
    ChangeOrToggleLine(cxGridDBTableView1->FocusedRecord(), cxGridDBTableView1->FocusedColumn());
}

void TBasketTab::ChangeOrToggleLine(int record, int column)
{
    const TClientDataSetPtr &sepet = FBasket->sepet;
    if (FBasket->BasketLoading() || !sepet || record < 0 || record >= sepet->RecordCount())
        return;
    try {
        // Only the "Seç" column toggles; anywhere else the line opens for change.
        if (column >= 0 && cxGridDBTableView1->Column(column).HeaderText() == u"Seç") {
            ToggleLineSelection(record);
            return;
        }
        sepet->SetRecNo(record + 1);
        FHost->BasketAdder().EditBasketLine(int(sepet->FieldByName(u"SIRANO").AsInteger()));
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// ---------------------------------------------------------------- deleting

void TBasketTab::SatrSil1Click()
{
    const int record = cxGridDBTableView1->FocusedRecord();
    const TClientDataSetPtr sepet = FBasket->sepet;
    if (FBasket->BasketLoading() || !sepet || record < 0 || record >= sepet->RecordCount())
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
        if (!FBasket->DeleteLine(sirano, aciklama))
            return;
        FBasket->LoadBasket();
        ShowMessageDialog(QStringLiteral("Satır silindi !"), mtInformation, {mbOK}, mbOK, 0);
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TBasketTab::HepsiniSil1Click()
{
    if (FBasket->BasketLoading() || !FBasket->sepet || !HasRecords(*FBasket->sepet))
        return;
    try {
        if (ShowMessageDialog(QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "), mtConfirmation, {mbYes, mbNo}, mbNo,
                              0) != mrYes)
            return;
        if (!FBasket->DeleteAll())
            return;
        ShowMessageDialog(QStringLiteral("Sepet Silindi !"), mtInformation, {mbOK}, mbOK, 0);
        FBasket->LoadBasket();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// ---------------------------------------------------------------- Excel and sending

void TBasketTab::Button2Click()
{
    if (FBasket->BasketLoading())
        return;
    cxGridDBTableView1->SaveToExcel();
}

void TBasketTab::Button1Click()
{
    if (FBasket->BasketLoading())
        return;
    try {
        // After an order of unknown outcome the basket is read again first: the server may have
        // taken the lines that were sent.
        if (FBasket->OrderOutcomeUnknown()) {
            FBasket->LoadBasket();
            if (FBasket->OrderOutcomeUnknown())
                return;
        }
        if (!FBasket->sepet || !AnyLineSelected(*FBasket->sepet)) {
            ShowMessageDialog(QStringLiteral("Gönderilecek Parça Yok "), mtWarning, {mbOK}, mbOK, 0);
            return;
        }
        std::unique_ptr<TONAYSIP> dialog =
            TONAYSIP::Ac(FHost->HostWindow(), FHost->Connection(), lbluyarbakiye->text(), FHost->LoginRecord(),
                        geneltoplaml->text());
        dialog->Label3->setText(lbluyarbakiye->text());
        if (dialog->exec() != QDialog::Accepted)
            return;
        bool sent = false;
        try {
            sent = FBasket->SendOrder(dialog->KN, dialog->kt, dialog->td, dialog->Aciklama());
        } catch (const EServerError &) {
            // The server refused the order with an error of its own: nothing was stored. The
            // basket is shown as the server has it.
            ShowMessageDialog(QStringLiteral("Sipariş Göndermede Hata"), mtError, {mbOK}, mbOK, 0);
            FBasket->LoadBasket();
            return;
        } catch (...) {
            // The answer was lost, cut, late or unreadable: the server may have stored the order.
            // The lines are not offered again until the basket has been read from the server
            // (now, when the tab is shown, or when "Gönder" is pressed).
            LogErrorDetail(ExceptionText(std::current_exception()));
            FBasket->ForgetLinesAfterUnknownOrder();
            ShowMessageDialog(QStringLiteral("Sipariş Göndermede Hata\nSiparişin sunucuya ulaşıp ulaşmadığı bilinmiyor. "
                                             "Lütfen \"Önceki Siparişler\" sekmesinden denetleyin."),
                              mtError, {mbOK}, mbOK, 0);
            FBasket->LoadBasket();
            return;
        }
        if (!sent) {
            ShowMessageDialog(QStringLiteral("Sipariş Göndermede Hata"), mtError, {mbOK}, mbOK, 0);
            return;
        }
        ShowMessageDialog(QStringLiteral("Siparişiniz Gönderildi !"), mtInformation, {mbOK}, mbOK, 0);
        FBasket->LoadBasket();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// ---------------------------------------------------------------- widths

void TBasketTab::FitBasketColumns()
{
    FitColumnsToScreen(cxGridDBTableView1, FHost->ScreenWidth(), &TBasketTab::BasketColumnWeight);
}

void TBasketTab::cxGrid2Resize()
{
    // The grid keeps its widths while it loads (it is disabled then).
    if (cxGridDBTableView1->isEnabled())
        FitBasketColumns();
}

int TBasketTab::BasketColumnWeight(const QString &field)
{
    static const QStringList three{QStringLiteral("STOKADI")};
    static const QStringList two{QStringLiteral("BARKOD"), QStringLiteral("FINISHKOD"), QStringLiteral("OEMNO"),
                                 QStringLiteral("INDIRIMYAZI")};
    static const QStringList none{QStringLiteral("SIRANO"), QStringLiteral("SIPARISNO"), QStringLiteral("CARINO"),
                                  QStringLiteral("AKTAR"),  QStringLiteral("STOKNO"),    QStringLiteral("INDIRIMORANI4")};
    const QString f = field.toUpper();
    return three.contains(f) ? 3 : two.contains(f) ? 2 : none.contains(f) ? 0 : 1;
}

