#pragma once
// The width rules of the main window's grids.
class QString;
class TGridView;

// The proportional width rule: every visible column gets its weight x Trunc((W - 30) / the sum of
// the visible weights); a visible column without a weight gets 0. Without a weight function the
// columns' own weights (Tag) count. With no weights at all, or a grid narrower than 30 px, the
// columns are best fitted instead of being squeezed to nothing. The grid keeps its figures whole
// (see TGridView's widths).
void FitGridColumns(TGridView *view, int (*weight)(const QString &field));

// The rule of the basket, new-stock and campaign grids: on a wide screen the proportional rule
// with the grid's weights, else every column best fitted.
void FitColumnsToScreen(TGridView *view, int screenWidth, int (*weight)(const QString &field));
