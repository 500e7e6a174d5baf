/*
 * Packs a four-character code into a number through fourCC, checking its length first only while
 * assertions are on.
 */
#include "codec/AudioInfo.h"

#include <cstring>

#include "codec/FourCC.h"
#include "basekit/AssertionFailException.h"

uint32_t AudioInfo::makeFourCC(const char* code) {
    if (assertionsEnabled() && std::strlen(code) != 4) {
        throw AssertionFailException("codec\\AudioInfo", 13, __PRETTY_FUNCTION__, "strlen(code) == 4");
    }
    return fourCC(code);
}
