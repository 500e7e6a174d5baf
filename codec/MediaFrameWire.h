#pragma once

#include "basekit/ByteBuffer.h"
#include "codec/MediaFrame.h"

// The 64-byte media header as live and playback media packets carry it, in the packet's byte order:
// payload length at offset 12, extension length at 52, and the date and time with the spare byte last.
// Reads past the packet's end throw, as every ByteBuffer read does.
void readWireMediaHeader(ByteBuffer& packet, MediaFrame& frame);
