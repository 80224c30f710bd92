/*
 * Builds the shared frame of a main-window tab: a zero-margin column layout on a page of the
 * host's page control, a grid appended to it, an optional busy sign above it, and hooks for
 * showing and for the chosen customer.
 */
#include "common/tabsheet.h"

#include "baglantiu.h"
#include "common/busyanimation.h"
#include "gridview.h"

#include <QTabWidget>
#include <QVBoxLayout>

TTabSheet::TTabSheet(TTabHost *host) : QWidget(host->Pages()), FHost(host)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

TGridView *TTabSheet::AddGrid(const QString &name)
{
    auto *grid = new TGridView(this);
    grid->setObjectName(name);
    layout()->addWidget(grid);
    return grid;
}

TBusyAnimation *TTabSheet::AddBusySign(const QString &name)
{
    auto *busy = new TBusyAnimation(this);
    busy->setObjectName(name);
    busy->hide();
    // Index 0 puts the sign above any grid the sheet already holds.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, busy, 0, Qt::AlignHCenter);
    return busy;
}

void TTabSheet::OnShow(std::function<void()> shown)
{
    QTabWidget *pages = FHost->Pages();
    // With this as the context, the connection ends when the sheet is destroyed.
    connect(pages, &QTabWidget::currentChanged, this, [this, pages, shown] {
        if (pages->currentWidget() == this)
            shown();
    });
}

std::function<int()> TTabSheet::ChosenCustomer() const
{
    TTabHost *host = FHost;
    return [host] { return host->LoginRecord()->CARINO(); };
}

// FGrid and FBusy are declared before FLoad, so both exist when FLoad is built from them.
TRowsTab::TRowsTab(TTabHost *host, const QString &gridName, const QString &busyName, TBusyPlace busyPlace,
                   TClientDataSetPtr &rows)
    : TTabSheet(host),
      FGrid(AddGrid(gridName)),
      FBusy(busyPlace == TBusyPlace::Sheet ? AddBusySign(busyName) : host->AddSearchRowBusySign(busyName)),
      FRows(rows),
      FLoad(FBusy, FGrid, ChosenCustomer())
{
}
