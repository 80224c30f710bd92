#pragma once
// Width rules shared by the grids: the wide/narrow layout test and the proportional unit.
#include <optional>

class QWidget;

// Above this width (in pixels) a window or screen counts as wide: 1152 is narrow, 1153 wide.
inline constexpr int NarrowLayoutLimit = 1152;

inline bool IsWideLayout(int width) { return width > NarrowLayoutLimit; }

// The stock grid tests its own window's width.
bool IsWideWindow(const QWidget *window);

// The other grids test the width of the primary screen.
int ScreenWidth();
bool IsWideScreen();
// Tests pin the screen width (0 goes back to the real screen).
void SetScreenWidthForTests(int width);

// Pixels per weight unit of the proportional rule: Trunc((gridWidth - 30) / weightSum), or none
// when the rule cannot apply (no weights, or a grid narrower than 30 px), so the caller falls
// back to a best fit.
std::optional<int> ProportionalUnit(int gridWidth, int weightSum);
