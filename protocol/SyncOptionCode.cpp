/*
 * Maps a byte, taken as signed, to an option code; 3, 0, 35 and up, and 0x80 and up (negative)
 * give SYNC_OPTION_NONE.
 */
#include "protocol/ISyncOption.h"

int32_t syncOptionCode(uint8_t byte) {
    const int32_t code = static_cast<int8_t>(byte);
    return code >= 1 && code <= 34 && code != 3 ? code : SYNC_OPTION_NONE;
}
