/*
 * Links two sockets through a short-lived loopback server, then uses one byte to end a wait.
 * wakeUp and drain share the pending flag under the mutex, so a second byte goes out only after
 * the first was drained.
 */
#include "protocol/session/WakeupPair.h"

#include <sys/socket.h>

#include "basekit/socket/SocketException.h"
#include "protocol/session/ServerSocketChannel.h"

WakeupPair::WakeupPair() : _byte(1) {}

void WakeupPair::open() {
    if (_open) {
        return;
    }
    ServerSocketChannel server;
    server.open();
    server.setReuseAddress(true);
    // Loopback only, and the accepted peer must be our own read end: nobody else can take its place.
    server.bind(0, SOMAXCONN, true);
    _readEnd.open();
    _readEnd.connect(SocketAddress("127.0.0.1", server.getLocalAddress().getPort()));
    const uint16_t readPort = _readEnd.getLocalAddress().getPort();
    do {
        server.accept(_writeEnd);
    } while (_writeEnd.getRemoteAddress().getPort() != readPort);
    server.close();
    _byte.clear();
    // A wake-up left pending before a close would otherwise silence the reopened pair.
    _pending = false;
    _open = true;
}

void WakeupPair::wakeUp() {
    MutexLock guard(_mutex);
    if (!_pending && _open) {
        _byte.clear();
        _byte.put('X');
        _byte.flip();
        _writeEnd.write(_byte);
        _pending = true;
    }
}

// Reading and resetting under one lock makes the next wake-up write a fresh byte.
void WakeupPair::drain() {
    MutexLock guard(_mutex);
    _byte.clear();
    _readEnd.read(_byte);
    _pending = false;
}

void WakeupPair::close() {
    MutexLock guard(_mutex);
    if (_open) {
        _readEnd.close();
        _writeEnd.close();
        _open = false;
    }
}
