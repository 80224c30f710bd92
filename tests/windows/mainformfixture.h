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
#include "stock/promotiontab.h"
#include "stock/stocktab.h"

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

// Hands the first visible top-level window of type T to f once it shows (polled, so that it also
// finds modal windows whose exec() is running). Deleting the returned timer gives up waiting.
template <class T>
QPointer<QTimer> WhenShown(std::function<void(T *)> f)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, f] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
                timer->stop();
                timer->deleteLater();
                f(t);
                return;
            }
    });
    timer->start(20);
    return timer;
}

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

// Points the settings and data folders at a fresh temporary home.
inline void UseTemporaryHome(const QString &home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
}
