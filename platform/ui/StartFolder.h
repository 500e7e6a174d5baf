#pragma once

#include <string>

namespace platform::ui {

// What a file or folder dialog is for. Each kind opens in the folder last chosen for it in this run, else
// in the user's folder that fits it, else in the home folder; never in the program's own folder.
enum class FileKind {
    Pictures,  // screenshots, signage pictures
    Videos,    // backups
    Documents, // settings, exports
    Downloads, // upgrade packages, downloads of the web setup
};

// The folder a dialog of the kind opens in.
std::wstring startFolder(FileKind kind);
// Keeps the folder of a choice for the next dialog of the kind; an empty folder changes nothing.
void rememberFolder(FileKind kind, const std::wstring& folder);

} // namespace platform::ui
