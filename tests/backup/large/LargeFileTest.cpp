// One real file over 4 GiB of each kind: an AVI that goes on in an AVIX RIFF and an MP4 whose media data
// and chunk offsets need 64 bits; ffmpeg reads each whole. Skipped below 10 GiB free.
#include <gtest/gtest.h>

#include "BackupTestSupport.h"
#include "DirectBackup.h"
#include "Mp4Reader.h"
#include "RiffReader.h"
#include "backup/MP4BackupAgent.h"
#include "backup/OpenDmlAviWriter.h"
#include "basekit/File.h"
#include "support/TempDir.h"
#include "support/recorder/TestStreams.h"

namespace {
// The first value that no longer fits in 32 bits.
constexpr uint64_t kFourGiB = 1ull << 32;
constexpr size_t kPictureBytes = 4 * 1024 * 1024;
// 1100 x 4 MiB is 4400 MiB, past the 4096 MiB limit by about 300 MiB. Lowering either constant can
// bring the files back under it and defeat both tests.
constexpr uint32_t kPictures = 1100; // 4.3 GiB

// The test stream's pictures grown to 4 MiB each with CABAC zero words after the slice, which decoders
// skip.
std::vector<VideoAccessUnit> grownPictures() {
    std::vector<VideoAccessUnit> units = withoutSei(teststreams::h264());
    for (VideoAccessUnit& unit : units) {
        // Stops when another three bytes would pass the target, so a grown picture ends at most
        // two bytes short of 4 MiB and never above it.
        while (unit.bytes.size() + 3 <= kPictureBytes) {
            // A zero word followed by the emulation prevention byte 3; without that byte the run
            // of zeros could be taken for part of a start code.
            unit.bytes.insert(unit.bytes.end(), {0, 0, 3});
        }
    }
    return units;
}

bool roomFor(const TempDir& folder) {
    // More than twice what one file takes.
    return File::freeSize(folder.path()) >= 10ull * 1024 * 1024 * 1024;
}

// Writes through the AVI writer directly, without an agent, then checks the file three ways: its
// RIFF headers, ffprobe's packet count and a full decode.
TEST(LargeFile, AviOverFourGiBGoesOnInAvix) {
    TempDir folder;
    if (!roomFor(folder)) {
        GTEST_SKIP() << "less than 10 GiB free";
    }
    const std::vector<VideoAccessUnit> units = grownPictures();
    const std::string path = folder.file("large.avi");
    std::unique_ptr<OpenDmlAviWriter> avi =
        OpenDmlAviWriter::open(path, OpenDmlAviWriter::kNoAspect, OpenDmlAviWriter::kNoAspect);
    ASSERT_NE(avi, nullptr);
    // The parameter sets come from the first unit, which therefore has to be a key frame.
    avi->addVideoStream(64, 48, 60.0, "h264", parameterSets(units[0]));
    avi->addAudioStream(1, 8000, 8, 64000, 7);
    avi->begin();
    // 20 pictures a second on the 60 frames-per-second grid, below the stream's own 25: two empty slots
    // after each.
    for (uint32_t n = 0; n < kPictures; ++n) {
        // The stream is repeated from its start; its first unit is a key frame, so decoding can
        // begin anew at each repeat.
        const VideoAccessUnit& unit = units[n % units.size()];
        avi->writeChunk(0, unit.bytes.data(), static_cast<uint32_t>(unit.bytes.size()), unit.key);
        for (uint32_t slot = 0; slot < 2; ++slot) {
            // A chunk without bytes takes up a slot on the grid: 1100 pictures fill 3300 slots.
            avi->writeChunk(0, nullptr, 0, false);
        }
    }
    EXPECT_EQ(avi->riffCount(), 2);
    avi->close();
    // The writer is gone before the size is measured and the file is opened for reading.
    avi.reset();
    EXPECT_GT(File::size(path), kFourGiB);

    const std::vector<RiffChunk> riffs = [&] {
        // Only the RIFF headers are read: their sizes, and that the second is an AVIX.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::vector<RiffChunk> found;
        uint64_t at = 0;
        uint8_t header[12];
        // Seeking to the end of the file still succeeds; it is the short read there that ends the
        // loop.
        while (::fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 &&
               std::fread(header, 1, 12, file) == 12) {
            const std::vector<uint8_t> bytes(header, header + 12);
            RiffChunk chunk;
            chunk.id = fourCCAt(bytes, 0);
            chunk.size = le32(bytes, 4);
            chunk.listType = fourCCAt(bytes, 8);
            chunk.offset = at;
            found.push_back(chunk);
            // The size field leaves out the 8 bytes of id and size, so they are added to reach the
            // next RIFF.
            at += 8 + chunk.size;
        }
        std::fclose(file);
        return found;
    }();
    ASSERT_EQ(riffs.size(), 2u);
    EXPECT_EQ(riffs[0].listType, "AVI ");
    EXPECT_EQ(riffs[1].listType, "AVIX");
    // The second RIFF has to end exactly where the file does, with nothing after it.
    EXPECT_EQ(riffs[1].offset + 8 + riffs[1].size, File::size(path));
    EXPECT_EQ(probeStream(path, "v:0", "codec_name,width,height"), "h264,64,48");
    std::string count;
    teststreams::run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                      "stream=nb_read_packets", "-of", "csv=p=0", path},
                     count);
    // The empty slots do not count as packets, so 1100 is expected and not 3300.
    EXPECT_EQ(count.substr(0, count.find('\n')), std::to_string(kPictures));
    EXPECT_EQ(decodeErrors(path), "");
}

