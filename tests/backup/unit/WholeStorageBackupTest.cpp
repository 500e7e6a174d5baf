// Whole storage and self-playing backups through the remote playback client against the playback
// recorder; every file is reopened read-only (the storage's check at open is not run) and read back
// through its timeline.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "BackupRun.h"
#include "backup/BackupTarget.h"
#include "backup/EXEBackupAgent.h"
#include "backup/ExecutableTrailer.h"
#include "backup/StorageBackupFormat.h"
#include "backup/VazavaBackupAgent.h"
#include "basekit/File.h"
#include "support/DebugCapture.h"
#include "support/FileText.h"
#include "support/RecordingWriter.h"
#include "support/TempDir.h"
#include "vazava/storage/FileStorage.h"

namespace {
// The stream is built on the first call and shared by reference after that, so tests in this
// process see the same pictures. It is const: a test that needs other bytes must work on a copy,
// as recordingOf does.
const std::vector<VideoAccessUnit>& units() {
    static const std::vector<VideoAccessUnit> stream = teststreams::h264(64, 48, 24, 6);
    return stream;
}

// Pictures large enough to fill a few pages: all of them key frames.
const std::vector<VideoAccessUnit>& largeUnits() {
    static const std::vector<VideoAccessUnit> stream = teststreams::h264(640, 480, 24, 1);
    return stream;
}

// Lays the stream end to end the given number of times and numbers the pictures afterwards. One
// copy gives 24 pictures and twenty copies give 480. The shape is returned rather than a finished
// recording, because the tests still need its begin time and its payloads to compare with.
RecordingShape recordingOf(int copies, const std::vector<VideoAccessUnit>& stream = units()) {
    RecordingShape shape;
    std::vector<VideoAccessUnit> all;
    for (int i = 0; i < copies; ++i) {
        all.insert(all.end(), stream.begin(), stream.end());
    }
    shape.video(all, 0, 40, 1000, 64, 48, codecExtension("Dizv", "3531", "h264"));
    // Each picture numbered in its group, as recorders send them: the timeline keeps only a run.
    uint16_t sequence = 0;
    // The old number is read before it is overwritten: a frame that comes with 0 restarts the
    // count, and any other gets its predecessor's number plus one. Stored numbers 0, 1, 1, 0 would
    // thus become 0, 1, 2, 0.
    for (playbackrecording::StoredFrame& frame : shape.frames) {
        sequence = frame.sequence == 0 ? 0 : static_cast<uint16_t>(sequence + 1);
        frame.sequence = sequence;
    }
    return shape;
}

// Reads the video of a storage file back, each record as long as the next expected payload from
// `next` on; answers the payloads read.
std::vector<std::vector<uint8_t>> videoIn(const std::string& path,
                                          const std::vector<std::vector<uint8_t>>& expected, size_t& next,
                                          uint64_t offset = 0,
                                          std::map<std::string, std::string>* info = nullptr) {
    FileStorage storage;
    // The offset has to be set before the open, since it tells where in the file the storage
    // begins. It is 0 for a plain storage file and lies behind the leading pieces in a
    // self-playing one.
    storage.setFileBaseOffset(offset);
    std::vector<std::vector<uint8_t>> payloads;
    EXPECT_TRUE(storage.open(path.c_str(), false)) << path;
    // The failed open is already reported above. Returning here keeps the timeline of an invalid
    // storage from being read, and the caller's comparison then fails on the empty result.
    if (!storage.isValid()) {
        return payloads;
    }
    EXPECT_EQ(RecorderType::Backup, storage.recorderType());
    for (const TimelineElement& entry : storedTimeline(storage)) {
        if (entry.mediaType() == 0) {
            // The length comes from the expected payload and not from the timeline. Past the end
            // of the expected list it is 0, so a surplus record still adds an empty payload and
            // makes the caller's comparison fail on the count.
            const auto length = static_cast<uint32_t>(next < expected.size() ? expected[next].size() : 0);
            // The caller owns this index, so a following file goes on where the one before it
            // stopped. Files must therefore be read in the order they were written.
            ++next;
            payloads.push_back(RecordingWriter::readPayload(storage, entry.mediaPosition(), length));
        }
    }
    if (info != nullptr) {
        storage.infoValues(*info);
    }
    storage.close(false);
    return payloads;
}

// A storage agent whose target holds files of a few pages only.
class SmallTargetAgent : public VazavaBackupAgent {
public:
    // The path is ignored, so a first file and a further one get the same limit: 4096 + 5 * 524288
    // = 2,625,536 bytes. The ull suffix makes the sum 64 bits wide, as the return type is.
    uint64_t fileSizeLimit(const std::string&) override { return 4096 + 5ull * 524288; }
};
} // namespace

