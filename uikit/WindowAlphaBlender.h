#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "basekit/thread/ISingleton.h"
#include "basekit/thread/Mutex.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Messages.h"

// How one registered window is made translucent.
struct LayerAttributes {
    // Bit 0: the window keeps its own alpha; bit 1: the colour key is used.
    static constexpr uint8_t kKeepOwnAlpha = 0x1;
    static constexpr uint8_t kUseColorKey = 0x2;

    uint8_t flags = 0;
    uint8_t alpha = 255;
    platform::gfx::COLORREF colorKey = 0;
};

// Keeps a set of top-level windows translucent at one common alpha level (255: opaque, and the windows
// are not layered at all).
class WindowAlphaBlender : public ISingleton {
public:
    static constexpr platform::gfx::COLORREF kDefaultColorKey = 0xFF00FF;

    static WindowAlphaBlender* getInstance();
    ~WindowAlphaBlender() override = default;

    // Records the window with the given record, or with the common alpha and the magenta colour key, and
    // applies it; a handle that names no window is ignored.
    void addWindow(platform::ui::HWND window, const LayerAttributes* record = nullptr);
    void removeWindow(platform::ui::HWND window);
    // Applies a registered window's record again (after the window changed its shape, say).
    void reapply(platform::ui::HWND window);
    // Gives every registered window that does not keep its own alpha the new level and applies every record.
    void setAlpha(uint8_t alpha);
    uint8_t getAlpha() const { return _alpha; }
    // The record of a registered window.
    bool getAttributes(platform::ui::HWND window, LayerAttributes& attributes) const;

private:
    template <class T> friend T* singletonInstance();
    WindowAlphaBlender() = default;
    void apply(platform::ui::HWND window, const LayerAttributes& attributes) const;

    mutable Mutex _lock;
    std::map<platform::ui::HWND, LayerAttributes> _windows;
    std::atomic<uint8_t> _alpha{255};
};
