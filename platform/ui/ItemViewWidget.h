#pragma once

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/ui/WndWidget.h"

namespace platform::ui {

// An item view (list, tree) whose viewport input reaches its window as the view's own messages, in the
// view's client coordinates, and that tells derived widgets of clicks after the view has handled them.
template <class Base> class ItemViewWidget : public WndWidget<Base> {
public:
    explicit ItemViewWidget(CWnd& owner) : WndWidget<Base>(owner) {
        this->viewport()->setMouseTracking(true);
    }

protected:
    // A finished click (NM_CLICK, NM_RCLICK, NM_DBLCLK) at a point of the viewport.
    virtual void clicked(int32_t code, const QPoint& viewportPoint) = 0;

    bool viewportEvent(QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF local = this->viewport()->mapTo(this, mouse->position().toPoint());
            QMouseEvent mapped(mouse->type(), local, mouse->globalPosition(), mouse->button(),
                               mouse->buttons(), mouse->modifiers());
            if (this->dispatchToOwner(&mapped)) {
                return true;
            }
            const bool result = Base::viewportEvent(event);
            reportClick(*mouse);
            return result;
        }
        case QEvent::Wheel:
            if (this->dispatchToOwner(event)) {
                return true;
            }
            return Base::viewportEvent(event);
        default:
            return Base::viewportEvent(event);
        }
    }

private:
    void reportClick(const QMouseEvent& mouse) {
        const QPoint at = mouse.position().toPoint();
        if (mouse.type() == QEvent::MouseButtonRelease && mouse.button() == Qt::LeftButton) {
            clicked(NM_CLICK, at);
        } else if (mouse.type() == QEvent::MouseButtonRelease && mouse.button() == Qt::RightButton) {
            clicked(NM_RCLICK, at);
        } else if (mouse.type() == QEvent::MouseButtonDblClick && mouse.button() == Qt::LeftButton) {
            clicked(NM_DBLCLK, at);
        }
    }
};

} // namespace platform::ui
