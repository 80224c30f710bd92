#pragma once
// Driving modal windows from a test: the handler runs once a modal widget of the wanted class is
// the active modal widget, inside its own event loop, and must close it.
//
//   OnModal<Tbakiyedegistir>([](Tbakiyedegistir *d) { ...; d->Button1->click(); });
//   window.B2Click();   // runs exec() of the dialog
#include <QApplication>
#include <QDeadlineTimer>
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
