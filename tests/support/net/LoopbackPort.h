#pragma once

#include <cstddef>
#include <cstdint>

// A TCP port of 127.0.0.1 held by the test: bound, so connections are refused, until it is opened for
// them (listening; nothing accepts, the system completes the connects).
class LoopbackPort {
public:
    LoopbackPort();
    ~LoopbackPort();
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    void open();
    uint16_t port() const { return _port; }
    // How many connections the opened port has taken so far: those waiting are taken and closed.
    size_t connections();

private:
    int _fd;
    uint16_t _port = 0;
    size_t _connections = 0;
};
