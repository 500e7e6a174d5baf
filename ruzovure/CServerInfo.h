/*
 * Pairs an address with a port and has no setters; the virtual destructor lets derived entries be
 * deleted through a base pointer.
 */
#pragma once

#include <cstdint>
#include <string>

// One entry of a session's server list.
class CServerInfo {
public:
    CServerInfo() = default;
    CServerInfo(std::u16string address, int32_t port) : _address(std::move(address)), _port(port) {}
    virtual ~CServerInfo() = default;

    const std::u16string& GetAddress() const { return _address; }
    int32_t GetPort() const { return _port; }

private:
    std::u16string _address;
    int32_t _port = 0;
};
