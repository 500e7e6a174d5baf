/*
 * Carries one connection between its session and the dispatcher's worker. Requests leave a flag or
 * queued data under the locks; the worker acts on them through the channel and reports each
 * outcome to the session. The slot is reused: bind makes it live, release empties it, and while it
 * is free connect, close and send answer false. Worker events use the session pointer unchecked,
 * so they need a bound slot.
 */
#include "protocol/session/SessionContextImpl.h"

#include "platform/sys/TickClock.h"
#include "protocol/session/Dispatcher.h"
#include "protocol/session/NonBlockingSocketChannel.h"
#include "protocol/session/Session.h"

SessionContextImpl::SessionContextImpl() = default;

// Clears before it sets, in one locked step, so no reader sees a half-made change. Flags 0x06 with
// set 0x20 and clear 0x02 become 0x24.
void SessionContextImpl::setFlags(uint32_t set, uint32_t clear) {
    MutexLock guard(_flagsMutex);
    _flags = (_flags & ~clear) | set;
}

uint32_t SessionContextImpl::flags() {
    MutexLock guard(_flagsMutex);
    return _flags;
}

bool SessionContextImpl::hasFlag(uint32_t flag) {
    return (flags() & flag) != 0;
}

int32_t SessionContextImpl::closeReason() {
    MutexLock guard(_flagsMutex);
    return _closeReason;
}

bool SessionContextImpl::connect(const SocketAddress& address) {
    // Held through the dispatcher call, so release cannot null the dispatcher between the free
    // check and its use.
    MutexLock bound(_bindMutex);
    if (_free) {
        return false;
    }
    _state = ConnectionState::CONNECTING;
    _remoteAddress = address;
    // Raised after the address is stored, so a worker that sees the flag finds the address in
    // place.
    setFlags(CONNECT, 0);
    _dispatcher.load()->connectRequested(*this);
    return true;
}

bool SessionContextImpl::close(int32_t reason) {
    MutexLock bound(_bindMutex);
    if (_free) {
        return false;
    }
    _state = ConnectionState::DISCONNECTING;
    {
        // Flag and reason change together. A second close before the worker handles the first
        // replaces its reason.
        MutexLock guard(_flagsMutex);
        _flags |= CLOSE;
        _closeReason = reason;
    }
    _dispatcher.load()->closeRequested(*this);
    return true;
}

bool SessionContextImpl::send(const void* const* pieces, const int32_t* lengths, int32_t count,
                              int32_t priority, int32_t limit) {
    MutexLock bound(_bindMutex);
    if (_free) {
        return false;
    }
    MutexLock guard(_sendMutex);
    if (!_sendQueue.put(pieces, lengths, count, priority, limit)) {
        return false;
    }
    // Raised with the send mutex still held. writeChannel clears it under the same mutex, so a
    // packet queued now cannot lose its flag.
    setFlags(WRITE, 0);
    return true;
}

SocketAddress SessionContextImpl::getLocalAddress() {
    MutexLock bound(_bindMutex);
    return _channel ? _channel->getLocalAddress() : SocketAddress();
}

SocketAddress SessionContextImpl::getRemoteAddress() {
    MutexLock bound(_bindMutex);
    return _channel ? _channel->getRemoteAddress() : SocketAddress();
}

void SessionContextImpl::armIdleTimer(bool armed) {
    MutexLock guard(_flagsMutex);
    if (armed) {
        _flags |= IDLE_TIMER;
        _armedTime = platform::sys::getTickCount();
    } else {
        _flags &= ~IDLE_TIMER;
    }
}

void SessionContextImpl::bind(NonBlockingSocketChannel* channel, Dispatcher* dispatcher, Session* session) {
    MutexLock bound(_bindMutex);
    _channel = channel;
    _dispatcher = dispatcher;
    _session = session;
    // Set after the pointers, because isFree reads it without the bind mutex.
    _free = false;
    armIdleTimer(true);
}

void SessionContextImpl::release() {
    MutexLock bound(_bindMutex);
    _dispatcher = nullptr;
    _session = nullptr;
    {
        MutexLock guard(_sendMutex);
        _sendQueue.clear();
    }
    _receiveBuffer.clear();
    _state = ConnectionState::DISCONNECTED;
    if (_channel) {
        // An exception let out here would skip the resets below and leave the slot taken.
        try {
            _channel->close();
        } catch (...) {
            // The channel counts as closed either way.
        }
        _channel = nullptr;
    }
    MutexLock guard(_flagsMutex);
    // Drops whatever was still requested, the idle timer included; reading is the one interest a
    // new binding starts with.
    _flags = READ;
    _closeReason = 0;
    _free = true;
}

