#pragma once

#include <cstdint>

// The records of a playback client's media queues, written and read in the machine's byte order:
//   media:    u32 handle, u32 kind 0, u32 flag, i32 speed, 12-byte position, 64-byte media header, then the
//             frame's payload and extension padded with zeros to a multiple of 4;
//   text-in:  u32 handle, u32 kind 1, the 128-byte text-in record;
//   stopped:  u32 handle, u32 kind 2, u32 stop reason.
namespace playbackrecord {

enum Kind : uint32_t { MEDIA = 0, TEXT_IN = 1, STOPPED = 2 };

constexpr int32_t kHeadSize = 8;
// Handle, kind, flag, speed, position and the media header: what precedes a media record's data.
constexpr int32_t kMediaPrefixSize = kHeadSize + 4 + 4 + 12 + 64;
constexpr int32_t kMediaHeaderOffset = kMediaPrefixSize - 64;

// length rounded up to a multiple of 4.
constexpr uint32_t padded(uint32_t length) {
    return (length + 3u) & ~3u;
}

} // namespace playbackrecord
