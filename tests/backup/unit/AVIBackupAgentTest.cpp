// The AVI backup agent fed frame by frame: the 60 frames-per-second grid with its empty chunks and gaps,
// splitting on a new picture size with 4:3 only for standard-definition sizes, audio converted to mu-law
// after the silence it is due, and the hooks that write nothing.
#include <gtest/gtest.h>

#include "BackupTestSupport.h"
#include "DirectBackup.h"
#include "RiffReader.h"
#include "backup/AVIBackupAgent.h"
#include "codec/ADPCMAudioDecoder.h"
#include "codec/ADPCMAudioEncoder.h"
#include "codec/NalUnits.h"
#include "codec/TextInFrame.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/recorder/TestStreams.h"

namespace {
const DateTime kStart(2024, 3, 5, 10, 0, 0, 0);

// Sizes of the chunks of a stream ("00dc", "01wb") in the file's first movi list, in order.
std::vector<uint32_t> chunkSizes(const std::vector<uint8_t>& bytes, const char* id) {
    std::vector<uint32_t> sizes;
    const std::vector<RiffChunk> top = readRiff(bytes);
    for (const RiffChunk& chunk : top.at(0).find("movi")->children) {
        if (chunk.id == id) {
            sizes.push_back(chunk.size);
        }
    }
    return sizes;
}

OwnedFrame videoFrame(const VideoAccessUnit& unit, uint64_t stamp, uint32_t scale = 1000, uint16_t width = 64,
                      uint16_t height = 48, const char* codec = "h264") {
    FrameSpec spec;
    spec.sequence = unit.key ? 0 : 1;
    spec.timeStamp = stamp;
    spec.timeScale = scale;
    spec.time = kStart.addSeconds(static_cast<int64_t>(scale ? stamp / scale : 0));
    spec.width = width;
    spec.height = height;
    spec.payload = unit.bytes;
    spec.extension = codecExtension("Dizv", "3531", codec);
    return makeFrame(spec);
}

OwnedFrame audioFrame(std::vector<uint8_t> payload, uint64_t stamp, uint16_t rate, const char* codec,
                      const char* subType) {
    FrameSpec spec;
    spec.type = AudioMedia;
    spec.timeStamp = stamp;
    spec.time = kStart.addSeconds(static_cast<int64_t>(stamp / 1000));
    spec.width = rate;
    spec.height = 0;
    spec.payload = std::move(payload);
    spec.extension = codecExtension("Dizv", "3531", codec, subType);
    return makeFrame(spec);
}

class AVIBackup : public ::testing::Test {
protected:
    TempDir folder;
    DirectBackup backup;
    AVIBackupAgent agent;
    const std::vector<VideoAccessUnit>& units = teststreams::h264();
};

// Frames 100 ms apart: five empty slots before each, so that every picture sits at its own time; a gap
// over 2 s without sound counts as none and starts the grid's clock again. ffmpeg's packets sit at those grid
// places with the bytes that were fed.
TEST_F(AVIBackup, FramesSitOnTheSixtyFrameGrid) {
    const std::string path = folder.file("grid.avi");
    ASSERT_TRUE(backup.begin(agent, path));
    EXPECT_FALSE(fileExists(path)); // no file before the first video frame
    std::vector<std::string> fed;
    const uint64_t stamps[] = {0, 100, 200, 300, 2800, 2900};
    for (size_t n = 0; n < 6; ++n) {
        const VideoAccessUnit& unit = units[n % units.size()];
        backup.video(videoFrame(unit, stamps[n]));
        fed.push_back(md5Text(unit.bytes.data(), unit.bytes.size()));
    }
    EXPECT_EQ(backup.end(), 0);

    std::vector<uint32_t> video = chunkSizes(readBytes(path), "00dc");
    std::vector<int64_t> places;
    for (size_t n = 0; n < video.size(); ++n) {
        if (video[n] > 0) {
            places.push_back(static_cast<int64_t>(n));
        }
    }
    // 0, 6, 12, 18; the 2.5 s gap adds none and starts the clocks again: the next slot, then 6 on.
    EXPECT_EQ(places, (std::vector<int64_t>{0, 6, 12, 18, 19, 25}));
    std::vector<int64_t> times;
    std::vector<std::string> md5s;
    for (const auto& [pts, md5] : packetMd5s(path, "v:0")) {
        times.push_back(pts);
        md5s.push_back(md5);
    }
    EXPECT_EQ(times, places);
    EXPECT_EQ(md5s, fed);
    EXPECT_EQ(probeStream(path, "v:0", "codec_name,width,height,avg_frame_rate"), "h264,64,48,60/1");
    EXPECT_EQ(decodeErrors(path), "");
    // GStreamer decodes the six pictures of the file's 26 slots; no sound was fed, and the file has no
    // sound stream.
    const OutsideReading outside = readOutside(path);
    EXPECT_EQ(outside.problems, "");
    EXPECT_EQ(outside.pictures, 6u);
    EXPECT_NEAR(outside.seconds, 26 / 60.0, 0.001);
    EXPECT_FALSE(outside.hasSound);
    EXPECT_EQ(probeStream(path, "a", "codec_name"), "");
    EXPECT_TRUE(fileExists(folder.file("grid.srt")));
    EXPECT_TRUE(fileExists(folder.file("grid.smi")));
}

// A new picture size closes the file and goes on in "_01" with its own subtitles: 4:3 for 704 x 480,
// the picture's own shape for 1920 x 1080.
TEST_F(AVIBackup, ANewPictureSizeStartsTheNextNumberedFile) {
    const std::vector<VideoAccessUnit> standard = teststreams::h264(704, 480, 3, 3);
    const std::vector<VideoAccessUnit> high = teststreams::h264(1920, 1080, 3, 3);
    const std::string path = folder.file("Split.Avi");
    ASSERT_TRUE(backup.begin(agent, path));
    uint64_t stamp = 0;
    for (const VideoAccessUnit& unit : standard) {
        backup.video(videoFrame(unit, stamp += 40, 1000, 704, 480));
    }
    for (const VideoAccessUnit& unit : high) {
        backup.video(videoFrame(unit, stamp += 40, 1000, 1920, 1080));
    }
    EXPECT_EQ(backup.end(), 0);
    const std::string second = folder.file("Split_01.Avi");
    EXPECT_EQ(probeStream(path, "v:0", "width,height,display_aspect_ratio"), "704,480,4:3");
    EXPECT_EQ(probeStream(second, "v:0", "width,height,display_aspect_ratio"), "1920,1080,16:9");
    for (const std::string& file : {path, second}) {
        EXPECT_EQ(decodeErrors(file), "") << file;
        EXPECT_EQ(packetMd5s(file, "v:0").size(), 3u) << file;
    }
    for (const char* name : {"Split.srt", "Split.smi", "Split_01.srt", "Split_01.smi"}) {
        EXPECT_TRUE(fileExists(folder.file(name))) << name;
    }
}

// Audio before the first picture is dropped; then the silence it is due, mu-law as it is, and 16 kHz
// ADPCM of n samples as n / 2 mu-law bytes. Text-in and data never reach the file.
TEST_F(AVIBackup, AudioBecomesMuLawAtEightKilohertz) {
    const std::string path = folder.file("sound.avi");
    ASSERT_TRUE(backup.begin(agent, path));
    const std::vector<uint8_t>& tone = teststreams::g711();
    const std::vector<uint8_t> muLaw(tone.begin(), tone.begin() + 160);
    backup.audio(audioFrame(muLaw, 0, 8000, "g711", "pcmu"));
    backup.video(videoFrame(units[0], 100));
    backup.audio(audioFrame(muLaw, 150, 8000, "g711", "pcmu"));

    std::vector<uint8_t> pcm(640);
    for (size_t n = 0; n < pcm.size(); n += 2) {
        pcm[n + 1] = static_cast<uint8_t>((n / 2) % 64);
    }
    ADPCMAudioEncoder encoder;
    std::vector<uint8_t> adpcm(400);
    adpcm.resize(static_cast<size_t>(encoder.encodeAudio(pcm.data(), 640, adpcm.data(), 400)));
    ADPCMAudioDecoder decoder(0);
    std::vector<uint8_t> decoded(4096);
    int32_t decodedBytes = 4096;
    ASSERT_TRUE(
        decoder.decodeAudio(adpcm.data(), static_cast<int32_t>(adpcm.size()), decoded.data(), decodedBytes));
    backup.audio(audioFrame(adpcm, 170, 16000, "apcm", ""));
    backup.audio(audioFrame(muLaw, 160, 8000, "g711", "pcmu")); // behind the audio written
    backup.audio(audioFrame(muLaw, 400, 8000, "aac ", ""));     // not converted

    agent.playbackTextIn(1007, TextInFrame());
    FrameSpec data;
    data.type = DataMedia;
    data.payload.assign(16, 7);
    agent.playbackData(1007, true, 1, makeFrame(data).frame);
    backup.video(videoFrame(units[1], 200));
    EXPECT_EQ(backup.end(), 0);

    // 50 ms of silence (8 x 50 samples), the 160 bytes, then the ADPCM halved.
    EXPECT_EQ(chunkSizes(readBytes(path), "01wb"),
              (std::vector<uint32_t>{400, 160, static_cast<uint32_t>(decodedBytes / 2 / 2)}));
    EXPECT_EQ(probeStream(path, "a:0", "codec_name,sample_rate,channels"), "pcm_mulaw,8000,1");
    EXPECT_EQ(decodeErrors(path), "");
    const std::vector<uint8_t> bytes = readBytes(path);
    EXPECT_EQ(chunkSizes(bytes, "00dc").size(), 7u); // two pictures and the five empty slots between
}

// A frame without a time scale neither divides by it nor leaves the grid: frames follow back to back.
TEST_F(AVIBackup, FramesWithoutATimeScaleFollowBackToBack) {
    const std::string path = folder.file("noscale.avi");
    ASSERT_TRUE(backup.begin(agent, path));
    for (size_t n = 0; n < 3; ++n) {
        backup.video(videoFrame(units[n], 1000 * n, 0));
    }
    EXPECT_EQ(backup.end(), 0);
    EXPECT_EQ(chunkSizes(readBytes(path), "00dc").size(), 3u);
    EXPECT_EQ(decodeErrors(path), "");
}
} // namespace

