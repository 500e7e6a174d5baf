#pragma once

#include <cstdint>

// A port of 127.0.0.1 on which nothing listens. It stays bound, without listening, until the test program
// ends, so that no other program on the machine takes it meanwhile and a connection to it is refused.
uint16_t closedPort();
