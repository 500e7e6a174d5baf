/*
 * Shows a recorder's setup screen in a layered window over its owner and sends the operator's keys
 * and mouse actions back through the setup client. setScreenSize() prepares a picture,
 * drawScreenPiece() paints JPEG pieces into it, and paint() copies it to the window; _pictureMutex
 * guards the picture between them. Input is passed on only once showScreen() has enabled it.
 */
#include "zirovezo/RemoteSetupDialog.h"

#include <QPainter>
#include <mutex>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowPos.h"
#include "protocol/setup/SetupClient.h"
#include "uikit/WindowAlphaBlender.h"

using namespace platform::ui;

namespace {

constexpr uint8_t kPressed = 0;
constexpr uint8_t kReleased = 1;
constexpr uint8_t kButtonDown = 2;
constexpr uint8_t kButtonUp = 3;
constexpr uint8_t kLeftButton = 1;
constexpr uint8_t kRightButton = 3;

void addTemplate() {
    DialogTemplate dialog;
    dialog.rect = platform::gfx::CRect(0, 0, 0, 0);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    DialogTemplates::add(RemoteSetupDialog::kTemplateId, dialog);
}

// The recorder's key code of a key, and whether its press is sent as a press and a release at once.
struct KeyCode {
    uint32_t virtualKey;
    uint16_t code;
    bool pressAndRelease;
};

constexpr KeyCode kKeys[] = {
    {VK_BACK, NetworkInput::KEY_BACKSPACE, false}, {VK_RETURN, NetworkInput::KEY_ENTER, true},
    {VK_END, NetworkInput::KEY_END, true},         {VK_HOME, NetworkInput::KEY_HOME, true},
    {VK_LEFT, NetworkInput::KEY_LEFT, false},      {VK_UP, NetworkInput::KEY_UP, false},
    {VK_RIGHT, NetworkInput::KEY_RIGHT, false},    {VK_DOWN, NetworkInput::KEY_DOWN, false},
    {VK_DELETE, NetworkInput::KEY_DELETE, false},
};

} // namespace

RemoteSetupDialog::RemoteSetupDialog() : CDialog(kTemplateId) {}

RemoteSetupDialog::~RemoteSetupDialog() {
    destroyWindow();
}

bool RemoteSetupDialog::createOver(CWnd& owner, SetupClient* client) {
    // Client and owner are set before create() because onInitDialog() already uses the owner. Both
    // are kept as plain pointers, so they must outlive their use here.
    _client = client;
    _owner = &owner;
    addTemplate();
    return create(kTemplateId, &owner);
}

bool RemoteSetupDialog::onInitDialog() {
    CDialog::onInitDialog();
    LayerAttributes attributes;
    attributes.flags = LayerAttributes::kUseColorKey | LayerAttributes::kKeepOwnAlpha;
    attributes.alpha = kAlpha;
    attributes.colorKey = WindowAlphaBlender::kDefaultColorKey;
    WindowAlphaBlender::getInstance()->addWindow(getSafeHwnd(), &attributes);
    const platform::gfx::CRect own = getWindowRect();
    // Takes the size last given to setScreenSize() and places the window behind its owner in the
    // stacking order, or on top without one, without activating it.
    setWindowPos(*this, _owner ? _owner->getSafeHwnd() : HWND_TOP, own.left, own.top, _width, _height,
                 SWP_NOMOVE | SWP_NOACTIVATE);
    return true;
}

bool RemoteSetupDialog::setScreenSize(uint32_t width, uint32_t height) {
    if (width > kMaxScreenSide || height > kMaxScreenSide) return false;
    std::lock_guard<Mutex> guard(_pictureMutex);
    // The picture is replaced only when a side is too small. From 800 by 600, a request for 640 by
    // 480 keeps it, while 1024 by 480 makes a new one of exactly that size.
    if (_picture.isNull() || _picture.width() < int32_t(width) || _picture.height() < int32_t(height)) {
        QImage picture(int32_t(width), int32_t(height), QImage::Format_ARGB32);
        // A null image is an error only when both sides are non-zero; a size of 0 is accepted and
        // leaves no picture. On failure the old picture and size remain.
        if (picture.isNull() && width != 0 && height != 0) return false;
        _picture = std::move(picture);
    }
    _width = int32_t(width);
    _height = int32_t(height);
    _picture.fill(QColor::fromRgba(kOpaqueBackground));
    return true;
}

bool RemoteSetupDialog::drawScreenPiece(int32_t x, int32_t y, const uint8_t* data, size_t length) {
    QImage piece;
    {
        std::lock_guard<Mutex> guard(_pictureMutex);
        // Pieces are refused until a size has been set, and again after the window was destroyed.
        if (_picture.isNull()) return false;
        if (!piece.loadFromData(data, int(length), "JPEG")) return false;
        QPainter painter(&_picture);
        painter.drawImage(x, y, piece);
    }
    // Called after the lock is released, because paint() takes the same mutex.
    invalidate(false);
    return true;
}

QImage RemoteSetupDialog::screenPicture() {
    std::lock_guard<Mutex> guard(_pictureMutex);
    // A deep copy, so the caller can read it without the lock while further pieces are drawn.
    return _picture.copy();
}

void RemoteSetupDialog::showScreen() {
    WindowAlphaBlender::getInstance()->reapply(getSafeHwnd());
    showWindow(SW_SHOW);
    _inputEnabled = true;
}

void RemoteSetupDialog::hideScreen() {
    showWindow(SW_HIDE);
}

