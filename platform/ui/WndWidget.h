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
        if (_owner && _owner->dispatchEvent(event)) {
            return true;
        }
        return Base::event(event);
    }

private:
    CWnd* _owner;
};

} // namespace platform::ui
