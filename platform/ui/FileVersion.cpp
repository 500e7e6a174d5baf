/*
 * Reads a version record out of a 64-bit little-endian ELF file without loading it as a program.
 * readFileVersion checks the file header, loads the section table and the section names, finds the
 * record's section by name and decodes its four numbers. Each read is checked, so a truncated file
 * ends in false.
 */
#include "platform/ui/FileVersion.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "basekit/PathLookup.h"

namespace platform::ui {
namespace {
// The record of a binary (version/VersionRecord.cpp.in): a marker and the four numbers, little-endian, in
// a section of its own.
constexpr const char* kSectionName = ".dvr_version";
constexpr char kMarker[8] = {'D', 'V', 'R', 'V', 'E', 'R', '0', '1'};
// Eight marker bytes and four 16-bit numbers, 16 bytes in all.
constexpr size_t kRecordSize = sizeof(kMarker) + 8;

uint16_t number(const uint8_t* bytes) {
    // The low byte comes first: 0x02, 0x01 gives 0x0102, or 258.
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool readAt(std::ifstream& in, uint64_t offset, void* target, size_t size) {
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(target), static_cast<std::streamsize>(size));
    return static_cast<bool>(in);
}
} // namespace

const FileVersion& ownFileVersion() {
    static const FileVersion version{DVR_VERSION_MAJOR, DVR_VERSION_MINOR, DVR_VERSION_PATCH,
                                     DVR_VERSION_TWEAK};
    return version;
}

bool readFileVersion(const std::string& path, FileVersion& version) {
    std::ifstream in(lookupPath(path), std::ios::binary);
    Elf64_Ehdr header;
    // The order matters: the header fields are examined only after the read has filled them.
    // Requiring e_shstrndx below e_shnum also rejects a file without sections.
    if (!in || !readAt(in, 0, &header, sizeof(header)) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum) {
        return false;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!readAt(in, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) {
        return false;
    }
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    // Bounds the allocation below to 1 MiB when the header holds a nonsensical size.
    if (names.sh_size > (1u << 20)) {
        return false;
    }
    // The extra zero byte ends the last name, so strcmp cannot run past the table.
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    if (!readAt(in, names.sh_offset, nameTable.data(), names.sh_size)) {
        return false;
    }
    for (const Elf64_Shdr& section : sections) {
        // The offset is checked before it indexes the table. A SHT_NOBITS section occupies no
        // bytes in the file, so it has nothing to read.
        if (section.sh_name >= names.sh_size || std::strcmp(&nameTable[section.sh_name], kSectionName) != 0 ||
            section.sh_type == SHT_NOBITS || section.sh_size < kRecordSize) {
            continue;
        }
        uint8_t record[kRecordSize];
        if (!readAt(in, section.sh_offset, record, kRecordSize) ||
            std::memcmp(record, kMarker, sizeof(kMarker)) != 0) {
            // A section of the right name with a wrong marker ends the search; later sections are
            // not tried.
            return false;
        }
        const uint8_t* numbers = record + sizeof(kMarker);
        version = FileVersion{number(numbers), number(numbers + 2), number(numbers + 4), number(numbers + 6)};
        return true;
    }
    return false;
}

} // namespace platform::ui
