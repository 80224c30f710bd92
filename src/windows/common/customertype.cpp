/*
 * Looks up and applies the customer-type column rules, in list order: a rule touches only the view
 * it names, and a Keep result leaves the column as it was.
 */
#include "common/customertype.h"

#include "gridview.h"

TColumnRule TCustomerTypeColumnRule::For(int musteriTipi) const
{
    // A type outside 0 to 4 gives Keep instead of reading past ByType.
    return musteriTipi >= 0 && musteriTipi < 5 ? ByType[musteriTipi] : TColumnRule::Keep;
}

void ApplyColumnRules(const QList<TCustomerTypeColumnRule> &rules, int musteriTipi, const QString &view,
                      QVector<TGridColumn> &columns)
{
    for (const TCustomerTypeColumnRule &rule : rules) {
        const TColumnRule r = rule.View == view ? rule.For(musteriTipi) : TColumnRule::Keep;
        if (r == TColumnRule::Keep)
            continue;
        for (TGridColumn &c : columns)
            if (c.FieldName == rule.Field) {
                // Every column with the rule's field changes, and a later rule for the same field
                // overrides an earlier one.
                c.Visible = r == TColumnRule::Show;
                c.Offered = c.Visible;
            }
    }
}

void ApplyColumnRules(const QList<TCustomerTypeColumnRule> &rules, int musteriTipi, TGridView *view)
{
    for (const TCustomerTypeColumnRule &rule : rules) {
        const TColumnRule r = rule.View == view->objectName() ? rule.For(musteriTipi) : TColumnRule::Keep;
        if (r == TColumnRule::Keep)
            continue;
        // The view is matched by its object name; visibility and offering change together, as in
        // the other overload.
        view->SetColumnVisible(rule.Field, r == TColumnRule::Show);
        view->SetColumnOffered(rule.Field, r == TColumnRule::Show);
    }
}
