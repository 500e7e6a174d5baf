#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The box tree of an MP4 file as it lies on disk.
struct Mp4Box {
    std::string type;
    uint64_t offset = 0;     // of the box's size field
    uint64_t size = 0;       // the whole box
    uint64_t headerSize = 8; // 16 for the 64-bit form
    std::vector<Mp4Box> children;

    uint64_t contentOffset() const { return offset + headerSize; }
    const Mp4Box* find(const std::string& path) const&; // "mdia/minf/stbl"
    const Mp4Box* find(const std::string& path) const&& = delete;
};

std::vector<Mp4Box> readMp4(const std::vector<uint8_t>& bytes);
const Mp4Box* findBox(const std::vector<Mp4Box>& boxes, const std::string& path);
// The box would not outlive a temporary tree.
const Mp4Box* findBox(std::vector<Mp4Box>&& boxes, const std::string& path) = delete;
uint32_t be32(const std::vector<uint8_t>& bytes, uint64_t offset);
uint64_t be64(const std::vector<uint8_t>& bytes, uint64_t offset);
uint16_t be16(const std::vector<uint8_t>& bytes, uint64_t offset);
// The 32-bit words of a full box's table after its version word and entry count.
std::vector<uint32_t> tableWords(const std::vector<uint8_t>& bytes, const Mp4Box& box, size_t skip = 0);

// What a sample holds for an Annex B access unit: its slices, each behind its 32-bit length.
std::vector<uint8_t> sampleOf(const std::vector<uint8_t>& accessUnit);
