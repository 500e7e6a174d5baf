/*
 * Builds a temporary home with its own user folders and points the process's environment and
 * working folder at it, then restores both. These belong to the whole process, so two such objects
 * must not overlap on different threads.
 */
#include "support/UserFolders.h"

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

UserFolders::UserFolders() : _savedFolder(fs::current_path()) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
        const char* value = std::getenv(name);
        // An unset variable is kept apart from an empty one, so that the destructor can unset it
        // again.
        _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const char* folder : {"Bilder", "Filme", "Dokumente", "program", "config"}) {
        fs::create_directories(path(folder));
    }
    // Needs the "config" folder made above. $HOME is written literally, for the reader of the list
    // to resolve.
    std::ofstream(list()) << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                          << "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
                          << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                          << "XDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n";
    setenv("HOME", _home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
    fs::current_path(path("program"));
}

UserFolders::~UserFolders() {
    // Leaves the temporary home before the _home member removes it, which happens after this body.
    fs::current_path(_savedFolder);
    for (const auto& [name, value] : _saved) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

std::string UserFolders::path(const std::string& name) const {
    return name.empty() ? _home.path() : _home.file(name);
}
