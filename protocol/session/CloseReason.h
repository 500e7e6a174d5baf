#pragma once

#include <cstdint>

// The integer that accompanies the end of every session.
enum CloseReason : int32_t {
    CLOSE_NONE = 0, // also a facade's own disconnect
    CLOSE_NOT_INITIALISED = 101,
    CLOSE_PEER_CLOSED = 102, // or a receive or send failed
    CLOSE_ACCESS_DENIED = 103,
    CLOSE_NETWORK_DOWN = 104,
    CLOSE_NETWORK_UNREACHABLE = 105,
    CLOSE_HOST_DOWN = 106,
    CLOSE_HOST_UNREACHABLE = 107,
    CLOSE_HOST_NOT_FOUND = 108, // also the connect time-out
    CLOSE_RESET_BY_PEER = 109,
    CLOSE_TIMED_OUT = 110,
    CLOSE_CONNECTION_REFUSED = 111,
    CLOSE_DISPATCHER_STOPPED = 201,
    CLOSE_WRITABLE_WITHOUT_INTEREST = 202,
    CLOSE_READABLE_WITHOUT_INTEREST = 203,
    CLOSE_USER_REQUEST = 301,
    CLOSE_INVALID_HEADER = 303, // also the idle time-out
    CLOSE_PROTOCOL_MISMATCH = 304,
    CLOSE_INVALID_PROFILE = 305,
    CLOSE_INVALID_PRODUCT = 306,
    CLOSE_INVALID_OEM = 307,
    CLOSE_LOGIN_FAILED = 308,
    CLOSE_UNKNOWN_USER = 309,
    CLOSE_INVALID_PASSWORD = 310,
    CLOSE_PERMISSION_DENIED = 311,
    CLOSE_NO_RESPONSE = 312,
    CLOSE_CHANNEL_FULL = 313,
};

// The close reason of a socket error code (Windows Sockets numbering); 0 for a code without one.
int32_t reasonOfSocketError(int32_t error);
