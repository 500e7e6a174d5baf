#pragma once

#include <string>
#include <utility>
#include <vector>

// Files written into a folder that other test programs use too (the folder of the test programs, where a
// program looks for its siblings), kept for the holder's life and then removed. An exclusive lock on a file
// of the folder is held meanwhile, so that two tests never write the same names at once: the second waits.
class SharedFolderFiles {
public:
    // The files by name and content.
    SharedFolderFiles(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files);
    ~SharedFolderFiles();
    SharedFolderFiles(const SharedFolderFiles&) = delete;
    SharedFolderFiles& operator=(const SharedFolderFiles&) = delete;

private:
    int _lock = -1;
    std::vector<std::string> _paths;
};
