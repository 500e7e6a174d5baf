/*
 * Turns a connection's byte stream into packets and keeps the state around it. The context
 * delivers bytes to dataReceived, which waits for a header, then for the whole body, and passes
 * the packet to packetReceiveCompleted; that answers alive checks itself and gives the rest to the
 * derived session. Sending goes the other way, through the context's queue. State, slot, context
 * and ticks are atomics because several threads touch them, while the send profiler has its own
 * mutex.
 */
#include "protocol/session/CommonSession.h"

#include <cstdio>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "platform/sys/TickClock.h"
#include "protocol/PacketAnalyzer.h"
#include "protocol/PacketType.h"
#include "protocol/session/CloseReason.h"
#include "protocol/session/ReceiveBuffer.h"
#include "protocol/session/SendQueueOverflowException.h"
#include "protocol/session/SessionAliveChecker.h"
#include "protocol/session/SessionContext.h"
#include "protocol/util/DefaultLogHandler.h"

namespace {
constexpr uint32_t kRatePeriodMs = 1000;
} // namespace

CommonSession::CommonSession(ISessionFacade* facade, int32_t maxBodyLength)
    : _facade(facade), _maxBodyLength(maxBodyLength) {
    SessionAliveChecker::sessionCreated();
}

CommonSession::~CommonSession() {
    // Takes the session out of the checker before its memory goes away.
    SessionAliveChecker::instance().remove(*this);
    SessionAliveChecker::sessionDestroyed();
}

void CommonSession::setContext(SessionContext* context) {
    _context = context;
    // A new context restarts an attached session at a header; a detached one stays DETACHED and
    // goes on dropping data.
    if (!isDetached()) {
        _receiveState = AWAIT_HEADER;
    }
}

void CommonSession::attach(int32_t index) {
    // Ends any earlier attachment first, so onDetached has cleared its leftovers before the new
    // slot is set.
    detach();
    _index = index;
    _receiveState = AWAIT_HEADER;
    onAttached();
}

// Does nothing when already detached, so onDetached runs once per attachment. The client data is
// cleared last and can still be read inside onDetached.
void CommonSession::detach() {
    if (_index.load() == -1) {
        return;
    }
    _index = -1;
    _receiveState = DETACHED;
    _receivePacket.wrap(nullptr, 0, Packet::kOrder);
    onDetached();
    _clientData = nullptr;
}

const LoginCredentials* CommonSession::getLoginInfo() const {
    return isDetached() ? nullptr : &_loginInfo;
}

void CommonSession::setState(ConnectionState state) {
    _state = state;
    if (state == ConnectionState::CONNECTED) {
        // Both ticks are renewed before the checker gets the session, so that idle time is not
        // measured from an earlier connection.
        const uint32_t now = platform::sys::getTickCount();
        _lastReceiveTick = now;
        _lastSendTick = now;
        {
            std::lock_guard<std::mutex> guard(_sendProfilerMutex);
            _sendProfiler.restart();
        }
        _receiveProfiler.restart();
        SessionAliveChecker::instance().add(*this);
    } else if (state == ConnectionState::DISCONNECTED) {
        SessionAliveChecker::instance().remove(*this);
        _sendBps = 0.0;
        _receiveBps = 0.0;
    }
}

void CommonSession::beginLogin() {
    _loginStartTick = platform::sys::getTickCount();
    SessionAliveChecker::instance().add(*this);
}

void CommonSession::close(int32_t reason) {
    ConnectionState state = _state.load();
    // A failed exchange reloads the state, so the test for DISCONNECTED is repeated on every try.
    // An end reached on another thread is therefore never overwritten with DISCONNECTING.
    do {
        if (state == ConnectionState::DISCONNECTED) {
            return;
        }
    } while (!_state.compare_exchange_weak(state, ConnectionState::DISCONNECTING));
    SessionContext* context = _context.load();
    if (context && context->close(reason)) {
        return;
    }
    setState(ConnectionState::DISCONNECTED);
    // Nothing will report this end: the connection was gone already. The owner learns of it here.
    connectionClosed(reason);
}

void CommonSession::sendPacket(const void* const* pieces, const int32_t* lengths, int32_t count,
                               int32_t priority, int32_t limit) {
    SessionContext* context = _context.load();
    if (!context || !context->send(pieces, lengths, count, priority, limit)) {
        // Thrown for a missing context as well as for a refused packet; neither counts towards the
        // send rate.
        throw SendQueueOverflowException(__PRETTY_FUNCTION__);
    }
    uint32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        total += static_cast<uint32_t>(lengths[i]);
    }
    // Senders may be on different threads and share this profiler. The rate covers bytes accepted
    // by the queue and is renewed once at least 1000 ms have passed.
    std::lock_guard<std::mutex> guard(_sendProfilerMutex);
    _sendProfiler.add(total);
    if (_sendProfiler.elapsed() >= kRatePeriodMs) {
        _sendBps = _sendProfiler.rate();
        _sendProfiler.restart();
    }
}

