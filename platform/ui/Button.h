#pragma once

#include <string>

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Wnd.h"

class QWidget;

namespace platform::ui {

// The system button: push button, check box, radio button or group box by its style. A click is told to
// the parent as WM_COMMAND with BN_CLICKED. Automatic check boxes and radio buttons check themselves; an
// automatic radio button clears the others of its group (the siblings from a WS_GROUP control to the next).
class CButton : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"BUTTON";
    static QWidget* makeWidget(CWnd& owner);

    bool create(const std::wstring& text, uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);

    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; push buttons answer BST_UNCHECKED.
    int getCheck() const;
    void setCheck(int state);
    // Presses and releases the button, as a click does.
    void click();
};

} // namespace platform::ui
