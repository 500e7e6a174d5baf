#pragma once

#include "basekit/socket/SocketApiWrapper.h"

// A channel over one socket, which the subclass creates. Destroying an open channel closes its socket.
class NetworkChannel {
public:
    NetworkChannel() = default;
    NetworkChannel(const NetworkChannel&) = delete;
    NetworkChannel& operator=(const NetworkChannel&) = delete;
    virtual ~NetworkChannel();

    // Closes the channel, then takes a new socket from createSocket; throws SocketException when there is
    // none.
    void open();
    // When open: closes the socket (which may throw), then onClosed. The channel is closed either way.
    void close();
    bool isOpen() const { return _socket != INVALID_SOCKET_HANDLE; }
    SocketHandle getSocket() const { return _socket; }

protected:
    virtual SocketHandle createSocket() = 0;
    // Called once the socket is closed.
    virtual void onClosed() = 0;

    SocketHandle _socket = INVALID_SOCKET_HANDLE;
};
