/*
 * Makes case-insensitive collators fixed to Turkish as used in Turkey.
 */
#include "turkishcollator.h"

#include <QLocale>

QCollator TurkishCollator()
{
    QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}
