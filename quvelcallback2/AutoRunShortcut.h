#pragma once

#include <string>

// The entry that starts the program hidden when the user logs on: "<product name>.desktop" in
// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart). Failures are silent.
namespace AutoRunShortcut {
std::string pathOf(const std::wstring& productName);
// Writes the entry anew: Name and Comment the product name, Exec the program with "/window:hide", Path the
// program folder.
void create(const std::wstring& productName, const std::string& programPath, const std::string& programFolder);
void remove(const std::wstring& productName);
// The Exec value of a program path: quoted as an argument and escaped as a string value.
std::string execValue(const std::string& programPath);
} // namespace AutoRunShortcut
