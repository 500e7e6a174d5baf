/*
 * Reads sysfs, /proc and device attributes to list the drives, tell whether the system is using
 * one, and find its sector size. The use check turns the path into a device number, the number
 * into its whole disk's folder under /sys/block, and that folder into the disk and its partitions.
 * Each part's number is then looked up among the mounted and swap devices. Nothing is cached, so
 * an answer holds only for the moment of the call.
 */
#include "vazava/storage/DiskDevice.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <linux/fs.h>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const char* const SysBlock = "/sys/block";

// A folder that cannot be opened gives the same empty list as an empty one, so a part without a
// "holders" folder counts as having no holders.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

// The line break is dropped, so the content of a "dev" file compares directly with "8:17" in the
// device sets. An unreadable file gives an empty string.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool exists(const std::string& path) {
    struct stat attributes {};
    return ::stat(path.c_str(), &attributes) == 0;
}

// "major:minor" of every device that holds a mounted file system.
std::set<std::string> mountedDevices() {
    std::set<std::string> devices;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device;
        // The third field of a mountinfo line is the device number, already written as
        // major:minor.
        if (fields >> id >> parent >> device) {
            devices.insert(device);
        }
        // The mount source after the " - " separator may name a device of its own (btrfs, for one).
        const size_t separator = line.find(" - ");
        if (separator != std::string::npos) {
            std::istringstream tail(line.substr(separator + 3));
            std::string type, source;
            struct stat attributes {};
            // btrfs reports an anonymous number such as 0:45 in the third field. Taking the number
            // of the source itself, say 8:17 for /dev/sdb1, is what makes the partition match.
            if (tail >> type >> source && source.rfind("/dev/", 0) == 0 &&
                ::stat(source.c_str(), &attributes) == 0 && S_ISBLK(attributes.st_mode)) {
                devices.insert(std::to_string(major(attributes.st_rdev)) + ":" +
                               std::to_string(minor(attributes.st_rdev)));
            }
        }
    }
    return devices;
}

std::set<std::string> swapDevices() {
    std::set<std::string> devices;
    std::ifstream in("/proc/swaps");
    std::string line;
    // The first line of /proc/swaps holds the column titles.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string source;
        struct stat attributes {};
        // Only swap on a block device is collected here; a swap file fails the S_ISBLK test.
        if (fields >> source && ::stat(source.c_str(), &attributes) == 0 && S_ISBLK(attributes.st_mode)) {
            devices.insert(std::to_string(major(attributes.st_rdev)) + ":" +
                           std::to_string(minor(attributes.st_rdev)));
        }
    }
    return devices;
}

// The /sys/block folder of the whole disk that a device number belongs to; empty when unknown.
std::string diskFolderOf(dev_t device) {
    const std::string link =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    char resolved[PATH_MAX];
    // The link resolves to the real folder, for example 8:17 to .../block/sdb/sdb1. The
    // "partition" file there causes the last name to be cut off, which leaves sdb and gives
    // /sys/block/sdb.
    if (!::realpath(link.c_str(), resolved)) {
        return "";
    }
    std::string folder = resolved;
    // A partition's folder lies inside its disk's folder and has a "partition" file.
    if (exists(folder + "/partition")) {
        folder = folder.substr(0, folder.rfind('/'));
    }
    const std::string name = folder.substr(folder.rfind('/') + 1);
    return std::string(SysBlock) + "/" + name;
}

} // namespace

std::vector<std::string> DiskDevice::drives() {
    std::vector<std::string> paths;
    for (const std::string& name : entriesOf(SysBlock)) {
        // Memory disks hold no recorder's storage.
        if (name.rfind("ram", 0) == 0 || name.rfind("zram", 0) == 0) {
            continue;
        }
        paths.push_back("/dev/" + name);
    }
    return paths;
}

bool DiskDevice::isSystemDisk(const std::string& path) {
    struct stat attributes {};
    if (::stat(path.c_str(), &attributes) != 0 || !S_ISBLK(attributes.st_mode)) {
        return false;
    }
    const std::string folder = diskFolderOf(attributes.st_rdev);
    if (folder.empty()) {
        return true; // a device the system does not describe is not taken
    }
    // The disk is checked with all its partitions, even when the path names just one of them:
    // /dev/sdb1 counts as used when sdb2 is mounted.
    std::vector<std::string> parts = {folder};
    const std::string disk = folder.substr(folder.rfind('/') + 1);
    for (const std::string& name : entriesOf(folder)) {
        // The disk's folder also holds entries such as "queue", so a partition must both begin
        // with the disk's name and have a "partition" file.
        if (name.rfind(disk, 0) == 0 && exists(folder + "/" + name + "/partition")) {
            parts.push_back(folder + "/" + name);
        }
    }
    const std::set<std::string> mounted = mountedDevices();
    const std::set<std::string> swaps = swapDevices();
    for (const std::string& part : parts) {
        const std::string number = firstLine(part + "/dev");
        // Entries under "holders" are devices built on this one, such as RAID or device-mapper
        // volumes, which would not show up in the mount list under this number.
        if (mounted.count(number) || swaps.count(number) || !entriesOf(part + "/holders").empty()) {
            return true;
        }
    }
    return false;
}

uint32_t DiskDevice::sectorSize(int32_t handle) {
    struct stat attributes {};
    int size = 0;
    // A size outside 512 to 65536 is treated like a failed query, so callers can divide by the
    // result.
    if (::fstat(handle, &attributes) == 0 && S_ISBLK(attributes.st_mode) &&
        ::ioctl(handle, BLKSSZGET, &size) == 0 && size >= 512 && size <= 65536) {
        return static_cast<uint32_t>(size);
    }
    return 512;
}
