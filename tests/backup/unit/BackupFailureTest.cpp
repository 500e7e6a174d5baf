// Writes that fail: a child process backs up under a file-size limit and fails in the AVI's headers, in
// a chunk, in the closing index or in a subtitle file; each ends as a write failure with nothing left
// of the unfinished file, while a file finished before a split stays whole. A target that fills up ends
// as target full with a file that plays.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BackupTestSupport.h"
#include "DirectBackup.h"
#include "RiffReader.h"
#include "backup/AVIBackupAgent.h"
#include "support/TempDir.h"

namespace {
const DateTime kStart(2024, 3, 5, 10, 0, 0, 0);

OwnedFrame frameOf(const VideoAccessUnit& unit, uint64_t stamp, uint16_t width, uint16_t height,
                   const std::string& text = "", int64_t second = -1) {
    FrameSpec spec;
    spec.sequence = unit.key ? 0 : 1;
    spec.timeStamp = stamp;
    spec.time = kStart.addSeconds(second >= 0 ? second : static_cast<int64_t>(stamp / 1000));
    spec.width = width;
    spec.height = height;
    spec.payload = unit.bytes;
    spec.extension = codecExtension("Dizv", "3531", "h264", "", text);
    return makeFrame(spec);
}

using Feed = std::function<void(DirectBackup&)>;

// Runs the backup in a child whose files may not grow beyond the limit; answers the backup's result.
int32_t backupUnderLimit(const std::string& path, rlim_t limit, const Feed& feed) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit size = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
        // The backup and the threads it started are gone before the child ends: _exit runs no destructors.
        int32_t result = 100;
        {
            DirectBackup backup;
            AVIBackupAgent agent;
            if (backup.begin(agent, path)) {
                feed(backup);
                result = backup.end();
            }
        }
        ::_exit(result);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
}

// Two seconds of the test stream at 25 pictures a second.
void twoSeconds(DirectBackup& backup) {
    const auto& units = teststreams::h264();
    for (uint64_t n = 0; n < 50; ++n) {
        backup.video(frameOf(units[n % units.size()], 40 * n, 64, 48, "CAM 1"));
    }
}

struct LimitRow {
    const char* name;
    rlim_t limit;
};

TEST(BackupFailure, AWriteThatFailsLeavesNoFile) {
    // How large the whole file is, and where its index begins.
    TempDir probe;
    const std::string whole = probe.file("whole.avi");
    ASSERT_EQ(backupUnderLimit(whole, RLIM_INFINITY, twoSeconds), 0);
    const std::vector<uint8_t> bytes = readBytes(whole);
    const std::vector<RiffChunk> tree = readRiff(bytes);
    const RiffChunk* idx1 = tree.at(0).find("idx1");
    ASSERT_NE(idx1, nullptr);

    const LimitRow rows[] = {
        {"headers", 2048},
        {"a chunk", static_cast<rlim_t>(idx1->offset / 2)},
        {"the closing index", static_cast<rlim_t>(idx1->offset + 64)},
    };
    for (const LimitRow& row : rows) {
        TempDir folder;
        const std::string path = folder.file("cut.avi");
        EXPECT_EQ(backupUnderLimit(path, row.limit, twoSeconds), 4) << row.name;
        for (const char* name : {"cut.avi", "cut.srt", "cut.smi"}) {
            EXPECT_FALSE(fileExists(folder.file(name))) << row.name << " " << name;
        }
    }
}

// Every picture a recorded second of its own with a long title: the subtitle files outgrow the limit
// before the AVI does.
TEST(BackupFailure, ASubtitleWriteThatFailsLeavesNoFile) {
    TempDir folder;
    const std::string path = folder.file("titles.avi");
    const VideoAccessUnit tiny{{0, 0, 0, 1, 0x65, 0x88}, true};
    const int32_t result = backupUnderLimit(path, 16384, [&](DirectBackup& backup) {
        for (int64_t n = 0; n < 400; ++n) {
            backup.video(frameOf(tiny, static_cast<uint64_t>(16 * n), 64, 48, std::string(200, 'T'), n));
        }
    });
    EXPECT_EQ(result, 4);
    for (const char* name : {"titles.avi", "titles.srt", "titles.smi"}) {
        EXPECT_FALSE(fileExists(folder.file(name))) << name;
    }
}

// A failure after a split takes only the unfinished file and its subtitles.
TEST(BackupFailure, AFileFinishedBeforeASplitStays) {
    TempDir folder;
    const std::string path = folder.file("Split.AVI");
    const std::vector<VideoAccessUnit> large = teststreams::h264(704, 480, 24, 4);
    const int32_t result = backupUnderLimit(path, 32 * 1024, [&](DirectBackup& backup) {
        twoSeconds(backup);
        for (uint64_t n = 0; n < large.size(); ++n) {
            backup.video(frameOf(large[n], 2000 + 40 * n, 704, 480));
        }
    });
    EXPECT_EQ(result, 4);
    EXPECT_EQ(decodeErrors(path), "");
    EXPECT_EQ(probeStream(path, "v:0", "width,height"), "64,48");
    EXPECT_TRUE(fileExists(folder.file("Split.srt")));
    EXPECT_TRUE(fileExists(folder.file("Split.smi")));
    for (const char* name : {"Split_01.AVI", "Split_01.srt", "Split_01.smi"}) {
        EXPECT_FALSE(fileExists(folder.file(name))) << name;
    }
}

// The target has room for 5 MiB: the size check stops the backup before the disk is full, and what was
// written plays.
class SmallTargetAviAgent : public AVIBackupAgent {
public:
    uint64_t freeSpace(const std::string&) override { return 5 * 1024 * 1024; }
};

TEST(BackupFailure, AFullTargetEndsWithAFileThatPlays) {
    TempDir folder;
    DirectBackup backup;
    SmallTargetAviAgent agent;
    const std::string path = folder.file("full.avi");
    ASSERT_TRUE(backup.begin(agent, path));
    const std::vector<VideoAccessUnit> units = teststreams::h264(352, 288, 30, 10);
    size_t written = 0;
    for (uint64_t n = 0; n < 100000 && agent.state() == BackupAgent::Recording; ++n) {
        backup.video(frameOf(units[n % units.size()], 40 * n, 352, 288));
        written += agent.state() == BackupAgent::Recording ? 1 : 0;
    }
    EXPECT_EQ(agent.state(), BackupAgent::TargetFull);
    EXPECT_EQ(backup.end(1), 2);
    EXPECT_LE(readBytes(path).size(), 5u * 1024 * 1024);
    EXPECT_EQ(decodeErrors(path), "");
    EXPECT_EQ(packetMd5s(path, "v:0").size(), written);
}
} // namespace
