/*
 * Packs a ready-made body into a packet and sends it; an empty body skips putBytes and goes
 * straight from begin to end.
 */
#include "support/recorder/SendBody.h"

#include "protocol/Packet.h"

void packBody(Packet& packet, uint16_t type, const WireBytes& body) {
    packet.begin(type);
    if (body.size() > 0) {
        packet.putBytes(body.get().data(), static_cast<int32_t>(body.size()));
    }
    packet.end(true);
}

void sendBody(RecorderConnection& connection, uint16_t type, const WireBytes& body) {
    Packet packet;
    packBody(packet, type, body);
    connection.send(packet);
}
