// The request form's browser view on QtWebEngine, built as a module that the program loads when
// the form first opens (see WebEngineView in formistekyeni.cpp, which prepares OpenGL for it).
//
// The page's renderer is a process of its own that grows with what the page holds: a page that
// never ends (or a script that keeps allocating) would take the machine's memory. The view looks
// at the renderer's resident size a few times a second; past kMaxRendererBytes it stops the page
// and ends the renderer, which gives its memory back at once (stopping alone keeps what was
// loaded), and tells the window.
#include "login/formistekyeni.h"

#include <QFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The resident size of a process in bytes; 0 when it cannot be read (the process has gone).
qint64 ResidentBytes(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readLine().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

class TEngineView final : public TWebView {
public:
    explicit TEngineView(QWidget *parent) : FView(new QWebEngineView(parent))
    {
        FWatch.setInterval(200);
        QObject::connect(&FWatch, &QTimer::timeout, [this] { CheckRenderer(); });
        FWatch.start();
    }
    QWidget *Widget() override { return FView; }
    void Navigate(const QUrl &url) override
    {
        FUrl = url;
        FView->load(url);
    }
    QUrl Url() const override { return FUrl; }
    void Stop() override { FView->page()->triggerAction(QWebEnginePage::Stop); }

private:
    void CheckRenderer()
    {
        const qint64 pid = FView->page()->renderProcessPid();
        if (pid <= 0 || ResidentBytes(pid) <= kMaxRendererBytes)
            return;
        Stop();
        ::kill(pid_t(pid), SIGKILL);
        if (OnPageTooLarge)
            OnPageTooLarge();
    }

    QWebEngineView *FView;
    QUrl FUrl;
    QTimer FWatch;
};

}  // namespace

extern "C" Q_DECL_EXPORT TWebView *TolvarMakeEngineView(QWidget *parent)
{
    return new TEngineView(parent);
}
