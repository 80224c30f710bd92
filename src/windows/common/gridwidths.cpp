/*
 * Sets the width rules between BeginUpdate and EndUpdate, so the grid redraws once after all
 * widths have changed.
 */
#include "common/gridwidths.h"

#include "gridlayout.h"
#include "gridview.h"

void FitGridColumns(TGridView *view, int (*weight)(const QString &field))
{
    view->BeginUpdate();
    view->ApplyWeightedWidths([weight](const TGridColumn &column) {
        // A weight function, when given, replaces each column's Tag and is looked up by the
        // column's field name.
        return weight ? weight(column.FieldName) : column.Tag;
    });
    view->EndUpdate();
}

void FitColumnsToScreen(TGridView *view, int screenWidth, int (*weight)(const QString &field))
{
    if (IsWideLayout(screenWidth)) {
        FitGridColumns(view, weight);
        return;
    }
    view->BeginUpdate();
    view->BestFit();
    view->EndUpdate();
}
