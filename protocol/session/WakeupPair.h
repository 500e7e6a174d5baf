#pragma once

#include "basekit/ByteBuffer.h"
#include "basekit/socket/SocketChannel.h"
#include "basekit/thread/Mutex.h"

// A connected pair of loopback sockets that interrupts the worker's wait: a byte written on one end makes
// the other readable. Wake-ups before the worker drains collapse into one byte.
class WakeupPair {
public:
    WakeupPair();

    // Connects the pair (nothing when open). Throws SocketException when it cannot.
    void open();
    // Any thread.
    void wakeUp();
    // The worker, when the read end is readable.
    void drain();
    void close();

    bool isOpen() const { return _open; }
    SocketHandle readSocket() const { return _readEnd.getSocket(); }

private:
    SocketChannel _writeEnd;
    SocketChannel _readEnd;
    ByteBuffer _byte;
    Mutex _mutex;
    bool _pending = false;
    bool _open = false;
};
