// Storage backups whose writes fail: a child process backs up under a file-size limit; the unfinished
// file goes, a file finished before the split stays whole.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <list>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BackupTestSupport.h"
#include "DirectBackup.h"
#include "backup/EXEBackupAgent.h"
#include "backup/ExecutableTrailer.h"
#include "backup/VazavaBackupAgent.h"
#include "basekit/File.h"
#include "codec/TextInFrame.h"
#include "support/FileText.h"
#include "support/RecordingWriter.h"
#include "support/TempDir.h"
#include "vazava/DataElement.h"
#include "vazava/TextInElement.h"
#include "vazava/pager/PageType.h"
#include "vazava/storage/FileStorage.h"
#include "vazava/util/TrackIterator.h"

namespace {
const DateTime kStart(2024, 3, 5, 10, 0, 0, 0);

// The first file holds a few pages; the further ones have no limit of their own.
class FirstFileSmallAgent : public VazavaBackupAgent {
public:
    uint64_t fileSizeLimit(const std::string&) override {
        return _calls++ == 0 ? 4096 + 5ull * 524288 : ~0ull;
    }

private:
    int _calls = 0;
};

// Backs pictures up in a child whose files may not grow beyond the limit; answers the backup's result.
int32_t backupUnderLimit(const std::string& path, rlim_t limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit size = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
        DirectBackup backup;
        FirstFileSmallAgent agent;
        if (!backup.begin(agent, path)) {
            ::_exit(100);
        }
        const std::vector<VideoAccessUnit> pictures = teststreams::h264(640, 480, 24, 1);
        for (uint64_t n = 0; n < 480; ++n) {
            FrameSpec spec;
            spec.sequence = 0;
            spec.timeStamp = 40 * n;
            spec.time = kStart.addSeconds(static_cast<int64_t>(n / 25));
            spec.width = 640;
            spec.height = 480;
            spec.payload = pictures[n % pictures.size()].bytes;
            spec.extension = codecExtension("Dizv", "3531", "h264");
            backup.video(makeFrame(spec));
        }
        ::_exit(backup.end());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
}
} // namespace

TEST(StorageBackupFailure, AWriteThatFailsTakesOnlyTheUnfinishedFile) {
    TempDir folder;
    const std::string path = folder.file("day.strg");
    EXPECT_EQ(4, backupUnderLimit(path, 3 * 1024 * 1024));
    ASSERT_TRUE(File::exists(path));
    FileStorage storage;
    EXPECT_TRUE(storage.open(path.c_str(), false));
    EXPECT_GT(storage.pageCount(), 0u);
    storage.close(false);
    EXPECT_FALSE(File::exists(folder.file("day_01.strg")));
}

// Text-in and data frames travel as media elements and come back as their records.
TEST(StorageBackupRecords, TextInAndDataReadBackAsRecords) {
    TempDir folder;
    const std::string path = folder.file("records.strg");
    {
        DirectBackup backup;
        VazavaBackupAgent agent;
        ASSERT_TRUE(backup.begin(agent, path));
        const std::vector<VideoAccessUnit>& pictures = teststreams::h264();
        FrameSpec spec;
        spec.sequence = 0;
        spec.time = kStart;
        spec.payload = pictures[0].bytes;
        spec.extension = codecExtension("Dizv", "3531", "h264");
        // Without a time scale the picture's time is the tick count, as the data record's is, so that
        // the recorder's mask filter lets the record follow it.
        spec.timeScale = 0;
        backup.video(makeFrame(spec));

        TextInFrame line;
        line.setChannelMask(BitMask32(1));
        line.setSecondMask(BitMask32(1));
        line.setDateTime(kStart.addSeconds(1));
        line.setTransactionStart(true);
        line.setText("ITEM 1 TOTAL 12.50");
        agent.playbackTextIn(1007, line);

        std::vector<uint8_t> data(96, 0);
        data[4] = 2;
        data[5] = 0xFE;
        data[8] = 0x39;
        std::memcpy(data.data() + 12, "SPEED 41", 8);
        FrameSpec dataSpec;
        dataSpec.type = 4;
        dataSpec.time = kStart.addSeconds(2);
        dataSpec.payload = data;
        OwnedFrame dataFrame = makeFrame(dataSpec);
        // The record belongs to the camera whose picture went before it.
        dataFrame.frame.setSecondMask(BitMask32(1));
        agent.playbackData(1007, true, 1, dataFrame.frame);
        // A record too short for its fields is dropped.
        dataSpec.payload.resize(95);
        const OwnedFrame shortFrame = makeFrame(dataSpec);
        agent.playbackData(1007, true, 1, shortFrame.frame);
        ASSERT_EQ(0, backup.end());
    }
    FileStorage storage;
    ASSERT_TRUE(storage.open(path.c_str(), false));
    const Interval all(kStart.addSeconds(-60), kStart.addSeconds(60));
    // The timeline holds the picture and the line; the line's record is where the timeline points.
    std::vector<TextInElement> lines;
    size_t dataEntries = 0;
    for (const TimelineElement& entry : storedTimeline(storage)) {
        dataEntries += entry.mediaType() == 4 ? 1 : 0;
        if (entry.mediaType() == 3) {
            TrackIterator it(&storage, PageType::TextIn);
            it.seek(entry.mediaPosition());
            TextInElement record;
            ASSERT_TRUE(it.isValid() && it.read(record));
            lines.push_back(record);
        }
    }
    ASSERT_EQ(1u, lines.size());
    EXPECT_STREQ("ITEM 1 TOTAL 12.50", lines.front().text());
    EXPECT_TRUE(lines.front().hasFlag(0));
    EXPECT_EQ(kStart.addSeconds(1), lines.front().dateTime());
    EXPECT_EQ(1u, dataEntries);
    std::vector<DataElement> records;
    ASSERT_TRUE(storage.dataElements(storage.firstSectionID(), 3, all, records));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0x39u, records[0].dataWord());
    EXPECT_EQ(2, records[0].vehicleState());
    EXPECT_EQ(-2, records[0].gSensor()[0]);
    EXPECT_STREQ("SPEED 41", records[0].text());
    storage.close(false);
}

