/*
 * Carries requests between processes of one user over a Unix-domain socket named after a window
 * class. The constructor binds the socket and starts a thread running serve(), which takes
 * connections one at a time and lets answer() turn each request into a post or a send to the
 * window. Callers go through request(), which connects, writes one request and reads one reply.
 * Both ends check the peer's user before exchanging bytes. The destructor has to serve the owner
 * thread's sent messages while the worker ends.
 */
#include "platform/ui/WindowChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "basekit/Buffer.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Window.h"

namespace platform::ui {
namespace {
// A request: kind (32 bits), message (32 bits), wParam and lParam (64 bits each), little-endian. The
// answer of a sent message is its result as 64 bits.
constexpr uint32_t kShow = 1;
constexpr uint32_t kSend = 2;
// 4 + 4 + 8 + 8 bytes; request() and answer() must keep the same field order and size.
constexpr int32_t kRequestSize = 24;
// Limits each wait for the socket, not a whole transfer: every piece that arrives starts a new
// five seconds.
constexpr int kTimeoutMs = 5000;
constexpr int32_t kLittleEndian = 2;

std::string runtimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        return runtime;
    }
    const std::string folder = "/tmp/dvr-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    return folder;
}

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// Asks the kernel who is at the other end, so the peer cannot claim another identity; a failed
// query counts as a different user.
bool sameUser(int connection) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// A stream may move fewer bytes than asked, so this loops: a 24-byte request arriving as 10 and 14
// takes two rounds. Timeout, error and a closed peer all give false. MSG_NOSIGNAL turns a write to
// a closed peer into an error instead of a SIGPIPE that would end the process.
bool transfer(int socket, uint8_t* bytes, size_t size, bool sending) {
    size_t done = 0;
    while (done < size) {
        pollfd wait{socket, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
        if (poll(&wait, 1, kTimeoutMs) <= 0) {
            return false;
        }
        const ssize_t moved = sending ? send(socket, bytes + done, size - done, MSG_NOSIGNAL)
                                      : recv(socket, bytes + done, size - done, 0);
        if (moved <= 0) {
            return false;
        }
        done += static_cast<size_t>(moved);
    }
    return true;
}

// The caller owns the returned descriptor and must close it; -1 means no usable connection.
int connectTo(const std::string& path) {
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) {
        return -1;
    }
    const sockaddr_un address = addressOf(path);
    if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || !sameUser(client)) {
        close(client);
        return -1;
    }
    return client;
}

// An empty result covers no listener, a timeout and a connection closed without a reply. After a
// timeout the window may still handle the message.
std::optional<int64_t> request(const std::wstring& className, uint32_t kind, uint32_t message, WPARAM wParam,
                               LPARAM lParam) {
    const int client = connectTo(WindowChannel::pathOf(className));
    if (client < 0) {
        return std::nullopt;
    }
    uint8_t bytes[kRequestSize];
    Buffer out(bytes, kRequestSize, kLittleEndian);
    out.putInt32(static_cast<int32_t>(kind));
    out.putInt32(static_cast<int32_t>(message));
    out.putInt64(static_cast<int64_t>(wParam));
    out.putInt64(static_cast<int64_t>(lParam));
    uint8_t reply[8] = {};
    const bool answered = transfer(client, bytes, kRequestSize, true) && transfer(client, reply, 8, false);
    close(client);
    if (!answered) {
        return std::nullopt;
    }
    Buffer in(reply, 8, kLittleEndian);
    return in.getInt64();
}
} // namespace

std::string WindowChannel::pathOf(const std::wstring& className) {
    return runtimeFolder() + "/" + platform::sys::wideToUtf8(className) + ".sock";
}

