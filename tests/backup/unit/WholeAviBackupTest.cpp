// Whole AVI backups through the remote playback client against the playback recorder: the recording
// shaped by the test, every file checked with ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include "BackupRun.h"
#include "RiffReader.h"
#include "backup/AVIBackupAgent.h"
#include "codec/ADPCMAudioEncoder.h"
#include "codec/G726AudioEncoder.h"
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
    const OutsideReading outside = readOutside(path);
    EXPECT_EQ(outside.pictures, units.size());
    EXPECT_NEAR(outside.soundSeconds, outside.seconds, 0.15);
    const std::vector<std::pair<int64_t, std::string>> packets = packetMd5s(path, "v:0");
    ASSERT_EQ(packets.size(), units.size());
    for (size_t n = 0; n < units.size(); ++n) {
        EXPECT_EQ(packets[n].second, md5Text(units[n].bytes.data(), units[n].bytes.size())) << n;
        // 100 ms apart on the 60 frames-per-second grid: 6 places each.
        EXPECT_EQ(packets[n].first, static_cast<int64_t>(6 * n)) << n;
    }
    const std::string duration = probeFormat(path, "duration");
    EXPECT_NEAR(std::stod(duration), 2.9, 0.1);
    const std::string subtitles = readText(folder.file("Shop.srt"));
    EXPECT_EQ(subtitles.rfind("1\n00:00:00,000  --> 00:00:01,000\nCAM 1\n2024-03-05 10:00:00\n\n", 0), 0u);
    EXPECT_NE(readText(folder.file("Shop.smi"))
                  .find("<SYNC Start=1000><P Class=ENCC>\nCAM 1<br>2024-03-05 10:00:01"),
              std::string::npos);
}

