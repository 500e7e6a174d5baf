#pragma once

#include <string>

// The whole content of a file; empty when it cannot be read.
std::string readFileText(const std::string& path);
// Writes the text as the whole content of the file, replacing what was there.
void writeFileText(const std::string& path, const std::string& text);
