/*
 * Decodes a dragged payload into a connection item, gives feedback through the listener while it
 * moves, and turns the drop into a window message. Payload, mode and rights are checked anew on
 * each drag step and again on the drop, so nothing decoded is kept between calls. The kind of item
 * then decides: cameras and favorites are taken in live mode only, the other kinds in playback
 * too.
 */
#include "zezoz2/ConnectionDropTarget.h"

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItem.h"
#include "appdata/ConnectionItems.h"
#include "basekit/Buffer.h"
#include "platform/ui/DragSource.h"
#include "zezoz2/IConnectionDropListener.h"

using platform::gfx::CPoint;
using namespace platform::ui;

namespace {
constexpr int32_t kLiveMode = 0;
constexpr int32_t kPlaybackMode = 1;

bool isCamera(int32_t kind) {
    return kind == ConnectionItem::kSiteCamera || kind == ConnectionItem::kAutoSiteCamera;
}
} // namespace

ConnectionDropTarget::ConnectionDropTarget(HWND mainWindow, std::function<int32_t()> mode)
    : DropTarget(ConnectionItem::kMimeType), _mainWindow(mainWindow), _mode(std::move(mode)) {}

ConnectionDropTarget::~ConnectionDropTarget() = default;

// Gives null for a payload that does not decode, for a holder without an item, and for a mode
// other than 0 and 1, whatever rights the user has.
std::unique_ptr<ConnectionItem> ConnectionDropTarget::accepted(const std::vector<uint8_t>& bytes) const {
    // The payload is const, while the buffer is given writable memory, so it works on a copy that
    // outlives the reading.
    std::vector<uint8_t> copy(bytes);
    Buffer buffer(copy.data(), static_cast<int32_t>(copy.size()), 2);
    auto holder = std::make_unique<ConnectionItem>();
    if (!ConnectionItem::readFrom(buffer, *holder) || !holder->getItem()) {
        return nullptr;
    }
    const int32_t mode = _mode();
    const User& user = Authorizer::getInstance()->user();
    const bool allowed = (mode == kLiveMode && user.hasRight(kLiveRight)) ||
                         (mode == kPlaybackMode && user.hasRight(kPlaybackRight));
    return allowed ? std::move(holder) : nullptr;
}

uint32_t ConnectionDropTarget::onDrag(const std::vector<uint8_t>& bytes, CPoint point, bool entering) {
    const std::unique_ptr<ConnectionItem> holder = accepted(bytes);
    if (!holder) {
        return DROPEFFECT_NONE;
    }
    ConnectionItem* item = holder->getItem();
    const int32_t kind = item->getType();
    const bool live = _mode() == kLiveMode;
    if (isCamera(kind)) {
        if (!_listener || !live) {
            return DROPEFFECT_NONE;
        }
        // A camera is reported on every move, since the listener needs the current point; the
        // other kinds are reported only on entering.
        _listener->cameraDragging(static_cast<AbstractSiteCameraItem&>(*item).getCamera(), point);
        return DROPEFFECT_MOVE;
    }
    if (kind == ConnectionItem::kFavorite) {
        if (entering) {
            if (!_listener || !live) {
                return DROPEFFECT_NONE;
            }
            _listener->siteDragging(point);
        }
        // Moves after entering need no listener call, but the mode is checked again because it can
        // change during the drag.
        return live ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
    if (entering) {
        if (!_listener) {
            return DROPEFFECT_NONE;
        }
        _listener->siteDragging(point);
    }
    return DROPEFFECT_MOVE;
}

uint32_t ConnectionDropTarget::onDragEnter(const std::vector<uint8_t>& bytes, CPoint point) {
    return onDrag(bytes, point, true);
}

uint32_t ConnectionDropTarget::onDragOver(const std::vector<uint8_t>& bytes, CPoint point) {
    return onDrag(bytes, point, false);
}

void ConnectionDropTarget::onDrop(const std::vector<uint8_t>& bytes, CPoint point) {
    const std::unique_ptr<ConnectionItem> holder = accepted(bytes);
    if (!holder) {
        return;
    }
    ConnectionItem* item = holder->getItem();
    // The listener ends its drag display before any message goes out, whatever the kind of item.
    // Its answer, the tile under the drop, is used for cameras only; without a listener it is -1.
    const int16_t tile = _listener ? _listener->dragStopped(true, point) : int16_t(-1);
    const int32_t mode = _mode();
    // The message carries a bare pointer to an item that the holder still owns. This works because
    // sendMessage returns only after the window has handled it; a posted message would find the
    // item destroyed.
    const auto wParam = reinterpret_cast<WPARAM>(item);
    const LPARAM service = mode == kPlaybackMode ? 1 : 0;
    switch (item->getType()) {
    case ConnectionItem::kSite: sendMessage(_mainWindow, WM_CONNECT_SITE, wParam, service); break;
    case ConnectionItem::kAutoSite: sendMessage(_mainWindow, WM_CONNECT_AUTO_SITE, wParam, service); break;
    case ConnectionItem::kCallback: sendMessage(_mainWindow, WM_CONNECT_CALLBACK, wParam, service); break;
    case ConnectionItem::kFavorite:
        if (mode == kLiveMode) {
            sendMessage(_mainWindow, WM_CONNECT_FAVORITE, wParam, 0);
        }
        break;
    default:
        if (mode == kLiveMode) {
            // The tile has to be stored in the item before sending, as the message itself does not
            // carry it.
            static_cast<AbstractSiteCameraItem&>(*item).setScreen(tile);
            sendMessage(_mainWindow, item->getType() == ConnectionItem::kSiteCamera ? WM_DROP_SITE_CAMERA
                                                                                    : WM_DROP_AUTO_SITE_CAMERA,
                        wParam, 0);
        }
        break;
    }
}

void ConnectionDropTarget::onDragLeave() {
    if (_listener) {
        _listener->dragStopped(false, CPoint(0, 0));
    }
}
