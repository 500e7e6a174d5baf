#pragma once

#include <cstdint>

#include "support/recorder/RecorderConnection.h"
#include "support/recorder/WireBytes.h"

// Sends a packet of the type with the body as it stands (padded to 4 bytes).
void sendBody(RecorderConnection& connection, uint16_t type, const WireBytes& body);
