#pragma once
// Fonts of the dialogs, given in pixels as the windows were laid out.
#include <QFont>

inline QFont TahomaPx(int px, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}
