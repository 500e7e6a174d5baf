/*
 * Packs through memcpy, so "h264" gives 0x34363268 on a little-endian machine.
 */
#include "codec/FourCC.h"

#include <cstring>

uint32_t fourCC(const char* text) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && text[i] != '\0'; ++i) {
        bytes[i] = static_cast<uint8_t>(text[i]);
    }
    uint32_t code;
    std::memcpy(&code, bytes, sizeof code);
    return code;
}
