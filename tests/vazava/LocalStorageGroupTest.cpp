/*
 * Opens a set of storage files named by a JSON descriptor and plays them as one recording. Each
 * test writes its files into a temporary directory, then calls open() for the descriptor and
 * openAll() for the files it lists. Entries that are missing or do not fit get a state of their
 * own and do not stop the rest. A ResultSet made by the group then moves from file to file in
 * section order.
 */
#include "vazava/LocalStorageGroup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "support/RecordingWriter.h"
#include "support/TempDir.h"
#include "vazava/RecordingTable.h"
#include "vazava/playback/ResultSet.h"

namespace {

const char* const Repository = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
const char* const OtherRepository = "11111111-2222-3333-4444-555555555555";
const DateTime Base(2024, 5, 1, 8, 0, 0, 0);

// A storage file of the repository holding the sections, each three one-second groups of three frames.
void writeStorage(const std::string& path, const char* repository, std::initializer_list<uint32_t> sections) {
    // Creates an empty file, or cuts an existing one to nothing, before the storage opens it.
    std::ofstream(path, std::ios::binary).flush();
    FileStorage storage;
    // Room for 32 pages of 65536 bytes behind the first 4096 bytes.
    storage.setStorageSize(4096 + 32 * 65536, 65536);
    // A new file holds no storage yet: the open gives the handles to format through.
    storage.open(path.c_str(), true);
    StorageFormatParameter parameter;
    parameter.pageSize = 65536;
    parameter.recorderType = RecorderType::Backup;
    parameter.repositoryID = UniqueID(repository);
    storage.format(parameter);
    RecordingWriter writer(storage);
    for (uint32_t section : sections) {
        storage.beginSection(section);
        for (uint32_t s = 0; s < 3; ++s) {
            Frame frame;
            // Times and streams follow from the section number: section 2 starts 200 s after Base
            // with stream 20. Sections of different files therefore never overlap, and their order
            // in time is the order of their numbers.
            frame.time = Base.addSeconds(section * 100 + s);
            frame.stream = section * 10 + s;
            for (uint16_t i = 0; i < 3; ++i) {
                // The three frames of a group share time and stream and differ only in the
                // sequence, which starts at 0 for each group.
                frame.sequence = i;
                ASSERT_NE(writer.write(frame).number(), 0u);
            }
        }
        // Closes each section before the next one begins, so a file can hold several, such as 1
        // and 3.
        storage.recordingTable().closeSection();
    }
    ASSERT_TRUE(storage.close(true));
}

// Reads the whole file as raw bytes, so that two states of it can be compared exactly.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(LocalStorageGroupTest, OpensTheListedFilesAndPlaysAcrossThemSectionBySection) {
    TempDir dir;
    // Section 2 lies in the other file, between 1 and 3, so playback has to leave this file and
    // come back to it.
    writeStorage(dir.file("a.strg"), Repository, {1, 3});
    writeStorage(dir.file("b.strg"), Repository, {2});
    writeStorage(dir.file("other.strg"), OtherRepository, {4});
    {
        std::ofstream junk(dir.file("junk.strg"));
        junk << "not a storage";
    }
    {
        std::ofstream out(dir.file("group.strgx"));
        // Six entries, numbered 0 to 5 in this order. The fifth names the first file again by
        // another path, and the third is a proper storage of a different repository.
        out << "{\"Magic\":\"StorageGroupFile\",\"Version\":1,\"RepositoryID\":\"" << Repository
            << "\",\"LastRecordingSectionID\":3,\"StorageFiles\":[\"a.strg\",\"missing.strg\",\"other.strg\","
               "\"b.strg\",\"./a.strg\",\"junk.strg\"]}";
    }
    // Taken before the group touches the file, for the comparison after playback.
    const std::string before = contents(dir.file("a.strg"));
    LocalStorageGroup local;
    ASSERT_TRUE(local.open(dir.file("group.strgx")));
    ASSERT_TRUE(local.openAll());
    std::vector<uint32_t> states;
    for (const auto& [index, entry] : local.entries()) {
        states.push_back(entry.state);
    }
    // Missing is kept for a file that is not there. Rejected covers the foreign repository, the
    // repeated file and the file that is no storage.
    EXPECT_EQ(states, (std::vector<uint32_t>{StorageFileEntry::Opened, StorageFileEntry::Missing,
                                             StorageFileEntry::Rejected, StorageFileEntry::Opened,
                                             StorageFileEntry::Rejected, StorageFileEntry::Rejected}));
    EXPECT_EQ(local.group().storageCount(), 2u);
    // Only the opened entries 0 and 3 count towards the size.
    EXPECT_EQ(local.totalSize(), local.entries().at(0).fileSize + local.entries().at(3).fileSize);

    std::unique_ptr<ResultSet> set = local.group().createResultSet();
    ASSERT_TRUE(set->initToBegin(&local.group(), false));
    ElementList list;
    PagePosition position;
    ASSERT_TRUE(set->current(list, position));
    std::vector<uint32_t> sections;
    size_t frames = 0;
    int32_t stop = 0;
    do {
        frames += list.size();
        // A section is noted whenever it changes, so one that was split or visited twice would
        // appear twice in the list.
        if (sections.empty() || sections.back() != set->currentSectionID()) {
            sections.push_back(set->currentSectionID());
        }
        // Emptied before each step, so that list.size() counts only the frames that step
        // delivered.
        list.clear();
    } while (set->next(BitMask32(1), list, position, stop));
    EXPECT_EQ(sections, (std::vector<uint32_t>{1, 2, 3}));
    // Three sections of three groups of three frames.
    EXPECT_EQ(frames, 27u);
    // The result set works on the group's files, so it goes before they are closed.
    set.reset();

    // Playback wrote nothing: the files are as they were.
    local.closeAll();
    EXPECT_EQ(local.totalSize(), 0u);
    EXPECT_EQ(contents(dir.file("a.strg")), before);
    // A second opening registers the files again under new numbers.
    ASSERT_TRUE(local.openAll());
    // The first opening used the numbers 0 to 5. A lowest key of 6 shows that numbering goes on
    // and that the old entries are gone.
    EXPECT_EQ(local.entries().begin()->first, 6);
}

TEST(LocalStorageGroupTest, ADescriptorWithoutStorageFilesOpensNothing) {
    TempDir dir;
    {
        std::ofstream out(dir.file("group.strgx"));
        out << "{\"Magic\":\"StorageGroupFile\",\"Version\":1,\"RepositoryID\":\"" << Repository
            << "\",\"LastRecordingSectionID\":3}";
    }
    LocalStorageGroup local;
    ASSERT_TRUE(local.open(dir.file("group.strgx")));
    // The descriptor itself is valid, so open() succeeds; it is openAll() that fails when there is
    // nothing to open. A descriptor file that does not exist already fails in open().
    EXPECT_FALSE(local.openAll());
    EXPECT_FALSE(local.open(dir.file("none.strgx")));
}