namespace {
// The target has room for one executable of 30 MiB, then for more.
class RoomForOneExecutable : public EXEBackupAgent {
public:
    explicit RoomForOneExecutable(const std::string& folder) : EXEBackupAgent(folder) {}
    uint64_t freeSpace(const std::string&) override { return _calls++ < 2 ? 30ull << 20 : 1ull << 30; }

private:
    int _calls = 0;
};

int32_t executableUnderLimit(const std::string& path, const std::string& standIns, rlim_t limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit size = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
        // The backup and the threads it started are gone before the child ends: _exit runs no destructors.
        const int32_t result = [&] {
            DirectBackup backup;
            RoomForOneExecutable agent(standIns);
            if (!backup.begin(agent, path)) {
                return 100;
            }
            const std::vector<VideoAccessUnit> pictures = teststreams::h264(1280, 720, 24, 1);
            for (uint64_t n = 0; n < 20000 && agent.state() == BackupAgent::Recording; ++n) {
                FrameSpec spec;
                spec.timeStamp = 40 * n;
                spec.time = kStart.addSeconds(static_cast<int64_t>(n / 25));
                spec.width = 1280;
                spec.height = 720;
                spec.payload = pictures[n % pictures.size()].bytes;
                spec.extension = codecExtension("Dizv", "3531", "h264");
                backup.video(makeFrame(spec));
            }
            return backup.end();
        }();
        ::_exit(result);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
}
} // namespace

TEST(StorageBackupFailure, AFailureInTheSecondExecutableLeavesTheFirstWhole) {
    TempDir standIns;
    for (const char* name : {"Kestrun", "tar", "Kestview.tar"}) {
        writeFileText(standIns.file(name), std::string(1000, 'x'));
    }
    TempDir folder;
    const std::string path = folder.file("day.exe");
    EXPECT_EQ(4, executableUnderLimit(path, standIns.path(), 40u << 20));
    EXPECT_FALSE(File::exists(folder.file("day_01.exe")));
    const std::string bytes = readFileText(path);
    // The first executable filled its room before the second was begun.
    ASSERT_GT(bytes.size(), 25u << 20);
    EXPECT_LE(bytes.size(), 30u << 20);
    ExecutableTrailer trailer;
    for (int i = 0; i < 3; ++i) {
        trailer.addPiece(1000);
    }
    trailer.placeStorage();
    const auto expected = trailer.bytes();
    EXPECT_EQ(std::string(expected.begin(), expected.end()),
              bytes.substr(bytes.size() - ExecutableTrailer::kSize));
    FileStorage storage;
    storage.setFileBaseOffset(trailer.storageOffset());
    EXPECT_TRUE(storage.open(path.c_str(), false));
    storage.close(false);
}
