/*
 * Gathers the changed rects of each window in a shared map under one mutex. The first rect for a
 * window creates its entry and asks the owner thread to run repaintPending; later ones only widen
 * that entry. An entry therefore means that a call is already arranged, until repaintPending takes
 * it out.
 */
#include "platform/ui/RepaintRequest.h"

#include <QRegion>
#include <QWidget>
#include <map>
#include <mutex>

#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"

namespace platform::ui {
namespace {
using gfx::CRect;

// The parts waiting for their window's thread, by window: the rects themselves, not their union, so that
// tiles far apart repaint only what changed.
struct PendingRepaints {
    std::mutex mutex;
    std::map<HWND, QRegion> regions;
};

PendingRepaints& pending() {
    static PendingRepaints instance;
    return instance;
}

void repaintPending(HWND window) {
    QRegion region;
    {
        std::lock_guard<std::mutex> guard(pending().mutex);
        const auto found = pending().regions.find(window);
        if (found == pending().regions.end()) {
            return;
        }
        region = std::move(found->second);
        // Taken and erased under one lock, so a rect that comes later finds no entry and arranges
        // a new call.
        pending().regions.erase(found);
    }
    // The window can be gone by the time this runs; its region is then dropped.
    CWnd* wnd = CWnd::fromHandle(window);
    if (wnd && wnd->widget()) {
        wnd->widget()->update(region);
    }
}
} // namespace

bool requestRepaint(HWND window, const CRect& rect) {
    if (rect.isEmpty()) {
        return isWindow(window);
    }
    const QRect part(rect.left, rect.top, rect.width(), rect.height());
    {
        std::lock_guard<std::mutex> guard(pending().mutex);
        const auto found = pending().regions.find(window);
        if (found != pending().regions.end()) {
            found->second += part;
            return true;
        }
        pending().regions.emplace(window, QRegion(part));
    }
    // Called with the mutex free, since repaintPending locks it too.
    if (runOnOwnerThread(window, [window] { repaintPending(window); })) {
        return true;
    }
    // No call will come, so the entry must go: left behind, it would make later requests answer
    // true without a repaint.
    std::lock_guard<std::mutex> guard(pending().mutex);
    pending().regions.erase(window);
    return false;
}

} // namespace platform::ui
