#pragma once
// Helpers every test may use.
#include <QLocale>
#include <QString>

namespace testsupport {
// Pins the Turkish locale for number and date formatting and checks that it took effect.
void UseTurkishLocale();
}
