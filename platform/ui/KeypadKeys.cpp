/*
 * Turns presses of the numeric keypad's four operator keys into WM_KEYDOWN messages for a window.
 * An event filter, owned by the widget it watches, sends the message before the widget sees the
 * key, then lets the key go on to it.
 */
#include "platform/ui/KeypadKeys.h"

#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace platform::ui {
namespace {
uint32_t keypadKey(int key) {
    switch (key) {
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    default:
        return 0;
    }
}

class KeypadFilter : public QObject {
public:
    KeypadFilter(QWidget* widget, HWND window) : QObject(widget), _window(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        const uint32_t vk = (key->modifiers() & Qt::KeypadModifier) ? keypadKey(key->key()) : 0;
        if (vk) {
            // A held key repeats as 0x40000001: repeat count 1, with bit 30 set because the key
            // was already down.
            sendMessage(_window, WM_KEYDOWN, vk, key->isAutoRepeat() ? 0x40000001 : 1);
        }
        return false;
    }

private:
    HWND _window;
};
} // namespace

void deliverKeypadKeys(CWnd& window) {
    if (QWidget* widget = window.widget()) {
        widget->installEventFilter(new KeypadFilter(widget, window.handle()));
    }
}

} // namespace platform::ui
