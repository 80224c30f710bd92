#pragma once
// Driving windows from a test while the code under test runs (a modal window blocks the test's
// own code until it closes). OnModal: the handler runs once a modal widget of the wanted class is
// the active modal widget, inside its own event loop, and must close it.
//
//   OnModal<Tbakiyedegistir>([](Tbakiyedegistir *d) { ...; d->Button1->click(); });
//   window.B2Click();   // runs exec() of the dialog
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

template <class T>
void OnModal(std::function<void(T *)> handler, int timeoutMs = 10000)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [timer, handler, deadline] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            handler(w);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            qWarning("OnModal: no modal window of the expected class appeared");
        }
    });
    timer->start();
}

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
