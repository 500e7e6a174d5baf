#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "uikit/ImageBox.h"
#include "uikit/ScrollBar.h"

// The theme's scroll bars of a tree or list box: siblings of the view in its parent, owned by the view,
// placed beside the view's right and bottom edges in place of its system bars, with a corner box (image 13
// of the vertical bar's attributes) where both meet. Identifiers 4096, 4097 and 4098. A bar shows only
// while the view's content overflows in its direction; a view placed by placeView then takes its room.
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
    // Places the view with its bars in the rectangle: the view keeps it less the shown bars' thickness.
    void placeView(CWnd& view, const CRect& rect, bool repaint);
    // Places the bars beside the view, whose client size is given; answers the size of view and shown bars.
    CSize placeBeside(const CWnd& view, int32_t clientWidth, int32_t clientHeight);
    // The view's WM_SIZE, WM_MOVE and WM_SHOWWINDOW: the view's default handling, then the bars follow
    // (they show and hide with the view's own visibility; hidden ancestors hide them with the view, whose
    // siblings they are). False (nothing done) for other messages.
    bool follow(CWnd& view, uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    // Scrolls the view with its drawing held, then redraws it once.
    static void scrollHeld(CWnd& view, const std::function<void()>& scroll);
    // The size of view and shown bars when they were last placed.
    CSize total() const { return _total; }
    // The view's own visibility; each bar shows with it while its content overflows.
    void show(bool visible);
    void destroy();

    VerticalScrollBar* vertical() const { return _vertical.get(); }
    HorizontalScrollBar* horizontal() const { return _horizontal.get(); }
    ImageBox* corner() const { return _corner.get(); }

private:
    // The thickness of each bar while it shows, else 0.
    int32_t verticalWidth() const;
    int32_t horizontalHeight() const;
    CRect viewRect(const CRect& rect) const;
    // Shows each bar whose direction overflows; a view placed in a rectangle is placed again when that
    // changes.
    void followOverflow();
    void applyVisibility();

    std::unique_ptr<VerticalScrollBar> _vertical;
    std::unique_ptr<HorizontalScrollBar> _horizontal;
    std::unique_ptr<ImageBox> _corner;
    CSize _total;
    CWnd* _view = nullptr;
    // The rectangle given to placeView, and the view's own part of it.
    std::optional<CRect> _area;
    CRect _placed;
    bool _viewShown = false;
    bool _verticalNeeded = false;
    bool _horizontalNeeded = false;
};
