/*
 * Edits an amount as text in the current locale. The validator limits what can be typed, and each
 * user edit is parsed into the held value. The text is rewritten from that value in the display
 * format on construction, on each set and on focus loss.
 */
#include "currencyedit.h"

#include "clientdataset.h"
#include "dsutils.h"

#include <QLocale>
#include <QRegularExpressionValidator>

namespace {
// Digits, the locale's group and decimal characters and a leading minus.
QValidator *AmountValidator(QObject *parent)
{
    const QLocale locale;
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString decimal = QRegularExpression::escape(locale.decimalPoint());
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9%1]*(%2[0-9]*)?").arg(group, decimal)), parent);
}
}

TCurrencyEdit::TCurrencyEdit(QWidget *parent) : QLineEdit(parent), FDisplayFormat(FloatDisplayFormat)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(AmountValidator(this));
    // textEdited comes only from the user's typing, so the setText in ShowValue does not parse
    // again.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { FValue = ParseAmount(text); });
    ShowValue();
}

void TCurrencyEdit::SetValue(double value)
{
    FValue = value;
    ShowValue();
}

void TCurrencyEdit::SetDisplayFormat(const QString &format)
{
    FDisplayFormat = format;
    ShowValue();
}

double TCurrencyEdit::ParseAmount(const QString &text)
{
    const QLocale locale;
    QString plain = text.trimmed();
    plain.remove(locale.groupSeparator());
    // With group '.' and decimal ',', "1.234,5" becomes "1234,5", then "1234.5", giving 1234.5;
    // text that does not parse, such as a lone "-", gives 0.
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

void TCurrencyEdit::ShowValue()
{
    setText(FormatFloat(FDisplayFormat, FValue));
}
