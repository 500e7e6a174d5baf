/*
 * Turns the readiness of a socket into one window message at a time. The notifier is enabled only
 * while the notice is armed and not held, and apply() enforces that after each change to either.
 * activated() disarms the notice before it posts, so the next message waits for rearm().
 */
#include "platform/ui/SocketNotice.h"

#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>

#include "platform/ui/Window.h"

namespace platform::ui {

SocketNotice::SocketNotice(int descriptor, HWND window, uint32_t message, uint32_t events)
    : _descriptor(descriptor), _window(window), _message(message), _events(events),
      _notifier(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read)) {
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, [this] { activated(); });
    apply();
}

SocketNotice::~SocketNotice() = default;

void SocketNotice::rearm() {
    _armed = true;
    apply();
}

void SocketNotice::hold() {
    ++_holds;
    apply();
}

void SocketNotice::release() {
    if (_holds > 0) {
        --_holds;
    }
    apply();
}

void SocketNotice::apply() { _notifier->setEnabled(_armed && _holds == 0); }

void SocketNotice::activated() {
    // Unread data would otherwise fire the notifier again on each pass of the event loop.
    _armed = false;
    apply();
    // A readable socket with nothing to read has been closed by its peer.
    char byte = 0;
    // Peeking leaves the byte for the handler, and MSG_DONTWAIT keeps the thread from blocking.
    ssize_t peeked = ::recv(_descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    uint32_t event = FD_READ;
    uint32_t error = 0;
    if (peeked == 0) {
        event = FD_CLOSE;
    } else if (peeked < 0 && errno != EAGAIN && errno != ENOTSOCK) {
        event = FD_CLOSE;
        error = static_cast<uint32_t>(errno);
    }
    if ((_events & event) != 0) {
        postMessage(_window, _message, static_cast<WPARAM>(_descriptor), makeSelectReply(event, error));
    }
}

} // namespace platform::ui
