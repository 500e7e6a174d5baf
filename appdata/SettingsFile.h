#pragma once

#include <string>

class AbstractSetup;

// The settings files the operator saves and loads (".db"): the settings store's export and import.
namespace SettingsFile {
// Whether the file holds a readable setup table whose limited keys all have values of their type within
// their limits.
bool isAcceptable(const std::string& path);
// Imports an acceptable file into the store; false, with nothing imported, for any other.
bool load(AbstractSetup& setup, const std::string& path);
// Writes the settings into a new file beside the path and renames it over the path once complete; false,
// with the old file kept and nothing left behind, when that fails.
bool save(AbstractSetup& setup, const std::string& path);
// The file beside a path that a save writes before it takes the path's name.
std::string partialPath(const std::string& path);
} // namespace SettingsFile
