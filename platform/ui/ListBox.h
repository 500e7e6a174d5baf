#pragma once

#include <string>

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Wnd.h"

class QWidget;

namespace platform::ui {

constexpr int LB_ERR = -1;

// The system list box: single selection, or several with LBS_MULTIPLESEL / LBS_EXTENDEDSEL; sorted with
// LBS_SORT. With LBS_NOTIFY the parent is told of a selection by the user (WM_COMMAND with LBN_SELCHANGE)
// and of a double click (LBN_DBLCLK); changes made through these operations are not told.
class CListBox : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"LISTBOX";
    static QWidget* makeWidget(CWnd& owner);

    bool create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);

    int addString(const std::wstring& text);
    int insertString(int index, const std::wstring& text);
    int deleteString(int index);
    void resetContent();
    int getCount() const;
    // Single selection: the selected index or LB_ERR.
    int getCurSel() const;
    int setCurSel(int index);
    // Several selections.
    bool getSel(int index) const;
    int setSel(int index, bool select = true);
    int getSelCount() const;
    std::wstring getText(int index) const;
    uintptr_t getItemData(int index) const;
    int setItemData(int index, uintptr_t data);
    int findStringExact(int start, const std::wstring& text) const;
};

} // namespace platform::ui
