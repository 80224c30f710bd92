#pragma once
// An edit box for an amount. It shows its value with a display format (",0.00 TL;-,0.00 TL"),
// also while the user edits it; the user types digits, the locale's decimal and group characters
// and, where negative values are allowed, a minus sign. When the box is left or Enter is pressed,
// the text is formatted again from the value it holds.
//
// The value always lies between MinValue and MaxValue: text beyond them reads as the nearest
// bound. An empty text reads as 0 (clamped likewise).
#include <QLineEdit>
#include <optional>

class TCurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);

    void SetDisplayFormat(const QString &format);
    QString DisplayFormat() const { return FDisplayFormat; }
    // The allowed range; the text is formatted again to fit it.
    void SetRange(double minValue, double maxValue);
    double MinValue() const { return FMin; }
    double MaxValue() const { return FMax; }

    // The value of the text, clamped to the range; nullopt when the text is no number.
    std::optional<double> ReadValue() const;
    // The value of the text, clamped to the range; 0 (clamped) when the text is no number.
    double Value() const;
    // Shows value (clamped) with the display format.
    void SetValue(double value);

signals:
    // Every key release in the box, after the text has changed.
    void KeyReleased();

protected:
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    void Reformat();
    double Clamp(double v) const;

    QString FDisplayFormat = QStringLiteral(",0.00 TL;-,0.00 TL");
    double FMin = -1e15;
    double FMax = 1e15;
};
