#pragma once

#include <string>

#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Wnd.h"

class QWidget;

namespace platform::ui {

// The system tab control: a row of tabs over a framed display area. The pages are the caller's windows,
// placed over the display area (adjustRect); the display area lets them through, also when they lie
// behind the control in the Z order. A tab chosen by the user is told to the parent with WM_NOTIFY:
// TCN_SELCHANGING first (a non-zero answer keeps the current tab), then TCN_SELCHANGE.
class CTabCtrl : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"SysTabControl32";
    static QWidget* makeWidget(CWnd& owner);

    bool create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);

    // The index of the new tab, or -1.
    int insertItem(int index, const std::wstring& text);
    bool deleteItem(int index);
    bool deleteAllItems();
    int getItemCount() const;
    std::wstring getItemText(int index) const;
    bool setItemText(int index, const std::wstring& text);
    int getCurSel() const;
    // Answers the previous tab; nothing is told to the parent.
    int setCurSel(int index);
    // A tab's rectangle in client coordinates.
    CRect getItemRect(int index) const;
    // larger false: the display area of a window rectangle; true: the window rectangle of a display area.
    void adjustRect(bool larger, CRect& rect) const;
};

} // namespace platform::ui
