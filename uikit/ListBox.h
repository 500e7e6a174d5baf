#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/ListViewSupport.h"
#include "uikit/ListBoxHeader.h"
#include "uikit/ViewScrollBars.h"

// The themed report list: single selection, the theme's font (6) and colours (0 background, 1 text, 2 and 3
// background and text of the selected row, 4 grid lines, 5 frame), an optional themed header and the
// theme's scroll bars beside it as the tree box has them. Every row whose selection changes is told to the
// parent (WM_NOTIFY, code 256).
class ListBox : public platform::ui::CListCtrl {
public:
    static constexpr int32_t kChangeCode = 256;

    ListBox() = default;
    ~ListBox() override;

    // The attributes of header and bars may be null: no themed header (and no header at all), no bar.
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        bool reserved, const LnfAttributes& attributes, const LnfAttributes* header,
                        const LnfAttributes* verticalBar, const LnfAttributes* horizontalBar);
    virtual void measureItem(platform::ui::MEASUREITEMSTRUCT* measure);

    // The small-icon image's height plus 1, else the font's text height plus 1.
    int32_t rowHeight() const;
    // The last selected row, or -1.
    int32_t getSelectedIndex() const;
    // Places the list with its bars in the rectangle: the list keeps it less the bars' thickness.
    void moveWindow(const CRect& rect, bool repaint = true);

    ListBoxHeader* getHeader() const { return _header.get(); }
    VerticalScrollBar* getVerticalBar() const { return _bars.vertical(); }
    HorizontalScrollBar* getHorizontalBar() const { return _bars.horizontal(); }
    ImageBox* getCorner() const { return _bars.corner(); }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void paintOver(CDC& dc);
    void applyRowHeight();

    LnfAttributes _attributes;
    std::unique_ptr<ListBoxHeader> _header;
    ViewScrollBars _bars;
    std::optional<Font> _font;
    bool _reserved = false;
};
