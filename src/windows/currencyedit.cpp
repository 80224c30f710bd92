#include "currencyedit.h"

#include "clientdataset.h"
#include "numberformat.h"

#include <QKeyEvent>
#include <QLocale>
#include <QValidator>
#include <algorithm>

namespace {
// Lets through what an amount can be typed with; the value is read leniently by ReadValue.
class TAmountValidator : public QValidator {
public:
    TAmountValidator(TCurrencyEdit *edit) : QValidator(edit), FEdit(edit) {}
    State validate(QString &input, int &) const override
    {
        const TLocaleSymbols &sym = CurrentLocaleSymbols();
        for (const QChar c : input) {
            if (c.isDigit() || c == u' ' || c == u'T' || c == u'L' || sym.Decimal.contains(c) ||
                sym.Group.contains(c) || c == u'.' || c == u',')
                continue;
            if (c == u'-' && FEdit->MinValue() < 0)
                continue;
            return Invalid;
        }
        return Acceptable;
    }

private:
    TCurrencyEdit *FEdit;
};
} // namespace

TCurrencyEdit::TCurrencyEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new TAmountValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, &TCurrencyEdit::Reformat);
    SetValue(0);
}

void TCurrencyEdit::SetDisplayFormat(const QString &format)
{
    FDisplayFormat = format;
    Reformat();
}

void TCurrencyEdit::SetRange(double minValue, double maxValue)
{
    FMin = minValue;
    FMax = std::max(minValue, maxValue);
    Reformat();
}

double TCurrencyEdit::Clamp(double v) const
{
    return std::clamp(v, FMin, FMax);
}

std::optional<double> TCurrencyEdit::ReadValue() const
{
    const TLocaleSymbols &sym = CurrentLocaleSymbols();
    QString t = text();
    t.remove(QStringLiteral("TL"));
    t.remove(u' ');
    // The group character is dropped; with a group character that is also a common decimal
    // point (".") it is dropped only when the locale's own decimal character is present too,
    // so "12.5" typed under tr_TR still reads as 12,5.
    const bool hasDecimal = t.contains(sym.Decimal);
    if (hasDecimal || sym.Group != QStringLiteral("."))
        t.remove(sym.Group);
    t.replace(sym.Decimal, QStringLiteral("."));
    if (t.isEmpty() || t == QStringLiteral("-"))
        return Clamp(0);
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return Clamp(v);
}

double TCurrencyEdit::Value() const
{
    return ReadValue().value_or(Clamp(0));
}

void TCurrencyEdit::SetValue(double value)
{
    setText(FormatFloat(FDisplayFormat, Clamp(value)));
}

void TCurrencyEdit::Reformat()
{
    SetValue(Value());
}

void TCurrencyEdit::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    emit KeyReleased();
}
