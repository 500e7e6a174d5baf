// The MP4 backup agent: the file's boxes as laid out, what ffprobe and ffmpeg read of it, the height and
// scale of field-coded chips, video of other codecs, and audio that only counts toward the target's room.
#include <gtest/gtest.h>

#include "BackupTestSupport.h"
#include "DirectBackup.h"
#include "Mp4Reader.h"
#include "backup/MP4BackupAgent.h"
#include "support/TempDir.h"
#include "support/recorder/TestStreams.h"

namespace {
const DateTime kStart(2024, 3, 5, 10, 0, 0, 0);

// Builds one video frame. The stamp is in milliseconds and also sets the recorded time, in whole
// seconds after kStart; a key frame gets sequence 0, others 1. The extension names the chip and
// codec, so it must suit the layout of the payload: the default goes with units behind start
// codes.
OwnedFrame video(const std::vector<uint8_t>& payload, bool key, uint64_t stamp, uint16_t width = 64,
                 uint16_t height = 48,
                 std::vector<uint8_t> extension = codecExtension("HiSi", "3531", "h264")) {
    FrameSpec spec;
    spec.sequence = key ? 0 : 1;
    spec.timeStamp = stamp;
    spec.time = kStart.addSeconds(static_cast<int64_t>(stamp / 1000));
    spec.width = width;
    spec.height = height;
    spec.payload = payload;
    spec.extension = std::move(extension);
    return makeFrame(spec);
}

// Each test gets a fresh set of these members. The folder is declared first and so destroyed last,
// after the backup and the agent that write into it.
class MP4Backup : public ::testing::Test {
protected:
    TempDir folder;
    DirectBackup backup;
    MP4BackupAgent agent;
    const std::vector<VideoAccessUnit> units = withoutSei(teststreams::h264());
};

TEST_F(MP4Backup, BoxesAsLaidOutAndReadBackByFfmpeg) {
    const std::string path = folder.file("clip.mp4");
    ASSERT_TRUE(backup.begin(agent, path));
    for (size_t n = 0; n < units.size(); ++n) {
        // The stamps begin at 1000, yet the packets are expected from 0 on: the track's time
        // counts from the first frame's stamp.
        backup.video(video(units[n].bytes, units[n].key, 1000 + 33 * n));
    }
    EXPECT_EQ(backup.end(), 0);
    const std::vector<uint8_t> bytes = readBytes(path);
    const std::vector<Mp4Box> boxes = readMp4(bytes);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 24),
              (std::vector<uint8_t>{0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm',
                                    0, 0, 2, 0,  'i', 's', 'o', 'm', 'm', 'p', '4', '1'}));
    EXPECT_EQ(boxes[1].type, "mdat");
    // 16 bytes are the long form of a box header: 32-bit size, type, then a 64-bit size.
    EXPECT_EQ(boxes[1].headerSize, 16u);
    EXPECT_EQ(boxes[2].type, "moov");
    std::vector<std::string> order;
    const Mp4Box* stbl = findBox(boxes, "moov/trak/mdia/minf/stbl");
    ASSERT_NE(stbl, nullptr);
    for (const Mp4Box& box : stbl->children) {
        order.push_back(box.type);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"stsd", "stts", "stss", "stsc", "stsz", "co64"}));
    // One run of six samples of 33 ms. Six stamps give only five steps, so the last sample repeats
    // the duration before it.
    EXPECT_EQ(tableWords(bytes, *stbl->find("stts")), (std::vector<uint32_t>{6, 33}));
    // Sample numbers count from 1: the first and the fourth picture are the key frames.
    EXPECT_EQ(tableWords(bytes, *stbl->find("stss")), (std::vector<uint32_t>{1, 4}));
    // From chunk 1 on, each chunk holds one sample and uses description 1. That is why co64 can be
    // read below as one offset per sample.
    EXPECT_EQ(tableWords(bytes, *stbl->find("stsc")), (std::vector<uint32_t>{1, 1, 1}));
    // The 1 skips the word for a common sample size, which stands before the count in stsz.
    const std::vector<uint32_t> sizes = tableWords(bytes, *stbl->find("stsz"), 1);
    const Mp4Box* co64 = stbl->find("co64");
    ASSERT_EQ(sizes.size(), units.size());
    for (size_t n = 0; n < units.size(); ++n) {
        const std::vector<uint8_t> sample = sampleOf(units[n].bytes);
        EXPECT_EQ(sizes[n], sample.size()) << n;
        // The entries follow 4 bytes of version and flags and 4 of count, 8 bytes each. They are
        // offsets from the start of the file, not of the mdat box.
        const uint64_t offset = be64(bytes, co64->contentOffset() + 8 + 8 * n);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + static_cast<long>(offset),
                                       bytes.begin() + static_cast<long>(offset + sample.size())),
                  sample)
            << n;
    }
    // Offsets into a version 0 mvhd: the time scale at 12, the duration at 16 and the next free
    // track number at 96, which is 2 because the file has one track.
    const Mp4Box* mvhd = findBox(boxes, "moov/mvhd");
    EXPECT_EQ(be32(bytes, mvhd->contentOffset() + 12), 1000u);
    EXPECT_EQ(be32(bytes, mvhd->contentOffset() + 16), 198u); // the last sample lasts 33 ms too
    EXPECT_EQ(be32(bytes, mvhd->contentOffset() + 96), 2u);
    const Mp4Box* tkhd = findBox(boxes, "moov/trak/tkhd");
    // The three low flags mark the track as enabled, used in the movie and used in the preview.
    EXPECT_EQ(be32(bytes, tkhd->contentOffset()), 0x00000007u);
    // Width and height are 16.16 fixed-point numbers, hence the shift by 16.
    EXPECT_EQ(be32(bytes, tkhd->contentOffset() + 76), 64u << 16);
    EXPECT_EQ(be32(bytes, tkhd->contentOffset() + 80), 48u << 16);

    EXPECT_EQ(probeStream(path, "v:0", "codec_name,width,height,nb_frames"), "h264,64,48,6");
    EXPECT_EQ(decodeErrors(path), "");
    const auto packets = packetMd5s(path, "v:0");
    ASSERT_EQ(packets.size(), units.size());
    for (size_t n = 0; n < units.size(); ++n) {
        const std::vector<uint8_t> sample = sampleOf(units[n].bytes);
        EXPECT_EQ(packets[n].second, md5Text(sample.data(), sample.size())) << n;
        EXPECT_EQ(packets[n].first, static_cast<int64_t>(33 * n)) << n;
    }
}

