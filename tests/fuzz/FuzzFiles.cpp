/*
 * Gives the fuzz targets a scratch folder, a whole-file writer and a silent debug sink. The folder
 * is a function-local static: the first scratchFolder() call makes it, and normal process exit
 * removes it.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "FuzzTarget.h"
#include "platform/sys/DebugSink.h"

namespace fuzz {
namespace {
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dvrfuzz-XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern holds the real path only after it
        // succeeds.
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("no scratch folder");
        }
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};
} // namespace

const std::string& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void quietDebugOutput() {
    platform::sys::setDebugCapture([](const char*) {});
}
} // namespace fuzz
