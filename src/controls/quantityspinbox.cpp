#include "quantityspinbox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

TQuantitySpinBox::TQuantitySpinBox(QWidget *parent) : QSpinBox(parent) {}

QValidator::State TQuantitySpinBox::validate(QString &text, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Invalid)
        return state;
    static const QRegularExpression numberLike(QStringLiteral("^[+-]?[0-9]*([.,][0-9]*)?$"));
    return text.size() <= kMaxTypedLength && numberLike.match(text).hasMatch() ? QValidator::Intermediate
                                                                               : QValidator::Invalid;
}

void TQuantitySpinBox::fixup(QString &) const
{
    // The text stays as typed; the owner judges it.
}

void TQuantitySpinBox::focusOutEvent(QFocusEvent *event)
{
    // The base class writes its last value back over a text it cannot hold; the typed text stays.
    const QString typed = lineEdit()->text();
    QSpinBox::focusOutEvent(event);
    if (lineEdit()->text() != typed)
        lineEdit()->setText(typed);
}

void TQuantitySpinBox::keyPressEvent(QKeyEvent *event)
{
    // Enter on a text the range cannot hold goes on to the owner without the base class putting
    // its last value back first.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QString text = lineEdit()->text();
        int pos = lineEdit()->cursorPosition();
        if (QSpinBox::validate(text, pos) != QValidator::Acceptable) {
            event->ignore();
            return;
        }
    }
    QSpinBox::keyPressEvent(event);
}
