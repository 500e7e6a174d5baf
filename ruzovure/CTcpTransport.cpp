/*
 * Carries a protocol's bytes over one TCP connection at a time. Connect opens the socket and
 * starts a receive thread that hands incoming bytes to the protocol, whose send events come back
 * to Send. Each ending goes through Close, which detaches the socket and receiver from the object
 * under _mutex and does the slow work after releasing it. Receive threads that cannot be joined on
 * the spot wait in _retired until a later Connect or the destructor joins them.
 */
#include "CTcpTransport.h"

#include "AnsiText.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// Winsock numbers of the errors a connection meets.
int32_t SocketErrorCode(int error) {
    switch (error) {
    case 0:
        return 0;
    case EWOULDBLOCK:
        return 10035;
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EINVAL:
        return 10022;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
        return 10054;
    case ENOBUFS:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case EHOSTUNREACH:
        return 10065;
    default:
        // Other errors keep their own number on top of 10000, so EACCES, 13 on Linux, becomes
        // 10013.
        return 10000 + error;
    }
}

// 30500 ms becomes 30 s and 500000 µs. A result of zero would switch the socket time-out off.
timeval ToTimeval(uint32_t milliseconds) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    value.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    return value;
}

} // namespace

// Owns the descriptor and is shared by the object and the threads using it. The number is closed,
// and free for reuse by the system, only after the last of them lets go.
struct CTcpTransport::Socket {
    explicit Socket(int fd) : descriptor(fd) {}
    ~Socket() { ::close(descriptor); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    const int descriptor;
};

// A receive thread and its end mark. The thread must be joined or detached before this is
// destroyed, or std::thread terminates the process.
struct CTcpTransport::Receiver {
    std::thread thread;
    std::atomic<bool> finished{false};
};

// The protocol must outlive this object, because the destructor still resets it through Close.
CTcpTransport::CTcpTransport(IClientProtocol& protocol) : _protocol(protocol) {
    _protocol.AddListener(&CTcpTransport::OnProtocolEvent, this);
}

CTcpTransport::~CTcpTransport() {
    Disconnect(true, DISCONNECT_SILENT);
    std::vector<std::unique_ptr<Receiver>> retired;
    {
        // The list is taken out under the lock but joined without it, since an ending receive
        // thread may need _mutex in Close.
        std::lock_guard lock(_mutex);
        retired.swap(_retired);
    }
    for (auto& receiver : retired) {
        if (receiver->thread.get_id() == std::this_thread::get_id())
            receiver->thread.detach(); // destroyed from its own handler: it ends on return
        else
            receiver->thread.join();
    }
}

void CTcpTransport::SetStateCallback(ConnectionStateCallback callback, void* context) {
    std::lock_guard lock(_mutex);
    _callback = callback;
    _context = context;
}

bool CTcpTransport::IsConnected() const {
    std::lock_guard lock(_mutex);
    return _connected;
}

std::u16string CTcpTransport::GetAddress() const {
    std::lock_guard lock(_mutex);
    return _address;
}

int32_t CTcpTransport::GetPort() const {
    std::lock_guard lock(_mutex);
    return _port;
}

void CTcpTransport::OnProtocolEvent(IClientProtocol*, int32_t event, void* data, void* context) {
    auto* transport = static_cast<CTcpTransport*>(context);
    if (event == PROTOCOL_EVENT_SEND) {
        const auto* send = static_cast<const ProtocolSendData*>(data);
        transport->Send(send->bytes, send->count);
    } else if (event == PROTOCOL_EVENT_CLOSE) {
        transport->Disconnect(true, DISCONNECT_NO_ANSWER);
    }
}

// Joins retired threads that have marked themselves finished, so the join hardly waits. The
// calling thread is skipped, as Connect may run on a receive thread, which cannot join itself; the
// others stay for a later call.
void CTcpTransport::JoinFinishedReceivers() {
    std::vector<std::unique_ptr<Receiver>> finished;
    {
        std::lock_guard lock(_mutex);
        for (auto it = _retired.begin(); it != _retired.end();) {
            if ((*it)->finished && (*it)->thread.get_id() != std::this_thread::get_id()) {
                finished.push_back(std::move(*it));
                it = _retired.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& receiver : finished)
        receiver->thread.join();
}

// Returns 0 on success and also when already connected, in which case nothing changes and no
// callback is made. The lock is not held while waiting for the peer, so Disconnect can interrupt
// the attempt.
int32_t CTcpTransport::Connect(const std::u16string& address, int32_t port) {
    JoinFinishedReceivers();
    std::shared_ptr<Socket> socket;
    {
        std::lock_guard lock(_mutex);
        if (_connected)
            return 0;
        _address = address;
        _port = port;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0)
            return kSocketFailed;
        socket = std::make_shared<Socket>(fd);
        // Closing resets the connection instead of an orderly close.
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        // Published before the wait so that a Close from another thread can take it away; the
        // comparison after the wait then detects that.
        _socket = socket;
    }

    int32_t error = ConnectWithTimeout(socket->descriptor, address, port);

    bool report = false;
    {
        std::lock_guard lock(_mutex);
        if (error == 0 && _socket != socket)
            error = kNoErrorCode; // given up meanwhile
        if (error == 0) {
            // Set before the thread starts, because its loop tests it first. The lock is held
            // across the start, so a thread whose first receive fails waits in Close until
            // _receiver and _connected are set.
            _running = true;
            auto receiver = std::make_unique<Receiver>();
            try {
                receiver->thread = std::thread(&CTcpTransport::ReceiveThread, this, socket, receiver.get());
                _receiver = std::move(receiver);
                _connected = true;
                report = true;
            } catch (...) {
                _running = false;
                error = kThreadFailed;
            }
        }
    }
    if (error != 0) {
        // Cleans up only if this attempt's socket is still the current one. _connected was not set
        // for it, so no disconnect is reported.
        Close(true, DISCONNECT_SILENT, socket.get());
        return error;
    }
    ConnectionStateCallback callback;
    void* context;
    {
        std::lock_guard lock(_mutex);
        callback = _callback;
        context = _context;
    }
    if (report && callback)
        callback(CONNECTION_CONNECTED, 0, context);
    return 0;
}

// Connects in non-blocking mode so that poll can limit the wait, then makes the socket blocking
// again. Returns 0 or an error number.
int32_t CTcpTransport::ConnectWithTimeout(int fd, const std::u16string& address, int32_t port) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return SocketErrorCode(errno);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
    // Dotted addresses only; names are not resolved.
    if (inet_pton(AF_INET, ToAnsi(address).c_str(), &peer.sin_addr) != 1)
        return SocketErrorCode(EINVAL);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS)
        return SocketErrorCode(errno);

