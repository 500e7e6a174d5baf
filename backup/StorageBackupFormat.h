#pragma once

#include <cstdint>
#include <map>
#include <string>

class RemoteSystemInfo;

// What a backup in the recorders' storage format is formatted with.
namespace storagebackup {

constexpr uint32_t kFirstPageSize = 524288;
// The largest page a backup is formatted with: a larger media size is refused, not doubled without end.
constexpr uint32_t kLargestPageSize = 64u << 20;
// A page's header and one media element's header.
constexpr uint32_t kPageOverhead = 128 + 64;

// The smallest power-of-two multiple of 512 KiB whose page holds one media element of the size with
// the headers; 0 when that is beyond the largest page.
uint32_t pageSizeFor(uint32_t maxMediaSize);

// The "Password" value: Base64 of the MD5 digest of the password's first 16 bytes at most.
std::string passwordDigest(const std::string& password);

// The storage's information pairs: the recorder's input and output counts and, for a backup started with
// a password, its digest.
using Information = std::map<std::string, std::string>;
Information informationOf(const RemoteSystemInfo& info, bool passwordGiven, const std::string& password);

} // namespace storagebackup
