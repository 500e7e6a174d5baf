#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/TreeCtrl.h"
#include "uikit/ViewScrollBars.h"

// The themed tree: the system tree view with the theme's font (8) and colours (0 background, 1 text of
// top-level items, 2 text of deeper items, 3 and 4 background and text of the selected item, 5 frame, 6 and
// 7 tool tips), a one-pixel frame and the theme's scroll bars beside it in place of the system ones (with
// both bars, a corner box between them). Every change of the selection is told to the parent (WM_NOTIFY,
// code 256). Opening an item by the user shows its next image (the open folder), closing it the one before.
class TreeBox : public platform::ui::CTreeCtrl {
public:
    static constexpr int32_t kChangeCode = 256;

    TreeBox() = default;
    ~TreeBox() override;

    // The bars' attributes may be null: no bar in that direction.
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        const LnfAttributes& attributes, const LnfAttributes* verticalBar,
                        const LnfAttributes* horizontalBar);
    // Places the tree with its bars in the rectangle: the tree keeps it less the bars' thickness.
    void moveWindow(const CRect& rect, bool repaint = true);
    // The theme font's height grown by 30 % per step (step 0 is the font as created).
    void setFontScale(int32_t step, bool redraw);

    VerticalScrollBar* getVerticalBar() const { return _bars.vertical(); }
    HorizontalScrollBar* getHorizontalBar() const { return _bars.horizontal(); }
    ImageBox* getCorner() const { return _bars.corner(); }
    int32_t getBaseFontHeight() const { return _baseFontHeight; }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    // Posted to itself after an input message: the tree's own handling of that input is over.
    static constexpr uint32_t kInputHandled = platform::ui::WM_APP + 0x3F01;

    void markUserInput();
    void itemExpansionChanged(platform::ui::HTREEITEM item, uint32_t action);

    LnfAttributes _attributes;
    ViewScrollBars _bars;
    std::optional<Font> _font;
    int32_t _baseFontHeight = 0;
    bool _userInput = false;
};
