/*
 * Creates the one Qt application object a fuzz target needs, a GUI one on the offscreen platform
 * or a core one, and then sets the default locale to Turkish.
 */
#include "fuzzsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <cstdlib>

namespace {

// Kept at namespace scope because Qt requires argc and argv to stay valid for as long as the
// application object lives.
int gArgc = 1;
char gName[] = "tolvar-fuzz";
char *gArgv[] = {gName, nullptr};

void SetLocale()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

}  // namespace

void FuzzInitGui()
{
    // Returns early once any application object exists, whichever kind it is, so later calls
    // change nothing.
    if (QCoreApplication::instance())
        return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QApplication(gArgc, gArgv);
    SetLocale();
}

void FuzzInitCore()
{
    if (QCoreApplication::instance())
        return;
    new QCoreApplication(gArgc, gArgv);
    SetLocale();
}
