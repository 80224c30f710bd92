#include "toolwindow.h"

#include <QEvent>
#include <QWidget>

namespace {

// Asks for the keyboard focus when the window is shown; Qt carries it out once the window
// manager has mapped the window.
class TFocusWhenShown final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && watched == parent())
            static_cast<QWidget *>(watched)->activateWindow();
        return false;
    }
};

} // namespace

void SetToolWindowFrame(QWidget *w)
{
    w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    w->installEventFilter(new TFocusWhenShown(w));
}
