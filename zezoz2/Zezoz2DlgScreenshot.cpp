// The main window's screenshot command, the still cover laid over its monitor while it maximises or
// restores, and the edition's splash at start.
#include <QImage>

#include <vector>

#include "appdata/DebugLogger.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Monitors.h"
#include "zezoz2/ReplicaDialog.h"
#include "zezoz2/dialogs/ScreenshotDialog.h"
#include "zezoz2/dialogs/SplashWindow.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::gfx::CRect;

void Zezoz2Dlg::takeScreenshot() {
    std::vector<uint8_t> stream;
    std::wstring error;
    // A failed grab is only logged; the dialog still opens, without a picture if the stream stayed
    // empty.
    if (!_control.GetScreenshotEx(stream, error)) {
        DebugLogger::getInstance()->log(platform::sys::wideToUtf8(error).c_str());
    }
    QImage picture;
    if (!stream.empty()) {
        picture.loadFromData(stream.data(), static_cast<int>(stream.size()), "PNG");
    }
    // Null covers both an empty stream and bytes that do not decode as PNG. The dialog then gets
    // an empty rectangle and a null pointer. Otherwise it gets the address of this local, which
    // outlives the modal loop.
    const bool taken = !picture.isNull();
    ScreenshotDialog dialog(this, taken ? CRect(0, 0, picture.width(), picture.height()) : CRect(),
                            taken ? &picture : nullptr);
    dialog.doModal();
}

void Zezoz2Dlg::createScreenCover() {
    _screenCover = std::make_unique<ReplicaDialog>();
    // A failed creation drops the object, so a null _screenCover means there is no cover, and
    // coverScreen() and uncoverScreen() both test for it.
    if (!_screenCover->create(this)) {
        _screenCover.reset();
    }
}

bool Zezoz2Dlg::coverScreen() {
    MonitorInfo info;
    if (!_screenCover || !getMonitorInfo(monitorFromWindow(getSafeHwnd(), MONITOR_DEFAULTTONEAREST), info)) {
        return false;
    }
    return _screenCover->cover(info.work);
}

void Zezoz2Dlg::uncoverScreen() {
    if (_screenCover) {
        _screenCover->uncover();
    }
}

void Zezoz2Dlg::showSplash() {
    // Other editions return at once. For this one the call blocks until the splash closes, unless
    // show() gave no window.
    if (OemIdentifier::getInstance()->getCode() != kOemDIVEZ11_Oakt) {
        return;
    }
    if (std::unique_ptr<CSplashWindow> splash = CSplashWindow::show(_lnfFolder)) {
        splash->waitUntilClosed();
    }
}
