#pragma once

#include <cstdint>

// Of a context: whether its socket is connected. Of a session: whether it is logged in and usable.
enum class ConnectionState : int32_t { CONNECTING = 0, CONNECTED = 1, DISCONNECTING = 2, DISCONNECTED = 3 };

// The lane a packet is queued in: urgent (alive checks) goes out before normal (everything else).
enum Priority : int32_t { PRIORITY_URGENT = 0, PRIORITY_NORMAL = 1 };