namespace {
// A picture whose uncompressed size the AVI headers cannot state (3 bytes a pixel over 32 bits) is
// refused: 65535 x 65535 as a recorder's 16-bit fields can say leaves no file; the largest size that
// fits is still written.
TEST_F(AVIBackup, APictureSizeTheHeadersCannotHoldIsRefused) {
    EXPECT_TRUE(OpenDmlAviWriter::holdsPictureSize(65535, 21845));
    EXPECT_FALSE(OpenDmlAviWriter::holdsPictureSize(65535, 21846));
    EXPECT_FALSE(OpenDmlAviWriter::holdsPictureSize(65535, 65535));
    const std::string path = folder.file("huge.avi");
    ASSERT_TRUE(backup.begin(agent, path));
    backup.video(videoFrame(units[0], 0, 1000, 65535, 65535));
    EXPECT_EQ(backup.end(), 1); // no data
    EXPECT_FALSE(fileExists(path));
}
} // namespace

namespace {
// Sound that starts 4 s into the file starts in its place: 4 s of silence before it (3 s and the rest),
// and it ends with the pictures. A recording without sound over the same 6 s has no sound stream.
TEST_F(AVIBackup, SoundThatStartsLateStartsInItsPlaceAndNoSoundMeansNoSoundStream) {
    const std::vector<uint8_t> muLaw(800, 0x7F); // 100 ms
    for (const bool withSound : {true, false}) {
        DirectBackup run;
        AVIBackupAgent runAgent;
        const std::string path = folder.file(withSound ? "late.avi" : "silent.avi");
        ASSERT_TRUE(run.begin(runAgent, path));
        for (uint64_t at = 0; at < 6000; at += 100) {
            run.video(videoFrame(units[(at / 100) % units.size()], at));
            if (withSound && at >= 4000) {
                run.audio(audioFrame(muLaw, at, 8000, "g711", "pcmu"));
            }
        }
        EXPECT_EQ(run.end(), 0);
        const std::vector<uint32_t> sound = chunkSizes(readBytes(path), "01wb");
        const OutsideReading outside = readOutside(path);
        EXPECT_EQ(outside.problems, "") << path;
        EXPECT_EQ(outside.pictures, 60u) << path;
        EXPECT_EQ(decodeErrors(path), "") << path;
        if (withSound) {
            ASSERT_GE(sound.size(), 3u);
            EXPECT_EQ(sound[0], 24000u);
            EXPECT_EQ(sound[1], 8000u);
            EXPECT_EQ(sound[2], 800u);
            EXPECT_NEAR(outside.soundSeconds, 6.0, 0.01);
            EXPECT_NEAR(outside.seconds, 6.0, 0.02);
        } else {
            EXPECT_TRUE(sound.empty());
            EXPECT_FALSE(outside.hasSound);
            EXPECT_EQ(probeStream(path, "a", "codec_name"), "");
        }
    }
}
} // namespace

