#include "mapwatch.h"

#include "x11window.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>

namespace {

// WM_STATE: 0 Withdrawn, 1 Normal, 3 Iconic; absent until a window manager has taken the window.
constexpr quint32 kWithdrawn = 0;

// Looks at a shown window until the X server has mapped it: first after 250 ms, then at growing
// intervals up to one second, for 30 s at most. A window manager that is slow to frame a window
// (a busy machine) gets a second request for a window it is handling already, which it ignores.
class TLook final : public QObject {
public:
    TLook(QObject *parent, QWidget *w) : QObject(parent), FWindow(w)
    {
        FTimer.setSingleShot(true);
        connect(&FTimer, &QTimer::timeout, this, &TLook::Tick);
        FTimer.start(FInterval);
    }
    QWidget *Window() const { return FWindow; }
    void Restart()
    {
        FInterval = 250;
        FElapsed = 0;
        FTimer.start(FInterval);
    }

private:
    void Tick()
    {
        FElapsed += FInterval;
        if (!FWindow || !FWindow->isVisible() || !FWindow->internalWinId() || FElapsed > 30000) {
            deleteLater();
            return;
        }
        const quint32 id = quint32(FWindow->internalWinId());
        const TX11MapState state = X11MapState(id);
        const QList<quint32> wmState = X11Property32(id, "WM_STATE");
        if (state != TX11MapState::Unmapped || (!wmState.isEmpty() && wmState.first() != kWithdrawn)) {
            deleteLater();   // on the screen, or the window manager has it (minimised, another desktop)
            return;
        }
        X11MapWindow(id);
        FInterval = std::min(FInterval * 2, 1000);
        FTimer.start(FInterval);
    }

    QPointer<QWidget> FWindow;
    QTimer FTimer;
    int FInterval = 250;
    int FElapsed = 0;
};

class TMapWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TMapWatch(QObject *parent) : QObject(parent)
    {
        FWmCheck = X11Atom("_NET_SUPPORTING_WM_CHECK");
        FRoot = X11RootWindow();
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (Watched(w))
                LookAt(w);
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *p = static_cast<const xcb_property_notify_event_t *>(message);
        // A window manager has taken the screen: the windows shown so far are looked at again.
        if (p->window == FRoot && p->atom == FWmCheck && p->state == XCB_PROPERTY_NEW_VALUE) {
            const QList<QWidget *> windows = QApplication::topLevelWidgets();
            for (QWidget *w : windows)
                if (w->isVisible() && Watched(w))
                    LookAt(w);
        }
        return false;
    }

private:
    // Windows that the window manager maps; popups and tool tips map themselves.
    static bool Watched(const QWidget *w)
    {
        if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen))
            return false;
        const Qt::WindowType type = w->windowType();
        return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop
               && !(w->windowFlags() & Qt::BypassWindowManagerHint);
    }

    void LookAt(QWidget *w)
    {
        for (TLook *look : findChildren<TLook *>(Qt::FindDirectChildrenOnly))
            if (look->Window() == w) {
                look->Restart();
                return;
            }
        new TLook(this, w);
    }

    quint32 FWmCheck = 0;
    quint32 FRoot = 0;
};

} // namespace

void WatchWindowMapping(QObject *application)
{
    if (!X11Available())
        return;
    auto *watch = new TMapWatch(application);
    application->installEventFilter(watch);
    QCoreApplication::instance()->installNativeEventFilter(watch);
}
