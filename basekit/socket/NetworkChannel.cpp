#include "basekit/socket/NetworkChannel.h"

#include "basekit/socket/SocketException.h"

NetworkChannel::~NetworkChannel() {
    if (isOpen()) {
        try {
            SocketApiWrapper::closeSocket(_socket);
        } catch (const SocketException&) {
            // The descriptor is released even when close reports an error.
        }
    }
}

void NetworkChannel::open() {
    close();
    _socket = createSocket();
    if (!isOpen()) {
        throw SocketException(EXCEPTION_SITE(SocketException), SocketApiWrapper::lastError(), nullptr);
    }
}

void NetworkChannel::close() {
    if (!isOpen()) {
        return;
    }
    // The system releases the descriptor even when close fails, so the channel forgets it first.
    const SocketHandle socket = _socket;
    _socket = INVALID_SOCKET_HANDLE;
    try {
        SocketApiWrapper::closeSocket(socket);
    } catch (const SocketException&) {
        onClosed();
        throw;
    }
    onClosed();
}