void SessionContextImpl::startConnecting() {
    setFlags(CONNECTING, CONNECT);
}

void SessionContextImpl::connectCompleted() {
    _state = ConnectionState::CONNECTED;
    setFlags(0, CONNECT | CONNECTING);
    _session.load()->connectCompleted();
}

void SessionContextImpl::connectFailed(int32_t reason) {
    setFlags(0, CONNECT | CONNECTING);
    _session.load()->connectFailed(reason);
}

// The request is cleared before the session hears of it, so a close it asks for in the callback is
// not wiped. The flags mutex is free again by then.
void SessionContextImpl::closed(int32_t reason) {
    {
        MutexLock guard(_flagsMutex);
        _flags &= ~CLOSE;
        _closeReason = 0;
    }
    _session.load()->connectionClosed(reason);
}

int32_t SessionContextImpl::readChannel() {
    const int32_t n = _receiveBuffer.fillFrom(*_channel);
    if (n > 0) {
        _session.load()->dataReceived(_receiveBuffer, n);
    }
    return n;
}

// Sends a half-sent normal packet first, then urgent ones, then the other normal ones, and takes
// the sent bytes off in that order. With 30 bytes left of the partial packet, 20 urgent and 50
// normal, a send of 60 finishes the first two groups and consumes 10 of the last.
bool SessionContextImpl::writeChannel() {
    // Held across the send, because the gather list points into the lanes' own data.
    lockSend();
    SendLane& urgent = _sendQueue.lane(0);
    SendLane& normal = _sendQueue.lane(1);
    std::vector<iovec>& pieces = _gather;
    pieces.clear();
    int64_t partialNormal = 0;
    int32_t firstNormal = 0;
    if (!normal.isEmpty() && normal.segment(0).partial) {
        // A packet under way finishes before anything else of its connection goes out.
        partialNormal = normal.segment(0).remaining;
        pieces.push_back({normal.segment(0).data, static_cast<size_t>(partialNormal)});
        firstNormal = 1;
    }
    int64_t urgentTotal = 0;
    for (int32_t i = 0; i < urgent.packetCount(); ++i) {
        urgentTotal += urgent.segment(i).remaining;
        pieces.push_back({urgent.segment(i).data, static_cast<size_t>(urgent.segment(i).remaining)});
    }
    int64_t normalTotal = 0;
    for (int32_t i = firstNormal; i < normal.packetCount(); ++i) {
        normalTotal += normal.segment(i).remaining;
        pieces.push_back({normal.segment(i).data, static_cast<size_t>(normal.segment(i).remaining)});
    }
    const int32_t sent = _channel->writeGathered(pieces);
    // The lanes and the WRITE flag stay as they were.
    if (sent < 0) {
        unlockSend();
        return false;
    }
    int64_t s = sent;
    int32_t completed = 0;
    if (partialNormal > 0) {
        if (s < partialNormal) {
            normal.consume(static_cast<int32_t>(s));
            s = 0;
        } else {
            normal.popHead();
            ++completed;
            s -= partialNormal;
        }
    }
    if (s > 0 && urgentTotal > 0) {
        if (s < urgentTotal) {
            completed += urgent.consume(static_cast<int32_t>(s));
            s = 0;
        } else {
            completed += urgent.packetCount();
            urgent.clear();
            s -= urgentTotal;
        }
    }
    if (s > 0) {
        // The total leaves out the partial head, which has been popped by now, so the packet count
        // matches it.
        if (s == normalTotal) {
            completed += normal.packetCount();
            normal.clear();
        } else {
            completed += normal.consume(static_cast<int32_t>(s));
        }
    }
    if (_sendQueue.isEmpty()) {
        setFlags(0, WRITE);
    }
    unlockSend();
    // Called after the unlock, so a session that sends again from here can take the send mutex.
    Session* session = _session.load();
    for (int32_t i = 0; i < completed; ++i) {
        session->sendCompleted();
    }
    return true;
}
