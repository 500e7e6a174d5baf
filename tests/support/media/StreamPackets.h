#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// The frames of a raw stream file (Annex B, m4v, mjpeg) as the demuxer of `format` splits them; m4v stream
// headers that come as a packet of their own go with the next frame. std::runtime_error when the file
// cannot be opened.
std::vector<std::vector<uint8_t>> readPackets(const std::filesystem::path& file, const char* format);
