/*
 * Serves scripted answers over a loopback socket, one connection at a time on a thread of its own.
 * For each connection it reads a request, records it, takes the next script from the queue and
 * plays its steps, then closes the connection. The mutex guards the scripts, the requests and the
 * record length, which the test and the server thread share. A pipe watched beside the sockets
 * lets the destructor end the thread while it waits in a poll.
 */
#include "support/http/ScriptedHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

// The length is that of the body in bytes, so an empty body is announced as 0.
HttpScript HttpScript::reply(const std::string& body, int status, const std::string& reason) {
    HttpScript script;
    script.send("HTTP/1.0 " + std::to_string(status) + " " + reason +
                "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                body);
    return script;
}

HttpScript HttpScript::raw(const std::string& bytes) {
    HttpScript script;
    script.send(bytes);
    return script;
}

// Returns the script itself, so steps can be chained and are played in the order added.
HttpScript& HttpScript::send(const std::string& bytes) {
    _steps.push_back({Step::Kind::Send, bytes, {}});
    return *this;
}

HttpScript& HttpScript::pause(std::chrono::milliseconds duration) {
    _steps.push_back({Step::Kind::Pause, {}, duration});
    return *this;
}

// Keeps the connection open until the client leaves or the server ends; steps added after it are
// not played.
HttpScript& HttpScript::hold() {
    _steps.push_back({Step::Kind::Hold, {}, {}});
    return *this;
}

ScriptedHttpServer::ScriptedHttpServer() {
    _listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one, and getsockname reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (_listener < 0 || bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(_listener, 16) != 0 ||
        getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("scripted HTTP server cannot listen");
    _port = ntohs(address.sin_port);
    // Started last, since the thread uses the listener and the pipe at once.
    _thread = std::thread([this] { serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    // The byte is never read, so the pipe stays readable and ends an inner wait as well as the
    // loop in serve(). The descriptors are closed only after the join, when the thread no longer
    // uses them.
    [[maybe_unused]] ssize_t written = write(_wake[1], "x", 1);
    _thread.join();
    close(_listener);
    close(_wake[0]);
    close(_wake[1]);
}

std::string ScriptedHttpServer::address() const {
    return "127.0.0.1:" + std::to_string(_port);
}

// One script serves one connection, in the order played; a connection that finds none is closed
// without an answer.
void ScriptedHttpServer::play(HttpScript script) {
    std::lock_guard<std::mutex> guard(_mutex);
    _scripts.push_back(std::move(script));
}

// With a length other than 0, a request ends after that many bytes instead of by HTTP rules. It is
// read at the start of a connection, so one already being read keeps the former value.
void ScriptedHttpServer::expectRecords(std::size_t length) {
    std::lock_guard<std::mutex> guard(_mutex);
    _recordLength = length;
}

std::vector<std::string> ScriptedHttpServer::requests() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _requests;
}

// The count covers all requests since the server began, not just new ones; false means the time
// ran out first.
bool ScriptedHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _requests.size() >= count; });
}

void ScriptedHttpServer::serve() {
    for (;;) {
        pollfd entries[2] = {{_listener, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        if (poll(entries, 2, -1) < 0 && errno != EINTR)
            return;
        // Checked before the listener, so shutdown wins over a client that is waiting.
        if (entries[1].revents != 0)
            return;
        if (entries[0].revents == 0)
            continue;
        const int client = accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        handle(client);
        close(client);
    }
}

// True only when the whole duration passed with the client still there; a negative duration has no
// end and can only return false.
bool ScriptedHttpServer::waitQuiet(int client, std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    for (;;) {
        // Recomputed on each turn, so incoming bytes do not lengthen the pause: data after 20 of
        // 50 ms leaves 30 to wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (duration.count() >= 0 && left.count() <= 0)
            return true;
        pollfd entries[2] = {{client, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        const int ready = poll(entries, 2, duration.count() < 0 ? -1 : static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return false;
        if (entries[1].revents != 0)
            return false;
        if (entries[0].revents != 0) {
            char buffer[1024];
            if (recv(client, buffer, sizeof buffer, MSG_DONTWAIT) == 0 ||
                (entries[0].revents & (POLLHUP | POLLERR)))
                return false; // the client is gone; bytes it sends after its request are dropped
        }
    }
}

// Returns what has come so far when the client closes, the wait runs out or the server ends, so a
// request may be partial or empty.
std::string ScriptedHttpServer::readRequest(int client) {
    std::string request;
    char buffer[4096];
    std::size_t recordLength = 0;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        recordLength = _recordLength;
    }
    for (;;) {
        const std::size_t end = request.find("\r\n\r\n");
        if (recordLength != 0) {
            if (request.size() >= recordLength)
                return request;
        } else if (end != std::string::npos) {
            std::size_t length = 0;
            // The leading line break makes the name match only at the start of a header line. In
            // "POST / HTTP/1.0", "Content-Length: 5" and the body "hello", the header ends at 34,
            // so the request is complete at 34 + 4 + 5 = 43 bytes. Without the header the length
            // is 0.
            const std::string name = "\r\ncontent-length:";
            for (std::size_t at = request.find("\r\n"); at != std::string::npos && at < end;
                 at = request.find("\r\n", at + 2))
                if (strncasecmp(request.c_str() + at, name.c_str(), name.size()) == 0)
                    length = std::strtoul(request.c_str() + at + name.size(), nullptr, 10);
            if (request.size() >= end + 4 + length)
                return request;
        }
        pollfd entries[2] = {{client, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        // The 20 seconds apply to each wait for more bytes, not to the whole request.
        if (poll(entries, 2, 20000) <= 0 || entries[1].revents != 0)
            return request;
        // Never asks for more than the record lacks: with 7 of 10 bytes read, at most 3 are taken.
        const std::size_t room = recordLength != 0 ? recordLength - request.size() : sizeof buffer;
        const ssize_t count = recv(client, buffer, std::min(room, sizeof buffer), 0);
        if (count <= 0)
            return request;
        request.append(buffer, static_cast<std::size_t>(count));
    }
}

void ScriptedHttpServer::handle(int client) {
    const std::string request = readRequest(client);
    HttpScript script;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // Recorded before any answer is sent, so a client that has its reply finds its request in
        // requests().
        _requests.push_back(request);
        if (!_scripts.empty()) {
            script = std::move(_scripts.front());
            _scripts.pop_front();
        }
        _changed.notify_all();
    }
    // Played without the lock, so a long pause does not block the test's calls.
    for (const HttpScript::Step& step : script.steps()) {
        switch (step.kind) {
        case HttpScript::Step::Kind::Send:
            // MSG_NOSIGNAL turns a send to a client that has left into an error, where SIGPIPE
            // would end the test process.
            if (::send(client, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0)
                return;
            break;
        case HttpScript::Step::Kind::Pause:
            if (!waitQuiet(client, step.pause))
                return;
            break;
        case HttpScript::Step::Kind::Hold:
            waitQuiet(client, std::chrono::milliseconds(-1));
            return;
        }
    }
}
