#pragma once

#include <cstdint>

// The packet types that every session kind shares.
enum CommonPacketType : uint16_t {
    COMMON_MESSAGE_HELLO = 1,
    COMMON_MESSAGE_REQUEST_LOGIN = 2,
    COMMON_MESSAGE_RESPONSE_LOGIN = 3,
    COMMON_MESSAGE_FIN = 6,
    COMMON_MESSAGE_ALIVE_CHECK = 7,
    COMMON_MESSAGE_CHANNEL_FULL = 8,
    COMMON_MESSAGE_UNKNOWN_TYPE = 9,
};
