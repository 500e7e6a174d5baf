#include "appdata/AppDataFile.h"

#include <array>
#include <cstring>
#include <vector>

#include "appdata/StoredSecrets.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/File.h"

namespace {
constexpr char kMagic[8] = {'E', 'd', 'b', 'M', 'a', 'g', 'i', 'c'};

void scramble(std::vector<uint8_t>& bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        bytes[i] ^= AppDataFile::kScramble;
    }
}

// Copies the rest of source to target in chunks, every byte scrambled.
void copyScrambled(File& source, File& target, uint32_t chunk) {
    std::vector<uint8_t> bytes(chunk);
    for (uint32_t n; (n = source.read(bytes.data(), chunk)) > 0;) {
        scramble(bytes, n);
        target.write(bytes.data(), n);
    }
    target.flush();
}
} // namespace

bool AppDataFile::save(const std::string& path, const std::string& appDbPath, const std::string& password) {
    File::remove(path);
    try {
        File source(appDbPath, File::OpenRead);
        File target(path, File::OpenRead | File::OpenWrite | File::OpenCreate);
        std::array<uint8_t, kHeaderSize> header{};
        std::memcpy(header.data(), kMagic, sizeof kMagic);
        const std::string digest = passwordDigest(password);
        std::memcpy(header.data() + sizeof kMagic, digest.data(), digest.size());
        target.write(header.data(), kHeaderSize);
        copyScrambled(source, target, 1024);
        return true;
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        File::remove(path);
        return false;
    }
}

AppDataFile::Result AppDataFile::load(const std::string& path, const std::string& password,
                                      const std::string& targetPath) {
    try {
        File source(path, File::OpenRead);
        std::array<uint8_t, kHeaderSize> header{};
        uint32_t got = 0;
        for (uint32_t n;
             got < kHeaderSize && (n = source.read(header.data() + got, kHeaderSize - got)) > 0;) {
            got += n;
        }
        if (got < kHeaderSize || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
            return Result::InvalidFileFormat;
        }
        const std::string digest = passwordDigest(password);
        if (std::memcmp(header.data() + sizeof kMagic, digest.data(), digest.size()) != 0) {
            return Result::InvalidPassword;
        }
        File::remove(targetPath);
        try {
            File target(targetPath, File::OpenRead | File::OpenWrite | File::OpenCreate);
            copyScrambled(source, target, 10240);
        } catch (...) {
            File::remove(targetPath);
            throw;
        }
        return Result::Loaded;
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        return Result::Failed;
    }
}

bool AppDataFile::installPending(const std::string& pendingPath, const std::string& appDbPath) {
    if (!File::exists(pendingPath)) {
        return false;
    }
    File::remove(appDbPath);
    return File::rename(pendingPath, appDbPath);
}
