#include "windowplacement.h"

#include "uiservices.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

class TCentring : public QObject {
public:
    TCentring(QWidget *w, TCentreOn on) : QObject(w), FWindow(w), FOn(on)
    {
        w->installEventFilter(this);
        // The frame's size arrives from the window manager after the window was mapped, without an
        // event of the window's own: look for it for a short while after each showing.
        FWatch.setInterval(20);
        connect(&FWatch, &QTimer::timeout, this, [this] {
            if (++FWatchTicks > 100 || !FWindow->isVisible()) {
                FWatch.stop();
            } else if (!FFramed && FWindow->frameGeometry() != FWindow->geometry()) {
                FFramed = true;
                FWatch.stop();
                Place();
            }
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != FWindow)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            FFramed = false;
            FCorrections = 0;
            Place();
            FWatchTicks = 0;
            FWatch.start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The window manager has framed the window: centre the frame now that its size is known.
            if (FWindow->isVisible() && !FFramed && FWindow->frameGeometry() != FWindow->geometry()) {
                FFramed = true;
                Place();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QRect Target() const
    {
        QWidget *on = nullptr;
        if (FOn == TCentreOn::Owner && FWindow->parentWidget())
            on = FWindow->parentWidget()->window();
        if (FOn == TCentreOn::MainWindow || (FOn == TCentreOn::Owner && !(on && on->isVisible())))
            on = MainWindow();
        if (on && on != FWindow && on->isVisible())
            return on->frameGeometry();
        return Available();
    }

    QRect Available() const
    {
        QScreen *screen = nullptr;
        if (QWidget *main = MainWindow(); main && main->isVisible())
            screen = main->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }

    // Before the window manager framed this window: the frame of another framed window, a good
    // guess for a window of the same kind.
    QMargins OtherFrame() const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == FWindow || !w->isVisible() || (w->windowState() & Qt::WindowMaximized))
                continue;
            const QRect f = w->frameGeometry(), g = w->geometry();
            if (f != g)
                return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
        }
        return {};
    }

    void Place()
    {
        const QRect target = Target();
        if (!target.isValid() || FCorrections > 3 || !FWindow->isWindow())
            return;
        QMargins m = FWindow->windowHandle() ? FWindow->windowHandle()->frameMargins() : QMargins();
        if (m.isNull())
            m = OtherFrame();
        QRect frame(QPoint(0, 0), FWindow->size().grownBy(m));
        frame.moveCenter(target.center());
        // Inside the available area, the title bar first.
        const QRect avail = Available();
        if (avail.isValid()) {
            if (frame.right() > avail.right())
                frame.moveRight(avail.right());
            if (frame.bottom() > avail.bottom())
                frame.moveBottom(avail.bottom());
            if (frame.left() < avail.left())
                frame.moveLeft(avail.left());
            if (frame.top() < avail.top())
                frame.moveTop(avail.top());
        }
        if (frame.topLeft() != FWindow->frameGeometry().topLeft()) {
            ++FCorrections;
            FWindow->move(frame.topLeft());
        }
    }

    QWidget *FWindow;
    TCentreOn FOn;
    bool FFramed = false;
    int FCorrections = 0;
    QTimer FWatch;
    int FWatchTicks = 0;
};

} // namespace

void CentreWhenShown(QWidget *w, TCentreOn on)
{
    new TCentring(w, on);
}