// One case: width and height are what the frame states, sampleHeight is what the sample
// description must say, and trackHeight is the track header's height before its matrix multiplies
// it by verticalScale. For 704 x 480 from a 3510 that is 240 lines stored and 240 * 2 = 480 shown.
struct FieldRow {
    const char* name;
    std::vector<uint8_t> extension;
    uint16_t width;
    uint16_t height;
    uint16_t sampleHeight;
    uint32_t trackHeight;
    uint32_t verticalScale;
};

// Chips that record two fields: half the height above 500 x 300, shown twice as high; other chips get
// the scale only for pictures lower than 300.
TEST_F(MP4Backup, FieldCodedChipsRecordHalfTheHeight) {
    const std::vector<uint8_t> sps = {0x67, 0x42, 0xC0, 0x1E};
    const std::vector<uint8_t> slice = {0x65, 0xB8, 0x04};
    // The slice table: a count of 3, then the sizes 8, 7 and 7, each a 32-bit number with its low
    // byte first. A size includes the 4-byte start code, so the 4-byte sequence set counts 8. The
    // last four bytes here are already the first unit's start code.
    std::vector<uint8_t> table = {3, 0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 1};
    table.insert(table.end(), sps.begin(), sps.end());
    table.insert(table.end(), {0, 0, 0, 1, 0x68, 0xCE, 0x38});
    table.insert(table.end(), {0, 0, 0, 1});
    table.insert(table.end(), slice.begin(), slice.end());
    // The same three units without a table, for the chip whose units are found by start codes.
    std::vector<uint8_t> annexB = {0, 0,    0,    1,    0x67, 0x42, 0xC0, 0x1E, 0,    0,    0,
                                   1, 0x68, 0xCE, 0x38, 0,    0,    0,    1,    0x65, 0xB8, 0x04};
    // The third row is stored at its full 240 lines and only scaled by 2; the last one, though
    // from a 3510, is too small to be halved and keeps its 288 lines at scale 1.
    const FieldRow rows[] = {
        {"no codec codes: a 3510", {}, 704, 480, 240, 240, 2},
        {"3510", codecExtension("HiSi", "3510", "h264"), 704, 480, 240, 240, 2},
        {"another chip, low pictures", codecExtension("HiSi", "3531", "h264"), 704, 240, 240, 240, 2},
        {"another chip, full height", codecExtension("HiSi", "3531", "h264"), 704, 480, 480, 480, 1},
        {"narrow pictures", codecExtension("HiSi", "3510", "h264"), 352, 288, 288, 288, 1},
    };
    for (const FieldRow& row : rows) {
        DirectBackup rowBackup;
        MP4BackupAgent rowAgent;
        const std::string path = folder.file("fields.mp4");
        ASSERT_TRUE(rowBackup.begin(rowAgent, path)) << row.name;
        // The payload must have the layout that the row's extension selects. The choice hangs on
        // the row's name, so renaming a row here means changing these comparisons too. One side of
        // each is a std::string, which makes them compare text and not pointers.
        const bool tableLayout = row.extension.empty() || row.name == std::string("3510") ||
                                 std::string(row.name) == "narrow pictures";
        rowBackup.video(video(tableLayout ? table : annexB, true, 0, row.width, row.height, row.extension));
        EXPECT_EQ(rowBackup.end(), 0) << row.name;
        const std::vector<uint8_t> bytes = readBytes(path);
        const std::vector<Mp4Box> boxes = readMp4(bytes);
        const Mp4Box* tkhd = findBox(boxes, "moov/trak/tkhd");
        ASSERT_NE(tkhd, nullptr) << row.name;
        EXPECT_EQ(be32(bytes, tkhd->contentOffset() + 76), static_cast<uint32_t>(row.width) << 16)
            << row.name;
        EXPECT_EQ(be32(bytes, tkhd->contentOffset() + 80), row.trackHeight << 16) << row.name;
        // The matrix begins at 40, and its fifth 32-bit entry, 16 bytes in, is the vertical scale
        // in 16.16.
        EXPECT_EQ(be32(bytes, tkhd->contentOffset() + 40 + 16), row.verticalScale << 16) << row.name;
        const Mp4Box* stsd = findBox(boxes, "moov/trak/mdia/minf/stbl/stsd");
        // The avc1 entry: 8 bytes of stsd header and count, 8 of its own, 24 bytes before its size.
        EXPECT_EQ(be16(bytes, stsd->contentOffset() + 8 + 8 + 26), row.sampleHeight) << row.name;
    }
}

