/*
 * Appends files of several sizes to an open backup file and compares the result byte for byte with
 * a copy built in memory. A missing source must raise an exception.
 */
#include "vazava/util/BackupFileCopy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "basekit/Exception.h"
#include "basekit/File.h"
#include "support/TempDir.h"

namespace {

std::vector<char> contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::vector<char>& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file on
    // return.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(BackupFileCopyTest, AppendsWholeFilesAcrossChunks) {
    TempDir dir;
    // Sizes around the 1 MiB chunk: empty, below, exactly one and more than two chunks.
    std::vector<char> expected = {'H', 'E', 'A', 'D'};
    writeFile(dir.file("backup"), expected);
    File backup(dir.file("backup"), File::OpenRead | File::OpenWrite);
    // The copy goes to the current position, so without this the first part would overwrite HEAD.
    backup.seek(expected.size());
    int n = 0;
    for (size_t size : {size_t{0}, size_t{1000}, size_t{0x100000}, size_t{0x200000 + 17}}) {
        std::vector<char> bytes(size);
        for (size_t i = 0; i < size; ++i) {
            // Adding the size shifts the pattern: the 1000-byte part starts with 232, the last
            // with 17.
            bytes[i] = static_cast<char>(i * 7 + size);
        }
        const std::string source = dir.file("part" + std::to_string(n++));
        writeFile(source, bytes);
        EXPECT_EQ(appendFileToBackup(source, backup), size);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    backup.close();
    EXPECT_EQ(contents(dir.file("backup")), expected);
}

TEST(BackupFileCopyTest, MissingSourceRaises) {
    TempDir dir;
    File backup(dir.file("backup"), File::OpenRead | File::OpenWrite | File::OpenCreate);
    EXPECT_THROW(appendFileToBackup(dir.file("missing"), backup), SystemException);
}