// Runs the backup without a password, with an empty one and with a real one. Leaving the password
// out and giving an empty one are different: the first passes a null pointer and stores no
// Password entry, the second still stores one.
TEST(WholeStorageBackup, FramesReadBackAndTheInformationCarriesThePassword) {
    struct Case {
        const char* name;
        bool protect;
        std::string password;
    };
    for (const Case& c : {Case{"open", false, ""}, Case{"empty password", true, ""},
                          Case{"password", true, "Backup-Secret-Word"}}) {
        RecordingShape shape = recordingOf(1);
        BackupRun run(shape.build());
        ASSERT_TRUE(run.ready()) << c.name;
        TempDir folder;
        const std::string path = folder.file("day.strg");
        VazavaBackupAgent agent;
        // The capture has to exist before the backup runs, or what the backup logs would be missed
        // by the search for the password below.
        DebugCapture capture;
        ASSERT_EQ(0, run.backup(agent, path, Interval(shape.begin, shape.begin.addSeconds(5)), 1, false,
                                c.protect ? &c.password : nullptr))
            << c.name;
        std::map<std::string, std::string> info;
        size_t next = 0;
        const auto expectedVideo = shape.videoPayloads();
        EXPECT_EQ(expectedVideo, videoIn(path, expectedVideo, next, 0, &info)) << c.name;
        // The expected information is worked out from what the client holds after the run.
        // Comparing whole maps also catches an entry too many, not just a missing or wrong one.
        const auto expected = storagebackup::informationOf(run.client->systemInfo(), c.protect, c.password);
        EXPECT_EQ(expected, info) << c.name;
        EXPECT_EQ(c.protect, info.count("Password") == 1) << c.name;
        // Searching the log for an empty text would prove nothing, so the check is made for the
        // real password alone.
        if (!c.password.empty()) {
            EXPECT_FALSE(capture.contains(c.password)) << c.name;
        }
    }
}

// Backs up 480 large pictures into files with a small limit, then reads the first file and its
// numbered successors as one sequence. The shared index gives each record its expected length
// across the file borders.
TEST(WholeStorageBackup, AFullStorageGoesOnInNumberedCompleteFiles) {
    RecordingShape shape = recordingOf(20, largeUnits());
    BackupRun run(shape.build());
    ASSERT_TRUE(run.ready());
    TempDir folder;
    const std::string path = folder.file("day.strg");
    SmallTargetAgent agent;
    ASSERT_EQ(0, run.backup(agent, path, Interval(shape.begin, shape.begin.addSeconds(60)), 1, false));
    const auto expectedVideo = shape.videoPayloads();
    size_t next = 0;
    std::vector<std::vector<uint8_t>> all = videoIn(path, expectedVideo, next);
    int further = 0;
    // Numbers start at 1 and the loop ends at the first one with no file, so a gap in the
    // numbering would cut the reading short and show up as missing video at the end.
    for (uint32_t n = 1; File::exists(backuptarget::numberedPath(path, ".strg", n)); ++n) {
        const auto part = videoIn(backuptarget::numberedPath(path, ".strg", n), expectedVideo, next);
        EXPECT_FALSE(part.empty()) << n;
        all.insert(all.end(), part.begin(), part.end());
        ++further;
    }
    // Without this check the test could pass with the whole recording in a single file, and the
    // step from one further file to the next would go untested.
    EXPECT_GE(further, 2);
    // The joined payloads must equal the recording in order, which shows that no picture is lost,
    // repeated or moved where one file ends and the next begins.
    EXPECT_EQ(expectedVideo, all);
}

namespace {
// A folder of stand-ins for the three files a self-playing backup starts with, of the given sizes.
struct StandIns {
    // Sizes are matched to names by position, so giving two sizes leaves the third file missing,
    // and there must be no more than three. Each file is filled with its own letter, a, b or c,
    // which makes swapped pieces visible in the result.
    explicit StandIns(const std::vector<size_t>& sizes) {
        const char* names[] = {"Kestrun", "tar", "Kestview.tar"};
        for (size_t i = 0; i < sizes.size(); ++i) {
            contents.emplace_back(sizes[i], static_cast<char>('a' + i));
            writeFileText(folder.file(names[i]), contents.back());
        }
    }
    TempDir folder;
    std::vector<std::string> contents;
};
} // namespace

