#include "quantityspinbox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

namespace {
// The text as a number in the locale, with its group separators only where they belong.
std::optional<double> ReadNumber(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double v = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> ReadWhole(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const int v = locale.toInt(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}
} // namespace

TQuantitySpinBox::TQuantitySpinBox(QWidget *parent) : QSpinBox(parent)
{
    // Typed texts reach the editor's signal, values set by the arrows or the program the box's own.
    connect(lineEdit(), &QLineEdit::textChanged, this, &TQuantitySpinBox::ShowAccepted);
    connect(this, &QSpinBox::textChanged, this, &TQuantitySpinBox::ShowAccepted);
}

std::optional<double> TQuantitySpinBox::TypedNumber() const
{
    return ReadNumber(lineEdit()->text(), locale());
}

std::optional<int> TQuantitySpinBox::Accepted() const
{
    return Accepted(lineEdit()->text());
}

std::optional<int> TQuantitySpinBox::Accepted(const QString &text) const
{
    const std::optional<int> v = ReadWhole(text, locale());
    if (!v || *v < minimum() || *v > maximum())
        return std::nullopt;
    return v;
}

void TQuantitySpinBox::ShowQuantity(double quantity)
{
    QString text;
    if (std::isfinite(quantity))
        text = quantity == std::trunc(quantity) && std::abs(quantity) < 1e15
                       ? QString::number(qint64(quantity))
                       : locale().toString(quantity, 'g', 15);
    lineEdit()->setText(text);
}

void TQuantitySpinBox::ShowAccepted()
{
    const bool accepted = Accepted().has_value();
    const bool marked = !styleSheet().isEmpty();
    if (accepted != marked)
        return;
    if (accepted) {
        setStyleSheet(QString());
        setToolTip(QString());
        return;
    }
    setStyleSheet(QStringLiteral("QAbstractSpinBox, QLineEdit { background: #fde3e5; color: #a3000b; }"));
    setToolTip(QStringLiteral("Adet %1 ile %2 arasında bir tam sayı olmalıdır.")
                       .arg(locale().toString(minimum()), locale().toString(maximum())));
}

QValidator::State TQuantitySpinBox::validate(QString &text, int &) const
{
    static const QRegularExpression numberLike(QStringLiteral("^[+-]?[0-9.,]*$"));
    if (text.size() > kMaxTypedLength || !numberLike.match(text).hasMatch())
        return QValidator::Invalid;
    return Accepted(text) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TQuantitySpinBox::fixup(QString &) const
{
    // The text stays as typed; the owner judges it.
}

void TQuantitySpinBox::focusOutEvent(QFocusEvent *event)
{
    // The base class writes its last value back over a text it cannot hold, without a signal; the
    // typed text is put back the same way, so that what the owner computed from it still holds.
    const QString typed = lineEdit()->text();
    QSpinBox::focusOutEvent(event);
    if (lineEdit()->text() != typed) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(typed);
    }
}

void TQuantitySpinBox::showEvent(QShowEvent *event)
{
    // Likewise when shown: a stored quantity outside the range stays as it was put in.
    const QString shown = lineEdit()->text();
    QSpinBox::showEvent(event);
    if (lineEdit()->text() != shown) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(shown);
    }
}

void TQuantitySpinBox::keyPressEvent(QKeyEvent *event)
{
    // Enter on a text the range cannot hold goes on to the owner without the base class putting
    // its last value back first.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QString text = lineEdit()->text();
        int pos = lineEdit()->cursorPosition();
        if (validate(text, pos) != QValidator::Acceptable) {
            event->ignore();
            return;
        }
    }
    QSpinBox::keyPressEvent(event);
}
