#pragma once
// The program's look "Selvora": the Fusion style with our palette and style sheet, plus the
// pictures the windows show (logo, login background, legend icons, button glyphs), all drawn here.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QApplication;

namespace selvora {
// Colours the windows use beside the style sheet.
inline const QColor MetinRengi{67, 76, 88};      // legend and information texts
inline const QColor BaslikRengi{61, 65, 74};     // grid headers
inline const QColor SecimRengi{210, 240, 249};   // selected rows
inline const QColor CiftSatir{239, 239, 239};    // even rows and grid background
inline const QColor MarkaKirmizi{226, 10, 23};   // label backgrounds of the login
inline const QColor DugmeYuzu{61, 65, 74};       // face of the push and tool buttons (darkest shade)
inline const QColor DugmeResmi{255, 255, 255};   // glyphs drawn on the buttons' dark face

// A font of the family with a size in pixels, as the window descriptions give them.
QFont PixelFont(const QString &family, int px, bool bold = false);

// The style sheet and palette from the program's resources; empty when missing.
QString StyleSheet();

// The company logo for the main window's header, height h.
QPixmap Logo(int h);
// The main window's own header animation, shown until the server sends its banner: frame
// (taken modulo the count) of a loop of HeaderAnimationFrameCount frames, each
// HeaderAnimationFrameMs long.
inline constexpr int HeaderAnimationFrameCount = 24;
inline constexpr int HeaderAnimationFrameMs = 80;
QPixmap HeaderAnimationFrame(int frame, const QSize &size);
// The background of the login window.
QPixmap LoginBackground(const QSize &size);
QIcon SearchIcon();     // for a button: light on the dark face
QIcon ClearIcon();
QIcon MenuIcon();      // the general menu button, 48 x 48
QPixmap SearchRowIcon();   // beside the search box, on the light search row
} // namespace selvora

// Applies the named style to the application. Only "Selvora" is known. False with *error when the
// name is unknown or its resources cannot be read: the application then keeps the default look.
bool TrySetStyle(QApplication &app, const QString &name, QString *error);
