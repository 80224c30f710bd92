#include "wmcheck.h"

#include "layoutcheck.h"
#include "x11window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>

namespace {

// openbox keeps minimise on every dialog, and maximise on one that can be sized, whatever the
// window asks for (its own policy); the window managers of GNOME (metacity, mutter), KDE and XFCE
// follow the window's hints.
bool HonoursButtonHints(const QString &wm)
{
    return !wm.contains(QLatin1String("openbox"), Qt::CaseInsensitive);
}

// Another window of the program that w is transient for: taskbars leave such a window out.
QWidget *TransientOwner(QWidget *w)
{
    const QList<quint32> owner = X11Property32(quint32(w->winId()), "WM_TRANSIENT_FOR");
    if (owner.isEmpty())
        return nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t != w && t->internalWinId() && quint32(t->internalWinId()) == owner.first())
            return t;
    return nullptr;
}

} // namespace

QString WindowManagerName()
{
    const QList<quint32> check = X11Property32(X11RootWindow(), "_NET_SUPPORTING_WM_CHECK");
    return check.isEmpty() ? QString() : X11PropertyText(check.first(), "_NET_WM_NAME");
}

void CheckWindowManager(TLayoutChecker &checker, QWidget *w, const TExpectedWindow &expected)
{
    if (!X11Available())
        return;
    const quint32 id = quint32(w->winId());
    const QString wm = WindowManagerName();
    const auto fail = [&](const QString &check, const QString &detail) {
        checker.Fail(expected.Name, check, QStringLiteral("%1 (%2)").arg(detail, wm));
    };

    // Every window of the program has a frame with a title bar.
    const QList<quint32> extents = X11Property32(id, "_NET_FRAME_EXTENTS");
    if (extents.size() != 4 || extents[2] == 0)
        fail(QStringLiteral("frame"), QStringLiteral("the window manager drew no title bar (_NET_FRAME_EXTENTS %1)")
                                          .arg(extents.isEmpty() ? QStringLiteral("missing")
                                                                 : QString::number(extents.value(2))));

    // A tool window: a close button, no minimise or maximise (where the window manager follows
    // the window's hints), no sizing unless it is sizeable.
    if (expected.Tool) {
        const QStringList actions = X11AtomList(id, "_NET_WM_ALLOWED_ACTIONS");
        QStringList wanted{QStringLiteral("_NET_WM_ACTION_CLOSE"), QStringLiteral("_NET_WM_ACTION_MOVE")};
        for (const QString &a : wanted)
            if (!actions.contains(a))
                fail(QStringLiteral("border"), QStringLiteral("the window manager does not offer %1 on a tool window").arg(a));
        QStringList refused;
        if (HonoursButtonHints(wm))
            refused << QStringLiteral("_NET_WM_ACTION_MINIMIZE") << QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ")
                    << QStringLiteral("_NET_WM_ACTION_MAXIMIZE_VERT");
        if (!expected.Sizeable)
            refused << QStringLiteral("_NET_WM_ACTION_RESIZE");
        for (const QString &a : refused)
            if (actions.contains(a))
                fail(QStringLiteral("border"),
                     QStringLiteral("the window manager allows %1 on a tool window (its frame shows the button)").arg(a));
    }

    // The login and the main window have their own entry in the taskbar.
    if (expected.Taskbar) {
        if (X11AtomList(id, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
            fail(QStringLiteral("taskbar"), QStringLiteral("the window manager leaves the window out of the taskbar"));
        if (QWidget *owner = TransientOwner(w))
            fail(QStringLiteral("taskbar"), QStringLiteral("the window is transient for \"%1\" (taskbars leave it out)")
                                                .arg(owner->windowTitle()));
    }

    // The window that opened has the keyboard focus, for the window manager and for the program.
    const QDeadlineTimer deadline(3000);
    const auto active = [&] {
        const QList<quint32> a = X11Property32(X11RootWindow(), "_NET_ACTIVE_WINDOW");
        return !a.isEmpty() && a.first() == id && w->isActiveWindow();
    };
    while (!active() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!active())
        fail(QStringLiteral("focus"), QStringLiteral("the window did not get the keyboard focus"));
}
