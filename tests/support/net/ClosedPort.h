#pragma once

#include <cstdint>

// A port of 127.0.0.1 on which nothing listens (one that was free a moment ago).
uint16_t closedPort();
