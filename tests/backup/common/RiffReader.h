#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The chunk tree of a RIFF file as it lies on disk, for checking what a writer put there.
struct RiffChunk {
    std::string id;
    std::string listType; // RIFF and LIST only
    uint64_t offset = 0;  // of the chunk's id
    uint32_t size = 0;
    std::vector<RiffChunk> children;

    uint64_t dataOffset() const { return offset + 8; }
    // The first child with the id (or list type), null when none.
    // (Not on a temporary: the result points into the tree.)
    const RiffChunk* find(const std::string& name) const&;
    const RiffChunk* find(const std::string& name) const&& = delete;
    std::vector<const RiffChunk*> all(const std::string& name) const&;
    std::vector<const RiffChunk*> all(const std::string& name) const&& = delete;
};

// The top-level chunks of the bytes.
std::vector<RiffChunk> readRiff(const std::vector<uint8_t>& bytes);
uint32_t le32(const std::vector<uint8_t>& bytes, uint64_t offset);
uint16_t le16(const std::vector<uint8_t>& bytes, uint64_t offset);
uint64_t le64(const std::vector<uint8_t>& bytes, uint64_t offset);
std::string fourCCAt(const std::vector<uint8_t>& bytes, uint64_t offset);
