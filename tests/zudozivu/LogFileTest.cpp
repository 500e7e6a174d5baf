/*
 * Writes through LogFile into temporary folders and checks the form of an entry, the move of a
 * full log to oldPath(), and the loss of entries when the folder cannot be made. Whether a write
 * rotates depends on the write before it, so the order of writes in the rotation test matters.
 */
#include "LogFile.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using zudozivu::LogFile;
namespace fs = std::filesystem;

TEST(LogFile, WritesTimeAndTextInTheFolderItMakes) {
    TempDir dir;
    LogFile log(dir.file("Zudozivu"));
    log.WriteLog("first");
    log.LogError("socket", 24);
    EXPECT_EQ(log.path(), dir.file("Zudozivu") + "/Zudozivu.txt");
    // The dot matches no line break, so the LogError entry, whose text ends with one, is not found
    // by this pattern and gets its own check below.
    const std::regex entry(
        "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n\n<< (.*?) >>\n");
    const std::string text = readFileText(log.path());
    std::vector<std::string> texts;
    for (std::sregex_iterator at(text.begin(), text.end(), entry), end; at != end; ++at)
        texts.push_back((*at)[1]);
    EXPECT_EQ(texts, std::vector<std::string>{"first"}) << text;
    EXPECT_NE(text.find("<< socket failed: GetLastError returned 24\n >>\n"), std::string::npos) << text;
}

TEST(LogFile, RotatesAtOneMebibyteFoundAfterTheLastWrite) {
    TempDir dir;
    LogFile probe(dir.file("probe"));
    probe.WriteLog("x");
    // The time has a fixed width, so each entry with a one-character text has this size. Filling
    // the log with 0x100000 - entrySize bytes makes the next entry end at exactly 0x100000.
    const auto entrySize = static_cast<std::size_t>(fs::file_size(probe.path()));

    LogFile log(dir.path());
    // The first write of a process never rotates, however large the log already is.
    std::ofstream(log.path()) << std::string(0x100000 - entrySize, 'a');
    std::ofstream(log.oldPath()) << "older";
    log.WriteLog("x");
    ASSERT_EQ(fs::file_size(log.path()), 0x100000u);
    EXPECT_EQ(readFileText(log.oldPath()), "older");

    // The write of "x" left the log at the limit, so this one first moves it over "older" and then
    // starts a new file that holds one entry.
    log.WriteLog("y");
    EXPECT_EQ(fs::file_size(log.oldPath()), 0x100000u);
    EXPECT_NE(readFileText(log.path()).find("<< y >>"), std::string::npos);
    EXPECT_EQ(fs::file_size(log.path()), entrySize);

    log.WriteLog("z");
    EXPECT_EQ(fs::file_size(log.oldPath()), 0x100000u) << "no rotation below the limit";
}

TEST(LogFile, AnUnwritableFolderDropsEntries) {
    TempDir dir;
    // A plain file in the place of the parent folder makes creating the log folder fail.
    std::ofstream(dir.file("plain")) << "a file, not a folder";
    LogFile log(dir.file("plain") + "/Zudozivu");
    log.WriteLog("lost");
    EXPECT_FALSE(fs::exists(log.path()));
}

} // namespace
