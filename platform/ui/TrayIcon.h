#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/Window.h"

class QSystemTrayIcon;

namespace platform::ui {

// Balloon icons and the balloon click, with their Windows values.
constexpr uint32_t NIIF_NONE = 0;
constexpr uint32_t NIIF_INFO = 1;
constexpr uint32_t NIIF_WARNING = 2;
constexpr uint32_t NIIF_ERROR = 3;
constexpr uint32_t NIN_BALLOONUSERCLICK = WM_USER + 5;

// An icon of the notification area. Mouse actions on it are posted to the owner window as the callback
// message with wParam = the icon's id and lParam = the mouse message (WM_LBUTTONDOWN and WM_LBUTTONUP
// for a click, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN and WM_RBUTTONUP for the context click, WM_MBUTTONUP),
// or NIN_BALLOONUSERCLICK for a click on the balloon.
class TrayIcon {
public:
    TrayIcon(HWND owner, uint32_t id, uint32_t callbackMessage);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    // Removes the icon.
    ~TrayIcon();

    // Shows the icon; false when it is shown already.
    bool add(const gfx::Bitmap& icon, const std::wstring& tip);
    bool setIcon(const gfx::Bitmap& icon);
    bool setTip(const std::wstring& tip);
    bool showBalloon(const std::wstring& title, const std::wstring& text, uint32_t infoFlags,
                     uint32_t milliseconds);
    void remove();
    bool isAdded() const { return _icon != nullptr; }
    std::wstring getTip() const;

    // Whether the desktop has a notification area at all.
    static bool isAvailable();

    QSystemTrayIcon* icon() const { return _icon.get(); }

private:
    HWND _owner;
    uint32_t _id;
    uint32_t _callbackMessage;
    std::unique_ptr<QSystemTrayIcon> _icon;
};

} // namespace platform::ui
