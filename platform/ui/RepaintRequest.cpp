#include "platform/ui/RepaintRequest.h"

#include <QWidget>
#include <map>
#include <mutex>

#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"

namespace platform::ui {
namespace {
using gfx::CRect;

// The rects waiting for their window's thread, by window.
struct PendingRepaints {
    std::mutex mutex;
    std::map<HWND, CRect> rects;
};

PendingRepaints& pending() {
    static PendingRepaints instance;
    return instance;
}

CRect unite(const CRect& a, const CRect& b) {
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

void repaintPending(HWND window) {
    CRect rect;
    {
        std::lock_guard<std::mutex> guard(pending().mutex);
        const auto found = pending().rects.find(window);
        if (found == pending().rects.end()) {
            return;
        }
        rect = found->second;
        pending().rects.erase(found);
    }
    CWnd* wnd = CWnd::fromHandle(window);
    if (wnd && wnd->widget()) {
        wnd->widget()->update(QRect(rect.left, rect.top, rect.width(), rect.height()));
    }
}
} // namespace

bool requestRepaint(HWND window, const CRect& rect) {
    if (rect.isEmpty()) {
        return isWindow(window);
    }
    {
        std::lock_guard<std::mutex> guard(pending().mutex);
        const auto found = pending().rects.find(window);
        if (found != pending().rects.end()) {
            found->second = unite(found->second, rect);
            return true;
        }
        pending().rects.emplace(window, rect);
    }
    if (runOnOwnerThread(window, [window] { repaintPending(window); })) {
        return true;
    }
    std::lock_guard<std::mutex> guard(pending().mutex);
    pending().rects.erase(window);
    return false;
}

} // namespace platform::ui
