/*
 * Runs a loopback TCP server for tests: the constructor binds the port, listen() starts a thread
 * that accepts clients, and each accepted socket becomes a RecorderConnection kept until the
 * simulator goes. _mutex guards the connection list and the configuration, while the packet
 * handler sits in a shared slot with a lock of its own. Tests fetch connections by order of
 * acceptance and may swap configuration or handler while clients are connected.
 */
#include "support/recorder/RecorderSimulator.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

RecorderSimulator::RecorderSimulator(const RecorderConfig& config, uint16_t port, uint32_t loopbackAddress,
                                     Start start)
    : _config(config) {
    if ((loopbackAddress >> 24) != 127) {
        throw std::invalid_argument("recorder simulator listens on loopback only");
    }
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(loopbackAddress);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // With port 0 the system picks one at bind, and getsockname writes it back into address for
    // _port.
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("recorder simulator cannot bind");
    }
    _port = ntohs(address.sin_port);
    if (start == Start::Listening) {
        listen();
    }
}

// Shutdown makes the blocked accept fail, so the acceptor ends; the descriptor is closed only
// after the join, when that thread no longer uses it.
RecorderSimulator::~RecorderSimulator() {
    ::shutdown(_listener, SHUT_RDWR);
    if (_acceptor.joinable()) {
        _acceptor.join();
    }
    ::close(_listener);
    std::vector<std::unique_ptr<RecorderConnection>> connections;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // Moved out so they are destroyed without _mutex held, which a handler still running may
        // need for connectionCount().
        connections.swap(_connections);
    }
    connections.clear();
}

void RecorderSimulator::listen() {
    if (_acceptor.joinable()) {
        return;
    }
    if (::listen(_listener, 128) != 0) {
        throw std::runtime_error("recorder simulator cannot listen");
    }
    _acceptor = std::thread([this] { acceptLoop(); });
}

void RecorderSimulator::setConfig(const RecorderConfig& config) {
    std::lock_guard<std::mutex> guard(_mutex);
    _config = config;
}

void RecorderSimulator::setPacketHandler(RecorderConnection::PacketHandler handler) {
    // Must not be called from inside a handler, whose own shared lock this would wait for.
    std::unique_lock<std::shared_mutex> guard(_handler->mutex);
    _handler->handler = std::move(handler);
}

void RecorderSimulator::acceptLoop() {
    for (;;) {
        const int socket = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) {
                continue; // a connection given up before it was taken, or a signal
            }
            return; // shut down
        }
        std::lock_guard<std::mutex> guard(_mutex);
        _connections.push_back(std::make_unique<RecorderConnection>(
            socket, _config, [slot = _handler](RecorderConnection& connection, Packet& packet) {
                // Shared, so handlers of several connections may run at the same time.
                std::shared_lock<std::shared_mutex> guard(slot->mutex);
                if (slot->handler) {
                    slot->handler(connection, packet);
                }
            }));
        _accepted.notify_all();
    }
}

RecorderConnection* RecorderSimulator::connection(size_t index, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(_mutex);
    if (!_accepted.wait_for(guard, timeout, [&] { return _connections.size() > index; })) {
        return nullptr;
    }
    // Stays valid until the simulator is destroyed: closed connections are not removed, and
    // growing the vector moves only the owning pointers.
    return _connections[index].get();
}

size_t RecorderSimulator::connectionCount() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _connections.size();
}
