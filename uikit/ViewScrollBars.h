#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "uikit/ImageBox.h"
#include "uikit/ScrollBar.h"

// The theme's scroll bars of a tree or list box: siblings of the view in its parent, owned by the view,
// placed beside the view's right and bottom edges in place of its system bars, with a corner box (image 13
// of the vertical bar's attributes) where both meet. Identifiers 4096, 4097 and 4098.
class ViewScrollBars {
public:
    static constexpr uint32_t kVerticalBarId = 4096;
    static constexpr uint32_t kHorizontalBarId = 4097;
    static constexpr uint32_t kCornerId = 4098;

    ViewScrollBars() = default;
    ViewScrollBars(const ViewScrollBars&) = delete;
    ViewScrollBars& operator=(const ViewScrollBars&) = delete;
    ~ViewScrollBars() { destroy(); }

    // A bar for each direction that has attributes; both follow the view's scroll state from then on.
    void create(CWnd& view, CWnd* parent, int32_t width, int32_t height, const LnfAttributes* vertical,
                const LnfAttributes* horizontal);
    // The view's own rectangle when it and its bars are to fill the rectangle.
    CRect viewRect(const CRect& rect) const;
    // Places the view with its bars in the rectangle: the view keeps it less the bars' thickness.
    void placeView(CWnd& view, const CRect& rect, bool repaint);
    // Places the bars beside the view, whose client size is given; answers the size of view and bars.
    CSize placeBeside(const CWnd& view, int32_t clientWidth, int32_t clientHeight);
    // The view's WM_SIZE, WM_MOVE and WM_SHOWWINDOW: the view's default handling, then the bars follow
    // (they show and hide with the view's own visibility; hidden ancestors hide them with the view, whose
    // siblings they are). False (nothing done) for other messages.
    bool follow(CWnd& view, uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    // Scrolls the view with its drawing held, then redraws it once.
    static void scrollHeld(CWnd& view, const std::function<void()>& scroll);
    // The size of view and bars when they were last placed.
    CSize total() const { return _total; }
    void show(bool visible);
    void destroy();

    VerticalScrollBar* vertical() const { return _vertical.get(); }
    HorizontalScrollBar* horizontal() const { return _horizontal.get(); }
    ImageBox* corner() const { return _corner.get(); }
    int32_t verticalWidth() const { return _vertical ? _vertical->getClientRect().width() : 0; }
    int32_t horizontalHeight() const { return _horizontal ? _horizontal->getClientRect().height() : 0; }

private:
    std::unique_ptr<VerticalScrollBar> _vertical;
    std::unique_ptr<HorizontalScrollBar> _horizontal;
    std::unique_ptr<ImageBox> _corner;
    CSize _total;
};
