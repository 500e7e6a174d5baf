// The MP4 writer's parts: sample durations from time stamps of any time scale, sample descriptions
// from parameter sets, and the frames' NAL units by chip layout.
#include <gtest/gtest.h>

#include <cstring>

#include "BackupTestSupport.h"
#include "Mp4Reader.h"
#include "backup/AVCVideoTrackMP4.h"
#include "backup/MediaDataBox.h"
#include "backup/Mp4FrameUnits.h"
#include "backup/Mp4SampleTiming.h"
#include "basekit/File.h"
#include "support/TempDir.h"

namespace {
std::vector<std::array<uint64_t, 2>> timingOf(const std::vector<uint64_t>& stamps, uint32_t scale,
                                              uint32_t* mediaScale = nullptr) {
    Mp4SampleTiming timing;
    TimeToSampleBox table("stts");
    for (uint64_t stamp : stamps) {
        timing.addSample(stamp, scale, table);
    }
    timing.finish(table);
    if (mediaScale) {
        *mediaScale = timing.mediaTimeScale();
    }
    return table.entries;
}

TEST(Mp4SampleTiming, StampsOfAMillisecondClock) {
    struct Row {
        const char* name;
        std::vector<uint64_t> stamps;
        std::vector<std::array<uint64_t, 2>> entries;
    };
    const Row rows[] = {
        {"steady 33 ms", {0, 33, 66, 99, 132}, {{5, 33}}},
        {"equal stamps last 1", {0, 40, 40, 80}, {{1, 40}, {1, 1}, {2, 40}}},
        {"a stamp behind repeats the duration", {0, 40, 20, 60}, {{4, 40}}},
        {"a step beyond 2 s lasts 1 s", {0, 40, 2100}, {{1, 40}, {2, 1000}}},
        {"one frame", {500}, {{1, 1}}},
    };
    for (const Row& row : rows) {
        uint32_t scale = 0;
        EXPECT_EQ(timingOf(row.stamps, 1000, &scale), row.entries) << row.name;
        EXPECT_EQ(scale, 1000u) << row.name;
    }
    uint32_t scale = 0;
    EXPECT_EQ(timingOf({0, 3, 6}, 25, &scale), (std::vector<std::array<uint64_t, 2>>{{3, 3}}));
    EXPECT_EQ(scale, 25u);
}

// Above 1000 units a second the media counts milliseconds, and the running sum of the durations stays
// within 1 ms of every stamp, at 30 and 29.97 frames a second, and after the equal, backward and long-gap
// rules.
TEST(Mp4SampleTiming, NinetyKilohertzStampsDoNotDrift) {
    for (const uint64_t step : {3000ull, 3003ull, 3750ull}) {
        std::vector<uint64_t> stamps;
        for (uint64_t n = 0; n < 9000; ++n) {
            stamps.push_back(123456 + n * step);
        }
        uint32_t scale = 0;
        const auto entries = timingOf(stamps, 90000, &scale);
        EXPECT_EQ(scale, 1000u);
        uint64_t sum = 0;
        size_t sample = 1;
        for (const auto& [count, delta] : entries) {
            for (uint64_t n = 0; n < count && sample < stamps.size(); ++n, ++sample) {
                sum += delta;
                const double exact = static_cast<double>(stamps[sample] - stamps[0]) / 90.0;
                ASSERT_LE(std::abs(static_cast<double>(sum) - exact), 1.0) << step << " sample " << sample;
            }
        }
        EXPECT_EQ(sample, stamps.size()) << step;
    }
    // 29.97 frames a second: each duration is the step to the nearest millisecond of the running sum
    // (33.37, 66.73, 100.1, 133.47, 166.83, 200.2), the last one as long as the one before.
    EXPECT_EQ(timingOf({0, 3003, 6006, 9009, 12012, 15015, 18018}, 90000),
              (std::vector<std::array<uint64_t, 2>>{{1, 33}, {1, 34}, {2, 33}, {1, 34}, {2, 33}}));
    // Equal: 1 ms; behind: the previous duration; beyond 2 s: 1 s; then the stamps are followed again.
    EXPECT_EQ(timingOf({0, 3000, 3000, 1000, 400000, 403000}, 90000),
              (std::vector<std::array<uint64_t, 2>>{{1, 33}, {2, 1}, {1, 1000}, {2, 33}}));
}

TEST(Mp4SampleTiming, AFrameWithoutATimeScaleNeitherDividesNorSetsTheScale) {
    uint32_t scale = 0;
    EXPECT_EQ(timingOf({0, 0, 0}, 0, &scale), (std::vector<std::array<uint64_t, 2>>{{3, 1}}));
    EXPECT_EQ(scale, 1000u);
    Mp4SampleTiming timing;
    TimeToSampleBox table("stts");
    timing.addSample(0, 25, table);
    timing.addSample(5, 25, table);
    timing.addSample(99, 0, table);
    EXPECT_EQ(timing.mediaTimeScale(), 25u);
    EXPECT_EQ(table.entries, (std::vector<std::array<uint64_t, 2>>{{2, 5}}));
}

std::vector<uint8_t> nal(std::initializer_list<uint8_t> bytes) {
    return std::vector<uint8_t>(bytes);
}

class Mp4Track : public ::testing::Test {
protected:
    void SetUp() override {
        file.open(folder.file("track.mdat"), File::OpenWrite | File::OpenCreate);
        mediaData.begin(file);
    }
    bool sample(std::vector<std::vector<uint8_t>> units, uint64_t stamp) {
        std::vector<NalUnit> list;
        for (const auto& unit : units) {
            list.push_back({unit.data(), static_cast<uint32_t>(unit.size())});
        }
        keep.push_back(std::move(units));
        return track.writeSample(file, mediaData, {stamp, 1000, 64, 48}, list);
    }
    TempDir folder;
    File file;
    MediaDataBox mediaData;
    AVCVideoTrackMP4 track;
    std::vector<std::vector<std::vector<uint8_t>>> keep;
};

// A repeated sequence set adds nothing, a changed one a sample description from the next sample on;
// picture sets join the current description; a short sequence set and other units are left out; a frame
// without a slice writes no sample; only IDR samples are sync samples.
TEST_F(Mp4Track, ParameterSetsMakeTheSampleDescriptions) {
    const auto sps = nal({0x67, 0x42, 0xC0, 0x1E, 0xAA});
    const auto pps = nal({0x68, 0xCE, 0x38, 0x80});
    const auto idr = nal({0x65, 0x88, 0x84});
    const auto slice = nal({0x41, 0x9A, 0x02});
    EXPECT_TRUE(sample({nal({0x09, 0xF0}), sps, pps, nal({0x06, 0x05}), idr}, 0));
    EXPECT_TRUE(sample({slice}, 40));
    EXPECT_TRUE(sample({sps, pps, idr}, 80));
    EXPECT_FALSE(sample({nal({0x67, 0x64, 0x00}), pps}, 100)); // short set, no slice
    const auto changed = nal({0x67, 0x64, 0x00, 0x28, 0xAC});
    EXPECT_TRUE(sample({changed, pps, idr}, 120));
    EXPECT_TRUE(sample({slice, idr}, 160));

    const auto& entries = track.descriptions().entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->configuration.sequenceSets, (std::vector<ParameterSet>{sps}));
    EXPECT_EQ(entries[0]->configuration.pictureSets, (std::vector<ParameterSet>{pps}));
    EXPECT_EQ(entries[1]->configuration.sequenceSets, (std::vector<ParameterSet>{changed}));
    EXPECT_EQ(entries[1]->configuration.pictureSets, (std::vector<ParameterSet>{pps}));
    EXPECT_EQ(track.sampleToChunk().entries, (std::vector<std::array<uint64_t, 3>>{{1, 1, 1}, {4, 1, 2}}));
    EXPECT_EQ(track.syncSamples().entries, (std::vector<std::array<uint64_t, 1>>{{1}, {3}, {4}}));
    EXPECT_EQ(track.sampleCount(), 5u);
    mediaData.end(file);
    file.close();
    // Each sample: its slices behind 4-byte lengths, nothing else.
    const std::vector<uint8_t> bytes = readBytes(folder.file("track.mdat"));
    EXPECT_EQ(be64(bytes, 8), 16u + 5 * 7 + 7);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 23),
              (std::vector<uint8_t>{0, 0, 0, 3, 0x65, 0x88, 0x84}));

    BoxSink sink;
    entries[0]->configuration.write(sink);
    EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{0,    0,    0,    28,   'a',  'v',  'c',  'C',  1,    0x42,
                                                0xC0, 0x1E, 0xFF, 0xE1, 0,    5,    0x67, 0x42, 0xC0, 0x1E,
                                                0xAA, 1,    0,    4,    0x68, 0xCE, 0x38, 0x80}));
}

