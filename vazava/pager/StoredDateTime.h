#pragma once

#include <cstdint>

#include "basekit/Buffer.h"
#include "basekit/DateTime.h"

// A DateTime in the storage format: the Date word, then the Time word, each a u32 in the buffer's order.
DateTime readStoredDateTime(Buffer& buffer, int32_t offset);
void writeStoredDateTime(Buffer& buffer, int32_t offset, const DateTime& value);
// The same at the buffer's position, which moves on by 8.
DateTime getStoredDateTime(Buffer& buffer);
void putStoredDateTime(Buffer& buffer, const DateTime& value);