namespace {
// Sound on time needs no silence: a file whose sound starts with its first picture begins with that
// sound, and sound that stops and starts again on the grid keeps its place to the sample.
TEST_F(AVIBackup, SoundOnTimeHasNoSilenceBeforeIt) {
    const std::string path = folder.file("ontime.avi");
    ASSERT_TRUE(backup.begin(agent, path));
    const std::vector<uint8_t> muLaw(800, 0x7F); // 100 ms
    for (uint64_t at = 0; at < 5000; at += 100) {
        backup.video(videoFrame(units[(at / 100) % units.size()], at));
        if (at < 1000 || at >= 4500) {
            backup.audio(audioFrame(muLaw, at, 8000, "g711", "pcmu"));
        }
    }
    EXPECT_EQ(backup.end(), 0);
    const std::vector<uint32_t> sound = chunkSizes(readBytes(path), "01wb");
    ASSERT_GE(sound.size(), 12u);
    EXPECT_EQ(sound[0], 800u);
    uint64_t samples = 0;
    for (const uint32_t size : sound) {
        samples += size;
    }
    // 10 chunks, 3.5 s of silence in the gap, 5 chunks: 5 s of sound, not a sample more.
    EXPECT_EQ(samples, 5u * 8000);
}

// The video format carries the stream's parameter sets as its codec data, as ffmpeg writes them when
// it copies the same stream into an AVI, so that outside readers know the stream's format.
TEST_F(AVIBackup, TheVideoFormatCarriesTheParameterSetsOfTheStream) {
    const std::string path = folder.file("codecdata.avi");
    ASSERT_TRUE(backup.begin(agent, path));
    for (size_t n = 0; n < units.size(); ++n) {
        backup.video(videoFrame(units[n], 100 * n));
    }
    EXPECT_EQ(backup.end(), 0);

    const std::string raw = folder.file("copied.h264");
    std::vector<uint8_t> stream;
    for (const VideoAccessUnit& unit : units) {
        stream.insert(stream.end(), unit.bytes.begin(), unit.bytes.end());
    }
    writeFileText(raw, std::string(stream.begin(), stream.end()));
    const std::string copied = folder.file("copied.avi");
    ASSERT_TRUE(teststreams::run(
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "h264", "-i", raw, "-c", "copy", copied}));

