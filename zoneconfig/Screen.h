#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ui/Wnd.h"
#include "zoneconfig/Graphics.h"

namespace zoneconfig {

class IZoneHandler;

// The child window under the tool bar that shows the live picture. Clicks on the transparent parts of the
// zone layer fall through to it, and it hands them to the layer's handler.
class Screen : public platform::ui::CWnd {
public:
    Screen() = default;

    // Creates the window and its video surface; a surface that cannot be made is raised.
    bool create(platform::ui::CWnd* parent, const platform::gfx::CRect& rect, uint32_t id);
    void setHandler(IZoneHandler* handler) { _handler = handler; }
    bool isReady() const { return _ready; }
    void setReady(bool ready) { _ready = ready; }

    // Any thread: draws a decoded picture over the client area while the screen is ready.
    void drawFrame(const uint8_t* const planes[3], int32_t width, int32_t height, MediaPixelFormat format);
    Graphics& graphics() { return _graphics; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

private:
    Graphics _graphics;
    std::atomic<IZoneHandler*> _handler{nullptr};
    std::atomic<bool> _ready{false};
    std::atomic<int32_t> _width{0};
    std::atomic<int32_t> _height{0};
};

} // namespace zoneconfig
