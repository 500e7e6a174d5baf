/*
 * Creates non-blocking sockets and starts connects on them, sorting each result into connected,
 * under way or failed. A connect still under way is finished by SelectDispatcher, which polls the
 * socket until it turns writable or reports an error.
 */
#include "protocol/session/NonBlockingSocketChannel.h"

#include <sys/socket.h>

#include "basekit/socket/SocketException.h"
#include "platform/sys/SocketError.h"

SocketHandle NonBlockingSocketChannel::createSocket() {
    const SocketHandle socket = SocketApiWrapper::createTcpSocket();
    // An invalid handle goes back to the caller as it is, without being configured.
    if (!SocketApiWrapper::isInvalid(socket)) {
        SocketApiWrapper::configureBlocking(socket, false);
    }
    return socket;
}

bool NonBlockingSocketChannel::implConnect(SocketHandle socket, const sockaddr_in& address) {
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    const int32_t error = SocketApiWrapper::lastError();
    if (error == platform::sys::WSAEWOULDBLOCK) {
        return false;
    }
    throw SocketException(
        "SocketException", "..\\socket\\NonBlockingSocketChannel", 21,
        "virtual bool NonBlockingSocketChannel::implConnect(SocketHandle, const sockaddr_in&)", error,
        nullptr);
}
