#pragma once

#include <cstdint>

#include "basekit/socket/NetworkChannel.h"

class DatagramBatch;
class SocketAddress;

// An IPv4 UDP socket with its bound and blocking state. A new or closed socket is blocking and unbound.
class DatagramSocket : public NetworkChannel {
public:
    // Switches between blocking and non-blocking; SocketException on failure.
    void configureBlocking(bool blocking);
    // Binds to every local IPv4 address at the port; SocketException on failure.
    void bind(uint16_t port);
    bool isBlocking() const { return _blocking; }
    bool isBound() const { return _bound; }

    // Waits at most a second for a datagram, then reads one of at most size bytes into the buffer and
    // its sender into `from`; false when none came (or the wait was interrupted). A closed socket waits
    // the second out. A failed read, a datagram larger than size included, throws SocketException.
    bool receiveFrom(void* buffer, int32_t size, SocketAddress& from, int32_t& received);
    // As receiveFrom, for every datagram that waits, up to the batch's capacity, in one read; a datagram
    // larger than the batch's size is marked there, among the others.
    bool receiveMany(DatagramBatch& batch);

protected:
    SocketHandle createSocket() override;
    void onClosed() override;

private:
    // On the non-blocking socket: reads what waits, else waits for it.
    bool receiveWaiting(void* buffer, int32_t size, SocketAddress& from, int32_t& received);
    bool waitReadable();

    bool _bound = false;
    bool _blocking = true;
};
