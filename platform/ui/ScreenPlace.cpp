/*
 * Works out screen positions from the top-level widget's geometry and keeps the native window in
 * step with it.
 */
#include "platform/ui/ScreenPlace.h"

#include <QWidget>
#include <QWindow>

namespace platform::ui {

QPoint screenOrigin(const QWidget& widget) {
    // A top-level widget answers itself here, and its offset is then zero.
    const QWidget* top = widget.window();
    return top->geometry().topLeft() + widget.mapTo(top, QPoint(0, 0));
}

void syncNativeGeometry(QWidget& widget) {
    QWindow* native = widget.isWindow() && widget.isVisible() ? widget.windowHandle() : nullptr;
    if (native && native->geometry() != widget.geometry()) {
        native->setGeometry(widget.geometry());
    }
}

} // namespace platform::ui
