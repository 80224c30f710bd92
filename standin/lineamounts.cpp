/*
 * Prices order, basket and invoice lines from quantity, price, VAT rate and up to four discounts,
 * and sums them per order. ComputeLine takes the discounts off a running rest and hands the
 * rounded net to LineWithNet, which derives every other amount from that net. LineAt and
 * OrderTotals feed ComputeLine from query rows whose columns come from LineColumnsSql, so that
 * column list and LineAt's indices must stay in step.
 */
#include "lineamounts.h"

#include "database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <cmath>

namespace standin {

double Money(double v)
{
    return std::round(v * 100.0) / 100.0;
}

LineAmounts &LineAmounts::operator+=(const LineAmounts &line)
{
    Gross = Money(Gross + line.Gross);
    Discount = Money(Discount + line.Discount);
    Net = Money(Net + line.Net);
    NetUnit = Money(NetUnit + line.NetUnit);
    Vat = Money(Vat + line.Vat);
    return *this;
}

LineAmounts ComputeLine(double quantity, double price, double vatRate, const std::vector<double> &discounts)
{
    // The rest is rounded only once, as the final net, not after each discount: quantity 2, price
    // 50 and discounts 10 and 5 give 100, then 90, then 85.5, so the discount is 14.5 and the net
    // unit price 42.75.
    double rest = quantity * price;
    for (double d : discounts)
        if (d > 0)
            rest -= rest * d / 100;
    return LineWithNet(quantity, price, vatRate, Money(rest));
}

LineAmounts LineWithNet(double quantity, double price, double vatRate, double net)
{
    LineAmounts a;
    a.Gross = Money(quantity * price);
    a.Net = net;
    a.Discount = Money(a.Gross - net);
    a.NetUnit = quantity != 0 ? Money(net / quantity) : 0.0;
    a.Vat = Money(net * vatRate / 100);
    return a;
}

QString LineColumnsSql()
{
    return QStringLiteral("ss.MIKTAR, ss.FIYAT, ss.KDV, COALESCE(ss.IND1, 0), COALESCE(ss.IND2, 0),"
                          " COALESCE(ss.IND3, 0), COALESCE(ss.IND4, 0)");
}

LineAmounts LineAt(const QSqlQuery &q, int first)
{
    auto v = [&](int i) { return q.value(first + i).toDouble(); };
    return ComputeLine(v(0), v(1), v(2), {v(3), v(4), v(5), v(6)});
}

std::map<int, LineAmounts> OrderTotals(Database &db, const QString &where, const std::vector<QVariant> &binds)
{
    std::map<int, LineAmounts> totals;
    QSqlQuery q = db.Exec(QStringLiteral("SELECT s.SIRANO, ") + LineColumnsSql() +
                              QStringLiteral(" FROM siparis_satir ss JOIN siparis s ON s.SIRANO = ss.SIPARISNO WHERE ") +
                              where,
                          binds);
    // Orders without lines never appear, because the JOIN drops them; each line adds into its
    // order's entry, which the map creates at zero.
    while (q.next())
        totals[q.value(0).toInt()] += LineAt(q, 1);
    return totals;
}

std::vector<QVariant> RowCells(const QSqlQuery &q)
{
    std::vector<QVariant> cells;
    const int n = q.record().count();
    cells.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        cells.push_back(q.value(i));
    return cells;
}

QString DiscountText(const std::vector<double> &discounts)
{
    QStringList parts;
    for (double d : discounts)
        if (d > 0)
            parts << QString::number(d, 'g', 15);
    return parts.join(u'+');
}

}  // namespace standin
