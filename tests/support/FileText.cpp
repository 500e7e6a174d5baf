/*
 * Reads and writes whole files in binary mode, so that bytes and line ends pass through unchanged.
 */
#include "support/FileText.h"

#include <fstream>
#include <sstream>

std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFileText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
