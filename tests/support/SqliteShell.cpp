#include "support/SqliteShell.h"

#include <cstdio>
#include <stdexcept>

namespace {
// The text as one single-quoted shell word.
std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}
} // namespace

std::string sqliteShell(const std::string& file, const std::string& command) {
    // A program under test may hold the file's lock for a moment: the shell waits for it.
    const std::string line = "sqlite3 -cmd '.timeout 5000' " + shellWord(file) + " " + shellWord(command) + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) {
        throw std::runtime_error("cannot run sqlite3");
    }
    std::string output;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.append(chunk, n);
    }
    pclose(pipe);
    return output;
}
