/*
 * Decides whether a window or the primary screen is wide and computes the pixel unit of the
 * proportional column rule, with a hook that lets tests override the screen width.
 */
#include "gridlayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {
int screenWidthOverride = 0;
}

bool IsWideWindow(const QWidget *window)
{
    return window && IsWideLayout(window->width());
}

int ScreenWidth()
{
    if (screenWidthOverride > 0)
        return screenWidthOverride;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

bool IsWideScreen()
{
    return IsWideLayout(ScreenWidth());
}

void SetScreenWidthForTests(int width)
{
    screenWidthOverride = width;
}

std::optional<int> ProportionalUnit(int gridWidth, int weightSum)
{
    if (weightSum <= 0 || gridWidth < 30)
        return std::nullopt;
    // For example, 630 px over weights summing to 12 gives (630 - 30) / 12 = 50 px per unit.
    return static_cast<int>(std::trunc(double(gridWidth - 30) / double(weightSum)));
}