    // The whole time-out in milliseconds; the wait is resumed after a signal.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_connectTimeout.load());
    // The remaining time is computed anew on each pass: with 10000 ms and a signal after 4000, the
    // next poll waits at most 6000. It is held at 0 or above, since a negative value makes poll
    // wait without limit.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd entry{fd, POLLOUT | POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left > 0 ? left : 0));
        if (ready > 0)
            break;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return SocketErrorCode(errno);
        return kTimedOut;
    }
    // A failed connect shows as ready with its error pending.
    int pending = 0;
    socklen_t length = sizeof pending;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
        return SocketErrorCode(errno);
    if (pending != 0)
        return SocketErrorCode(pending);

    // Blocking mode has to return before receiving starts: the receive loop takes EAGAIN for an
    // expired time-out and would end an idle connection at once.
    if (fcntl(fd, F_SETFL, flags) < 0)
        return SocketErrorCode(errno);
    const timeval limit = ToTimeval(_sendReceiveTimeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return 0;
}

// Runs until the connection ends, keeping its own share of the socket so the descriptor stays
// valid during recv.
void CTcpTransport::ReceiveThread(std::shared_ptr<Socket> socket, Receiver* receiver) {
    std::vector<uint8_t> buffer(kReceiveBufferSize);
    int32_t reason = DISCONNECT_SILENT;
    while (_running) {
        const ssize_t received = ::recv(socket->descriptor, buffer.data(), buffer.size(), 0);
        if (received > 0) {
            _protocol.OnReceive(buffer.data(), static_cast<uint32_t>(received));
            continue;
        }
        if (received < 0 && errno == EINTR)
            continue;
        // Zero also follows the shutdown in Close, but then _running is false or _socket has
        // changed, and this reason goes unreported.
        if (received == 0)
            reason = DISCONNECT_CLOSED_BY_SERVER;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            reason = DISCONNECT_NO_ANSWER; // the receive time-out
        else
            reason = DISCONNECT_SOCKET_ERROR;
        break;
    }
    // _running may already belong to a newer connection; passing the own socket keeps this thread
    // from closing that one.
    if (_running)
        Close(false, reason, socket.get());
    // Released before the mark is set, so a finished receiver no longer holds the descriptor.
    socket.reset();
    receiver->finished = true;
}

