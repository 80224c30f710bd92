#pragma once
// Upper-case input for edit boxes: every letter that reaches the box, typed, pasted or set, is
// turned into upper case without regard to the locale (i -> I, ı -> I, ş -> Ş), as QChar does.
#include <QValidator>

class QLineEdit;

class TUpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// Gives the box a TUpperCaseValidator.
void MakeUpperCase(QLineEdit *edit);