    // The units of the codec data after the 40-byte header (start codes may be three or four bytes).
    const auto codecUnits = [](const std::string& file, uint32_t& size) {
        const std::vector<uint8_t> bytes = readBytes(file);
        const std::vector<RiffChunk> riffs = readRiff(bytes);
        const RiffChunk* format = riffs.at(0).find("hdrl")->all("strl").at(0)->find("strf");
        const uint64_t at = format->dataOffset();
        size = le32(bytes, at) - 40;
        EXPECT_LE(size + 40, format->size);
        std::vector<NalUnit> nals;
        splitNalUnits(bytes.data() + at + 40, size, size, nals);
        std::vector<std::vector<uint8_t>> units;
        for (const NalUnit& nal : nals) {
            units.emplace_back(nal.data, nal.data + nal.size);
        }
        return units;
    };
    uint32_t ourSize = 0;
    uint32_t theirSize = 0;
    const std::vector<std::vector<uint8_t>> ours = codecUnits(path, ourSize);
    ASSERT_EQ(ours.size(), 2u); // a sequence set and a picture set
    EXPECT_EQ(ours[0][0] & 0x1F, 7);
    EXPECT_EQ(ours, codecUnits(copied, theirSize));
    EXPECT_EQ(probeStream(path, "v:0", "extradata_size"), std::to_string(ourSize));
    const OutsideReading outside = readOutside(path);
    EXPECT_EQ(outside.problems, "");
    EXPECT_EQ(outside.pictures, units.size());
}
} // namespace

