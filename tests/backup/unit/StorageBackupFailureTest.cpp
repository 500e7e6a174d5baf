// Storage backups whose writes fail: a child process backs up under a file-size limit; the unfinished
// file goes, a file finished before the split stays whole.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BackupTestSupport.h"
#include "DirectBackup.h"
#include "backup/VazavaBackupAgent.h"
#include "basekit/File.h"
#include "support/TempDir.h"
#include "vazava/storage/FileStorage.h"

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
