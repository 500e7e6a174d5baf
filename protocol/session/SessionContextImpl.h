#pragma once

#include <atomic>
#include <cstdint>
#include <sys/uio.h>
#include <vector>

#include "basekit/socket/SocketAddress.h"
#include "basekit/thread/Mutex.h"
#include "protocol/session/ReceiveBuffer.h"
#include "protocol/session/SendQueue.h"
#include "protocol/session/SessionContext.h"

class Dispatcher;
class NonBlockingSocketChannel;
class Session;

// One dispatcher slot: the channel, the interest flags that steer the worker, the two send lanes and the
// receive buffer. Lock order: bindMutex, then sendMutex, then flagsMutex.
class SessionContextImpl : public SessionContext {
public:
    // Interest flags.
    static constexpr uint32_t CONNECT = 0x02;    // a connect is requested and not yet started
    static constexpr uint32_t READ = 0x04;       // read when readable
    static constexpr uint32_t WRITE = 0x08;      // queued data waits
    static constexpr uint32_t CLOSE = 0x10;      // a close is requested
    static constexpr uint32_t CONNECTING = 0x20; // the connect is under way
    static constexpr uint32_t IDLE_TIMER = 0x40; // no packet with a body since binding

    SessionContextImpl();

    // SessionContext, any thread.
    ConnectionState getState() const override { return _state.load(); }
    bool isFree() const override { return _free.load(); }
    bool connect(const SocketAddress& address) override;
    bool close(int32_t reason) override;
    bool send(const void* const* pieces, const int32_t* lengths, int32_t count, int32_t priority,
              int32_t limit) override;
    using SessionContext::send;
    int32_t sendCapacity() const override { return SendQueue::kNormalCapacity; }
    SocketAddress getLocalAddress() override;
    SocketAddress getRemoteAddress() override;
    bool isIdleTimerArmed() override { return hasFlag(IDLE_TIMER); }
    void armIdleTimer(bool armed) override;
    void lockSend() override { _sendMutex.lock(); }
    void unlockSend() override { _sendMutex.unlock(); }

    // The dispatcher's side.
    void bind(NonBlockingSocketChannel* channel, Dispatcher* dispatcher, Session* session);
    void release();
    uint32_t flags();
    bool hasFlag(uint32_t flag);
    int32_t closeReason();
    NonBlockingSocketChannel* channel() const { return _channel; }
    const SocketAddress& remoteAddress() const { return _remoteAddress; }
    void setConnectStart(uint32_t tick) { _connectStart = tick; }
    uint32_t connectStart() const { return _connectStart; }
    uint32_t armedTime() const { return _armedTime; }

    // The worker's events.
    void startConnecting();
    void connectCompleted();
    void connectFailed(int32_t reason);
    void closed(int32_t reason);
    // Receives once and hands what came to the session. Answers the count: 0 when the peer closed, -1 on
    // a failure (the socket error tells which).
    int32_t readChannel();
    // Sends what the lanes hold in one gathered send; false when the send failed.
    bool writeChannel();

private:
    void setFlags(uint32_t set, uint32_t clear);

    std::atomic<ConnectionState> _state{ConnectionState::DISCONNECTED};
    std::atomic<Dispatcher*> _dispatcher{nullptr};
    uint32_t _flags = READ;
    int32_t _closeReason = 0;
    Mutex _flagsMutex;
    Mutex _bindMutex;
    std::atomic<bool> _free{true};
    SendQueue _sendQueue;
    Mutex _sendMutex;
    std::atomic<Session*> _session{nullptr};
    NonBlockingSocketChannel* _channel = nullptr;
    SocketAddress _remoteAddress;
    ReceiveBuffer _receiveBuffer;
    uint32_t _connectStart = 0;
    uint32_t _armedTime = 0;
    std::vector<iovec> _gather; // the worker's gather list, kept between sends
};
