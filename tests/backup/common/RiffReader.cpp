/*
 * Parses RIFF bytes into a tree of chunks, descending into RIFF and LIST chunks. As the tree keeps
 * offsets and sizes but no data, callers read contents from the original bytes with the
 * little-endian helpers. Those helpers do not check the range. Lookups cover direct children, so a
 * deeper chunk takes one call per level.
 */
#include "RiffReader.h"

namespace {
void readChunks(const std::vector<uint8_t>& bytes, uint64_t from, uint64_t to, std::vector<RiffChunk>& out) {
    uint64_t at = from;
    while (at + 8 <= to) {
        RiffChunk chunk;
        chunk.id = fourCCAt(bytes, at);
        chunk.offset = at;
        chunk.size = le32(bytes, at + 4);
        // A chunk that claims more than its parent holds is cut here for the walk, while
        // chunk.size keeps the stored value.
        const uint64_t end = std::min<uint64_t>(at + 8 + chunk.size, to);
        if (chunk.id == "RIFF" || chunk.id == "LIST") {
            chunk.listType = fourCCAt(bytes, at + 8);
            // Children start after the id, the size and the list type, 4 bytes each.
            readChunks(bytes, at + 12, end, chunk.children);
        }
        out.push_back(std::move(chunk));
        // Chunks are padded to an even offset: one at 0 with 5 data bytes ends at 13, and the next
        // starts at 14.
        at = end + (end & 1);
    }
}
} // namespace

uint32_t le32(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

uint16_t le16(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint64_t le64(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return le32(bytes, offset) | static_cast<uint64_t>(le32(bytes, offset + 4)) << 32;
}

std::string fourCCAt(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return std::string(bytes.begin() + static_cast<long>(offset),
                       bytes.begin() + static_cast<long>(offset + 4));
}

std::vector<RiffChunk> readRiff(const std::vector<uint8_t>& bytes) {
    std::vector<RiffChunk> chunks;
    readChunks(bytes, 0, bytes.size(), chunks);
    return chunks;
}

const RiffChunk* RiffChunk::find(const std::string& name) const& {
    for (const RiffChunk& child : children) {
        // A LIST of type "movi" answers to both names; the empty check keeps an empty name from
        // matching plain chunks by their unset list type.
        if (child.id == name || (!child.listType.empty() && child.listType == name)) {
            return &child;
        }
    }
    return nullptr;
}

std::vector<const RiffChunk*> RiffChunk::all(const std::string& name) const& {
    std::vector<const RiffChunk*> found;
    for (const RiffChunk& child : children) {
        if (child.id == name || (!child.listType.empty() && child.listType == name)) {
            found.push_back(&child);
        }
    }
    return found;
}