// Checks the file from front to back: the pieces, zeros up to the storage's offset, the storage,
// and the trailer in the last bytes. The pieces add up to 4096 bytes in the first run and 7000 in
// the second, so two different ends are tried.
TEST(WholeStorageBackup, SelfPlayingFileHoldsThePiecesTheStorageAndItsTrailer) {
    for (const std::vector<size_t>& sizes : {std::vector<size_t>{1000, 2000, 1096}, {700, 1300, 5000}}) {
        StandIns standIns(sizes);
        RecordingShape shape = recordingOf(1);
        BackupRun run(shape.build());
        ASSERT_TRUE(run.ready());
        TempDir folder;
        const std::string path = folder.file("day.exe");
        EXEBackupAgent agent(standIns.folder.path());
        ASSERT_EQ(0, run.backup(agent, path, Interval(shape.begin, shape.begin.addSeconds(5)), 1, false));

        const std::string bytes = readFileText(path);
        ExecutableTrailer trailer;
        std::string pieces;
        for (const std::string& content : standIns.contents) {
            trailer.addPiece(content.size());
            pieces += content;
        }
        // The storage is placed after the pieces have been added, since its offset depends on
        // their sizes. The trailer's bytes are taken later still, as they are compared with the
        // finished file.
        const uint64_t offset = trailer.placeStorage();
        // Stops the test before the cuts below: on a shorter file, the size minus the trailer's
        // size could wrap around and substr would throw for a start beyond the end.
        ASSERT_GT(bytes.size(), offset + ExecutableTrailer::kSize);
        EXPECT_EQ(pieces, bytes.substr(0, pieces.size()));
        EXPECT_EQ(std::string(offset - pieces.size(), '\0'),
                  bytes.substr(pieces.size(), offset - pieces.size()));
        const auto expectedTrailer = trailer.bytes();
        EXPECT_EQ(std::string(expectedTrailer.begin(), expectedTrailer.end()),
                  bytes.substr(bytes.size() - ExecutableTrailer::kSize));
        const auto expectedVideo = shape.videoPayloads();
        size_t next = 0;
        // Reading at the offset shows that the storage works inside the larger file, with pieces
        // in front of it and a trailer behind.
        EXPECT_EQ(expectedVideo, videoIn(path, expectedVideo, next, offset)) << offset;
    }
}

TEST(WholeStorageBackup, SelfPlayingBackupWithoutItsPiecesFailsAndLeavesNoFile) {
    // Two sizes create Kestrun and tar but not Kestview.tar, so the backup finds its pieces
    // incomplete. It must answer 4, leave nothing at the target path and log the full path of the
    // missing file.
    StandIns standIns({100, 200});
    RecordingShape shape = recordingOf(1);
    BackupRun run(shape.build());
    ASSERT_TRUE(run.ready());
    TempDir folder;
    const std::string path = folder.file("day.exe");
    EXEBackupAgent agent(standIns.folder.path());
    DebugCapture capture;
    EXPECT_EQ(4, run.backup(agent, path, Interval(shape.begin, shape.begin.addSeconds(5)), 1, false));
    EXPECT_FALSE(File::exists(path));
    EXPECT_TRUE(capture.contains(standIns.folder.file("Kestview.tar") + " is missing"));
}

// With no name for a further file, a full storage ends the backup as target full and the files stay.
TEST(WholeStorageBackup, NoFurtherNameEndsAsTargetFullWithTheFileKept) {
    struct Case {
        const char* name;
        const char* target;
        const char* taken; // a file of the further name that is there before
    };
    for (const Case& c :
         {Case{"no extension", "day.bak", nullptr}, Case{"taken name", "day.strg", "day_01.strg"}}) {
        RecordingShape shape = recordingOf(20, largeUnits());
        BackupRun run(shape.build());
        ASSERT_TRUE(run.ready()) << c.name;
        TempDir folder;
        const std::string path = folder.file(c.target);
        // The file is put there before the backup, so the first further name is already in use.
        // Its text is compared at the end to show that the backup did not overwrite it.
        if (c.taken != nullptr) {
            writeFileText(folder.file(c.taken), "not ours");
        }
        SmallTargetAgent agent;
        EXPECT_EQ(2, run.backup(agent, path, Interval(shape.begin, shape.begin.addSeconds(60)), 1, false))
            << c.name;
        const auto expectedVideo = shape.videoPayloads();
        size_t next = 0;
        const auto stored = videoIn(path, expectedVideo, next);
        // An empty list would count as a correct beginning of any recording, so the comparison
        // below needs at least one stored picture to mean something.
        ASSERT_FALSE(stored.empty()) << c.name;
        EXPECT_EQ(
            std::vector<std::vector<uint8_t>>(expectedVideo.begin(), expectedVideo.begin() + stored.size()),
            stored)
            << c.name;
        if (c.taken != nullptr) {
            EXPECT_EQ("not ours", readFileText(folder.file(c.taken))) << c.name;
        }
    }
}
