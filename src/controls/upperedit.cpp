/*
 * A validator that upper-cases whatever it is given and always accepts it.
 */
#include "upperedit.h"

#include <QLineEdit>

QValidator::State TUpperCaseValidator::validate(QString &input, int &) const
{
    input = input.toUpper();
    return Acceptable;
}

void MakeUpperCase(QLineEdit *edit)
{
    edit->setValidator(new TUpperCaseValidator(edit));
}
