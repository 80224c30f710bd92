/*
 * Fetches and shows one stock's movements for a customer in a modal grid dialog.
 * ShowStockMovements clones the caller's connection, makes the StokHareketVer call through
 * CallOnConnection, and builds the dialog from the packet it returns. If the connection cannot be
 * opened, or the call throws, no dialog is created. The constructor styles the grid, sets the
 * columns and footer summaries, and adds a bottom panel with Kapat. It then takes ownership of the
 * dataset, binds it, and sizes the window to the fitted columns on the owner's screen.
 */
#include "history/hareket_stoku.h"

#include "baglantiu.h"
#include "common/dialogparts.h"
#include "common/servercall.h"
#include "gridview.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "uiservices.h"
#include "utils.h"
#include "windowplacement.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The columns show their field names.
QVector<TGridColumn> MovementColumns()
{
    // There are 13 shown columns followed by 15 hidden ones. Their captions are the field names
    // themselves.
    QVector<TGridColumn> columns;
    for (const char *field : {"TARIH", "TURU", "EVRAKSERI", "EVRAKSIRA", "MIKTAR", "TLBIRIMFIYAT", "TLVERGI", "TLTUTAR",
                              "TOPLAMINDIRIM", "NETBIRIMFIYAT", "NETTLTUTAR", "KDVDAHILBIRIMFIYAT", "KDVDAHILTUTAR"})
        columns << TGridColumn(QString::fromLatin1(field));
    for (const char *field : {"BARKOD", "INDIRIM1", "INDIRIM2", "INDIRIM3", "INDIRIM4", "INDIRIM5", "INDIRIM6",
                              "INDIRIM7", "INDIRIM8", "MASRAF1", "MASRAF2", "TOPLAMMASRAF", "VADE", "STOKCARIKOD",
                              "SATICI"})
        columns << TGridColumn(QString::fromLatin1(field)).Hidden();
    return columns;
}

} // namespace

Thareket_stok::Thareket_stok(QWidget *AOwner, std::unique_ptr<TClientDataSet> data) : QDialog(AOwner)
{
    // Centred on the owner when shown. The constructor only sets the size.
    CentreWhenShown(this, TCentreOn::Owner);
    setObjectName(QStringLiteral("hareket_stok"));
    setWindowTitle(QStringLiteral("Stok Hareketleri"));
    setFont(TahomaPx(13, true));

    auto *layout = new QVBoxLayout(this);
    // Zero margins and spacing let the grid reach the window's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    cxGrid1DBTableView1 = new TGridView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1"));
    // The style is a fresh TGridStyle, not a copy of the grid's current one.
    TGridStyle style;
    style.GridLine = Qt::white;
    style.RowHeight = 40;
    style.HeaderHeight = 40;
    style.IndicatorWidth = 5;
    cxGrid1DBTableView1->SetStyle(style);
    cxGrid1DBTableView1->SetColumns(MovementColumns());
    cxGrid1DBTableView1->SetIncrementalSearch(true);
    cxGrid1DBTableView1->SetFilterButtons(true);
    cxGrid1DBTableView1->SetGroupFooters(TGroupFooterMode::WhenExpanded);
    cxGrid1DBTableView1->SetFooterVisible(true);
    // The footer counts the rows through MIKTAR and averages the four net and VAT-inclusive amount
    // columns.
    cxGrid1DBTableView1->SetFooterSummaries({{TSummaryKind::Count, QStringLiteral("MIKTAR")},
                                             {TSummaryKind::Average, QStringLiteral("NETBIRIMFIYAT")},
                                             {TSummaryKind::Average, QStringLiteral("NETTLTUTAR")},
                                             {TSummaryKind::Average, QStringLiteral("KDVDAHILBIRIMFIYAT")},
                                             {TSummaryKind::Average, QStringLiteral("KDVDAHILTUTAR")}});
    layout->addWidget(cxGrid1DBTableView1, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(bottom);
    row->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Kapat"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button1->setMinimumSize(120, 40);
    row->addWidget(Button1);
    layout->addWidget(bottom);
    // Kapat rejects, so exec returns Rejected.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // A null data is replaced by an empty dataset, so the grid always has one to bind.
    Fhar = TClientDataSetPtr(data ? std::move(data) : std::make_unique<TClientDataSet>());
    cxGrid1DBTableView1->BeginUpdate();
    cxGrid1DBTableView1->SetDataSet(Fhar);
    cxGrid1DBTableView1->EndUpdate();
    // The window is sized on the owner's screen, falling back to the primary screen when there is
    // no owner.
    FitToColumns(AOwner ? AOwner->screen() : QGuiApplication::primaryScreen());
}

void Thareket_stok::FitToColumns(const QScreen *screen)
{
    // Every column as wide as its header and values; the window as wide as the columns, with
    // room for the row indicator, the frame and a scroll bar, and as tall as it was, both within
    // the screen's available area less a margin for the window's frame.
    cxGrid1DBTableView1->BestFit();
    QTableView *table = cxGrid1DBTableView1->TableView();
    const int scrollBar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    // For example, a header length of 900 plus indicator 5, frame 2×1, scroll bar 16 and 4 gives
    // 927. On a 1920×1040 available area the result is resize(927, 600). A header of 400 would be
    // raised to the 600 minimum.
    const int columns = table->horizontalHeader()->length() + cxGrid1DBTableView1->Style().IndicatorWidth
                        + 2 * table->frameWidth() + scrollBar + 4;
    const QRect avail = screen->availableGeometry();
    constexpr int kFrameRoom = 40;
    resize(std::min(std::max(columns, 600), avail.width() - kFrameRoom), std::min(600, avail.height() - kFrameRoom));
    // On a screen narrower than the columns they share the grid's width by their fitted widths,
    // figures whole, instead of running past its right edge.
    cxGrid1DBTableView1->SetColumnAutoWidth(true);
}

Thareket_stok::~Thareket_stok() = default;

void Thareket_stok::ShowStockMovements(QWidget *owner, const TSQLConnection &bagc, const TSonucBilgisi &sbilgi,
                                       int stokno)
{
    // The call runs on its own clone, which is destroyed when this function returns.
    std::unique_ptr<TSQLConnection> clone = bagc.CloneConnection();
    std::unique_ptr<TClientDataSet> packet;
    try {
        // The opener's attempts are all the user sees of a connection that cannot be opened.
        if (!CallOnConnection(clone.get(), 0, [&](TServerMethods1Client &proxy) {
                packet = proxy.StokHareketVer(sbilgi.CARINO(), stokno);
            }))
            return;
    } catch (...) {
        ShowException(std::current_exception());
        return;
    }
    // The dialog lives on the stack, so it is destroyed once exec returns.
    Thareket_stok w(owner, std::move(packet));
    w.exec();
}
