#pragma once
// The program's date box: a date edit shown as dd.MM.yyyy with a calendar to pick from, into which
// a date can also be typed as a whole. What the user types replaces the shown date and is read
// when the typing ends (Enter, Tab, leaving the box, the arrow keys, the calendar): "01.01.2026",
// "1.1.2026", "01012026" and "1/1/26" are all the first of January 2026. Text that is not a date
// leaves the date that was shown.
#include <QDate>
#include <QDateEdit>
#include <QString>

// The date in a typed text: day, month and year separated by ".", "/", "-" or blanks, each of one
// or more digits (a two-digit year is in 2000-2099, a missing month or year is shown's), or digits
// alone: ddMMyyyy, ddMMyy, ddMM or a day. Seven, five or three digits are read as the one split
// into day and month that gives a real date. An invalid QDate when the text is no date.
QDate ParseTypedDate(const QString &text, const QDate &shown);

class TDateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateBox(const QDate &date, QWidget *parent = nullptr);
    // Whether a typed text is waiting to be read.
    bool Typing() const { return FTyping; }
    // Reads the typed text now: a date replaces the shown one, anything else is dropped.
    void FinishTyping();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;

private:
    void ShowText(const QString &text);
    QString FTyped;
    bool FTyping = false;
};
