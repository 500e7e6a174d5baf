/*
 * Turns Qt's window activation events into WM_ACTIVATE messages and activates windows on request.
 */
#include "platform/ui/Activation.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace platform::ui {
namespace {
class ActivationFilter : public QObject {
public:
    ActivationFilter(QWidget* widget, HWND window) : QObject(widget), _window(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            sendMessage(_window, WM_ACTIVATE, WA_ACTIVE, 0);
        } else if (event->type() == QEvent::WindowDeactivate) {
            sendMessage(_window, WM_ACTIVATE, WA_INACTIVE, 0);
        }
        // Never consumes the event, so the widget still handles it.
        return false;
    }

private:
    HWND _window;
};
} // namespace

void deliverActivation(CWnd& window) {
    if (QWidget* widget = window.widget()) {
        // The widget, as parent, deletes the filter. Each call adds another filter, so a second
        // call for one window would double its messages.
        widget->installEventFilter(new ActivationFilter(widget, window.handle()));
    }
}

void setActiveWindow(CWnd& window) {
    if (QWidget* widget = window.widget()) {
        widget->activateWindow();
    }
}

} // namespace platform::ui
