#pragma once

#include <cstdint>

#include "support/recorder/RecorderConnection.h"
#include "support/recorder/WireBytes.h"

class Packet;

// Makes the packet one of the type with the body as it stands (padded to 4 bytes).
void packBody(Packet& packet, uint16_t type, const WireBytes& body);
// Sends a packet of the type with the body as it stands.
void sendBody(RecorderConnection& connection, uint16_t type, const WireBytes& body);
