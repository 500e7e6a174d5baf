#pragma once

#include <string>

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Wnd.h"

class QWidget;

namespace platform::ui {

constexpr int CB_ERR = -1;

// The system combo box: a fixed list (CBS_DROPDOWNLIST) or a list with an edit field (CBS_DROPDOWN,
// CBS_SIMPLE), sorted with CBS_SORT. It starts without a selection. A selection by the user is told to the
// parent as WM_COMMAND with CBN_SELCHANGE, typing with CBN_EDITCHANGE, the list opening and closing with
// CBN_DROPDOWN and CBN_CLOSEUP, the loss of the focus with CBN_KILLFOCUS; changes made through these
// operations are not told.
class CComboBox : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"COMBOBOX";
    static QWidget* makeWidget(CWnd& owner);

    bool create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);

    // The index of the new string.
    int addString(const std::wstring& text);
    // At the index (-1: at the end); CB_ERR for an index beyond the end.
    int insertString(int index, const std::wstring& text);
    // The number of strings left, or CB_ERR.
    int deleteString(int index);
    void resetContent();
    int getCount() const;
    int getCurSel() const;
    // -1 clears the selection; answers the index, or CB_ERR (and no selection) for one out of range.
    int setCurSel(int index);
    std::wstring getLBText(int index) const;
    uintptr_t getItemData(int index) const;
    int setItemData(int index, uintptr_t data);
    // The first string after `start` (-1: from the beginning) equal to the text without regard to case.
    int findStringExact(int start, const std::wstring& text) const;
    // Selects the first string that begins with the text (searched as findStringExact) and answers its
    // index; CB_ERR, leaving the selection, when none does.
    int selectString(int start, const std::wstring& text);
    // The most characters the edit field takes (lists with an edit field only).
    void limitText(int32_t count);
    void showDropDown(bool show = true);
};

} // namespace platform::ui
