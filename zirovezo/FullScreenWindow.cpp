/*
 * Shows the screen on a whole monitor in a popup dialog that any key or a left or right click
 * closes. Opening moves the screen's drawing to the dialog's picture item, and the control is told
 * of both opening and closing by message.
 */
#include "zirovezo/FullScreenWindow.h"

#include <mutex>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Monitors.h"
#include "zirovezo/screen/Screen.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {
// The 320 x 240 size is only a start; onInitDialog() stretches both rectangles to the monitor.
void addTemplate() {
    DialogTemplate dialog;
    dialog.rect = CRect(0, 0, 320, 240);
    dialog.style = WS_POPUP;
    DialogItem picture;
    picture.className = L"STATIC";
    picture.id = FullScreenWindow::kPictureId;
    picture.rect = CRect(0, 0, 320, 240);
    picture.style = WS_CHILD | WS_VISIBLE;
    dialog.items.push_back(picture);
    DialogTemplates::add(FullScreenWindow::kTemplateId, dialog);
}
} // namespace

FullScreenWindow::FullScreenWindow(Screen* screen, CWnd* control, platform::gfx::ARGB backgroundColor)
    : CDialog(kTemplateId, control), _screen(screen), _control(control), _backgroundColor(backgroundColor) {
    addTemplate();
}

bool FullScreenWindow::onInitDialog() {
    CDialog::onInitDialog();
    // Used when no monitor is found or its data cannot be read.
    CRect target(0, 0, 1920, 1080);
    MonitorInfo info;
    const HMONITOR monitor = monitorFromWindow(_control ? _control->getSafeHwnd() : getSafeHwnd(),
                                               MONITOR_DEFAULTTONEAREST);
    if (monitor && getMonitorInfo(monitor, info)) target = info.monitor;
    moveWindow(target, true);
    CWnd* picture = getDlgItem(kPictureId);
    if (picture) {
        picture->moveWindow(CRect(0, 0, target.width(), target.height()), false);
        if (_screen) {
            // Resizing and repainting happen under one lock, so no other holder sees the screen
            // between the two.
            std::lock_guard<Mutex> guard(_screen->mutex());
            _screen->resize(platform::gfx::CSize(target.width(), target.height()), picture->getSafeHwnd());
            _screen->repaintAll();
        }
    }
    // Sent once the lock is released, and sendMessage() returns only after the control has handled
    // it.
    if (_control) sendMessage(_control->getSafeHwnd(), kOpened, 0, 0);
    return true;
}

LRESULT FullScreenWindow::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        endDialog(IDOK);
        return 0;
    case WM_DESTROY:
        // Sent on destruction rather than on the click, so it covers every way the dialog ends.
        if (_control) sendMessage(_control->getSafeHwnd(), kClosed, 0, 0);
        break;
    default: break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}
