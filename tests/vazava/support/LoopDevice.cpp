/*
 * Attaches an image through the losetup command and keeps the device path it prints, which the
 * destructor uses to detach it.
 */
#include "support/LoopDevice.h"

#include <array>
#include <cstdio>

namespace {

// Runs a command; its first output line, empty when it failed.
std::string run(const std::string& command) {
    std::array<char, 256> line{};
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        return "";
    }
    std::string out = std::fgets(line.data(), line.size(), pipe) ? line.data() : "";
    if (::pclose(pipe) != 0) {
        return "";
    }
    // When there are only line ends, npos + 1 wraps to 0 and the whole string goes.
    out.erase(out.find_last_not_of("\r\n") + 1);
    return out;
}

} // namespace

LoopDevice::LoopDevice(const std::string& image) : _path(run("losetup --find --show " + image)) {}

LoopDevice::~LoopDevice() {
    if (!_path.empty()) {
        run("losetup -d " + _path);
    }
}