void RemoteSetupDialog::onCancel() {
    // Cancelling does not close the dialog here; what follows is left to the _end callback.
    if (_end) _end();
}

uint32_t RemoteSetupDialog::backgroundColor() const {
    // With full alpha the background is solid. Otherwise it is filled with the key colour, which
    // the layered window shows as see-through.
    return WindowAlphaBlender::getInstance()->getAlpha() == 255 ? kOpaqueBackground : kKeyColor;
}

void RemoteSetupDialog::paint() {
    auto dc = beginPaint(*this);
    if (!dc) return;
    const platform::gfx::CRect client = getClientRect();
    // The whole client area is composed here and reaches the window in a single draw, so no
    // half-painted state is seen.
    QImage buffer(client.width(), client.height(), QImage::Format_ARGB32);
    buffer.fill(QColor::fromRgba(backgroundColor()));
    {
        std::lock_guard<Mutex> guard(_pictureMutex);
        if (!_picture.isNull()) {
            // The key colour of the picture stays see-through: only the other pixels cover the background.
            QImage part = _picture.copy(0, 0, client.width(), client.height());
            const QImage mask = part.createMaskFromColor(kKeyColor, Qt::MaskOutColor);
            part.setAlphaChannel(mask);
            QPainter painter(&buffer);
            painter.drawImage(0, 0, part);
        }
    }
    dc->painter().drawImage(0, 0, buffer);
}

void RemoteSetupDialog::send(const NetworkInput& input) {
    // Without a client the input is dropped.
    if (_client) _client->sendNetworkInput(input);
}

// Returns true for a listed key even when nothing was sent. Enter sends press and release on the
// way down and nothing on the way up; Left sends one on each. Unlisted keys return false and go on
// to the base class.
bool RemoteSetupDialog::onKey(uint32_t key, bool down) {
    for (const KeyCode& entry : kKeys) {
        if (entry.virtualKey != key) continue;
        if (down) {
            send(NetworkInput::keyboard(kPressed, entry.code, 0));
            if (entry.pressAndRelease) send(NetworkInput::keyboard(kReleased, entry.code, 0));
        } else if (!entry.pressAndRelease) {
            send(NetworkInput::keyboard(kReleased, entry.code, 0));
        }
        return true;
    }
    return false;
}

void RemoteSetupDialog::onMouse(uint8_t action, uint8_t button, LPARAM position, bool pressedAfter) {
    // The action is remembered because WM_MOUSELEAVE brings no position: the release sent then
    // reuses the last button and coordinates.
    _lastMouse = NetworkInput::mouse(action, button, static_cast<uint16_t>(pointX(position)),
                                     static_cast<uint16_t>(pointY(position)));
    _pressed = pressedAfter;
    // A release outside the window reaches the recorder as the leave's release.
    if (_pressed) trackMouseLeave();
    send(_lastMouse);
}

void RemoteSetupDialog::placeAfterParent() {
    const platform::gfx::CRect own = getWindowRect();
    // Position and size stay as they are, and the show flag is given only to a window already
    // visible, so restacking does not reveal a hidden one.
    setWindowPos(*this, _owner ? _owner->getSafeHwnd() : HWND_TOP, own.left, own.top, own.width(), own.height(),
                 SWP_NOACTIVATE | (isWindowVisible() ? SWP_SHOWWINDOW : 0));
}

LRESULT RemoteSetupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Reports the background as erased; paint() covers the whole client area itself, so erasing
    // would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(); return 0;
    case WM_DESTROY:
        {
            std::lock_guard<Mutex> guard(_pictureMutex);
            _picture = QImage();
        }
        // The blender knows the window by its handle, so the entry is removed while that handle
        // still exists.
        WindowAlphaBlender::getInstance()->removeWindow(getSafeHwnd());
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (_inputEnabled && onKey(uint32_t(wParam), message == WM_KEYDOWN)) return 0;
        break;
    case WM_CHAR:
        if (!_inputEnabled) return 0;
        // A character travels as the third argument with key code 0: A is sent as 65. Values of
        // 255 and above are sent as 0.
        send(NetworkInput::keyboard(kPressed, 0, wParam < 255 ? uint16_t(wParam) : 0));
        break;
    case WM_LBUTTONDOWN:
        if (_inputEnabled) onMouse(kButtonDown, kLeftButton, lParam, true);
        break;
    case WM_LBUTTONUP:
        if (_inputEnabled) onMouse(kButtonUp, kLeftButton, lParam, false);
        break;
    case WM_LBUTTONDBLCLK:
        if (_inputEnabled) onMouse(kButtonDown, kLeftButton, lParam, false);
        break;
    case WM_RBUTTONDOWN:
        if (_inputEnabled) onMouse(kButtonDown, kRightButton, lParam, true);
        break;
    case WM_RBUTTONUP:
        if (_inputEnabled) onMouse(kButtonUp, kRightButton, lParam, false);
        break;
    case WM_MOUSELEAVE:
        if (_inputEnabled && _pressed) {
            // Clearing the flag first makes sure that one press gets no second release from a
            // later leave.
            _pressed = false;
            _lastMouse.action = kButtonUp;
            send(_lastMouse);
        }
        break;
    case WM_SETFOCUS: {
        // The base class handles the focus first; the window is then put back behind its owner as
        // long as the screen has not been shown.
        const LRESULT result = CDialog::windowProc(message, wParam, lParam);
        if (!_inputEnabled) placeAfterParent();
        return result;
    }
    default: break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}
