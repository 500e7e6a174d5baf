#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the system tells about the drives attached to the machine. A path names a whole block device
// (/dev/sdb, /dev/nvme0n1) or, in tests, a disk image in a regular file.
class DiskDevice {
public:
    // The whole-disk block devices the system lists, as device paths.
    static std::vector<std::string> drives();
    // Whether the path is a block device that the system uses: it (or one of its partitions) holds a
    // mounted file system or swap, or another device is built on it. A regular file never is.
    static bool isSystemDisk(const std::string& path);
    // Bytes of a logical sector of the device behind the handle; 512 for a file.
    static uint32_t sectorSize(int32_t handle);
};
