/*
 * Sends UDP datagrams to loopback ports from a socket bound to a chosen address, so that a
 * receiver sees that address as the sender.
 */
#include "support/recorder/EventSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

EventSender::EventSender(const std::string& fromAddress) {
    _socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The port stays 0, so the system chooses one. The socket is closed here on failure because
    // the destructor does not run when a constructor throws.
    if (_socket < 0 || ::inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr) != 1 ||
        ::bind(_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        if (_socket >= 0) {
            ::close(_socket);
        }
        throw std::runtime_error("cannot send from " + fromAddress);
    }
}

EventSender::~EventSender() {
    ::close(_socket);
}

std::string EventSender::datagram(const std::vector<std::string>& fields) {
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Empty fields keep their place: "a", "" and "b" give "a,,b".
        text += (i ? "," : "") + fields[i];
    }
    return text;
}

bool EventSender::send(uint16_t port, const std::string& bytes) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An empty datagram counts as sent too, as sendto then returns 0.
    return ::sendto(_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                    sizeof target) == static_cast<ssize_t>(bytes.size());
}
