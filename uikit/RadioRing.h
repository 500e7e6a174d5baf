#pragma once

#include "platform/ui/Messages.h"

// The radio behaviour of a push button: the members of a group are linked by their owner into a ring
// (the last one's next is the first); checking one unchecks the others. A checked member shows pressed and
// ignores clicks; a click on an unchecked one checks it and tells the parent.
template <class Self, class Button> class RadioRing : public Button {
public:
    // A radio button neither clicks on press nor repeats.
    void setClickOnPress(bool) override {}
    void setRepeatInterval(int32_t) override {}

    bool isChecked() const { return _checked; }
    void setChecked(bool checked) {
        if (checked != _checked) {
            _checked = checked;
            this->_pressed = checked;
            this->invalidate(true);
        }
        if (!_checked) {
            return;
        }
        Self* self = static_cast<Self*>(this);
        for (Self* member = _next; member && member != self; member = member->_next) {
            if (member->_checked) {
                member->setChecked(false);
            }
        }
    }

    Self* getNext() const { return _next; }
    void setNext(Self* next) { _next = next; }

protected:
    platform::ui::LRESULT onLButtonDown() override { return _checked ? 0 : Button::onLButtonDown(); }

    platform::ui::LRESULT onLButtonUp(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) override {
        if (this->_pressed && !_checked) {
            setChecked(true);
            this->postCommand();
            this->defWindowProc(platform::ui::WM_LBUTTONUP, wParam, lParam);
        }
        return 0;
    }

    platform::ui::LRESULT onMouseLeave() override {
        if (!_checked) {
            this->_pressed = false;
        }
        this->_hover = false;
        this->invalidate(false);
        return 0;
    }

private:
    bool _checked = false;
    Self* _next = nullptr;
};
