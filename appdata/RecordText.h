#pragma once

#include <cstdint>
#include <string>

#include "basekit/UniqueID.h"

class Buffer;

// The 36-character text form of an identifier, as the tables store it.
std::string idText(const UniqueID& id);

// Texts in the binary form of records: a 16-bit count (byte length plus one), the bytes and a zero byte.
// Texts longer than 65534 bytes are written cut to that length.
int32_t serializedTextSize(const std::string& text);
void serializeText(Buffer& buffer, const std::string& text);
// Reads the text up to its first zero within the counted bytes and skips the count; a count that runs past
// the buffer's limit throws BufferException.
std::string deserializeText(Buffer& buffer);

// Identifiers as their 16 bytes in memory order, whatever the buffer's byte order.
void serializeId(Buffer& buffer, const UniqueID& id);
UniqueID deserializeId(Buffer& buffer);
