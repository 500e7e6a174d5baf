/*
 * Points at the caller's bytes, which must then outlive the unit, unless a short payload has to be
 * padded.
 */
#include "codec/DestinationPicture.h"

#include <cstring>

PaddedUnit::PaddedUnit(const uint8_t* data, uint32_t length)
    : _data(data), _length(static_cast<int32_t>(length)) {
    if (length < MinimumLength) {
        if (length > 0) {
            std::memcpy(_padded, data, length);
        }
        _data = _padded;
        _length = MinimumLength;
    }
}
