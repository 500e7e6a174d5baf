#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One frame as the backup agent hands it to the recorder, with the bytes it must read back.
struct BackupFrame {
    uint16_t type;
    std::vector<uint8_t> bytes;
    uint64_t mediaID = 0;
};

// The test stream that many times in a recorded backup: eight groups of three frames.
constexpr int BackupRepeats = 4;
constexpr uint32_t BackupPageSize = 65536;

// A backup as the backup agent writes it through the recorder into a new storage file at the path: the
// test streams with audio, text-in and data frames, from 23:59:50 on 1 September 2024 past midnight. The
// frames in the order fed, with the media IDs they got.
std::vector<BackupFrame> writeRecordedBackup(const std::string& path, const std::map<std::string, std::string>& info);

// The video frames' bytes one after another.
std::vector<uint8_t> videoStream(const std::vector<BackupFrame>& frames);
// The frames ffprobe decodes from a raw H.264 stream; -1 when it cannot read it.
int decodedVideoFrames(const std::vector<uint8_t>& stream);
