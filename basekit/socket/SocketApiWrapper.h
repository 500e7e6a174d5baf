#pragma once

#include <cstdint>
#include <netinet/in.h>

class SocketAddress;

// A socket descriptor; -1 when there is none.
using SocketHandle = int;
constexpr SocketHandle INVALID_SOCKET_HANDLE = -1;

// The socket calls of the suite. Every failure throws SocketException with the socket error code
// (Windows Sockets numbering) and its system text. Sockets are close-on-exec; sends never raise SIGPIPE.
class SocketApiWrapper {
public:
    SocketApiWrapper() = delete;

    // Marks the socket library started.
    static void initialize();
    static void cleanup();

    // Each starts the library when it was not started. The result is not checked (-1 on failure).
    static SocketHandle createTcpSocket();
    static SocketHandle createUdpSocket();
    static SocketHandle createRawSocket(int32_t protocol);

    static void closeSocket(SocketHandle socket);
    static void configureBlocking(SocketHandle socket, bool blocking);
    static void configureLinger(SocketHandle socket, bool on, uint16_t seconds);

    // One send / one receive; the count (0 from recv when the peer closed).
    static int32_t send(SocketHandle socket, const void* data, int32_t length);
    static int32_t recv(SocketHandle socket, void* array, int32_t size);
    // One datagram to the address's port; an unresolved address sends to 255.255.255.255.
    static int32_t sendTo(SocketHandle socket, const void* data, int32_t length, const SocketAddress& to);
    // One datagram of at most size bytes (a larger one throws); from = its sender.
    static int32_t recvFrom(SocketHandle socket, void* array, int32_t size, SocketAddress& from);

    // True when connected, false when the socket is non-blocking and the connection is under way.
    // A host that is not dotted is looked up; a failed look-up throws SocketAddressException.
    static bool connect(SocketHandle socket, const char* host, uint16_t port);
    // The address must be resolved (else SocketAddressException).
    static bool connect(SocketHandle socket, const SocketAddress& address);
    static bool connect(SocketHandle socket, const sockaddr_in& address);

    static SocketHandle accept(SocketHandle socket, sockaddr_in& peer);
    static void listen(SocketHandle socket, int32_t backlog);
    // Binds to every local IPv4 address at the port.
    static void bind(SocketHandle socket, uint16_t port);
    static void getSocketName(SocketHandle socket, sockaddr_in& address);
    static void getPeerName(SocketHandle socket, sockaddr_in& address);
    // The socket's pending error as a socket error code (0 when none).
    static int32_t getSocketError(SocketHandle socket);

    static bool isInvalid(SocketHandle socket) { return socket == INVALID_SOCKET_HANDLE; }
    // The calling thread's last socket error.
    static int32_t lastError();
    // The system's text for a code in US English: at most size - 1 bytes, always terminated.
    static void formatErrorText(int32_t code, char* array, int32_t size);
};
