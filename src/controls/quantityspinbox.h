#pragma once
// A spin box for a quantity with a range that keeps what the user typed.
//
// A plain QSpinBox drops the keystroke that would take its text out of the range (typing "1001"
// into a box for 1 to 1000 leaves "100") and puts its last value back when it loses the focus or
// sees Enter, so a quantity other than the typed one would be judged and sent. This box takes any
// number-like text as typed (digits, a sign, group and decimal separators; letters are refused as
// in any number box) and keeps it; the dialog that owns the box takes only Accepted(), a whole
// number within the range. A text that is not accepted is marked at once (red) with the range in
// its tooltip. The arrow keys and the spin buttons still step within the range.
//
// The box reads a whole number written plainly or grouped in threes with the locale's group
// separator ("1.000" is a thousand in Turkish); a misplaced separator ("2.5", "1.00") is no number,
// although QSpinBox itself would drop the separators and read 25 and 100.
#include <QSpinBox>
#include <optional>

class TQuantitySpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TQuantitySpinBox(QWidget *parent = nullptr);

    // Longer texts are not taken: no quantity needs more characters.
    static constexpr int kMaxTypedLength = 12;

    // The box's text as a number: whole or with decimals, plain or grouped. None for a text that
    // reads as no number (empty, a sign alone, misplaced separators).
    std::optional<double> TypedNumber() const;
    // The box's text when it is a whole number within the range: the only quantity to take.
    std::optional<int> Accepted() const;
    // Shows a stored quantity as it is, also one outside the range or not whole (2,5): it is then
    // refused like a typed one until the user corrects it, never brought into the range unseen.
    void ShowQuantity(double quantity);

    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::optional<int> Accepted(const QString &text) const;
    // Marks the box (red, the range in its tooltip) while its text is not accepted.
    void ShowAccepted();
};
