#pragma once
// A main window logged in against the stand-in server, for the tests of its tabs: the login
// window is answered with a user's name and password as a user types them, and the screen width
// that three width rules look at is the test's to choose.
#include "basket/addtobasket.h"
#include "basket/basket.h"
#include "basket/baskettab.h"
#include "history/historytab.h"
#include "login/girisformu.h"
#include "main/Unit1.h"
#include "main/announcementtab.h"
#include "main/mainbanners.h"
#include "modaltest.h"
#include "stock/promotiontab.h"
#include "stock/stocktab.h"
#include "tabbadgestyle.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

class TTestForm1 : public TForm1 {
public:
    int FakeScreenWidth = 800;
    bool SkipOpeningAdverts = false;   // the adverts window would wait for a click after the loads

protected:
    int ScreenWidth() const override { return FakeScreenWidth; }
    void ShowOpeningAdverts() override
    {
        if (!SkipOpeningAdverts)
            TForm1::ShowOpeningAdverts();
    }
};

// Runs the main window's creation with its login; the login window gets name and password typed
// and Enter. True when the login went through.
inline bool LogIn(TForm1 &form, const QString &name, const QString &password)
{
    WhenShown<Tgirisform>([name, password](Tgirisform *login) {
        login->adi->clear();
        login->sifre->clear();
        QTest::keyClicks(login->adi, name);
        QTest::keyClicks(login->sifre, password);
        QTest::keyClick(login->sifre, Qt::Key_Return);
    });
    return form.FormCreate();
}

// The caption of one of the main window's tabs.
inline QString TabText(TForm1 &form, QWidget *tab)
{
    return form.sPageControl1->tabText(form.sPageControl1->indexOf(tab));
}
