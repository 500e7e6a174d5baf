#pragma once

#include <cstdint>
#include <string>

namespace platform::net {

// The connection check: whether a TCP connection to the host and port opens within the time. Each of the
// host's addresses is tried in turn within what is left of the time; the connection is closed at once.
bool canConnect(const std::string& host, uint16_t port, int timeoutMilliseconds = 2000);

} // namespace platform::net
