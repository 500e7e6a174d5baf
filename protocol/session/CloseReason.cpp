/*
 * Translates Windows Sockets error codes into the close reasons that sessions report, without
 * keeping any state.
 */
#include "protocol/session/CloseReason.h"

#include "platform/sys/SocketError.h"

int32_t reasonOfSocketError(int32_t error) {
    using namespace platform::sys;
    switch (error) {
    case WSAEACCES:
        return CLOSE_ACCESS_DENIED;
    // Two errors share one reason: an unavailable address and an unreachable network both give
    // 105, so the reason alone cannot tell them apart.
    case WSAEADDRNOTAVAIL:
    case WSAENETUNREACH:
        return CLOSE_NETWORK_UNREACHABLE;
    case WSAENETDOWN:
        return CLOSE_NETWORK_DOWN;
    case WSAECONNRESET:
        return CLOSE_RESET_BY_PEER;
    case WSAETIMEDOUT:
        return CLOSE_TIMED_OUT;
    case WSAECONNREFUSED:
        return CLOSE_CONNECTION_REFUSED;
    case WSAEHOSTDOWN:
        return CLOSE_HOST_DOWN;
    case WSAEHOSTUNREACH:
        return CLOSE_HOST_UNREACHABLE;
    case WSANOTINITIALISED:
        return CLOSE_NOT_INITIALISED;
    case WSAHOST_NOT_FOUND:
        return CLOSE_HOST_NOT_FOUND;
    default:
        return CLOSE_NONE;
    }
}