// Feeds the MP4 agent frame by frame, then reads just the two ends of the file, since the media
// data between them is over 4 GiB.
TEST(LargeFile, Mp4OverFourGiBTakesSixtyFourBitOffsets) {
    TempDir folder;
    if (!roomFor(folder)) {
        GTEST_SKIP() << "less than 10 GiB free";
    }
    const std::vector<VideoAccessUnit> units = grownPictures();
    const std::string path = folder.file("large.mp4");
    DirectBackup backup;
    MP4BackupAgent agent;
    ASSERT_TRUE(backup.begin(agent, path));
    for (uint32_t n = 0; n < kPictures; ++n) {
        const VideoAccessUnit& unit = units[n % units.size()];
        FrameSpec spec;
        spec.sequence = unit.key ? 0 : 1;
        // 40 ms a picture is 25 a second, and the wall clock below moves on by one second every 25
        // pictures: picture 1099 has stamp 43960 and lies 43 s after the start.
        spec.timeStamp = 40ull * n;
        spec.time = DirectBackup::kInterval.getBegin().addSeconds(n / 25);
        spec.payload = unit.bytes;
        spec.extension = codecExtension("HiSi", "3531", "h264");
        backup.video(makeFrame(spec));
    }
    ASSERT_EQ(backup.end(), 0);
    const uint64_t size = File::size(path);
    EXPECT_GT(size, kFourGiB);

    // The movie box follows the media data: read the file's head and its tail.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Reaches to the end of the media box's 16-byte header, which starts at byte 24: size field,
    // type, then the 64-bit size.
    std::vector<uint8_t> head(40);
    ASSERT_EQ(std::fread(head.data(), 1, head.size(), file), head.size());
    // 1 in the size field says that the 64-bit size is the one in use.
    EXPECT_EQ(be32(head, 24), 1u);
    EXPECT_EQ(fourCCAt(head, 28), "mdat");
    const uint64_t mdatSize = be64(head, 32);
    EXPECT_GT(mdatSize, kFourGiB);
    // The media size includes its own header, so 24 + mdatSize is the first byte after the box,
    // and only what follows is loaded.
    std::vector<uint8_t> tail(static_cast<size_t>(size - 24 - mdatSize));
    ::fseeko(file, static_cast<off_t>(24 + mdatSize), SEEK_SET);
    ASSERT_EQ(std::fread(tail.data(), 1, tail.size(), file), tail.size());
    std::fclose(file);
    // Box offsets in this tree count from the start of the tail, while the chunk offsets stored in
    // the table are positions in the whole file.
    const std::vector<Mp4Box> boxes = readMp4(tail);
    const Mp4Box* co64 = findBox(boxes, "moov/trak/mdia/minf/stbl/co64");
    ASSERT_NE(co64, nullptr);
    // The entry count follows the 4-byte version word; it expects one chunk for each picture.
    EXPECT_EQ(be32(tail, co64->contentOffset() + 4), kPictures);
    // Entries are 8 bytes each after the count, so this is the last picture's offset. About 1099 x
    // 4 MiB = 4396 MiB lie before it, which 32 bits could not express.
    EXPECT_GT(be64(tail, co64->contentOffset() + 8 + 8 * (kPictures - 1)), kFourGiB);

    EXPECT_EQ(probeStream(path, "v:0", "codec_name,width,height,nb_frames"),
              "h264,64,48," + std::to_string(kPictures));
    // Decoding the whole file shows that the offsets past 4 GiB lead to the right pictures.
    EXPECT_EQ(decodeErrors(path), "");
}
} // namespace