namespace {
// Sound in 20 ms frames that breaks for a while, the pictures going on every 100 ms: after the break the
// sound is preceded by the silence due, whatever its length, so that outside readers place every sound
// frame and every picture at its own time. AVI sound has no time stamps: a break left unfilled would
// play everything after it early by the break's length.
TEST_F(AVIBackup, SoundStaysInStepAcrossBreaks) {
    std::vector<uint8_t> tone(160); // 20 ms, never silence
    for (size_t n = 0; n < tone.size(); ++n) {
        tone[n] = static_cast<uint8_t>(0x10 + n % 32);
    }
    const std::string toneMd5 = md5Text(tone.data(), tone.size());
    for (const uint64_t breakMs : {200, 1000, 3000, 5000}) {
        SCOPED_TRACE(breakMs);
        DirectBackup run;
        AVIBackupAgent runAgent;
        const std::string path = folder.file("break" + std::to_string(breakMs) + ".avi");
        ASSERT_TRUE(run.begin(runAgent, path));
        const uint64_t end = 2000 + breakMs;
        std::vector<uint64_t> sounds;
        std::vector<uint64_t> pictures;
        for (uint64_t at = 0; at < end; at += 20) {
            if (at % 100 == 0) {
                run.video(videoFrame(units[pictures.size() % units.size()], at));
                pictures.push_back(at);
            }
            if (at < 1000 || at >= 1000 + breakMs) {
                run.audio(audioFrame(tone, at, 8000, "g711", "pcmu"));
                sounds.push_back(at);
            }
        }
        EXPECT_EQ(run.end(), 0);

        // ffmpeg's sound packets: each fed frame at its own sample, 8 a millisecond.
        std::vector<int64_t> soundPlaces;
        for (const auto& [pts, md5] : packetMd5s(path, "a:0")) {
            if (md5 == toneMd5) {
                soundPlaces.push_back(pts);
            }
        }
        std::vector<int64_t> fedPlaces;
        for (const uint64_t at : sounds) {
            fedPlaces.push_back(static_cast<int64_t>(at * 8));
        }
        EXPECT_EQ(soundPlaces, fedPlaces);
        std::vector<int64_t> picturePlaces;
        for (const auto& [pts, md5] : packetMd5s(path, "v:0")) {
            picturePlaces.push_back(pts);
        }
        std::vector<int64_t> pictureSlots;
        for (const uint64_t at : pictures) {
            pictureSlots.push_back(static_cast<int64_t>(at * 60 / 1000));
        }
        EXPECT_EQ(picturePlaces, pictureSlots);

        // GStreamer's decoded buffers: a fed sound frame is 320 bytes, the silence longer.
        std::vector<double> soundTimes;
        for (const auto& [seconds, bytes] : outsideBuffers(path, "audio")) {
            if (bytes == 320) {
                soundTimes.push_back(seconds);
            }
        }
        ASSERT_EQ(soundTimes.size(), sounds.size());
        for (size_t n = 0; n < sounds.size(); ++n) {
            ASSERT_NEAR(soundTimes[n], sounds[n] / 1000.0, 0.0005) << "sound frame " << n;
        }
        const std::vector<std::pair<double, uint64_t>> decoded = outsideBuffers(path, "video");
        ASSERT_EQ(decoded.size(), pictures.size());
        for (size_t n = 0; n < pictures.size(); ++n) {
            ASSERT_NEAR(decoded[n].first, pictures[n] / 1000.0, 0.0005) << "picture " << n;
        }
        const OutsideReading outside = readOutside(path);
        EXPECT_EQ(outside.problems, "");
        EXPECT_NEAR(outside.soundSeconds, end / 1000.0, 0.01);
    }
}
} // namespace
