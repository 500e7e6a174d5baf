#pragma once

#include <cstdint>
#include <string>

namespace zudozivu {

// One TCP connection to the provider's web server, closed when the object goes.
// Connecting gives up after 10 seconds, a send or a receive after 30.
class HttpConnection {
public:
    enum class Step { Done, SocketFailed, NotResolved, ConnectFailed, SendFailed, NoReply };

    HttpConnection() = default;
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Creates the socket, resolves the host (its first IPv4 address) and connects.
    Step open(const std::string& host, uint16_t port);
    // The header, then the body, as two sends.
    Step send(const std::string& header, const std::string& body);
    // Reads until the server closes or its Content-Length has arrived, at most 64 KiB.
    Step receive(std::string& reply);

    // The error number of the last failed step.
    unsigned lastError() const { return _error; }

private:
    bool sendAll(const std::string& bytes);

    int _fd = -1;
    unsigned _error = 0;
};

} // namespace zudozivu
