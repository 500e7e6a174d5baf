/*
 * Puts an icon into the system tray through QSystemTrayIcon and turns the user's actions on it
 * into messages posted to the owner window. _icon carries the state: it is null before add and
 * after remove, and the setters and showBalloon answer false in that time. Qt's signals all go
 * through one post lambda, which adds the callback message and the icon's id.
 */
#include "platform/ui/TrayIcon.h"

#include <QPixmap>
#include <QSystemTrayIcon>

namespace platform::ui {
namespace {
QIcon qtIcon(const gfx::Bitmap& icon) {
    return QIcon(QPixmap::fromImage(icon.image()));
}
} // namespace

TrayIcon::TrayIcon(HWND owner, uint32_t id, uint32_t callbackMessage)
    : _owner(owner), _id(id), _callbackMessage(callbackMessage) {}

TrayIcon::~TrayIcon() {
    remove();
}

bool TrayIcon::add(const gfx::Bitmap& icon, const std::wstring& tip) {
    if (_icon) {
        // The icon already there is kept as it is; remove has to come first for a new one.
        return false;
    }
    _icon = std::make_unique<QSystemTrayIcon>(qtIcon(icon));
    _icon->setToolTip(QString::fromStdWString(tip));
    auto post = [this](uint32_t mouseMessage) {
        // With id 7 a click arrives as wParam 7 and lParam WM_LBUTTONDOWN, then again with
        // WM_LBUTTONUP.
        postMessage(_owner, _callbackMessage, _id, static_cast<LPARAM>(mouseMessage));
    };
    // The icon is also the context of the connections, so they end with it. The captured this
    // stays valid, as the object can be neither copied nor moved and its destructor destroys the
    // icon.
    QObject::connect(_icon.get(), &QSystemTrayIcon::activated, _icon.get(),
                     [post](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                         case QSystemTrayIcon::Trigger:
                             // Qt reports the click as one event, so press and release are posted
                             // together, in the order a real click has.
                             post(WM_LBUTTONDOWN);
                             post(WM_LBUTTONUP);
                             break;
                         case QSystemTrayIcon::DoubleClick:
                             post(WM_LBUTTONDBLCLK);
                             break;
                         case QSystemTrayIcon::Context:
                             post(WM_RBUTTONDOWN);
                             post(WM_RBUTTONUP);
                             break;
                         case QSystemTrayIcon::MiddleClick:
                             post(WM_MBUTTONUP);
                             break;
                         default:
                             break;
                         }
                     });
    QObject::connect(_icon.get(), &QSystemTrayIcon::messageClicked, _icon.get(),
                     [post] { post(NIN_BALLOONUSERCLICK); });
    _icon->show();
    return true;
}

bool TrayIcon::setIcon(const gfx::Bitmap& icon) {
    if (!_icon) {
        return false;
    }
    _icon->setIcon(qtIcon(icon));
    return true;
}

bool TrayIcon::setTip(const std::wstring& tip) {
    if (!_icon) {
        return false;
    }
    _icon->setToolTip(QString::fromStdWString(tip));
    return true;
}

bool TrayIcon::showBalloon(const std::wstring& title, const std::wstring& text, uint32_t infoFlags,
                           uint32_t milliseconds) {
    if (!_icon) {
        return false;
    }
    // infoFlags is compared as a whole, not bit by bit: NIIF_NONE and a value with further bits
    // set both give no icon.
    const QSystemTrayIcon::MessageIcon kind = infoFlags == NIIF_INFO      ? QSystemTrayIcon::Information
                                              : infoFlags == NIIF_WARNING ? QSystemTrayIcon::Warning
                                              : infoFlags == NIIF_ERROR   ? QSystemTrayIcon::Critical
                                                                          : QSystemTrayIcon::NoIcon;
    _icon->showMessage(QString::fromStdWString(title), QString::fromStdWString(text), kind,
                       static_cast<int>(milliseconds));
    return true;
}

void TrayIcon::remove() {
    // Destroying the Qt object takes the icon off the tray and lets add succeed again.
    _icon.reset();
}

std::wstring TrayIcon::getTip() const {
    return _icon ? _icon->toolTip().toStdWString() : std::wstring();
}

bool TrayIcon::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace platform::ui
