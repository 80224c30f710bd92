/*
 * Factories for the non-text column kinds: each builds a plain column from field, caption and tag,
 * then sets its kind and what that kind needs.
 */
#include "gridcolumn.h"

TGridColumn TGridColumn::Picture(const QString &field, const QString &caption, int tag, const TPictureItems &items)
{
    TGridColumn c(field, caption, tag);
    c.Kind = TColumnKind::Picture;
    c.Pictures = items;
    return c;
}

TGridColumn TGridColumn::CheckBox(const QString &field, const QString &caption, int tag)
{
    TGridColumn c(field, caption, tag);
    c.Kind = TColumnKind::CheckBox;
    c.Alignment = Qt::AlignHCenter;
    return c;
}

TGridColumn TGridColumn::Image(const QString &field, const QString &caption, int tag)
{
    TGridColumn c(field, caption, tag);
    c.Kind = TColumnKind::Image;
    return c;
}

TGridColumn TGridColumn::Custom(const QString &caption, int tag, const TCustomDrawCell &draw)
{
    // An empty field name leaves the column unbound, so its cells come from the draw handler.
    TGridColumn c(QString(), caption, tag);
    c.Kind = TColumnKind::Custom;
    c.CustomDraw = draw;
    return c;
}
