#pragma once

#include <cstdint>
#include <sys/socket.h>
#include <vector>

#include "basekit/socket/SocketApiWrapper.h"

class SocketAddress;

// Room for a few datagrams read from a socket in one call: each of at most `size` bytes, with its sender.
class DatagramBatch {
public:
    DatagramBatch(int32_t capacity, int32_t size);
    DatagramBatch(const DatagramBatch&) = delete;
    DatagramBatch& operator=(const DatagramBatch&) = delete;

    // Reads what waits on the socket, up to the capacity, without waiting; false when nothing waits.
    // A failed read throws SocketException.
    bool readFrom(SocketHandle socket);

    // The datagrams of the last read, and whether they filled the batch.
    int32_t count() const { return _count; }
    bool full() const { return _count == static_cast<int32_t>(_headers.size()); }
    void clear() { _count = 0; }
    // Its bytes; a datagram larger than the size was cut to it.
    const char* data(int32_t index) const;
    int32_t length(int32_t index) const;
    bool tooLarge(int32_t index) const;
    SocketAddress sender(int32_t index) const;

private:
    int32_t _size;
    int32_t _count = 0;
    std::vector<char> _bytes;
    std::vector<sockaddr_in> _senders;
    std::vector<iovec> _pieces;
    std::vector<mmsghdr> _headers;
};
