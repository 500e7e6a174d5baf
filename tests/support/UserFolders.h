#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

// A home of its own for one test, whose desktop user folders have other names than the usual ones, so that
// a folder is found only by reading them: pictures "Bilder", videos "Filme", documents "Dokumente", and a
// download folder that is named but missing. The process runs in the home's "program" folder meanwhile.
// HOME, XDG_CONFIG_HOME and the working folder are given back at the end.
class UserFolders {
public:
    UserFolders();
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;
    ~UserFolders();

    // The home, or a path in it.
    std::string path(const std::string& name = "") const;
    // The desktop's list of user folders, for a test that takes it away.
    std::string list() const { return path("config/user-dirs.dirs"); }

private:
    TempDir _home;
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
    std::filesystem::path _savedFolder;
};
