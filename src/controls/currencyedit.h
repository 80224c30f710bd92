#pragma once
// TCurrencyEdit: an edit box for an amount. It holds the amount as a number and shows it right-
// aligned with its display format ("#,###,##0.00" unless changed, e.g. ",0.00 TL;-,0.00 TL"),
// also while it has the focus.
//
// The number is exact: a value set by the program keeps all its decimals even though the box
// shows two (83,333... shows "83,33" and Value() still gives 83,333...). When the user types, the
// typed text becomes the value at once (group separators and the format's own text such as " TL"
// dropped, the locale's decimal separator); an empty or unreadable text counts as 0. Leaving the
// box shows the value formatted again.
//
// An optional range keeps the value within bounds: a value beyond it becomes the nearest bound,
// and with a lower bound of 0 or more no minus sign can be typed.
#include <QLineEdit>

class TCurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);

    double Value() const { return FValue; }
    void SetValue(double value);

    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &format);

    void SetRange(double minValue, double maxValue);
    double MinValue() const { return FMin; }
    double MaxValue() const { return FMax; }

    // The number a text stands for under the current locale; 0 when it is none.
    static double ParseAmount(const QString &text);

signals:
    // Every key release in the box, after the value has followed the text.
    void KeyReleased();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void ShowValue();
    double Clamp(double v) const;

    double FValue = 0;
    QString FDisplayFormat;
    double FMin;
    double FMax;
};
