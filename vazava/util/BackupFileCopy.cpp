/*
 * Copies the source through one reused buffer until a read returns 0 bytes; each write takes the
 * length actually read, so a short last chunk adds no padding.
 */
#include "vazava/util/BackupFileCopy.h"

#include <vector>

#include "basekit/File.h"

uint64_t appendFileToBackup(const std::string& sourcePath, File& backup) {
    constexpr uint32_t ChunkSize = 0x100000;
    File source(sourcePath, File::OpenRead);
    std::vector<uint8_t> chunk(ChunkSize);
    uint64_t copied = 0;
    for (;;) {
        const uint32_t read = source.read(chunk.data(), ChunkSize);
        if (read == 0) {
            return copied;
        }
        backup.write(chunk.data(), read);
        copied += read;
    }
}