// 100 ms of a 16-bit tone.
std::vector<uint8_t> tonePcm(size_t samples) {
    std::vector<uint8_t> pcm(2 * samples);
    for (size_t n = 0; n < samples; ++n) {
        const auto value = static_cast<int16_t>((n % 40 < 20 ? 1 : -1) * 6000);
        pcm[2 * n] = static_cast<uint8_t>(value);
        pcm[2 * n + 1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    }
    return pcm;
}

// A 3 s gap inside the first file and a new picture size: two files, the second without 4:3; ADPCM
// sound (16 kHz on this recorder) in the first, G.726 in the second, both as mu-law.
TEST(WholeAviBackup, AGapASizeChangeAndTwoSoundCodecs) {
    const std::vector<VideoAccessUnit> first = teststreams::h264(704, 480, 20, 10);
    const std::vector<VideoAccessUnit> second = teststreams::h264(640, 360, 10, 10);
    RecordingShape shape;
    const std::vector<uint8_t> extension = codecExtension("Dizv", "3531", "h264");
    uint64_t stamp = 0;
    for (size_t n = 0; n < first.size(); ++n) {
        stamp = n < 10 ? 100 * n : 3900 + 100 * (n - 10);
        shape.frame(playbackrecording::kVideo, first[n].key, stamp, 1000, 704, 480, first[n].bytes,
                    extension);
    }
    for (size_t n = 0; n < second.size(); ++n) {
        shape.frame(playbackrecording::kVideo, second[n].key, 5000 + 100 * n, 1000, 640, 360, second[n].bytes,
                    extension);
    }
    ADPCMAudioEncoder adpcm;
    G726AudioEncoder g726(16000);
    g726.init();
    const std::vector<uint8_t> wide = tonePcm(1600);
    const std::vector<uint8_t> narrow = tonePcm(800);
    for (uint64_t at = 0; at < 6000; at += 100) {
        std::vector<uint8_t> coded(4096);
        const bool early = at < 5000;
        const int32_t length =
            early ? adpcm.encodeAudio(wide.data(), static_cast<int32_t>(wide.size()), coded.data(), 4096)
                  : g726.encodeAudio(narrow.data(), static_cast<int32_t>(narrow.size()), coded.data(), 4096);
        coded.resize(static_cast<size_t>(length));
        shape.frame(playbackrecording::kAudio, true, at + 10, 1000, 0, 0, coded,
                    early ? codecExtension("Dizv", "3531", "apcm")
                          : codecExtension("Dizv", "3531", "g726", "", ""));
    }
    g726.close();
    // The G.726 rate lies in the codes' variant word.
    for (playbackrecording::StoredFrame& stored : shape.frames) {
        if (stored.type == playbackrecording::kAudio && stored.timeStamp >= 5000) {
            std::copy_n("16Kb", 4, stored.extension.begin() + 8 + 16);
        }
    }
    BackupRun run(shape.build());
    ASSERT_TRUE(run.ready());
    TempDir folder;
    const std::string path = folder.file("Gap.avi");
    AVIBackupAgent agent;
    EXPECT_EQ(run.backup(agent, path, Interval(shape.begin, shape.begin.addSeconds(7))), 0);
    const std::string next = folder.file("Gap_01.avi");
    EXPECT_EQ(probeStream(path, "v:0", "width,height,display_aspect_ratio"), "704,480,4:3");
    EXPECT_EQ(probeStream(next, "v:0", "width,height,display_aspect_ratio"), "640,360,16:9");
    // Sound of about 4.9 s and 1 s: every frame converted, none dropped.
    const std::pair<std::string, uint32_t> sounds[] = {{path, 38000}, {next, 7600}};
    for (const auto& [file, least] : sounds) {
        EXPECT_EQ(decodeErrors(file), "") << file;
        EXPECT_EQ(probeStream(file, "a:0", "codec_name,sample_rate"), "pcm_mulaw,8000") << file;
        uint32_t sound = 0;
        const std::vector<RiffChunk> tree = readRiff(readBytes(file));
        for (const RiffChunk& chunk : tree.at(0).find("movi")->children) {
            sound += chunk.id == "01wb" ? chunk.size : 0;
        }
        EXPECT_GE(sound, least) << file;
        EXPECT_LE(sound, least + 8000) << file;
    }
    // GStreamer: the pictures and the sound of the first file end together (7 s of recording less the
    // second file's 1 s... the first file runs to its last picture at 4.8 s and its sound to 4.9 s).
    const OutsideReading outside = readOutside(path);
    EXPECT_EQ(outside.pictures, first.size());
    EXPECT_NEAR(outside.soundSeconds, outside.seconds, 0.2);
    EXPECT_NEAR(outside.seconds, 4.9, 0.15);
    const auto packets = packetMd5s(path, "v:0");
    ASSERT_EQ(packets.size(), first.size());
    // Sound was written across the gap: the picture after it keeps its place (3.9 s), in step with it.
    EXPECT_EQ(packets[10].first, 234);
    EXPECT_EQ(packetMd5s(next, "v:0").size(), second.size());
}
} // namespace

namespace {
// A cancel while the section plays stops the recorder's playback; what was written stays and plays.
TEST(WholeAviBackup, ACancelKeepsWhatWasWrittenPlayable) {
    const std::vector<VideoAccessUnit> units = teststreams::h264(64, 48, 60, 5);
    RecordingShape shape;
    shape.video(units, 0, 100, 1000, 64, 48, codecExtension("Dizv", "3531", "h264"));
    BackupRun run(shape.build());
    ASSERT_TRUE(run.ready());
    run.recorder->setPaceMs(40);
    TempDir folder;
    const std::string path = folder.file("cancel.avi");
    AVIBackupAgent agent;
    ASSERT_TRUE(agent.start(path, Interval(shape.begin, shape.begin.addSeconds(6)), &run.listener,
                            run.client.get(), BitMask32(1), true, false, ""));
    ASSERT_TRUE(pumpUntil(
        [&] {
            const std::vector<std::string> calls = run.listener.calls();
            return std::count(calls.begin(), calls.end(), "preview") >= 2;
        },
        std::chrono::seconds(20)));
    agent.cancel();
    ASSERT_TRUE(pumpUntil([&] { return run.listener.ended(); }, std::chrono::seconds(20)));
    int32_t result = -1;
    run.listener.waitForEnd(result, std::chrono::milliseconds(0));
    EXPECT_EQ(result, 5);
    EXPECT_EQ(run.client->listener(), &run.control);
    EXPECT_EQ(decodeErrors(path), "");
    const size_t pictures = packetMd5s(path, "v:0").size();
    EXPECT_GE(pictures, 6u);
    EXPECT_LT(pictures, units.size());
}
} // namespace
