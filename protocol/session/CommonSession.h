#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "basekit/socket/SocketAddress.h"
#include "protocol/LoginCredentials.h"
#include "protocol/Packet.h"
#include "protocol/SyncOptionList.h"
#include "protocol/session/ConnectionState.h"
#include "protocol/session/Session.h"
#include "protocol/util/Profiler.h"

class ISessionFacade;
class PacketAnalyzer;
class SessionContext;

// The protocol half of a connection: queues whole packets, cuts the received stream into packets by their
// headers, answers the recorder's alive checks, and keeps the connection state and the send and receive
// rates. Every packet but an alive check goes to packetReceived.
class CommonSession : public Session {
public:
    // Where the received stream stands.
    enum ReceiveState : int32_t { DETACHED = 1, AWAIT_HEADER = 2, AWAIT_BODY = 4 };

    CommonSession(ISessionFacade* facade, int32_t maxBodyLength);
    ~CommonSession() override;

    void setContext(SessionContext* context) override;
    void dataReceived(ReceiveBuffer& buffer, int32_t count) override;

    // The facade's slot while attached; a detached session drops what it receives.
    void attach(int32_t index);
    void detach();
    bool isDetached() const { return _index.load() == -1; }
    int32_t getIndex() const { return _index.load(); }
    // Null while detached.
    const LoginCredentials* getLoginInfo() const;
    void setClientData(void* data) { _clientData = data; }
    void* getClientData() const { return _clientData; }

    ConnectionState getState() const { return _state.load(); }
    void setState(ConnectionState state);

    // Any thread. Nothing when disconnected; otherwise the worker reports the end later. When the
    // connection is gone already (the context is free), the end is reported at once, on this thread.
    void close(int32_t reason);

    // Queues one packet of pieces; throws SendQueueOverflowException when its lane refuses it.
    void sendPacket(const void* const* pieces, const int32_t* lengths, int32_t count, int32_t priority,
                    int32_t limit);
    // Queues a finished packet's remaining bytes.
    void sendPacket(Packet& packet, int32_t priority);
    // COMMON_MESSAGE_ALIVE_CHECK on the urgent lane: false asks, true answers.
    void sendAliveCheck(bool isReply);

    uint32_t getLastReceiveTick() const { return _lastReceiveTick.load(std::memory_order_relaxed); }
    uint32_t getLastSendTick() const { return _lastSendTick.load(std::memory_order_relaxed); }
    // When the connection was made and the login began; the alive checker bounds the login from it.
    uint32_t getLoginStartTick() const { return _loginStartTick.load(std::memory_order_relaxed); }
    void touchReceive();
    void touchSend();

    int32_t sendCapacity();
    SocketAddress getLocalAddress();
    SocketAddress getRemoteAddress();
    // Bytes per second sent and bits per second received, over the last period of at least a second.
    double getSendBps() const { return _sendBps.load(std::memory_order_relaxed); }
    double getReceiveBps() const { return _receiveBps.load(std::memory_order_relaxed); }
    // The recorder announced the newer keep-alive (option 13).
    bool hasNewAliveCheck() const { return _newAliveCheck.load(); }

    int32_t getMaxBodyLength() const { return _maxBodyLength; }
    SessionContext* getContext() const { return _context.load(); }

protected:
    virtual void packetReceived(Packet& packet) = 0;
    virtual void onAttached() = 0;
    virtual void onDetached() = 0;
    virtual PacketAnalyzer& packetAnalyzer() = 0;

    // The connection is made: the login begins, and the alive checker watches it.
    void beginLogin();
    // A connection begins: its end may be reported again.
    void beginConnection() { _endReported = false; }
    // True for the first report of a connection's end only.
    bool claimEnd() { return !_endReported.exchange(true); }

    ISessionFacade* _facade;
    Packet _requestPacket;
    LoginCredentials _loginInfo;
    uint8_t _loginSalt[4] = {};
    int32_t _hashKind = 0;
    std::atomic<bool> _newAliveCheck{false};
    SyncOptionList _syncOptions{true};

private:
    void packetReceiveCompleted();

    int32_t _maxBodyLength;
    std::atomic<int32_t> _index{-1};
    std::atomic<ConnectionState> _state{ConnectionState::DISCONNECTED};
    void* _clientData = nullptr;
    std::atomic<int32_t> _receiveState{DETACHED};
    std::atomic<SessionContext*> _context{nullptr};
    std::atomic<bool> _endReported{false};
    Packet _receivePacket{Packet::Wrapping{}};
    std::atomic<uint32_t> _lastReceiveTick{0};
    std::atomic<uint32_t> _lastSendTick{0};
    std::atomic<uint32_t> _loginStartTick{0};
    std::mutex _sendProfilerMutex;
    Profiler _sendProfiler;
    Profiler _receiveProfiler;
    std::atomic<double> _sendBps{0.0};
    std::atomic<double> _receiveBps{0.0};
};
