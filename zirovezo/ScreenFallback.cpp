/*
 * Calls the caller's build function in a loop in which the type of the exception thrown decides
 * between a retry in another mode and giving up.
 */
#include "zirovezo/ScreenFallback.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "zirovezo/ControlStrings.h"
#include "zirovezo/screen/DrawingContextException.h"

namespace {
constexpr const wchar_t* kCaption = L"Zirovezo Screen";
constexpr int32_t kGdiMode = 2;
} // namespace

int32_t buildScreenWithFallbacks(int32_t mode, const std::function<void(int32_t mode)>& build,
                                 platform::ui::CWnd* owner, uint32_t languageId) {
    // Each mode is tried once at most: 0 or 3, then 1, then 2.
    for (;;) {
        try {
            // Build runs again from the start after a DirectDrawException, so it must cope with
            // what a failed attempt left. Starting from mode 3, the tries are 3, 1 and 2.
            build(mode);
            return mode;
        } catch (const DirectDrawException&) {
            if (mode == 0 || mode == 3) {
                mode = 1;
                continue;
            }
            if (mode == 1) {
                platform::ui::messageBox(owner, controlString(1003, languageId), kCaption,
                                         platform::ui::MB_ICONWARNING);
                mode = kGdiMode;
                continue;
            }
        } catch (const GdiException&) {
        }
        // Reached by a GdiException in whatever mode, and by a DirectDrawException once mode 2 has
        // been tried.
        platform::ui::messageBox(owner, controlString(1002, languageId), kCaption, platform::ui::MB_ICONERROR);
        platform::ui::postQuitMessage(0);
        return -1;
    }
}
