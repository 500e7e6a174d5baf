/*
 * Holds a locked map from window handles to layering records and puts those records into effect on
 * the windows. Adding a window, reapplying its record and changing the common level all end in
 * apply. The common level is also a master switch: at 255 apply takes the layering off, whatever
 * the record says.
 */
#include "uikit/WindowAlphaBlender.h"

#include "platform/ui/Layered.h"
#include "platform/ui/Wnd.h"

using namespace platform::ui;

WindowAlphaBlender* WindowAlphaBlender::getInstance() {
    return singletonInstance<WindowAlphaBlender>();
}

void WindowAlphaBlender::addWindow(HWND window, const LayerAttributes* record) {
    if (!isWindow(window)) {
        return;
    }
    MutexLock guard(_lock);
    LayerAttributes attributes;
    if (record) {
        attributes = *record;
    } else {
        // The flags stay 0 here, so the window follows later changes of the common level, and the
        // stored colour key has no effect until its flag is set.
        attributes.alpha = _alpha;
        attributes.colorKey = kDefaultColorKey;
    }
    // Adding a registered window again replaces its record.
    _windows[window] = attributes;
    apply(window, attributes);
}

void WindowAlphaBlender::removeWindow(HWND window) {
    MutexLock guard(_lock);
    _windows.erase(window);
}

void WindowAlphaBlender::reapply(HWND window) {
    MutexLock guard(_lock);
    const auto found = _windows.find(window);
    if (found != _windows.end()) {
        apply(window, found->second);
    }
}

void WindowAlphaBlender::setAlpha(uint8_t alpha) {
    if (alpha == _alpha) {
        return;
    }
    _alpha = alpha;
    MutexLock guard(_lock);
    for (auto& [window, attributes] : _windows) {
        if (!(attributes.flags & LayerAttributes::kKeepOwnAlpha)) {
            attributes.alpha = alpha;
        }
        // Records that keep their own alpha are applied too, because crossing 255 turns layering
        // on or off for them as well.
        apply(window, attributes);
    }
}

bool WindowAlphaBlender::getAttributes(HWND window, LayerAttributes& attributes) const {
    MutexLock guard(_lock);
    const auto found = _windows.find(window);
    if (found == _windows.end()) {
        return false;
    }
    attributes = found->second;
    return true;
}

// Callers hold _lock, as the record may be a reference into the map.
void WindowAlphaBlender::apply(HWND window, const LayerAttributes& attributes) const {
    // A window destroyed without being unregistered is passed over.
    CWnd* wnd = CWnd::fromHandle(window);
    if (!wnd || !wnd->widget()) {
        return;
    }
    // The common level decides, not the record: a window with its own alpha of 128 is unlayered at
    // 255 and shown at 128 when the level is 200.
    if (_alpha == 255) {
        setLayered(*wnd, false);
    } else {
        // The window must be layered before layered attributes can be set on it.
        setLayered(*wnd, true);
        const bool keyed = (attributes.flags & LayerAttributes::kUseColorKey) != 0;
        setLayeredWindowAttributes(*wnd, keyed ? attributes.colorKey : 0, attributes.alpha,
                                   keyed ? LWA_ALPHA | LWA_COLORKEY : LWA_ALPHA);
    }
    wnd->invalidate(true);
}
