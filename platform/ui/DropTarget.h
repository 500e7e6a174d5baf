#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Messages.h"

namespace platform::ui {

// A drop target registered on a window: drags that offer its MIME type reach the handlers with that
// type's bytes and the point in the window's client coordinates; every other drag is refused before it
// reaches them. The handlers answer drop effects (DROPEFFECT_*); DROPEFFECT_NONE shows the no-drop cursor.
class DropTarget {
public:
    explicit DropTarget(std::string mimeType);
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;
    virtual ~DropTarget();

    // Takes the window's drags; false when the handle names no window. A target serves one window.
    bool registerOn(HWND window);
    void revoke();
    bool isRegistered() const { return _filter != nullptr; }
    const std::string& mimeType() const { return _mimeType; }

    virtual uint32_t onDragEnter(const std::vector<uint8_t>& bytes, gfx::CPoint point) = 0;
    virtual uint32_t onDragOver(const std::vector<uint8_t>& bytes, gfx::CPoint point) = 0;
    // A drop reports no effect to the source.
    virtual void onDrop(const std::vector<uint8_t>& bytes, gfx::CPoint point) = 0;
    virtual void onDragLeave() = 0;

private:
    class Filter;
    std::string _mimeType;
    std::unique_ptr<Filter> _filter;
};

} // namespace platform::ui
