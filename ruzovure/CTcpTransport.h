#pragma once

#include "IClientProtocol.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// States and disconnect reasons reported to the owner: (1, 0) connected; (2, reason) disconnected.
using ConnectionStateCallback = void (*)(int32_t state, int32_t reason, void* context);

enum ConnectionState : int32_t {
    CONNECTION_CONNECTED = 1,
    CONNECTION_DISCONNECTED = 2,
};

enum DisconnectReason : int32_t {
    DISCONNECT_SILENT = 0,          // a failed connection given up, or the owner destroyed
    DISCONNECT_LOGOFF = 1,
    DISCONNECT_CLOSED_BY_SERVER = 2,
    DISCONNECT_SOCKET_ERROR = 3,
    DISCONNECT_NO_ANSWER = 4,       // receive time-out, or the engine asked to close
};

// The one IPv4 TCP connection of a session: connects with a time-out, receives on a thread of its
// own into the protocol engine, sends what the engine asks and reports state changes.
class CTcpTransport {
public:
    static constexpr int32_t kSocketFailed = -1;
    static constexpr int32_t kNoErrorCode = -2;
    static constexpr int32_t kTimedOut = 10060;
    static constexpr int32_t kThreadFailed = 50000;
    static constexpr uint32_t kReceiveBufferSize = 102400;

    explicit CTcpTransport(IClientProtocol& protocol);
    CTcpTransport(const CTcpTransport&) = delete;
    CTcpTransport& operator=(const CTcpTransport&) = delete;
    ~CTcpTransport();

    void SetStateCallback(ConnectionStateCallback callback, void* context);
    void SetConnectTimeout(uint32_t milliseconds) { _connectTimeout = milliseconds; }
    void SetSendReceiveTimeout(uint32_t milliseconds) { _sendReceiveTimeout = milliseconds; }
    uint32_t GetSendReceiveTimeout() const { return _sendReceiveTimeout; }

    // 0 when connected (also when it already was), -1 when no socket could be made, else the
    // error code of the failure (Winsock numbering), or -2 when there is none.
    int32_t Connect(const std::u16string& address, int32_t port);
    void Disconnect(bool wait, int32_t reason);
    void Send(const uint8_t* bytes, uint32_t count);

    bool IsConnected() const;
    std::u16string GetAddress() const;
    int32_t GetPort() const;

private:
    struct Socket;
    struct Receiver;

    static void OnProtocolEvent(IClientProtocol* sender, int32_t event, void* data, void* context);
    int32_t ConnectWithTimeout(int descriptor, const std::u16string& address, int32_t port);
    // Ends the connection when it still uses that socket (any socket when null).
    void Close(bool wait, int32_t reason, const Socket* expected);
    void ReceiveThread(std::shared_ptr<Socket> socket, Receiver* receiver);
    void JoinFinishedReceivers();

    IClientProtocol& _protocol;
    mutable std::recursive_mutex _mutex;
    std::u16string _address;
    int32_t _port = 0;
    // Shared with the threads that use it: the descriptor is closed when the last one lets go,
    // never under a thread still blocked on it.
    std::shared_ptr<Socket> _socket;
    bool _connected = false;
    std::atomic<bool> _running{false};
    std::unique_ptr<Receiver> _receiver;
    // Receive threads that could not be joined when their connection ended.
    std::vector<std::unique_ptr<Receiver>> _retired;
    std::atomic<uint32_t> _connectTimeout{10000};
    std::atomic<uint32_t> _sendReceiveTimeout{30000};
    ConnectionStateCallback _callback = nullptr;
    void* _context = nullptr;
};