WindowChannel::WindowChannel(const std::wstring& className, HWND window) : _path(pathOf(className)), _window(window) {
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return;
    }
    const sockaddr_un address = addressOf(_path);
    // The mask makes bind create the socket file without access for others from the start. It
    // applies to the whole process, so it is restored once both bind attempts are over.
    const mode_t mask = umask(0077);
    bool bound = bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (!bound && errno == EADDRINUSE) {
        // Another instance answers, or its socket was left behind.
        const int other = connectTo(_path);
        // bind fails on an existing socket file even if nobody listens, so a connection attempt
        // decides. With a live instance bound stays false and the channel remains closed.
        if (other < 0) {
            unlink(_path.c_str());
            bound = bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        } else {
            close(other);
        }
    }
    umask(mask);
    if (!bound || listen(listener, 8) != 0 || pipe2(_wake, O_CLOEXEC) != 0) {
        close(listener);
        return;
    }
    chmod(_path.c_str(), 0600);
    // Set only after every step succeeded, and before the thread starts, because serve() reads it.
    // While it is -1 the destructor returns early and leaves another instance's socket file alone.
    _listener = listener;
    _thread = std::thread([this] {
        serve();
        _ended = true;
    });
}

WindowChannel::~WindowChannel() {
    if (_listener < 0) {
        return;
    }
    // The byte is never read; it only makes the pipe readable, which ends serve().
    const char stop = 1;
    (void)!write(_wake[1], &stop, 1);
    // A message the thread is sending to the window's thread is served while the thread ends.
    while (!_ended.load()) {
        // Merely blocking here could deadlock: the worker may be inside sendMessage, waiting for
        // this very thread to run the window's procedure.
        serveSentMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The descriptors are closed only after the join, since serve() polls them until it returns.
    _thread.join();
    close(_listener);
    close(_wake[0]);
    close(_wake[1]);
    unlink(_path.c_str());
}

void WindowChannel::serve() {
    for (;;) {
        pollfd waits[2] = {{_listener, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before accepting, so a stop request wins over connections still waiting.
        if (waits[1].revents) {
            return;
        }
        const int connection = accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            if (sameUser(connection)) {
                answer(connection);
            }
            close(connection);
        }
    }
}

void WindowChannel::answer(int connection) {
    uint8_t bytes[kRequestSize];
    if (!transfer(connection, bytes, kRequestSize, false)) {
        return;
    }
    Buffer in(bytes, kRequestSize, kLittleEndian);
    const uint32_t kind = static_cast<uint32_t>(in.getInt32());
    const uint32_t message = static_cast<uint32_t>(in.getInt32());
    const auto wParam = static_cast<WPARAM>(in.getInt64());
    const auto lParam = static_cast<LPARAM>(in.getInt64());
    int64_t result = 0;
    if (kind == kShow) {
        // A show is only posted, so the reply comes without waiting for the window; a send replies
        // once the procedure has returned.
        result = postMessage(_window, WM_CHANNEL_SHOW, 0, 0) ? 1 : 0;
    } else if (kind == kSend) {
        result = static_cast<int64_t>(sendMessage(_window, message, wParam, lParam));
    } else {
        // An unknown kind gets no reply; the caller sees the connection close and reports an empty
        // result.
        return;
    }
    uint8_t reply[8];
    Buffer out(reply, 8, kLittleEndian);
    out.putInt64(result);
    transfer(connection, reply, 8, true);
}

// Connects and closes without a request; the listener's answer() then reads end of stream and
// returns without touching the window.
bool WindowChannel::exists(const std::wstring& className) {
    const int client = connectTo(pathOf(className));
    if (client < 0) {
        return false;
    }
    close(client);
    return true;
}

bool WindowChannel::requestShow(const std::wstring& className) {
    return request(className, kShow, 0, 0, 0).has_value();
}

std::optional<LRESULT> WindowChannel::send(const std::wstring& className, uint32_t message, WPARAM wParam,
                                           LPARAM lParam) {
    const std::optional<int64_t> result = request(className, kSend, message, wParam, lParam);
    if (!result) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(*result);
}

} // namespace platform::ui
