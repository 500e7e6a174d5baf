#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "basekit/thread/Mutex.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Wnd.h"
#include "zoneconfig/IZoneHandler.h"

namespace zoneconfig {

// Lays columns x rows cells over a client area of width x height so that they tile it exactly: the first
// width mod columns columns and height mod rows rows are one pixel larger. Calls the function with each
// cell's index (row by row) and rectangle; does nothing for an empty grid or area.
void layoutGrid(int32_t width, int32_t height, int32_t columns, int32_t rows,
                const std::function<void(int32_t index, const platform::gfx::CRect& cell)>& place);
// Whether two rectangles overlap with a positive width and height.
bool meets(const platform::gfx::CRect& a, const platform::gfx::CRect& b);

// A half-transparent frameless window over the screen on which zones are edited: magenta is cut out and
// lets clicks through to the screen, everything else shows at the blender's opacity over the picture.
// It paints through an off-screen picture, so it does not flicker over the live video.
class ZoneLayer : public platform::ui::CWnd {
public:
    static constexpr platform::gfx::COLORREF kTransparent = 0xFF00FF; // magenta
    static constexpr uint8_t kOpacity = 128;
    // Sent to the owner when the layer has moved or changed its size.
    static constexpr uint32_t WM_LAYER_MOVED = 0x404;

    ~ZoneLayer() override;

    // A hidden pop-up owned by the owner, registered with the window alpha blender.
    bool create(platform::ui::CWnd* owner, const platform::gfx::CRect& screenRect);
    // Shows the layer without a flash of an opaque window: transparent first, then its own attributes.
    void showLayer();

    std::atomic<bool> enabled{false};
    std::atomic<bool> modified{false};

    // The picture as the layer paints it now (magenta where it is transparent).
    QImage render();
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    // Draws the zones, cells and band over the magenta background, under the layer's mutex.
    virtual void paintZones(platform::gfx::CDC& dc) = 0;
    // The handler of the layer's own mouse messages.
    virtual IZoneHandler& handler() = 0;
    // Lays the grid out again over the client area, under the mutex.
    virtual void layout() = 0;
    // Asks for a repaint of a part of the layer.
    virtual void repaint(const platform::gfx::CRect& rect);
    void repaintAll() { repaint(clientRect()); }
    platform::gfx::CRect clientRect() const;

    // The rubber band: started at a point, spanned to another and cut to the client area.
    void startDrag(platform::gfx::CPoint point);
    void spanBand(platform::gfx::CPoint point);
    // Ends the drag and answers the band it had.
    platform::gfx::CRect endDrag();
    // The band's outline, drawn inverting.
    void paintBand(platform::gfx::CDC& dc) const;

    Mutex _mutex;
    bool _dragging = false;
    platform::gfx::CPoint _start;
    platform::gfx::CRect _band;

private:
    void tellOwnerMoved();

    std::atomic<int32_t> _width{0};
    std::atomic<int32_t> _height{0};
};

} // namespace zoneconfig
