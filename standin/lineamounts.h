#pragma once
// The amounts of one basket, order or invoice line, worked out one way for every operation that
// answers them (the basket, the order list and detail, the order balances, the order-line history,
// the reports and the invoices made from orders): the gross amount is quantity x price; each
// discount above 0 takes its percentage off what is left, one after the other; the net amount is
// what remains, rounded to cents; the discount amount is gross - net; the net unit price is
// net / quantity and the VAT net x rate / 100. Every amount is rounded to cents. This is how the
// client's add-to-basket dialog counts, so a line costs the same wherever it is shown.
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

class QSqlQuery;

namespace standin {

class Database;

// Rounded to cents.
double Money(double v);

struct LineAmounts {
    double Gross = 0;
    double Discount = 0;
    double Net = 0;
    double NetUnit = 0;
    double Vat = 0;

    // Adds a line's amounts (for the totals of an order or a stock).
    LineAmounts &operator+=(const LineAmounts &line);
};

LineAmounts ComputeLine(double quantity, double price, double vatRate, const std::vector<double> &discounts);
// A line whose net amount is known (an invoice line keeps the net it was invoiced with).
LineAmounts LineWithNet(double quantity, double price, double vatRate, double net);

// The columns of an order line (table alias ss) that ComputeLine needs, for a SELECT list:
// quantity, price, VAT rate and the four discounts, in the order LineAt reads them.
QString LineColumnsSql();
// The line whose columns (LineColumnsSql) start at index first of the query's current row.
LineAmounts LineAt(const QSqlQuery &q, int first);
// The sums of the lines of every order (siparis s) that matches where, by order number.
std::map<int, LineAmounts> OrderTotals(Database &db, const QString &where, const std::vector<QVariant> &binds);
// The current row of a query, one cell per column (for a row whose amounts are put in after).
std::vector<QVariant> RowCells(const QSqlQuery &q);

// The discounts of a line as text: those above 0 joined by "+" ("10+5"), empty when none.
QString DiscountText(const std::vector<double> &discounts);

}  // namespace standin