// Frames by chip layout: slice tables checked against the payload, the 3510's second field, the I320
// unit header, and start codes elsewhere.
TEST(Mp4FrameUnits, ChipLayouts) {
    const auto table = [](std::vector<std::vector<uint8_t>> units, int32_t countDelta = 0,
                          int32_t sizeDelta = 0) {
        std::vector<uint8_t> payload(4 + 4 * units.size());
        const uint32_t count = static_cast<uint32_t>(static_cast<int32_t>(units.size()) + countDelta);
        std::memcpy(payload.data(), &count, 4);
        for (size_t n = 0; n < units.size(); ++n) {
            const uint32_t size =
                static_cast<uint32_t>(static_cast<int32_t>(units[n].size() + 4) + sizeDelta);
            std::memcpy(payload.data() + 4 + 4 * n, &size, 4);
        }
        for (const auto& unit : units) {
            payload.insert(payload.end(), {0, 0, 0, 1});
            payload.insert(payload.end(), unit.begin(), unit.end());
        }
        return payload;
    };
    const auto units = [](const std::vector<uint8_t>& payload, const std::vector<uint8_t>& extension,
                          std::vector<std::vector<uint8_t>>& out) {
        FrameSpec spec;
        spec.payload = payload;
        spec.extension = extension;
        OwnedFrame frame = makeFrame(spec);
        std::vector<NalUnit> found;
        const bool ok = mp4FrameUnits(frame.frame, found);
        out.clear();
        for (const NalUnit& unit : found) {
            out.emplace_back(unit.data, unit.data + unit.size);
        }
        return ok;
    };
    const auto sps = nal({0x67, 0x42, 0xC0, 0x1E});
    const auto field1 = nal({0x65, 0xB8, 0x04}); // first macroblock 0
    const auto more = nal({0x65, 0x5C, 0x04});   // a later macroblock of the same field
    const auto field2 = nal({0x41, 0x9A, 0x02}); // macroblock 0 again: the second field
    std::vector<std::vector<uint8_t>> out;

    // No codec codes: a 3510 slice table; the second field ends the units.
    EXPECT_TRUE(units(table({sps, field1, more, field2, more}), {}, out));
    EXPECT_EQ(out, (std::vector<std::vector<uint8_t>>{sps, field1, more}));
    // Another HiSi chip keeps every unit of its table.
    EXPECT_TRUE(units(table({sps, field1, field2}), codecExtension("HiSi", "3511", "h264"), out));
    EXPECT_EQ(out.size(), 3u);
    // Tables that do not fit: a count beyond the sizes given, sizes beyond the payload, over 256 sizes.
    EXPECT_FALSE(units(table({sps, field1}, 1), {}, out));
    EXPECT_FALSE(units(table({sps, field1}, 0, 1), {}, out));
    EXPECT_FALSE(units(table(std::vector<std::vector<uint8_t>>(257, sps)), {}, out));
    EXPECT_FALSE(units({1, 0}, {}, out));

    // I320: the header's length (bytes 5 and 6, rounded up to 4, times 4) covers header and units; what
    // follows is not read.
    std::vector<uint8_t> i320(20, 0);
    i320[5] = 0;
    i320[6] = 9; // 12 x 4 = 48 bytes
    const std::vector<uint8_t> body = {0,    0,    0,    1,    0x67, 0x42, 0xC0, 0x1E, 0,    0,
                                       0,    1,    0x65, 0xB8, 0x04, 0x11, 0x22, 0x33, 0x44, 0x55,
                                       0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD};
    i320.insert(i320.end(), body.begin(), body.end());
    i320.insert(i320.end(), {0, 0, 1, 0x65, 0xEE});
    EXPECT_TRUE(units(i320, codecExtension("VEMO", "I320", "h264"), out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], sps);
    EXPECT_EQ(out[1].size(), 16u);
    i320[6] = 20; // 80 bytes: beyond the payload
    EXPECT_FALSE(units(i320, codecExtension("VEMO", "I320", "h264"), out));

    // Start codes for the other chips.
    EXPECT_TRUE(
        units({0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x65, 0x88}, codecExtension("HiSi", "3531", "h264"), out));
    EXPECT_EQ(out, (std::vector<std::vector<uint8_t>>{nal({0x67, 0x42}), nal({0x65, 0x88})}));

    // The whole payload is split, for a plain stream and for an I320 unit alike: a 650-byte SEI in front
    // of the picture, and a picture of two slices.
    std::vector<uint8_t> sei = {0x06};
    sei.resize(650, 0x5A);
    const auto slice2 = nal({0x65, 0x44, 0x04});
    std::vector<uint8_t> stream;
    for (const auto& unit : {sps, sei, field1, slice2}) {
        stream.insert(stream.end(), {0, 0, 0, 1});
        stream.insert(stream.end(), unit.begin(), unit.end());
    }
    const std::vector<std::vector<uint8_t>> expected = {sps, sei, field1, slice2};
    EXPECT_TRUE(units(stream, codecExtension("HiSi", "3531", "h264"), out));
    EXPECT_EQ(out, expected);
    std::vector<uint8_t> unit(20, 0);
    const auto count = static_cast<uint16_t>((20 + stream.size() + 3) / 4);
    unit[5] = static_cast<uint8_t>(count >> 8);
    unit[6] = static_cast<uint8_t>(count);
    unit.insert(unit.end(), stream.begin(), stream.end());
    unit.resize(((count + 3u) & ~3u) * 4u, 0); // the zeros after the last slice are not part of it
    EXPECT_TRUE(units(unit, codecExtension("VEMO", "I320", "h264"), out));
    EXPECT_EQ(out, expected);
}
} // namespace
