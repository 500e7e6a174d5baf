/*
 * Derives the values a storage backup is formatted with: a page size grown by doubling, and a map
 * of counts with an optional password digest.
 */
#include "backup/StorageBackupFormat.h"

#include <algorithm>

#include "basekit/Base64.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/util/Md5.h"

namespace storagebackup {
namespace {
constexpr size_t kLongestPassword = 16;
constexpr size_t kDigestSize = 16;
} // namespace

uint32_t pageSizeFor(uint32_t maxMediaSize) {
    // Subtracting on the constant's side avoids overflow for huge sizes, and the bound guarantees
    // that the doubling below ends.
    if (maxMediaSize > kLargestPageSize - kPageOverhead) {
        return 0;
    }
    uint32_t pageSize = kFirstPageSize;
    // 524096 still fits the first page (524288 - 192); 524097 needs 1048576.
    while (pageSize - kPageOverhead < maxMediaSize) {
        pageSize *= 2;
    }
    return pageSize;
}

std::string passwordDigest(const std::string& password) {
    uint8_t digest[kDigestSize];
    md5(password.data(), std::min(password.size(), kLongestPassword), digest);
    // Base64 turns the 16 digest bytes into 24 characters, so 32 are enough.
    char text[32];
    const int32_t length = base64Encode(digest, kDigestSize, text, sizeof text);
    return std::string(text, static_cast<size_t>(length));
}

Information informationOf(const RemoteSystemInfo& info, bool passwordGiven, const std::string& password) {
    Information pairs = {
        {"VideoInNum", std::to_string(info.cameraCount())}, {"AudioInNum", std::to_string(info.audioCount())},
        {"AudioOutNum", std::to_string(info.thirdCount())}, {"SensorNum", std::to_string(info.sensorCount())},
        {"AlarmNum", std::to_string(info.alarmCount())},
    };
    // The flag decides, not the text: an empty password that was given still adds its digest.
    if (passwordGiven) {
        pairs["Password"] = passwordDigest(password);
    }
    return pairs;
}

} // namespace storagebackup
