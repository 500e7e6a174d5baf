#pragma once

#include <cstdint>
#include <vector>

#include "protocol/INetStruct.h"
#include "protocol/Packet.h"
#include "support/recorder/WireBytes.h"

// A record body as it arrives: in a packet, padded to 4 bytes. reader() is positioned at the body.
class ReceivedBody {
public:
    explicit ReceivedBody(const WireBytes& body) {
        _packet.begin(0x0102);
        if (body.size() > 0) {
            _packet.putBytes(body.get().data(), static_cast<int32_t>(body.size()));
        }
        _packet.end(true);
        _packet.prepareBody();
    }
    Packet& reader() { return _packet; }
    // Reads the record (the type byte is not in the body) and answers the bytes it consumed.
    int32_t read(INetStruct& record) { return record.readFrom(_packet); }

private:
    Packet _packet;
};

// The bytes a record writes.
inline std::vector<uint8_t> written(const INetStruct& record) {
    Packet packet;
    packet.begin(0x0102);
    record.writeTo(packet);
    const int32_t end = packet.position();
    return std::vector<uint8_t>(packet.positionPointer() - end + Packet::kHeaderSize,
                                packet.positionPointer());
}

// The type byte and then the body.
inline std::vector<uint8_t> typed(uint8_t type, const WireBytes& body) {
    std::vector<uint8_t> bytes{type};
    bytes.insert(bytes.end(), body.get().begin(), body.get().end());
    return bytes;
}
