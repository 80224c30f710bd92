#include "datebox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

// A year of two digits or fewer is in this century.
int FullYear(const QString &digits)
{
    const int year = digits.toInt();
    return digits.size() <= 2 ? 2000 + year : year;
}

bool IsDateSeparator(QChar c)
{
    return c == u'.' || c == u'/' || c == u'-' || c == u' ' || c == u',';
}

bool IsTypedDateKey(const QString &text)
{
    return text.size() == 1 && (text[0].isDigit() || IsDateSeparator(text[0]));
}

}  // namespace

QDate ParseTypedDate(const QString &text, const QDate &shown)
{
    static const QRegularExpression separators(QStringLiteral("[./\\-, ]+"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    for (QChar c : trimmed)
        if (!c.isDigit() && !IsDateSeparator(c))
            return {};
    QStringList parts = trimmed.split(separators);
    // A separator at the end ("1.1.") leaves an empty part: the shown year is meant.
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (parts.isEmpty() || parts.size() > 3 || parts.first().isEmpty())
        return {};
    if (parts.size() > 1) {
        for (const QString &p : parts)
            if (p.size() > 4)
                return {};
        const int day = parts[0].toInt();
        const int month = parts[1].toInt();
        const int year = parts.size() == 3 ? FullYear(parts[2]) : shown.year();
        if (parts[0].size() > 2 || parts[1].size() > 2)
            return {};
        return QDate(year, month, day);
    }

    // Digits alone.
    const QString d = parts.first();
    switch (d.size()) {
    case 1:
    case 2:
        return QDate(shown.year(), shown.month(), d.toInt());
    case 4:
        return QDate(shown.year(), d.mid(2, 2).toInt(), d.left(2).toInt());
    default:
        break;
    }
    if (d.size() > 8)
        return {};
    // Six or eight digits: ddMMyy or ddMMyyyy. Three, five or seven digits leave the day or the
    // month one digit short: the one split that gives a real date is taken.
    if (d.size() == 6 || d.size() == 8)
        return QDate(FullYear(d.mid(4)), d.mid(2, 2).toInt(), d.left(2).toInt());
    const QString year = d.size() == 3 ? QString() : d.mid(3);
    const int y = year.isEmpty() ? shown.year() : FullYear(year);
    const QDate oneDigitDay(y, d.mid(1, 2).toInt(), d.left(1).toInt());
    const QDate oneDigitMonth(y, d.mid(2, 1).toInt(), d.left(2).toInt());
    if (oneDigitDay.isValid() != oneDigitMonth.isValid())
        return oneDigitDay.isValid() ? oneDigitDay : oneDigitMonth;
    return {};
}

TDateBox::TDateBox(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
}

// The date edit does not see the typed text: it would read it section by section and remember
// parts of it (a typed day 31 turns a later 15.06. into 30.06.).
void TDateBox::ShowText(const QString &text)
{
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(int(text.size()));
}

void TDateBox::FinishTyping()
{
    if (!FTyping)
        return;
    FTyping = false;
    const QDate typed = ParseTypedDate(FTyped, date());
    FTyped.clear();
    const bool taken = typed.isValid() && typed >= minimumDate() && typed <= maximumDate();
    if (!taken)
        QApplication::beep();
    // The box shows its date again, the typed one or the one it had.
    ShowText(textFromDateTime(dateTime()));
    if (taken)
        setDate(typed);
    selectAll();
}

void TDateBox::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && IsTypedDateKey(event->text())) {
        // The first key replaces the shown date; the text is read as a whole when typing ends.
        if (!FTyping) {
            FTyping = true;
            FTyped.clear();
        }
        if (FTyped.size() < 16)
            FTyped += event->text();
        ShowText(FTyped);
        event->accept();
        return;
    }
    if (FTyping && plain && event->key() == Qt::Key_Backspace) {
        FTyped.chop(1);
        ShowText(FTyped);
        event->accept();
        return;
    }
    if (FTyping && event->key() == Qt::Key_Escape) {
        // Escape drops what was typed.
        FTyping = false;
        FTyped.clear();
        ShowText(textFromDateTime(dateTime()));
        selectAll();
        event->accept();
        return;
    }
    FinishTyping();
    QDateEdit::keyPressEvent(event);
}

bool TDateBox::focusNextPrevChild(bool next)
{
    // A typed date is whole: Tab leaves the box instead of walking the date's parts.
    if (FTyping) {
        FinishTyping();
        return QWidget::focusNextPrevChild(next);
    }
    return QDateEdit::focusNextPrevChild(next);
}

void TDateBox::focusOutEvent(QFocusEvent *event)
{
    FinishTyping();
    QDateEdit::focusOutEvent(event);
}

void TDateBox::mousePressEvent(QMouseEvent *event)
{
    FinishTyping();
    QDateEdit::mousePressEvent(event);
}

void TDateBox::wheelEvent(QWheelEvent *event)
{
    FinishTyping();
    QDateEdit::wheelEvent(event);
}

QValidator::State TDateBox::validate(QString &input, int &pos) const
{
    // While the user types, the text is the typed one and is read when typing ends.
    if (FTyping)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}
