// Whole AVI backups through the remote playback client against the playback recorder: the recording
// shaped by the test, every file checked with ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include "BackupRun.h"
#include "backup/AVIBackupAgent.h"
#include "support/TempDir.h"

namespace {
TEST(WholeAviBackup, StandardDefinitionAtNinetyKilohertzWithMuLawAndSubtitles) {
    RecordingShape shape;
    const std::vector<VideoAccessUnit> units = teststreams::h264(704, 480, 30, 10);
    // 10 pictures a second at 90 kHz, the camera's title on every frame; mu-law sound in 100 ms frames.
    shape.video(units, 0, 9000, 90000, 704, 480, codecExtension("Dizv", "3531", "h264", "", "CAM 1"));
    std::vector<uint8_t> tone;
    for (int n = 0; n < 15; ++n) {
        tone.insert(tone.end(), teststreams::g711().begin(), teststreams::g711().end());
    }
    shape.audio(tone, 800, 0, 9000, 90000, codecExtension("Dizv", "3531", "g711", "pcmu"));
    BackupRun run(shape.build());
    ASSERT_TRUE(run.ready());
    TempDir folder;
    const std::string path = folder.file("Shop.avi");
    AVIBackupAgent agent;
    EXPECT_EQ(run.backup(agent, path, Interval(shape.begin, shape.begin.addSeconds(9))), 0);
    const std::vector<std::string> calls = run.listener.calls();
    EXPECT_EQ(calls.front(), "started");
    EXPECT_EQ(calls.back(), "succeeded");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "preview"), 3);
    EXPECT_FALSE(run.listener.progress().empty());
    EXPECT_EQ(run.client->listener(), &run.control);

    EXPECT_EQ(probeStream(path, "v:0", "codec_name,width,height,display_aspect_ratio"), "h264,704,480,4:3");
    EXPECT_EQ(probeStream(path, "a:0", "codec_name,sample_rate,channels"), "pcm_mulaw,8000,1");
    EXPECT_EQ(decodeErrors(path), "");
    const std::vector<std::pair<int64_t, std::string>> packets = packetMd5s(path, "v:0");
    ASSERT_EQ(packets.size(), units.size());
    for (size_t n = 0; n < units.size(); ++n) {
        EXPECT_EQ(packets[n].second, md5Text(units[n].bytes.data(), units[n].bytes.size())) << n;
        // 100 ms apart on the 60 frames-per-second grid: 5, then 6 places each.
        EXPECT_EQ(packets[n].first, n == 0 ? 0 : static_cast<int64_t>(6 * n - 1)) << n;
    }
    const std::string duration = probeFormat(path, "duration");
    EXPECT_NEAR(std::stod(duration), 2.9, 0.1);
    const std::string subtitles = readText(folder.file("Shop.srt"));
    EXPECT_EQ(subtitles.rfind("1\n00:00:00,000  --> 00:00:00,983\nCAM 1\n2024-03-05 10:00:00\n\n", 0), 0u);
    EXPECT_NE(readText(folder.file("Shop.smi")).find("<SYNC Start=983><P Class=ENCC>\nCAM 1<br>2024-03-05 10:00:01"),
              std::string::npos);
}
} // namespace
