#pragma once
// A spin box for a quantity with a range that keeps what the user typed.
//
// A plain QSpinBox drops the keystroke that would take its text out of the range (typing "1001"
// into a box for 1 to 1000 leaves "100") and puts its last value back when it loses the focus or
// sees Enter, so a quantity other than the typed one would be judged and sent. This box takes any
// number-like text as typed (digits, a sign, one decimal separator; letters are refused as in any
// number box) and keeps it; the dialog that owns the box reads its text and refuses a quantity
// outside the range or one that is not a whole number. The arrow keys and the spin buttons still
// step within the range.
#include <QSpinBox>

class TQuantitySpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TQuantitySpinBox(QWidget *parent = nullptr);

    // Longer texts are not taken: no quantity needs more characters.
    static constexpr int kMaxTypedLength = 12;

    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
