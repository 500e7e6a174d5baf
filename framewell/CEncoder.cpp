/*
 * Picks the encoder class from the low byte of the codec type, ignoring higher bits; the caller
 * owns the result.
 */
#include "CEncoder.h"

#include "CEncoder_x264.h"
#include "CEncoder_x265.h"

CEncoder* CEncoder::create(const char* directory, int codecType) {
    switch (codecType & 0xFF) {
    case 'U':
        return new CEncoder_Mpeg4(directory);
    case 'Y':
        return new CEncoder_x264(directory);
    case '_':
        return new CEncoder_x265(directory);
    default:
        return nullptr;
    }
}