// The encoder's own SEI (over 500 bytes) stands in front of the first picture: the IDR picture behind it
// is found, so the file opens on a sync sample and every picture decodes.
TEST_F(MP4Backup, AKeyFrameBehindALongSeiIsTheFirstSyncSample) {
    const std::vector<VideoAccessUnit>& withSei = teststreams::h264();
    // Guards the test's premise: with a short first unit the picture would not stand far enough
    // back to prove anything.
    ASSERT_GT(withSei[0].bytes.size(), 600u);
    const std::string path = folder.file("sei.mp4");
    ASSERT_TRUE(backup.begin(agent, path));
    for (size_t n = 0; n < withSei.size(); ++n) {
        backup.video(video(withSei[n].bytes, withSei[n].key, 40 * n));
    }
    EXPECT_EQ(backup.end(), 0);
    const std::vector<uint8_t> bytes = readBytes(path);
    const std::vector<Mp4Box> boxes = readMp4(bytes);
    const Mp4Box* stss = findBox(boxes, "moov/trak/mdia/minf/stbl/stss");
    ASSERT_NE(stss, nullptr);
    EXPECT_EQ(tableWords(bytes, *stss).at(0), 1u);
    EXPECT_EQ(decodeErrors(path), "");
    EXPECT_EQ(readOutside(path).pictures, withSei.size());
}