// A failed send is logged with the packet's type and body length, then rethrown to the caller.
void CommonSession::sendPacket(Packet& packet, int32_t priority) {
    const void* piece = packet.positionPointer();
    const int32_t length = packet.remaining();
    try {
        sendPacket(&piece, &length, 1, priority, 0);
    } catch (...) {
        char line[64];
        std::snprintf(line, sizeof line, "packetType:%d, size :%d", packet.type(), packet.bodyLength());
        DefaultLogHandler::instance()->log(ILogHandler::Debug, line, nullptr);
        throw;
    }
}

void CommonSession::sendAliveCheck(bool isReply) {
    Packet packet;
    packetAnalyzer().buildAliveCheck(packet, isReply);
    sendPacket(packet, PRIORITY_URGENT);
    _lastSendTick = platform::sys::getTickCount();
}

void CommonSession::touchReceive() {
    _lastReceiveTick = platform::sys::getTickCount();
}

void CommonSession::touchSend() {
    _lastSendTick = platform::sys::getTickCount();
}

int32_t CommonSession::sendCapacity() {
    SessionContext* context = _context.load();
    return context ? context->sendCapacity() : 0;
}

SocketAddress CommonSession::getLocalAddress() {
    SessionContext* context = _context.load();
    return context ? context->getLocalAddress() : SocketAddress();
}

SocketAddress CommonSession::getRemoteAddress() {
    SessionContext* context = _context.load();
    return context ? context->getRemoteAddress() : SocketAddress();
}

// Handles as many whole packets as the buffer holds and keeps a partial one for the next call. The
// profiler is fed bits: 1500 bytes count as 12000.
void CommonSession::dataReceived(ReceiveBuffer& buffer, int32_t count) {
    _receiveProfiler.add(static_cast<uint32_t>(count) * 8u);
    if (_receiveProfiler.elapsed() > kRatePeriodMs - 1) {
        _receiveBps = _receiveProfiler.rate();
        _receiveProfiler.restart();
    }
    int32_t total = 0;
    for (;;) {
        if (buffer.count() < 1) {
            return;
        }
        const int32_t state = _receiveState.load();
        if (state == DETACHED) {
            // Nobody takes packets from a detached session.
            buffer.consume(buffer.count());
            return;
        }
        if (state == AWAIT_HEADER) {
            if (buffer.count() < Packet::kHeaderSize) {
                buffer.compact();
                return;
            }
            _receivePacket.wrap(buffer.readPointer(), Packet::kHeaderSize, Packet::kOrder);
            if (!_receivePacket.hasValidHeader(_maxBodyLength)) {
                debugPrint("Invalid Packet Header");
                if (SessionContext* context = _context.load()) {
                    context->close(CLOSE_INVALID_HEADER);
                }
                return;
            }
            if (_receivePacket.bodyLength() == 0) {
                // The packet is only a view of the buffer, so it is handled before its bytes are
                // consumed. The state stays at AWAIT_HEADER, as no body follows.
                packetReceiveCompleted();
                buffer.consume(Packet::kHeaderSize);
                continue;
            }
            _receiveState = AWAIT_BODY;
        }
        // The header stays in the buffer until its body is complete, so a later call that starts
        // in AWAIT_BODY reads the length from it again.
        Packet header{Packet::Wrapping{}};
        header.wrap(buffer.readPointer(), Packet::kHeaderSize, Packet::kOrder);
        total = Packet::kHeaderSize + header.bodyLength();
        if (buffer.count() < total) {
            break;
        }
        _receivePacket.wrap(buffer.readPointer(), total, Packet::kOrder);
        packetReceiveCompleted();
        SessionContext* context = _context.load();
        if (context && context->isIdleTimerArmed()) {
            context->armIdleTimer(false);
        }
        buffer.consume(total);
        // The handler may have detached the session; DETACHED must then stand, and the next pass
        // discards what is left.
        if (_receiveState.load() == AWAIT_BODY) {
            _receiveState = AWAIT_HEADER;
        }
    }
    // Makes room for the rest of the packet: with a capacity of 4096 and a packet of 10000 bytes,
    // the buffer grows by 5904.
    if (buffer.capacity() < total) {
        buffer.grow(total - buffer.capacity());
    } else {
        buffer.compact();
    }
}

void CommonSession::packetReceiveCompleted() {
    // Every whole packet counts as a sign of life, alive checks included.
    _lastReceiveTick = platform::sys::getTickCount();
    if (_receivePacket.type() != COMMON_MESSAGE_ALIVE_CHECK) {
        try {
            packetReceived(_receivePacket);
        } catch (const Exception& exception) {
            // A packet that its handler cannot read ends the session, not the dispatcher's worker.
            debugPrintExceptionln(exception);
            close(CLOSE_INVALID_HEADER);
        } catch (const std::exception& exception) {
            StandardException wrapped(exception);
            debugPrintExceptionln(wrapped);
            close(CLOSE_INVALID_HEADER);
        }
        return;
    }
    try {
        _receivePacket.prepareBody();
        // A first body byte of 0 is a question and gets an answer. Any other value is itself an
        // answer and gets none, or the two sides would reply to each other endlessly. A failure
        // here is only printed and does not end the session.
        if (_receivePacket.remaining() >= 1 && _receivePacket.get() == 0) {
            sendAliveCheck(true);
        }
    } catch (...) {
        debugPrint("[%s,%s,%d]", "..\\protocol\\CommonSession", "CommonSession::packetReceiveCompleted", 220);
    }
}
