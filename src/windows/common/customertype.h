#pragma once
// The customer-type rules of grid columns: what the logged-in user's customer type does to a
// column, written as one table per window and applied in one way, to the columns a view is
// declared with or to the columns it already has.
#include "gridcolumn.h"

#include <QList>
#include <QString>
#include <QVector>

class TGridView;

// What a customer type does to one grid column: nothing, shown (visible and offered in the
// column chooser) or hidden (neither).
enum class TColumnRule : uint8_t { Keep, Show, Hide };

// One row of a window's rules: what each customer type, 0 to 4, does to a column of a view.
struct TCustomerTypeColumnRule {
    QString View;        // the grid view's name
    QString Component;   // the column's name
    QString Field;
    TColumnRule ByType[5];
    // Keep for a type outside 0 to 4.
    TColumnRule For(int musteriTipi) const;
};

// The rules of view's columns applied to columns about to be declared.
void ApplyColumnRules(const QList<TCustomerTypeColumnRule> &rules, int musteriTipi, const QString &view,
                      QVector<TGridColumn> &columns);
// The rules of view's columns applied to the columns it has.
void ApplyColumnRules(const QList<TCustomerTypeColumnRule> &rules, int musteriTipi, TGridView *view);
