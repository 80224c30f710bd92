/*
 * Holds the common frame for the order, invoice and collection detail dialogs. The constructor
 * creates a vertical layout with the grid (stretch 1) above FBottom, plus an Excel button that is
 * connected but not placed in any layout. Each subclass adds its own panels to FBottom, then
 * either calls AddButtonColumn or lays out the Excel button itself. After filling its data, a
 * subclass calls ShowData and PlaceOnScreen.
 */
#include "history/ayrinti_ortak.h"

#include "gridview.h"
#include "windowplacement.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

TAyrintiPencere::TAyrintiPencere(QWidget *owner, const QString &caption) : QDialog(owner)
{
    // Centring happens at show time, which is why PlaceOnScreen only resizes.
    CentreWhenShown(this, TCentreOn::Owner);
    setWindowTitle(caption);
    FMain = new QVBoxLayout(this);
    cxGrid2 = new TGridView(this);
    cxGrid2->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1 = cxGrid2;
    // The current style is copied and changed, so its other settings are kept.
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
    // With autoDefault off, pressing Enter in the grid does not trigger the button.
    ExcelButton->setAutoDefault(false);
    connect(ExcelButton, &QPushButton::clicked, this, &TAyrintiPencere::Button2Click);
}

void TAyrintiPencere::Button2Click()
{
    cxGrid2->SaveToExcel();
}

void TAyrintiPencere::ShowData(const TClientDataSetPtr &ds)
{
    // A null ds keeps the previous binding. The same dataset is not rebound.
    if (ds && cxGrid2->DataSet() != ds)
        cxGrid2->SetDataSet(ds);
}

void TAyrintiPencere::PlaceOnScreen(int widthMargin, int heightMargin)
{
    // Only the size: the dialog centres itself on its owner when it is shown (moving it here
    // would pin it to the top edge of the screen).
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(800, 600);
    // For example, a 1366×768 screen with margins 80 and 150 gives 1286×618. Each side has a floor
    // of 200, and a missing screen falls back to 800×600.
    resize(std::max(200, size.width() - widthMargin), std::max(200, size.height() - heightMargin));
}

QPushButton *TAyrintiPencere::AddButtonColumn(const QString &closeName)
{
    auto *buttons = new QVBoxLayout;
    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    close->setObjectName(closeName);
    close->setAutoDefault(false);
    // The size of the balances window's pair.
    for (QPushButton *b : {close, ExcelButton})
        b->setMinimumSize(120, 40);
    buttons->addWidget(close);
    buttons->addWidget(ExcelButton);
    buttons->addStretch(1);
    FBottom->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return close;
}
