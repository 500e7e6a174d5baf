/*
 * Asks for the mount's read-only flag first and the file system type second, so a disc is
 * recognised by its type even where that flag is missing or statvfs fails.
 */
#include "zezoz2/panels/backup/BackupTarget.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace {
constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;
} // namespace

bool isUnwritableBackupFolder(const std::string& folder) {
    struct statvfs mount {};
    if (statvfs(folder.c_str(), &mount) == 0 && (mount.f_flag & ST_RDONLY)) {
        return true;
    }
    struct statfs system {};
    return statfs(folder.c_str(), &system) == 0 &&
           (static_cast<long>(system.f_type) == kIso9660Magic || static_cast<long>(system.f_type) == kUdfMagic);
}
