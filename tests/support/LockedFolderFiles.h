#pragma once

#include <string>
#include <utility>
#include <vector>

// Files written into a folder for a test's time and removed at its end. Test programs share some folders
// (the one they run from, where the self-playing backup takes its pieces): an exclusive lock on a file of
// the folder is held while the files exist, so that one test's files never replace or remove another's.
class LockedFolderFiles {
public:
    // Each file by its name and content; waits while another test holds the folder.
    LockedFolderFiles(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files);
    LockedFolderFiles(const LockedFolderFiles&) = delete;
    LockedFolderFiles& operator=(const LockedFolderFiles&) = delete;
    ~LockedFolderFiles();

private:
    int _lock = -1;
    std::vector<std::string> _paths;
};
