#pragma once
// The pictures of the grids' icon columns and of the legends that explain them, drawn in code
// at 16, 24 and 32 pixels. Needs a QGuiApplication.
#include "gridcolumn.h"

#include <QIcon>

namespace GridIcons {

// Stock state 0-5: 0 "Yok", 1 "Var", 2 "Telefon Açınız", 3 "Yolda", 4 "Özel Sipariş",
// 5 "Tedarik Sürecinde"; any other value has no picture.
QIcon Status(int durum);
QIcon CriticalLevel();   // "Kritik Seviye" of the legend
QIcon HasPicture();      // the stock has a picture
QIcon Yes();
QIcon No();
QIcon Campaign();
QIcon New();

// DURUM: the six stock states with their descriptions.
TPictureItems DurumItems();
// A second state that only knows 1 "Var" and 0 "Yok" (the same pictures as DURUM 1 and 0).
TPictureItems VarYokItems();
// RESIM: 1 "Var" with the picture sign, 0 "Yok" without a picture.
TPictureItems ResimItems();
// A no/yes pair: 0 with the "no" picture, 1 with the "yes" picture.
TPictureItems YesNoItems(const QString &noText = QStringLiteral("Hayır"),
                         const QString &yesText = QStringLiteral("Evet"));

}  // namespace GridIcons
