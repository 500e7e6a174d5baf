/*
 * Picks the VmRSS line, whose figure is in kB: 2048 kB gives 2097152 bytes.
 */
#include "support/ResidentMemory.h"

#include <fstream>
#include <string>

size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    }
    return 0;
}
