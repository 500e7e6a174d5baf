#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/DropTarget.h"

class ConnectionItem;
class IConnectionDropListener;

// The drop target on the viewer control's window: connection items dragged from the trees and from the
// notification program. A drag shows where it would land through the listener; a drop sends the item to
// the main window (lent for the call) by the main window's mode: 0 live, 1 playback, others take nothing.
class ConnectionDropTarget : public platform::ui::DropTarget {
public:
    static constexpr uint32_t WM_CONNECT_SITE = 0x509;
    static constexpr uint32_t WM_CONNECT_FAVORITE = 0x50A;
    static constexpr uint32_t WM_CONNECT_AUTO_SITE = 0x50B;
    static constexpr uint32_t WM_CONNECT_CALLBACK = 0x50C;
    static constexpr uint32_t WM_DROP_SITE_CAMERA = 0x50D;
    static constexpr uint32_t WM_DROP_AUTO_SITE_CAMERA = 0x50F;
    // Rights of the current user that a drag needs in live and in playback mode.
    static constexpr uint32_t kLiveRight = 0x100;
    static constexpr uint32_t kPlaybackRight = 0x10000;

    // The window that gets the messages and the main window's current mode.
    ConnectionDropTarget(platform::ui::HWND mainWindow, std::function<int32_t()> mode);
    ~ConnectionDropTarget() override;

    void setListener(IConnectionDropListener* listener) { _listener = listener; }

    uint32_t onDragEnter(const std::vector<uint8_t>& bytes, platform::gfx::CPoint point) override;
    uint32_t onDragOver(const std::vector<uint8_t>& bytes, platform::gfx::CPoint point) override;
    void onDrop(const std::vector<uint8_t>& bytes, platform::gfx::CPoint point) override;
    void onDragLeave() override;

private:
    // The holder of the payload's item when it is one and the current user has the right of the mode.
    std::unique_ptr<ConnectionItem> accepted(const std::vector<uint8_t>& bytes) const;
    uint32_t onDrag(const std::vector<uint8_t>& bytes, platform::gfx::CPoint point, bool entering);

    platform::ui::HWND _mainWindow;
    std::function<int32_t()> _mode;
    IConnectionDropListener* _listener = nullptr;
};
