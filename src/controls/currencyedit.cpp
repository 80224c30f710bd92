/*
 * Keeps the amount as a number in FValue and shows it as text through FormatFloat with the display
 * format. The validator lets through only digits, separators, an allowed minus and the format's
 * own characters. Each user edit is parsed and clamped into FValue at once, and leaving the box
 * rewrites the text from FValue. SetValue and SetRange clamp the value before showing it.
 */
#include "currencyedit.h"

#include "clientdataset.h"
#include "dsutils.h"

#include <QLocale>
#include <QRegularExpression>
#include <QValidator>
#include <algorithm>
#include <limits>

namespace {
// The characters a display format shows of its own (" TL"), beside digits and separators.
QString FormatText(const QString &format)
{
    // Example: ",0.00 TL;-,0.00 TL" gives " TL": the space, T and L, each kept once.
    QString own;
    for (const QChar c : format)
        if (!QStringLiteral("0#,.;-'\"").contains(c) && !own.contains(c))
            own += c;
    return own;
}

// Digits, the locale's group and decimal characters, a leading minus where negative values are
// allowed, and the format's own characters.
class TAmountValidator : public QValidator {
public:
    explicit TAmountValidator(TCurrencyEdit *edit) : QValidator(edit), FEdit(edit) {}
    State validate(QString &input, int &) const override
    {
        // The format's own characters are removed wherever they stand, so " TL" may appear
        // anywhere in the input.
        const QString own = FormatText(FEdit->DisplayFormat());
        QString number;
        for (const QChar c : input)
            if (!own.contains(c))
                number += c;
        const QLocale locale;
        const QString group = QRegularExpression::escape(locale.groupSeparator());
        const QString decimal = QRegularExpression::escape(locale.decimalPoint());
        const QString minus = FEdit->MinValue() < 0 ? QStringLiteral("-?") : QString();
        // The expression is rebuilt only when the locale, the range's sign or the format changes
        // the pattern, not on every keystroke.
        static thread_local QString lastPattern;
        static thread_local QRegularExpression re;
        const QString pattern = QStringLiteral("^%1[0-9%2]*(%3[0-9]*)?$").arg(minus, group, decimal);
        if (pattern != lastPattern) {
            lastPattern = pattern;
            re.setPattern(pattern);
        }
        // Never Intermediate: text that does not match is refused outright.
        return re.match(number).hasMatch() ? Acceptable : Invalid;
    }

private:
    TCurrencyEdit *FEdit;
};
} // namespace

TCurrencyEdit::TCurrencyEdit(QWidget *parent)
    : QLineEdit(parent), FDisplayFormat(FloatDisplayFormat), FMin(std::numeric_limits<double>::lowest()),
      FMax(std::numeric_limits<double>::max())
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new TAmountValidator(this));
    // textEdited fires only for user edits, so the setText in ShowValue does not feed back into
    // FValue.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { FValue = Clamp(ParseAmount(text)); });
    ShowValue();
}

double TCurrencyEdit::Clamp(double v) const
{
    return std::clamp(v, FMin, FMax);
}

void TCurrencyEdit::SetValue(double value)
{
    FValue = Clamp(value);
    ShowValue();
}

void TCurrencyEdit::SetDisplayFormat(const QString &format)
{
    FDisplayFormat = format;
    ShowValue();
}

void TCurrencyEdit::SetRange(double minValue, double maxValue)
{
    FMin = minValue;
    // The upper bound is raised to the lower one so std::clamp always gets lo <= hi; SetValue then
    // re-clamps the held value.
    FMax = std::max(minValue, maxValue);
    SetValue(FValue);
}

double TCurrencyEdit::ParseAmount(const QString &text)
{
    const QLocale locale;
    QString plain;
    for (const QChar c : text)
        if (c.isDigit() || c == u'-' || locale.decimalPoint().contains(c))
            plain += c;
    plain.replace(locale.decimalPoint(), QStringLiteral("."));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    return ok ? v : 0.0;
}

void TCurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    ShowValue();
}

void TCurrencyEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    emit KeyReleased();
}

void TCurrencyEdit::ShowValue()
{
    setText(FormatFloat(FDisplayFormat, FValue));
}