// The pixel shape of the 4:3 sizes, as the AVI of the same recording shows them; other sizes have square
// pixels and no "pasp".
TEST_F(MP4Backup, StandardDefinitionPicturesShowAtFourByThree) {
    struct Row {
        int width;
        int height;
        const char* ffprobe;
        const char* gstreamer;
    };
    // The shapes work out to 4:3: 704 * 10 / (480 * 11) and 352 * 12 / (288 * 11) are both 1.333,
    // while 640 x 360 is 16:9 with square pixels.
    for (const Row& row : {Row{704, 480, "10:11,4:3", "10/11"}, Row{352, 288, "12:11,4:3", "12/11"},
                           Row{640, 360, "1:1,16:9", "1/1"}}) {
        const std::vector<VideoAccessUnit> shaped = withoutSei(teststreams::h264(row.width, row.height, 2, 2));
        DirectBackup rowBackup;
        MP4BackupAgent rowAgent;
        const std::string path = folder.file("shape.mp4");
        ASSERT_TRUE(rowBackup.begin(rowAgent, path));
        for (size_t n = 0; n < shaped.size(); ++n) {
            rowBackup.video(video(shaped[n].bytes, shaped[n].key, 40 * n, static_cast<uint16_t>(row.width),
                                  static_cast<uint16_t>(row.height)));
        }
        EXPECT_EQ(rowBackup.end(), 0);
        EXPECT_EQ(probeStream(path, "v:0", "sample_aspect_ratio,display_aspect_ratio"), row.ffprobe) << row.width;
        EXPECT_EQ(readOutside(path).pixelAspect, row.gstreamer) << row.width;
        EXPECT_EQ(decodeErrors(path), "") << row.width;
    }
}

// Video of another codec never becomes a sample: the backup wrote nothing, and nothing stays.
TEST_F(MP4Backup, VideoOfAnotherCodecIsLeftOut) {
    const std::string path = folder.file("hevc.mp4");
    ASSERT_TRUE(backup.begin(agent, path));
    // The payload is still H.264; only the codec code in the extension says otherwise, so that
    // code alone decides.
    backup.video(video(units[0].bytes, true, 0, 64, 48, codecExtension("HiSi", "3531", "h265")));
    EXPECT_EQ(backup.end(), 1);
    EXPECT_FALSE(fileExists(path));
}

// A target with little room: audio counts toward it without reaching the file; when the room runs out
// the backup stops as target full and the file plays.
class SmallTargetAgent : public MP4BackupAgent {
public:
    // A fixed 5.5 MiB whatever the path, and it does not shrink as the backup writes: the agent's
    // own counting has to notice that the room runs out.
    uint64_t freeSpace(const std::string&) override { return 5 * 1024 * 1024 + 512 * 1024; }
};

TEST(MP4BackupTarget, AudioFillsTheRoomAndTheFileStillPlays) {
    TempDir folder;
    DirectBackup backup;
    SmallTargetAgent agent;
    const std::string path = folder.file("full.mp4");
    ASSERT_TRUE(backup.begin(agent, path));
    const std::vector<VideoAccessUnit> units = withoutSei(teststreams::h264());
    FrameSpec sound;
    sound.type = AudioMedia;
    sound.width = 8000;
    sound.payload.assign(100 * 1024, 0xFF);
    sound.extension = codecExtension("HiSi", "3531", "g711", "pcmu");
    size_t written = 0;
    // 60 rounds offer 60 * 100 KiB of audio, about 5.9 MiB. That is more than the stated room, so
    // the target fills before the loop ends by its count.
    for (size_t n = 0; n < 60 && agent.state() == BackupAgent::Recording; ++n) {
        backup.video(video(units[n % units.size()].bytes, units[n % units.size()].key, 40 * n));
        // A picture counts only if the agent is still recording after it; the one that meets the
        // full target is not in the file. The total is compared with ffprobe's frame count below.
        written += agent.state() == BackupAgent::Recording ? 1 : 0;
        backup.audio(makeFrame(sound));
    }
    EXPECT_EQ(agent.state(), BackupAgent::TargetFull);
    EXPECT_EQ(backup.end(1), 2);
    // Less than two audio blocks in size, although the target was filled by them: the audio was
    // counted but not written.
    EXPECT_LT(readBytes(path).size(), 200u * 1024);
    EXPECT_GE(written, 2u);
    EXPECT_EQ(probeStream(path, "v:0", "codec_name,nb_frames"), "h264," + std::to_string(written));
    EXPECT_EQ(decodeErrors(path), "");
}
} // namespace
