#pragma once
// The login record of the demo dealer (user "BAYI", customer 1001) as the windows under test get
// it from the login, for tests that open a window without logging in. Header only: the record
// belongs to the server library, which only the tests of the windows and the server link.
#include "baglantiu.h"

namespace testsupport {
inline TSonucBilgisi DealerLogin()
{
    TSonucBilgisi b;
    b.SetADI(QStringLiteral("BAYI"));
    b.SetCariAdi(QStringLiteral("Demir Oto Yedek Parça"));
    b.SetCARINO(1001);
    b.SetSirano(1);
    return b;
}
}
