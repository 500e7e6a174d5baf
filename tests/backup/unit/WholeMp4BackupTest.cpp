// Whole MP4 backups through the remote playback client against the playback recorder, for the chips'
// payload layouts at time scales of 1000 and 90,000: every picture's slices behind 4-byte lengths, at
// times within 1 ms of their stamps; the recording's sound stays out.
#include <gtest/gtest.h>

#include "BackupRun.h"
#include "ChipLayouts.h"
#include "Mp4Reader.h"
#include "backup/MP4BackupAgent.h"
#include "support/TempDir.h"

namespace {
std::vector<uint8_t> sliceTable(const std::vector<uint8_t>& accessUnit) {
    return chiplayout::sliceTable(accessUnit);
}

// With bytes beyond the header's length, which must not be read.
std::vector<uint8_t> unitHeader(const std::vector<uint8_t>& accessUnit) {
    return chiplayout::unitHeader(accessUnit, true);
}

struct LayoutRow {
    const char* name;
    const char* vendor;
    const char* chip;
    std::vector<uint8_t> (*layout)(const std::vector<uint8_t>&);
    uint32_t timeScale;
    uint64_t step; // stamp units between pictures
};

std::vector<uint8_t> asIs(const std::vector<uint8_t>& accessUnit) {
    return accessUnit;
}

TEST(WholeMp4Backup, ChipLayoutsAndTimeScales) {
    const std::vector<VideoAccessUnit> units = withoutSei(teststreams::h264(64, 48, 24, 8));
    const LayoutRow rows[] = {
        {"start codes at 90 kHz, 29.97 a second", "HiSi", "3531", asIs, 90000, 3003},
        {"slice table at 1000", "HiSi", "3511", sliceTable, 1000, 40},
        {"unit header at 90 kHz", "VEMO", "I320", unitHeader, 90000, 3600},
    };
    for (const LayoutRow& row : rows) {
        RecordingShape shape;
        uint64_t stamp = 0;
        for (const VideoAccessUnit& unit : units) {
            shape.frame(playbackrecording::kVideo, unit.key, stamp, row.timeScale, 64, 48,
                        row.layout(unit.bytes), codecExtension(row.vendor, row.chip, "h264"));
            stamp += row.step;
        }
        shape.audio(teststreams::g711(), 160, 0, row.timeScale / 50, row.timeScale,
                    codecExtension(row.vendor, row.chip, "g711", "pcmu"));
        BackupRun run(shape.build());
        ASSERT_TRUE(run.ready()) << row.name;
        TempDir folder;
        const std::string path = folder.file("clip.mp4");
        MP4BackupAgent agent;
        ASSERT_EQ(run.backup(agent, path, Interval(shape.begin, shape.begin.addSeconds(5))), 0) << row.name;

        EXPECT_EQ(probeStream(path, "v:0", "codec_name,width,height,nb_frames"), "h264,64,48,24") << row.name;
        EXPECT_EQ(probeStream(path, "a", "codec_type"), "") << row.name;
        EXPECT_EQ(decodeErrors(path), "") << row.name;
        // GStreamer shows every picture, the last one too, for as long as the others.
        const OutsideReading outside = readOutside(path);
        EXPECT_EQ(outside.pictures, units.size()) << row.name;
        EXPECT_NEAR(outside.seconds, static_cast<double>(units.size() * row.step) / row.timeScale, 0.002)
            << row.name;
        const auto packets = packetMd5s(path, "v:0");
        ASSERT_EQ(packets.size(), units.size()) << row.name;
        for (size_t n = 0; n < units.size(); ++n) {
            const std::vector<uint8_t> sample = sampleOf(units[n].bytes);
            EXPECT_EQ(packets[n].second, md5Text(sample.data(), sample.size())) << row.name << " " << n;
            const double exact = static_cast<double>(n * row.step) * 1000.0 / row.timeScale;
            EXPECT_LE(std::abs(static_cast<double>(packets[n].first) - exact), 1.0) << row.name << " " << n;
        }
        const std::vector<uint8_t> bytes = readBytes(path);
        const std::vector<Mp4Box> boxes = readMp4(bytes);
        const Mp4Box* mdhd = findBox(boxes, "moov/trak/mdia/mdhd");
        ASSERT_NE(mdhd, nullptr);
        EXPECT_EQ(be32(bytes, mdhd->contentOffset() + 12), 1000u) << row.name;
        EXPECT_EQ(run.client->listener(), &run.control) << row.name;
    }
}
} // namespace
