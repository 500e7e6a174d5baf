/*
 * Gives the framing tests a packet's unsent bytes and short byte literals; both helpers return
 * copies.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/Packet.h"

// The bytes a finished packet would send.
inline std::vector<uint8_t> sentBytes(Packet& packet) {
    return std::vector<uint8_t>(packet.positionPointer(), packet.positionPointer() + packet.remaining());
}

// Values are cut to their low byte, so 0xFF needs no cast.
inline std::vector<uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int value : values) {
        out.push_back(static_cast<uint8_t>(value));
    }
    return out;
}
