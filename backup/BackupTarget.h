#pragma once

#include <cstdint>
#include <string>

// Names and limits of a backup's target files.
namespace backuptarget {

// The largest file the file system of the path's folder holds: no limit (all bits set) for file systems
// without one, 2^32 for FAT, 2^31 for any other kind.
uint64_t fileSizeLimitOf(uint32_t fileSystemType);
uint64_t fileSizeLimit(const std::string& path);

// Where the extension (".avi", matched at the path's end without regard to case) begins; npos when the
// path has none.
size_t extensionAt(const std::string& path, const char* extension);
size_t aviExtensionAt(const std::string& path);
// The companion of an AVI path with another extension ("srt", "smi"): its ".avi" replaced, or the
// extension appended when the path has no ".avi".
std::string companionPath(const std::string& aviPath, const char* extension);
// The split file number n: "_%02d" before the ".avi" extension, or at the end when there is none.
std::string splitPath(const std::string& aviPath, uint32_t number);
// The further file n of a backup whose files keep their extension (".strg", ".exe"): "_%02d" before it;
// empty when the path lacks the extension, so that no further file can be named.
std::string numberedPath(const std::string& path, const char* extension, uint32_t number);

} // namespace backuptarget
