/*
 * Tells how large a file the target's volume can take and derives the names of the files that
 * belong to a backup. The limit follows from the file system type of the folder; the names come
 * from finding an extension at the path's end and cutting or inserting there.
 */
#include "backup/BackupTarget.h"

#include <sys/vfs.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "basekit/File.h"

namespace backuptarget {
namespace {
constexpr uint32_t kFatMagic = 0x4D44;
constexpr uint32_t kNtfsMagic = 0x5346544E;
constexpr uint32_t kExtMagic = 0xEF53;
constexpr uint32_t kXfsMagic = 0x58465342;
constexpr uint32_t kBtrfsMagic = 0x9123683E;
constexpr uint32_t kTmpfsMagic = 0x01021994;
constexpr uint64_t kNoLimit = ~0ull;
constexpr uint64_t kFatLimit = 1ull << 32;
constexpr uint64_t kOtherLimit = 1ull << 31;
} // namespace

uint64_t fileSizeLimitOf(uint32_t fileSystemType) {
    switch (fileSystemType) {
    case kNtfsMagic:
    case kExtMagic:
    case kXfsMagic:
    case kBtrfsMagic:
    case kTmpfsMagic:
        return kNoLimit;
    case kFatMagic:
        return kFatLimit;
    default:
        // An unlisted type gets the smallest limit, 2 GiB, as does a failed statfs.
        return kOtherLimit;
    }
}

uint64_t fileSizeLimit(const std::string& path) {
    std::string folder = File::directoryOf(path);
    if (folder == path) {
        folder = ".";
    } else if (folder.empty()) {
        folder = "/";
    }
    struct statfs info;
    // The folder is queried because the file itself need not exist yet.
    if (::statfs(folder.c_str(), &info) != 0) {
        return kOtherLimit;
    }
    return fileSizeLimitOf(static_cast<uint32_t>(info.f_type));
}

size_t extensionAt(const std::string& path, const char* extension) {
    const size_t length = std::strlen(extension);
    // The length test keeps the pointer inside the string. Case is ignored: "A.AVI" with ".avi"
    // gives 1.
    if (path.size() < length || strcasecmp(path.c_str() + path.size() - length, extension) != 0) {
        return std::string::npos;
    }
    return path.size() - length;
}

size_t aviExtensionAt(const std::string& path) {
    return extensionAt(path, ".avi");
}

std::string companionPath(const std::string& aviPath, const char* extension) {
    const size_t at = aviExtensionAt(aviPath);
    // "a.avi" becomes "a.srt", but "a.bin" becomes "a.bin.srt".
    return (at == std::string::npos ? aviPath : aviPath.substr(0, at)) + "." + extension;
}

namespace {
std::string insertNumber(const std::string& path, size_t at, uint32_t number) {
    char suffix[16];
    // Two digits are a minimum: 3 gives "_03" and 120 gives "_120".
    std::snprintf(suffix, sizeof suffix, "_%02u", number);
    return path.substr(0, at) + suffix + path.substr(at);
}
} // namespace

std::string splitPath(const std::string& aviPath, uint32_t number) {
    const size_t at = aviExtensionAt(aviPath);
    return insertNumber(aviPath, at == std::string::npos ? aviPath.size() : at, number);
}

std::string numberedPath(const std::string& path, const char* extension, uint32_t number) {
    const size_t at = extensionAt(path, extension);
    // Unlike splitPath, which appends the number, a missing extension yields an empty string.
    return at == std::string::npos ? std::string() : insertNumber(path, at, number);
}

} // namespace backuptarget
