#pragma once
// TCurrencyEdit: an edit box for an amount. It holds the amount as a number and shows it right-
// aligned with its display format ("#,###,##0.00" unless changed), also while it has the focus.
//
// The number is exact: a value set by the program keeps all its decimals even though the box
// shows two (83,333... shows "83,33" and Value() still gives 83,333...). When the user types, the
// typed text becomes the value at once (group separators dropped, the locale's decimal
// separator); an empty or unreadable text counts as 0. Leaving the box shows the value formatted
// again.
#include <QLineEdit>

class TCurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);

    double Value() const { return FValue; }
    void SetValue(double value);

    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &format);

    // The number a text stands for under the current locale; 0 when it is none.
    static double ParseAmount(const QString &text);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void ShowValue();

    double FValue = 0;
    QString FDisplayFormat;
};
