#pragma once

#include <string>

// The user's data folder of the programs: the local application data folder, then the program folder's
// own name (its last non-empty element), then "_enc" for editions that keep encrypted data.
namespace DataFolder {
// The last non-empty element of the path split at "/"; false, leaving the element as it was, when there
// is none.
bool lastPathComponent(const std::string& path, std::string& element);
// The local application data folder, created when missing; false when it cannot be had.
bool localAppDataFolder(std::string& folder);
// The data folder of the program folder, created when missing; "" when it cannot be made.
std::string of(const std::string& programFolder, bool encrypted);
// The path of the data file in the data folder; a file missing there is first copied from the program
// folder when that holds it.
std::string file(const std::string& programFolder, const std::string& dataFolder, const std::wstring& name);
} // namespace DataFolder
