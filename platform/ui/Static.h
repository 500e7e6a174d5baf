#pragma once

#include <string>

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Wnd.h"

class QWidget;

namespace platform::ui {

// The system static text: aligned by SS_LEFT, SS_CENTER, SS_RIGHT (word-wrapped) and, with SS_CENTERIMAGE,
// centred vertically. With SS_NOTIFY a click is told to the parent as WM_COMMAND with STN_CLICKED, a double
// click with STN_DBLCLK.
class CStatic : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"STATIC";
    static QWidget* makeWidget(CWnd& owner);

    bool create(const std::wstring& text, uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);
};

} // namespace platform::ui
