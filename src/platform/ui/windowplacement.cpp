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
        // event of the window's own: for a short while after each showing, centre the frame again
        // once it is known, until it stays where it belongs.
        FWatch.setInterval(20);
        connect(&FWatch, &QTimer::timeout, this, [this] {
            if (++FWatchTicks > 150 || FSettled > 10 || !FWindow->isVisible()) {
                FWatch.stop();
                return;
            }
            if (Margins().isNull())
                return;   // not framed yet
            FSettled = Place() ? 0 : FSettled + 1;
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FWindow && event->type() == QEvent::Show) {
            FCorrections = 0;
            FSettled = 0;
            FWatchTicks = 0;
            Place();
            FWatch.start();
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
            return on->windowHandle() ? on->windowHandle()->frameGeometry() : on->frameGeometry();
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

    // The frame around the window as the window manager announced it; none before the window is
    // shown on the screen. (The window's own frame geometry is refreshed only when it moves, so it
    // may still be the frame-less one just after the window manager framed it.)
    QMargins Margins() const
    {
        QWindow *handle = FWindow->windowHandle();
        return handle && handle->isExposed() ? handle->frameMargins() : QMargins();
    }

    // Before the window manager framed this window: the frame of another framed window, a good
    // guess for a window of the same kind.
    QMargins OtherFrame() const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == FWindow || !w->isVisible() || !w->windowHandle())
                continue;
            if (const QMargins m = w->windowHandle()->frameMargins(); !m.isNull())
                return m;
        }
        return {};
    }

    // Moves the window where it belongs; true when it had to move.
    bool Place()
    {
        const QRect target = Target();
        if (!target.isValid() || FCorrections > 5 || !FWindow->isWindow())
            return false;
        QMargins m = Margins();
        const bool framed = !m.isNull();
        if (!framed)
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
        QWindow *handle = FWindow->windowHandle();
        if (framed) {
            // The window system's own frame position: right also when the widget's idea of its
            // frame is stale.
            if ((frame.topLeft() - handle->framePosition()).manhattanLength() <= 1)
                return false;
            ++FCorrections;
            handle->setFramePosition(frame.topLeft());
            return true;
        }
        // Not shown yet: place the window itself, its frame guessed.
        ++FCorrections;
        FWindow->setGeometry(QRect(frame.topLeft() + QPoint(m.left(), m.top()), FWindow->size()));
        return true;
    }

    QWidget *FWindow;
    TCentreOn FOn;
    int FCorrections = 0;
    QTimer FWatch;
    int FWatchTicks = 0;
    int FSettled = 0;   // ticks in a row without a correction
};

} // namespace

void CentreWhenShown(QWidget *w, TCentreOn on)
{
    new TCentring(w, on);
}
