#pragma once

#include <cstdint>
#include <string>

// A backup storage file as the storage code's recorder writes it: cameras 0 to count - 1 in flat colours
// (kColours) a picture a second, section 1 on 5 March 2024 from 10:00:00 to 10:09:59, section 2 from
// 23:55:00 across midnight to 6 March 00:04:59; the storage says it has count cameras. The file starts at the offset
// (the bytes before it are filler, as in a self-playing backup).
namespace playerstorage {
constexpr uint32_t kColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
constexpr uint32_t kPageSize = 65536;

void write(const std::string& path, int cameras, uint32_t offset = 0);
// The same with, in section 1, kMarks motion events (storage type 2), event n (1 to kMarks) on camera
// n % count at 10:0n:00, and kMarks text-in lines "TEXT n" on camera 2 at 10:0n:30.
constexpr int kMarks = 3;
void writeWithMarks(const std::string& path, int cameras);
// The same, protected by the password (its digest in the storage's information, as the backup writes it).
void writeProtected(const std::string& path, int cameras, const std::string& password);
// A formatted storage that holds no recording.
void writeEmpty(const std::string& path, int cameras);
} // namespace playerstorage
