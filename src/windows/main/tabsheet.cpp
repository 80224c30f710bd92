/*
 * Builds the sheets of the main window's page control: a sheet is a margin-free vertical column
 * that takes grids at its end and a hidden busy sign at its top, or puts a smaller busy sign into
 * the window's search row. TRowsTab joins a grid, a busy sign and a load helper to a tab's rows.
 */
#include "main/tabsheet.h"

#include "baglantiu.h"
#include "common/busyanimation.h"
#include "gridview.h"
#include "main/Unit1.h"
#include "tabbadgestyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TTabSheet::TTabSheet(TForm1 *form) : QWidget(form->sPageControl1), FForm(form)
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
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, busy, 0, Qt::AlignHCenter);
    return busy;
}

TBusyAnimation *TTabSheet::AddSearchRowBusySign(const QString &name)
{
    auto *busy = new TBusyAnimation(FForm->Panel2, 24);
    busy->setObjectName(name);
    auto *searchRow = static_cast<QHBoxLayout *>(FForm->Panel2->layout());
    // count() - 1 puts the sign just before the search row's last item.
    searchRow->insertWidget(searchRow->count() - 1, busy);
    return busy;
}

void TTabSheet::OnShow(std::function<void()> shown)
{
    // Fires on every page change; only changes that make this sheet current run the callback.
    connect(FForm->sPageControl1, &QTabWidget::currentChanged, this, [this, shown] {
        if (FForm->sPageControl1->currentWidget() == this)
            shown();
    });
}

TRowsTab::TRowsTab(TForm1 *form, const QString &gridName, const QString &busyName, TBusyPlace busyPlace,
                   TClientDataSetPtr &rows)
    : TTabSheet(form),
      FGrid(AddGrid(gridName)),
      FBusy(busyPlace == TBusyPlace::Sheet ? AddBusySign(busyName) : AddSearchRowBusySign(busyName)),
      FRows(rows),
      FLoad(FBusy, FGrid, ChosenCustomer())
{
}

std::function<int()> TTabSheet::ChosenCustomer() const
{
    TForm1 *form = FForm;
    // Captures the form, not the sheet, and reads the customer number anew at each call.
    return [form] { return form->sbilgi->CARINO(); };
}
