#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/Wnd.h"

class QLabel;
class QObject;

namespace platform::ui {

// Tool tips for windows of one owner: each tool window shows its text when the mouse rests on it.
class CToolTipCtrl {
public:
    CToolTipCtrl();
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

    // Tips of the control's own look: the colours (ARGB), the margins around the text and the pointer's
    // rest before a tip shows (0: at once, as soon as the pointer moves over a tool). Once any is set the
    // control shows its tips itself.
    void setTipColors(uint32_t background, uint32_t text);
    void setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void setInitialDelay(int32_t milliseconds);
    // The tip window of the own look while it shows; null otherwise.
    QLabel* shownTip() const;

private:
    class Watcher;

    void apply(HWND tool, const std::wstring& text) const;
    void drawOwnTips();
    void showTip(HWND tool);
    void hideTip();

    HWND _owner = 0;
    bool _active = true;
    std::map<HWND, std::wstring> _tools;
    bool _ownTips = false;
    uint32_t _background = 0xFFFFFFE1u;
    uint32_t _text = 0xFF000000u;
    int32_t _margins[4] = {0, 0, 0, 0};
    int32_t _delay = 0;
    HWND _shownFor = 0;
    std::unique_ptr<QLabel> _tip;
    std::unique_ptr<Watcher> _watcher;
};

} // namespace platform::ui
