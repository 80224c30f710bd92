#pragma once
// Helpers of the window tests: a browser view that only records, and a watcher that acts on a
// window once it shows (modal windows block the test's own code until they close).
#include "login/formistekyeni.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

class TFakeView final : public TWebView {
public:
    explicit TFakeView(QWidget *parent) : FWidget(new QWidget(parent)) {}
    QWidget *Widget() override { return FWidget; }
    void Navigate(const QUrl &url) override { FUrl = url; }
    QUrl Url() const override { return FUrl; }

private:
    QWidget *FWidget;
    QUrl FUrl;
};

// Makes folder the user's home: settings, data and downloads folders all lie below it.
inline void UseHomeFolder(const QString &folder)
{
    qputenv("HOME", folder.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (folder + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (folder + "/config").toLocal8Bit());
}

inline void UseFakeWebView()
{
    SetWebViewFactory([](QWidget *parent) { return std::make_unique<TFakeView>(parent); });
}

// Polls for a visible top-level window of type T and hands it to f once.
template <class T>
void WhenShown(std::function<void(T *)> f)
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
}