void CTcpTransport::Send(const uint8_t* bytes, uint32_t count) {
    std::shared_ptr<Socket> socket;
    {
        // Only the pointer is copied under the lock, so Close can run while a send blocks.
        std::lock_guard lock(_mutex);
        socket = _socket;
    }
    if (!socket) {
        Close(false, DISCONNECT_SOCKET_ERROR, nullptr);
        return;
    }
    uint32_t sent = 0;
    // A send may take only part: of 5000 bytes, 3000 may go first and the remaining 2000 on the
    // next pass. MSG_NOSIGNAL turns a broken connection into an error instead of SIGPIPE.
    while (sent < count) {
        // Bounded by the socket's send time-out.
        const ssize_t done = ::send(socket->descriptor, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            Close(false, DISCONNECT_SOCKET_ERROR, socket.get());
            return;
        }
        sent += static_cast<uint32_t>(done);
    }
}

// With no expected socket, this ends whichever connection or attempt is current.
void CTcpTransport::Disconnect(bool wait, int32_t reason) {
    Close(wait, reason, nullptr);
}

// Ends the connection, or does nothing when expected is given and is no longer current. The wait
// is skipped on the receive thread itself, which is retired instead.
void CTcpTransport::Close(bool wait, int32_t reason, const Socket* expected) {
    std::shared_ptr<Socket> socket;
    std::unique_ptr<Receiver> receiver;
    bool report = false;
    ConnectionStateCallback callback = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(_mutex);
        if (expected && _socket.get() != expected)
            return; // that connection has already ended
        _running = false;
        socket = std::move(_socket);
        // Wakes a receive blocked on it; the descriptor closes once the last user lets go.
        if (socket)
            ::shutdown(socket->descriptor, SHUT_RD);
        if (_receiver) {
            // Joined here only when this call ended the connection it serves: a receive thread
            // that ended the connection itself may still be in the owner's callback.
            const bool joinable = wait && socket && _receiver->thread.get_id() != std::this_thread::get_id();
            if (joinable)
                receiver = std::move(_receiver);
            else
                _retired.push_back(std::move(_receiver));
        }
        // Cleared under the lock, so of several closers only one reports the disconnect.
        if (_connected) {
            _connected = false;
            report = true;
        }
        callback = _callback;
        context = _context;
    }
    // The lock is released by now: the receive thread may be waiting for it in its own Close, and
    // joining while holding it would deadlock. The callback comes last, after the protocol is
    // reset.
    _protocol.Reset();
    socket.reset();
    if (receiver)
        receiver->thread.join();
    if (report && callback)
        callback(CONNECTION_DISCONNECTED, reason, context);
}
