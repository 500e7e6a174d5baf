/*
 * Parses MP4 bytes into a tree of boxes and looks boxes up by path. The tree holds offsets and
 * sizes, not contents, so a caller passes the same bytes again to read a field or a table.
 * Integers are read big-endian without a range check, so offsets must lie inside the bytes. A
 * separate helper builds the sample expected for an access unit, to compare with what was stored.
 */
#include "Mp4Reader.h"

#include "codec/NalUnits.h"

namespace {
// Just these types are descended into; any other box is a leaf, even if it holds boxes of its own.
const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "dinf"};

bool isContainer(const std::string& type) {
    for (const char* container : kContainers) {
        if (type == container) {
            return true;
        }
    }
    return false;
}

void readBoxes(const std::vector<uint8_t>& bytes, uint64_t from, uint64_t to, std::vector<Mp4Box>& out) {
    uint64_t at = from;
    while (at + 8 <= to) {
        Mp4Box box;
        box.offset = at;
        box.size = be32(bytes, at);
        box.type.assign(bytes.begin() + static_cast<long>(at + 4), bytes.begin() + static_cast<long>(at + 8));
        // A 32-bit size of 1 means that the real size follows the type as 64 bits, which makes the
        // header 16 bytes long.
        if (box.size == 1) {
            box.size = be64(bytes, at + 8);
            box.headerSize = 16;
        }
        // A size of 0, or one that runs past the range, ends the walk at this level; the boxes
        // before it are kept. It also guarantees that each step moves forward.
        if (box.size < box.headerSize || at + box.size > to) {
            break;
        }
        if (isContainer(box.type)) {
            readBoxes(bytes, box.contentOffset(), at + box.size, box.children);
        }
        out.push_back(std::move(box));
        // The box has been moved from, so its size is taken from the stored copy.
        at += out.back().size;
    }
}
} // namespace

uint16_t be16(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

uint32_t be32(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return static_cast<uint32_t>(bytes[offset]) << 24 | static_cast<uint32_t>(bytes[offset + 1]) << 16 |
           static_cast<uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

uint64_t be64(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return static_cast<uint64_t>(be32(bytes, offset)) << 32 | be32(bytes, offset + 4);
}

std::vector<Mp4Box> readMp4(const std::vector<uint8_t>& bytes) {
    std::vector<Mp4Box> boxes;
    readBoxes(bytes, 0, bytes.size(), boxes);
    return boxes;
}

const Mp4Box* findBox(const std::vector<Mp4Box>& boxes, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (const Mp4Box& box : boxes) {
        if (box.type == first) {
            // The first box of the type decides: with two "trak" boxes, a path missing in the
            // first gives null even if the second has it.
            return slash == std::string::npos ? &box : findBox(box.children, path.substr(slash + 1));
        }
    }
    return nullptr;
}

const Mp4Box* Mp4Box::find(const std::string& path) const& {
    return findBox(children, path);
}

std::vector<uint32_t> tableWords(const std::vector<uint8_t>& bytes, const Mp4Box& box, size_t skip) {
    std::vector<uint32_t> words;
    // The 8 bytes are the version word and the entry count; skip = 1 starts one word later, at
    // content + 12. The box's end stops the loop, not the entry count.
    for (uint64_t at = box.contentOffset() + 8 + 4 * skip; at + 4 <= box.offset + box.size; at += 4) {
        words.push_back(be32(bytes, at));
    }
    return words;
}

std::vector<uint8_t> sampleOf(const std::vector<uint8_t>& accessUnit) {
    std::vector<NalUnit> units;
    splitNalUnits(accessUnit.data(), static_cast<uint32_t>(accessUnit.size()), ~0u, units);
    std::vector<uint8_t> sample;
    for (const NalUnit& unit : units) {
        const int type = unit.data[0] & 0x1F;
        // Keeps slices of non-IDR (1) and IDR (5) pictures; parameter sets and supplemental units
        // are left out.
        if (type != 1 && type != 5) {
            continue;
        }
        // Writes the length big-endian, highest byte first: 5 becomes 0, 0, 0, 5.
        for (int shift = 24; shift >= 0; shift -= 8) {
            sample.push_back(static_cast<uint8_t>(unit.size >> shift));
        }
        sample.insert(sample.end(), unit.data, unit.data + unit.size);
    }
    return sample;
}
