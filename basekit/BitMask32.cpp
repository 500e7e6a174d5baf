/*
 * Writes the mask as binary text, highest bit first, so flags of 5 end in "101".
 */
#include "basekit/BitMask32.h"

void BitMask32::toString(IFormatable& out) const {
    char text[2 + 32 + 1] = {'0', 'b'};
    for (int bit = 31; bit >= 0; --bit) {
        // Bit 31 lands at index 2, right after the prefix, and bit 0 at index 33.
        text[2 + 31 - bit] = ((_flags >> bit) & 1u) ? '1' : '0';
    }
    text[2 + 32] = '\0';
    out.format("%s", text);
}
