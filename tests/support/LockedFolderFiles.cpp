/*
 * Takes an exclusive lock on a file in the folder, then writes the files; the destructor goes the
 * other way, removing the files before closing the descriptor, which releases the lock.
 */
#include "support/LockedFolderFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

LockedFolderFiles::LockedFolderFiles(const std::string& folder,
                                     const std::vector<std::pair<std::string, std::string>>& files) {
    _lock = ::open((folder + "/.test-files.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A signal can interrupt the wait for the lock, which is then taken up again.
    while (_lock >= 0 && ::flock(_lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    for (const auto& [name, content] : files) {
        _paths.push_back(folder + "/" + name);
        std::ofstream(_paths.back(), std::ios::binary) << content;
    }
}

LockedFolderFiles::~LockedFolderFiles() {
    for (const std::string& path : _paths) {
        // With an error code, remove does not throw out of the destructor.
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    if (_lock >= 0) {
        ::close(_lock);
    }
}
