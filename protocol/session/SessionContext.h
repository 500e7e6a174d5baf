#pragma once

#include <cstdint>

#include "protocol/session/ConnectionState.h"

class SocketAddress;

// The dispatcher's half of a connection, as its session sees it. The requests may come from any thread;
// they only set flags and queue data, and the dispatcher's worker does the socket work.
class SessionContext {
public:
    virtual ~SessionContext() = default;

    virtual ConnectionState getState() const = 0;
    virtual bool isFree() const = 0;
    // False when the context is free.
    virtual bool connect(const SocketAddress& address) = 0;
    virtual bool close(int32_t reason) = 0;
    // Queues one packet of count pieces; false when it does not fit or the context is free.
    virtual bool send(const void* const* pieces, const int32_t* lengths, int32_t count, int32_t priority,
                      int32_t limit) = 0;
    bool send(const void* const* pieces, const int32_t* lengths, int32_t count, int32_t priority) {
        return send(pieces, lengths, count, priority, 0);
    }
    // The byte capacity of the normal send lane.
    virtual int32_t sendCapacity() const = 0;
    virtual SocketAddress getLocalAddress() = 0;
    virtual SocketAddress getRemoteAddress() = 0;
    virtual bool isIdleTimerArmed() = 0;
    virtual void armIdleTimer(bool armed) = 0;
    virtual void lockSend() = 0;
    virtual void unlockSend() = 0;
};
