// AVI backups of the chips' payload layouts through the remote playback client: each chunk holds the
// payload as recorded, and ffmpeg reads the pictures behind a slice table or a unit header cleanly.
#include <gtest/gtest.h>

#include "BackupRun.h"
#include "ChipLayouts.h"
#include "backup/AVIBackupAgent.h"
#include "support/TempDir.h"

namespace {
// Gives the unchanged payload the same signature as the other layouts, so that a row can hold it
// as a function pointer.
std::vector<uint8_t> asIs(const std::vector<uint8_t>& accessUnit) {
    return accessUnit;
}

// Fixes the second argument, because the row's function pointer takes the access unit alone.
std::vector<uint8_t> unitHeader(const std::vector<uint8_t>& accessUnit) {
    return chiplayout::unitHeader(accessUnit, false);
}

TEST(WholeAviLayouts, ChunksHoldThePayloadAsRecorded) {
    const std::vector<VideoAccessUnit> units = withoutSei(teststreams::h264(64, 48, 24, 8));
    const struct {
        const char* vendor;
        const char* chip;
        std::vector<uint8_t> (*layout)(const std::vector<uint8_t>&);
    } rows[] = {
        {"HiSi", "3531", asIs}, {"HiSi", "3511", chiplayout::sliceTable}, {"VEMO", "I320", unitHeader}};
    for (const auto& row : rows) {
        RecordingShape shape;
        std::vector<std::string> recorded;
        uint64_t stamp = 0;
        for (const VideoAccessUnit& unit : units) {
            // The layout is applied before the hash is taken, so a slice table or unit header
            // counts as part of what must be kept.
            const std::vector<uint8_t> payload = row.layout(unit.bytes);
            recorded.push_back(md5Text(payload.data(), payload.size()));
            shape.frame(playbackrecording::kVideo, unit.key, stamp, 1000, 64, 48, payload,
                        codecExtension(row.vendor, row.chip, "h264"));
            // At 1000 ticks a second the pictures lie 100 ms apart; the 24 of them end at 2.3 s,
            // well within the 5 s asked for below.
            stamp += 100;
        }
        BackupRun run(shape.build());
        ASSERT_TRUE(run.ready()) << row.chip;
        TempDir folder;
        const std::string path = folder.file("layout.avi");
        AVIBackupAgent agent;
        // A failed backup ends the test here, as the checks after it need the finished file.
        ASSERT_EQ(run.backup(agent, path, Interval(shape.begin, shape.begin.addSeconds(5))), 0) << row.chip;
        EXPECT_EQ(decodeErrors(path), "") << row.chip;
        EXPECT_EQ(probeStream(path, "v:0", "codec_name,width,height"), "h264,64,48") << row.chip;
        std::vector<std::string> stored;
        for (const auto& [pts, md5] : packetMd5s(path, "v:0")) {
            stored.push_back(md5);
        }
        // Comparing whole lists catches a lost, repeated or reordered picture as well as a changed
        // byte.
        EXPECT_EQ(stored, recorded) << row.chip;
    }
}
} // namespace
