/*
 * Turns the Qt drag events of one widget into calls on a DropTarget's handlers. registerOn finds
 * the widget behind a window handle and installs a Filter on it, which checks enter, move and drop
 * events for the target's MIME type, copies the bytes out and passes them on with the position.
 * The effect a handler answers goes back to Qt as a drop action. revoke and the destructor delete
 * the Filter, which takes itself off the widget.
 */
#include "platform/ui/DropTarget.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include "platform/ui/DragSource.h"
#include "platform/ui/Wnd.h"

namespace platform::ui {

class DropTarget::Filter : public QObject {
public:
    Filter(DropTarget& target, QWidget* widget) : _target(target), _widget(widget) {
        _widget->setAcceptDrops(true);
        _widget->installEventFilter(this);
    }
    ~Filter() override {
        if (_widget) {
            _widget->removeEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != _widget) {
            return false;
        }
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // Enter and move events derive from QDropEvent in Qt, so one cast serves all three
            // cases.
            auto* drag = static_cast<QDropEvent*>(event);
            const QString type = QString::fromStdString(_target.mimeType());
            if (!drag->mimeData() || !drag->mimeData()->hasFormat(type)) {
                drag->setDropAction(Qt::IgnoreAction);
                drag->ignore();
                return true;
            }
            const QByteArray data = drag->mimeData()->data(type);
            const std::vector<uint8_t> bytes(data.begin(), data.end());
            const QPoint position = drag->position().toPoint();
            const gfx::CPoint point(position.x(), position.y());
            if (event->type() == QEvent::Drop) {
                // This branch calls onDrop alone, without onDragLeave, so a handler that shows
                // hover feedback has to end it in onDrop too.
                _target.onDrop(bytes, point);
                drag->setDropAction(Qt::IgnoreAction);
                drag->accept();
                return true;
            }
            const uint32_t effect = event->type() == QEvent::DragEnter ? _target.onDragEnter(bytes, point)
                                                                       : _target.onDragOver(bytes, point);
            // An enter of our type is taken even when it shows no effect, so that its moves still come.
            drag->setDropAction(actionOf(effect));
            drag->accept();
            return true;
        }
        case QEvent::DragLeave:
            _target.onDragLeave();
            event->accept();
            return true;
        default:
            return false;
        }
    }

private:
    // Several bits may be set, and the first match wins in the order move, copy, link:
    // DROPEFFECT_COPY | DROPEFFECT_MOVE gives Qt::MoveAction.
    static Qt::DropAction actionOf(uint32_t effect) {
        if (effect & DROPEFFECT_MOVE) {
            return Qt::MoveAction;
        }
        if (effect & DROPEFFECT_COPY) {
            return Qt::CopyAction;
        }
        if (effect & DROPEFFECT_LINK) {
            return Qt::LinkAction;
        }
        return Qt::IgnoreAction;
    }

    DropTarget& _target;
    // Becomes null when Qt deletes the widget first, which the destructor relies on.
    QPointer<QWidget> _widget;
};

DropTarget::DropTarget(std::string mimeType) : _mimeType(std::move(mimeType)) {}

DropTarget::~DropTarget() {
    revoke();
}

bool DropTarget::registerOn(HWND window) {
    CWnd* wnd = CWnd::fromHandle(window);
    if (!wnd || !wnd->widget()) {
        return false;
    }
    // The new filter is installed before the old one is destroyed, so registering again moves the
    // target to the new window. A failed lookup above leaves an earlier registration in place.
    _filter = std::make_unique<Filter>(*this, wnd->widget());
    return true;
}

void DropTarget::revoke() {
    _filter.reset();
}

} // namespace platform::ui
