#pragma once

#include <QImage>
#include <cstdint>
#include <map>
#include <memory>

#include "basekit/thread/Mutex.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Surface.h"
#include "platform/ui/WindowPicture.h"

namespace platform::ui {
class CWnd;
}

namespace zoneconfig {

// The four-character code of a decoded picture's plane layout.
using MediaPixelFormat = uint32_t;
constexpr MediaPixelFormat fourCC(const char code[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}
constexpr MediaPixelFormat kYV12 = fourCC("YV12");
constexpr MediaPixelFormat kYV16 = fourCC("YV16");

// The zone tools' video surface: a back surface of the window's client size, a YV12 image surface that
// grows to the picture and never shrinks, and the window's picture as the primary surface. Pictures are
// copied into the image surface, stretched and converted onto the back surface and presented by a repaint
// request, so a drawing thread never touches the window. Lost surfaces are restored on the way.
class Graphics {
public:
    using Surface = platform::gfx::Surface;
    enum SurfaceKey : int32_t { PrimarySurface = 0, BackSurface = 1, ImageSurface = 2 };
    static constexpr int32_t kInitialImageWidth = 640;
    static constexpr int32_t kInitialImageHeight = 480;

    Graphics() = default;
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // On the window's thread. Failures are written to the debug output and raised.
    void init(platform::ui::CWnd& window);
    void cleanup();
    int32_t createSurfaces();
    int32_t createPrimarySurface();
    int32_t createBackSurface(int32_t width, int32_t height);
    int32_t createImageSurface(int32_t width, int32_t height);
    // Releases everything, waits 10 ms and builds it again.
    int32_t restoreDDraw();
    int32_t blt(Surface* dest, const platform::gfx::CRect& destRect, Surface* source,
                const platform::gfx::CRect& sourceRect);
    void clear();
    // Presents the back surface in the rect of the window's client area.
    void update(const platform::gfx::CRect& rect);
    // Draws a decoded picture (planes Y, U, V; chroma rows half the width) stretched to the rect.
    void drawImage(const uint8_t* const planes[3], const platform::gfx::CRect& rect, int32_t width, int32_t height,
                   MediaPixelFormat format);
    // Rebuilds everything for the window's new client size; on the window's thread.
    void rebuild(platform::ui::CWnd& window);

    // A surface by key; null when missing.
    Surface* surface(int32_t key);
    // What the window shows.
    QImage snapshot() const { return _picture.snapshot(); }

private:
    void release();
    void build();

    Mutex _mutex;
    platform::ui::WindowPicture _picture;
    platform::gfx::CSize _size;
    bool _directDraw = false;
    std::map<int32_t, std::unique_ptr<Surface>> _surfaces;
};

} // namespace zoneconfig
