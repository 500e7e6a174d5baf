#pragma once

#include "State.h"

namespace marlin {

constexpr uint32_t kVideoObjectStartCode = 0x00000100;
constexpr uint32_t kVolStartCodePrefix = 0x0000012; // 28 bits, then the layer id
constexpr uint32_t kUserDataStartCode = 0x000001B2;
constexpr uint32_t kGovStartCode = 0x000001B3;
constexpr uint32_t kVopStartCode = 0x000001B6;

// Moves the reader to the next video object or VOP start code; false when the data ends first.
bool findStart(BitReader& bits);
// The video object and layer headers, with any user data after them; false on a syntax the core
// does not decode or a size other than the one of creation.
bool parseVol(State& state, const Tables& tables, BitReader& bits);
// Skips user data and a group-of-VOP header in front of the VOP start code.
void skipGovAndUserData(BitReader& bits);
// The VOP header; false when it is missing or uses what the core does not decode.
bool parseVop(State& state, BitReader& bits);

} // namespace marlin
