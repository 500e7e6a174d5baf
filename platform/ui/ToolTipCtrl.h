#pragma once

#include <map>
#include <string>

#include "platform/ui/Wnd.h"

namespace platform::ui {

// Tool tips for windows of one owner: each tool window shows its text when the mouse rests on it.
class CToolTipCtrl {
public:
    CToolTipCtrl() = default;
    CToolTipCtrl(const CToolTipCtrl&) = delete;
    CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;
    // Takes the tips off the tools that still exist.
    ~CToolTipCtrl();

    // False when the owner has no window.
    bool create(CWnd* owner);
    bool addTool(CWnd* tool, const std::wstring& text);
    void updateTipText(const std::wstring& text, CWnd* tool);
    void delTool(CWnd* tool);
    // Inactive tips are not shown; their texts are kept.
    void activate(bool active);
    std::wstring getText(CWnd* tool) const;
    int getToolCount() const { return static_cast<int>(_tools.size()); }

private:
    void apply(HWND tool, const std::wstring& text) const;

    HWND _owner = 0;
    bool _active = true;
    std::map<HWND, std::wstring> _tools;
};

} // namespace platform::ui
