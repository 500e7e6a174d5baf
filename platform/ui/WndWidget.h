#pragma once

#include <QEvent>
#include <QWidget>

#include "platform/ui/Wnd.h"

namespace platform::ui {

// A Qt widget of the given kind whose events go to its CWnd first.
template <class Base>
class WndWidget : public Base {
public:
    template <class... Args>
    explicit WndWidget(CWnd& owner, Args&&... args) : Base(std::forward<Args>(args)...), _owner(&owner) {
        this->setMouseTracking(true);
    }
    ~WndWidget() override {
        if (_owner) {
            _owner->widgetGone();
        }
    }
    void release() { _owner = nullptr; }

protected:
    bool event(QEvent* event) override {
        if (dispatchToOwner(event)) {
            return true;
        }
        return Base::event(event);
    }
    // Hands an event to the window as one of this widget's own (for events of an inner part, such as a
    // scroll area's viewport, given in this widget's coordinates); true when the window handled it.
    bool dispatchToOwner(QEvent* event) { return _owner && _owner->dispatchEvent(event); }
    CWnd* owner() const { return _owner; }

private:
    CWnd* _owner;
};

} // namespace platform::ui
