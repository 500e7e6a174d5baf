#pragma once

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

private:
    int _fd;
    uint16_t _port = 0;
};
