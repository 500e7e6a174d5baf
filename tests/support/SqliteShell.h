#pragma once

#include <string>

// Runs the sqlite3 command-line tool on a database file and returns what it prints.
std::string sqliteShell(const std::string& file, const std::string& command);
