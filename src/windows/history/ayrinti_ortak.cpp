#include "history/ayrinti_ortak.h"

#include "gridview.h"
#include "windowplacement.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

TAyrintiPencere::TAyrintiPencere(QWidget *owner, const QString &caption) : QDialog(owner)
{
    CentreWhenShown(this, TCentreOn::Owner);
    setWindowTitle(caption);
    FMain = new QVBoxLayout(this);
    cxGrid2 = new TGridView(this);
    cxGrid2->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1 = cxGrid2;
    TGridStyle style = cxGrid2->Style();
    style.RowHeight = 40;
    style.HeaderHeight = 40;
    cxGrid2->SetStyle(style);
    cxGrid2->SetIncrementalSearch(true);
    cxGrid2->SetFilterButtons(true);
    cxGrid2->SetFooterVisible(true);
    FMain->addWidget(cxGrid2, 1);
    FBottom = new QHBoxLayout;
    FMain->addLayout(FBottom);
    ExcelButton = new QPushButton(QStringLiteral("Excel Kaydet"), this);
    ExcelButton->setObjectName(QStringLiteral("Button2"));
    ExcelButton->setAutoDefault(false);
    connect(ExcelButton, &QPushButton::clicked, this, &TAyrintiPencere::Button2Click);
}

void TAyrintiPencere::Button2Click()
{
    cxGrid2->SaveToExcel();
}

void TAyrintiPencere::ShowData(const TClientDataSetPtr &ds)
{
    if (ds && cxGrid2->DataSet() != ds)
        cxGrid2->SetDataSet(ds);
}

void TAyrintiPencere::PlaceOnScreen(int widthMargin, int heightMargin)
{
    // Only the size: the dialog centres itself on its owner when it is shown (moving it here
    // would pin it to the top edge of the screen).
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(800, 600);
    resize(std::max(200, size.width() - widthMargin), std::max(200, size.height() - heightMargin));
}

QLabel *TAyrintiPencere::AddValueRow(QGridLayout *grid, int row, const QString &caption, const QString &name,
                                     bool right)
{
    grid->addWidget(new QLabel(caption, this), row, 0);
    auto *v = new QLabel(this);
    v->setObjectName(name);
    if (right)
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(v, row, 1);
    return v;
}

TAyrintiPencere::TTotalLabels TAyrintiPencere::AddTotalsBox()
{
    auto *totals = new QGroupBox(QStringLiteral("Tutar"), this);
    auto *grid = new QGridLayout(totals);
    TTotalLabels l;
    l.aratoplaml = AddValueRow(grid, 0, QStringLiteral("Toplam:"), QStringLiteral("aratoplaml"), true);
    l.indiriml = AddValueRow(grid, 1, QStringLiteral("İndirim Toplam:"), QStringLiteral("indiriml"), true);
    l.nettutarl = AddValueRow(grid, 2, QStringLiteral("Ara Toplam:"), QStringLiteral("nettutarl"), true);
    l.vergil = AddValueRow(grid, 3, QStringLiteral("Vergi:"), QStringLiteral("vergil"), true);
    l.geneltoplaml = AddValueRow(grid, 4, QStringLiteral("Genel Toplam:"), QStringLiteral("geneltoplaml"), true);
    FBottom->addWidget(totals, 2);
    return l;
}

QPushButton *TAyrintiPencere::AddButtonColumn(const QString &closeName)
{
    auto *buttons = new QVBoxLayout;
    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    close->setObjectName(closeName);
    close->setAutoDefault(false);
    buttons->addWidget(close);
    buttons->addWidget(ExcelButton);
    buttons->addStretch(1);
    FBottom->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return close;
}
