/*
 * Locks a file in the folder before writing the given files, so a second holder waits in the
 * constructor. The files are removed before the descriptor is closed, while the lock still keeps
 * others out.
 */
#include "support/SharedFolderFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/FileText.h"

SharedFolderFiles::SharedFolderFiles(const std::string& folder,
                                     const std::vector<std::pair<std::string, std::string>>& files) {
    _lock = ::open((folder + "/.shared-files.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Repeats the wait when a signal interrupts it.
    while (_lock >= 0 && ::flock(_lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    for (const auto& [name, content] : files) {
        _paths.push_back(folder + "/" + name);
        writeFileText(_paths.back(), content);
    }
}

SharedFolderFiles::~SharedFolderFiles() {
    for (const std::string& path : _paths) {
        // The error code keeps remove from throwing, for instance in the destructor of a failing
        // test.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    if (_lock >= 0) {
        ::close(_lock);
    }
}
