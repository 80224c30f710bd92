#include "testsupport.h"

#include <QtTest>

namespace testsupport {
void UseTurkishLocale()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QLocale l;
    if (l.decimalPoint() != QStringLiteral(",") || l.groupSeparator() != QStringLiteral("."))
        qFatal("Turkish locale did not take effect");
}
}
