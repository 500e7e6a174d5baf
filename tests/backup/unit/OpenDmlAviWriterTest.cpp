// The OpenDML AVI writer byte by byte: the headers of a one-RIFF file with its idx1, odd and empty chunks,
// and a file of many AVIX RIFFs with their standard and super indexes; ffprobe and ffmpeg read both whole.
#include <gtest/gtest.h>

#include "BackupTestSupport.h"
#include "RiffReader.h"
#include "backup/OpenDmlAviWriter.h"
#include "support/TempDir.h"
#include "support/recorder/TestStreams.h"

namespace {
const std::vector<uint8_t> kAudio = {0xFF, 0x7F, 0x80}; // odd: one pad byte follows

// Writes the test stream's frames, each followed by an empty video chunk and, from frame audioFrom on,
// an audio chunk.
std::vector<std::string> writeFile(const std::string& path, int frames, uint64_t riffLimit, int32_t& riffs,
                                   int audioFrom = 0) {
    std::unique_ptr<OpenDmlAviWriter> avi = OpenDmlAviWriter::open(path, 3, 4, riffLimit);
    EXPECT_NE(avi, nullptr);
    const auto& units = teststreams::h264();
    avi->addVideoStream(64, 48, 60.0, "h264", parameterSets(units[0]));
    avi->addAudioStream(1, 8000, 8, 64000, 7);
    avi->begin();
    std::vector<std::string> md5s;
    for (int n = 0; n < frames; ++n) {
        const VideoAccessUnit& unit = units[static_cast<size_t>(n) % units.size()];
        avi->writeChunk(0, unit.bytes.data(), static_cast<uint32_t>(unit.bytes.size()), unit.key);
        md5s.push_back(md5Text(unit.bytes.data(), unit.bytes.size()));
        avi->writeChunk(0, nullptr, 0, false);
        if (n >= audioFrom) {
            avi->writeChunk(1, kAudio.data(), static_cast<uint32_t>(kAudio.size()), true);
        }
    }
    riffs = avi->riffCount();
    avi->close();
    return md5s;
}

TEST(OpenDmlAviWriter, OneRiffCarriesTheHeadersAndTheLegacyIndex) {
    TempDir folder;
    const std::string path = folder.file("one.avi");
    int32_t riffCount = 0;
    const std::vector<std::string> md5s = writeFile(path, 6, OpenDmlAviWriter::kRiffLimit, riffCount);
    EXPECT_EQ(riffCount, 1);
    const std::vector<uint8_t> bytes = readBytes(path);
    const std::vector<RiffChunk> top = readRiff(bytes);
    ASSERT_EQ(top.size(), 1u);
    const RiffChunk& riff = top[0];
    EXPECT_EQ(riff.listType, "AVI ");
    EXPECT_EQ(riff.size, bytes.size() - 8);

    const RiffChunk* hdrl = riff.find("hdrl");
    ASSERT_NE(hdrl, nullptr);
    const RiffChunk* avih = hdrl->find("avih");
    ASSERT_NE(avih, nullptr);
    const uint64_t h = avih->dataOffset();
    EXPECT_EQ(le32(bytes, h), 16667u);        // microseconds per frame
    EXPECT_EQ(le32(bytes, h + 12), 0x10010u); // flags with the index flag
    EXPECT_EQ(le32(bytes, h + 16), 12u);      // total frames: the video chunks, empty ones included
    EXPECT_EQ(le32(bytes, h + 24), 2u);
    EXPECT_EQ(le32(bytes, h + 28), 0x100000u);
    EXPECT_EQ(le32(bytes, h + 32), 64u);
    EXPECT_EQ(le32(bytes, h + 36), 48u);

    const std::vector<const RiffChunk*> lists = hdrl->all("strl");
    ASSERT_EQ(lists.size(), 2u);
    const RiffChunk* videoHeader = lists[0]->find("strh");
    const uint64_t v = videoHeader->dataOffset();
    EXPECT_EQ(fourCCAt(bytes, v), "vids");
    EXPECT_EQ(fourCCAt(bytes, v + 4), "h264");
    EXPECT_EQ(le32(bytes, v + 20), 1000u);  // scale
    EXPECT_EQ(le32(bytes, v + 24), 60000u); // rate
    EXPECT_EQ(le32(bytes, v + 32), 12u);    // length
    // The picture's frame in the stream header: left, top, right, bottom.
    EXPECT_EQ(le16(bytes, v + 48), 0u);
    EXPECT_EQ(le16(bytes, v + 50), 0u);
    EXPECT_EQ(le16(bytes, v + 52), 64u);
    EXPECT_EQ(le16(bytes, v + 54), 48u);
    // Every field of the picture format (the decoders take the size from the stream, so only these
    // bytes show a size given the wrong way round).
    const RiffChunk* videoFormat = lists[0]->find("strf");
    const auto codecBytes = static_cast<uint32_t>(parameterSets(teststreams::h264()[0]).size());
    ASSERT_EQ(videoFormat->size, 40u + codecBytes + (codecBytes & 1));
    const uint64_t vf = videoFormat->dataOffset();
    EXPECT_EQ(le32(bytes, vf), 40u + codecBytes); // header size with the codec data
    EXPECT_EQ(le32(bytes, vf + 4), 64u);          // width
    EXPECT_EQ(le32(bytes, vf + 8), 48u);          // height
    EXPECT_EQ(le16(bytes, vf + 12), 1u);          // planes
    EXPECT_EQ(le16(bytes, vf + 14), 24u);         // bits a pixel
    EXPECT_EQ(fourCCAt(bytes, vf + 16), "h264");
    EXPECT_EQ(le32(bytes, vf + 20), 64u * 48 * 3);
    for (uint64_t field = 24; field < 40; field += 4) {
        EXPECT_EQ(le32(bytes, vf + field), 0u) << field; // resolutions and colour counts
    }
    const RiffChunk* properties = lists[0]->find("vprp");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->size, 68u);
    EXPECT_EQ(le32(bytes, properties->dataOffset() + 8), 120u);
    EXPECT_EQ(le32(bytes, properties->dataOffset() + 20), 0x00040003u); // 4:3

    const uint64_t a = lists[1]->find("strh")->dataOffset();
    EXPECT_EQ(fourCCAt(bytes, a), "auds");
    EXPECT_EQ(le32(bytes, a + 20), 1u);    // scale = block align / 4
    EXPECT_EQ(le32(bytes, a + 24), 8000u); // bytes per second
    EXPECT_EQ(le32(bytes, a + 32), 18u);   // the audio bytes
    EXPECT_EQ(le32(bytes, a + 44), 1u);    // sample size
    const RiffChunk* soundFormat = lists[1]->find("strf");
    ASSERT_EQ(soundFormat->size, 18u);
    const uint64_t af = soundFormat->dataOffset();
    EXPECT_EQ(le16(bytes, af), 7u);        // mu-law
    EXPECT_EQ(le16(bytes, af + 2), 1u);    // channels
    EXPECT_EQ(le32(bytes, af + 4), 8000u); // samples a second
    EXPECT_EQ(le32(bytes, af + 8), 8000u); // bytes a second
    EXPECT_EQ(le16(bytes, af + 12), 1u);   // block align
    EXPECT_EQ(le16(bytes, af + 14), 8u);   // bits a sample
    EXPECT_EQ(le16(bytes, af + 16), 0u);   // no extra bytes

    // A single RIFF keeps its super index and OpenDML placeholders as JUNK.
    for (const RiffChunk* list : lists) {
        ASSERT_NE(list->find("JUNK"), nullptr);
        EXPECT_EQ(list->find("JUNK")->size, 4120u);
        EXPECT_EQ(list->find("indx"), nullptr);
    }
    ASSERT_NE(hdrl->find("JUNK"), nullptr);
    EXPECT_EQ(hdrl->find("JUNK")->size, 260u);
    EXPECT_EQ(fourCCAt(bytes, hdrl->find("JUNK")->dataOffset()), "odml");

    const RiffChunk* movi = riff.find("movi");
    ASSERT_NE(movi, nullptr);
    EXPECT_TRUE(movi->all("ix00").empty());
    ASSERT_EQ(movi->children.size(), 18u);
    const RiffChunk* idx1 = riff.find("idx1");
    ASSERT_NE(idx1, nullptr);
    ASSERT_EQ(idx1->size, 18u * 16);
    for (size_t n = 0; n < 18; ++n) {
        const uint64_t e = idx1->dataOffset() + 16 * n;
        const RiffChunk& chunk = movi->children[n];
        EXPECT_EQ(fourCCAt(bytes, e), chunk.id) << n;
        // Offsets from the "movi" code; sizes as written, odd ones too.
        EXPECT_EQ(le32(bytes, e + 8), chunk.offset - (movi->offset + 8)) << n;
        EXPECT_EQ(le32(bytes, e + 12), chunk.size) << n;
        const bool key = (chunk.id == "00dc" && chunk.size > 0 && (n / 3) % 3 == 0) || chunk.id == "01wb";
        EXPECT_EQ(le32(bytes, e + 4), key ? 0x10u : 0u) << n;
    }
    EXPECT_EQ(movi->children[2].size, 3u);
    EXPECT_EQ(bytes[movi->children[2].dataOffset() + 3], 0); // the pad byte
    EXPECT_EQ(movi->children[1].size, 0u);

    EXPECT_EQ(probeStream(path, "v:0", "codec_name,width,height,avg_frame_rate"), "h264,64,48,60/1");
    EXPECT_EQ(probeStream(path, "a:0", "codec_name,sample_rate,channels"), "pcm_mulaw,8000,1");
    EXPECT_EQ(decodeErrors(path), "");
    std::vector<std::string> packets;
    for (const auto& [pts, md5] : packetMd5s(path, "v:0")) {
        packets.push_back(md5);
    }
    EXPECT_EQ(packets, md5s);
}

// A small RIFF limit gives many AVIX RIFFs, each below the limit with the index it owes, each with its
// standard indexes, all listed in the super indexes; ffmpeg reads every picture.
TEST(OpenDmlAviWriter, RiffsAtTheLimitContinueInAvixWithStandardIndexes) {
    TempDir folder;
    const std::string path = folder.file("many.avi");
    constexpr uint64_t kLimit = 12288;
    int32_t riffCount = 0;
    const std::vector<std::string> md5s = writeFile(path, 120, kLimit, riffCount);
    EXPECT_GT(riffCount, 4);
    const std::vector<uint8_t> bytes = readBytes(path);
    const std::vector<RiffChunk> top = readRiff(bytes);
    ASSERT_EQ(static_cast<int32_t>(top.size()), riffCount);
    uint64_t end = 0;
    uint32_t videoEntries = 0;
    for (size_t n = 0; n < top.size(); ++n) {
        EXPECT_EQ(top[n].listType, n == 0 ? "AVI " : "AVIX");
        EXPECT_LT(top[n].size, kLimit) << n;
        end = top[n].offset + 8 + top[n].size;
        const RiffChunk* movi = top[n].find("movi");
        ASSERT_NE(movi, nullptr);
        const RiffChunk* ix = movi->find("ix00");
        ASSERT_NE(ix, nullptr) << n;
        const uint64_t d = ix->dataOffset();
        EXPECT_EQ(le16(bytes, d), 2u);
        EXPECT_EQ(bytes[d + 3], 1u);
        const uint32_t entries = le32(bytes, d + 4);
        videoEntries += entries;
        EXPECT_EQ(fourCCAt(bytes, d + 8), "00dc");
        EXPECT_EQ(le64(bytes, d + 12), movi->offset + 8);
        // The first entry points at the data of the RIFF's first video chunk.
        const RiffChunk* first = movi->find("00dc");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(le64(bytes, d + 12) + le32(bytes, d + 24), first->dataOffset());
        EXPECT_EQ(le32(bytes, d + 28) & 0x7FFFFFFFu, first->size);
        EXPECT_NE(movi->find("ix01"), nullptr);
        EXPECT_EQ(top[n].find("idx1") != nullptr, n == 0);
    }
    EXPECT_EQ(end, bytes.size());
    EXPECT_EQ(videoEntries, 240u);

    const RiffChunk* hdrl = top[0].find("hdrl");
    const RiffChunk* videoList = hdrl->all("strl")[0];
    const RiffChunk* indx = videoList->find("indx");
    ASSERT_NE(indx, nullptr);
    EXPECT_EQ(le32(bytes, indx->dataOffset() + 4), static_cast<uint32_t>(riffCount));
    for (int32_t n = 0; n < riffCount; ++n) {
        const uint64_t e = indx->dataOffset() + 24 + 16 * static_cast<uint64_t>(n);
        const uint64_t at = le64(bytes, e);
        EXPECT_EQ(fourCCAt(bytes, at), "ix00") << n;
        EXPECT_EQ(le32(bytes, e + 8), le32(bytes, at + 4) + 8) << n;
        EXPECT_EQ(le32(bytes, e + 12), le32(bytes, at + 12)) << n; // a picture per entry
    }
    // The sound's durations are samples: 3 mu-law bytes a chunk.
    const RiffChunk* soundIndex = hdrl->all("strl")[1]->find("indx");
    ASSERT_NE(soundIndex, nullptr);
    for (int32_t n = 0; n < riffCount; ++n) {
        const uint64_t e = soundIndex->dataOffset() + 24 + 16 * static_cast<uint64_t>(n);
        const uint64_t at = le64(bytes, e);
        EXPECT_EQ(fourCCAt(bytes, at), "ix01") << n;
        EXPECT_EQ(le32(bytes, e + 12), 3 * le32(bytes, at + 12)) << n;
    }
    const RiffChunk* odml = hdrl->find("odml");
    ASSERT_NE(odml, nullptr);
    EXPECT_EQ(le32(bytes, odml->find("dmlh")->dataOffset()), 240u);

    EXPECT_EQ(decodeErrors(path), "");
    std::vector<std::string> packets;
    for (const auto& [pts, md5] : packetMd5s(path, "v:0")) {
        packets.push_back(md5);
    }
    EXPECT_EQ(packets, md5s);
    EXPECT_EQ(probeStream(path, "a:0", "codec_name"), "pcm_mulaw");
}

// Sound that begins in a later RIFF is indexed from there only (no empty standard index before it); a
// file without sound has no sound stream: its list is JUNK and the main header counts one stream.
TEST(OpenDmlAviWriter, SoundIsIndexedWhereItIsAndAFileWithoutItHasNoSoundStream) {
    TempDir folder;
    for (const int audioFrom : {60, 120}) {
        const std::string path = folder.file("late" + std::to_string(audioFrom) + ".avi");
        int32_t riffCount = 0;
        writeFile(path, 120, 12288, riffCount, audioFrom);
        const std::vector<uint8_t> bytes = readBytes(path);
        const std::vector<RiffChunk> top = readRiff(bytes);
        size_t soundIndexes = 0;
        for (const RiffChunk& riff : top) {
            if (const RiffChunk* ix = riff.find("movi")->find("ix01")) {
                EXPECT_GT(le32(bytes, ix->dataOffset() + 4), 0u) << audioFrom;
                ++soundIndexes;
            }
        }
        const RiffChunk* hdrl = top[0].find("hdrl");
        const RiffChunk* avih = hdrl->find("avih");
        const OutsideReading outside = readOutside(path);
        EXPECT_EQ(outside.problems, "") << audioFrom;
        EXPECT_EQ(outside.pictures, 120u) << audioFrom;
        if (audioFrom == 120) {
            EXPECT_EQ(soundIndexes, 0u);
            EXPECT_EQ(hdrl->all("strl").size(), 1u);
            EXPECT_EQ(le32(bytes, avih->dataOffset() + 24), 1u);
            EXPECT_FALSE(outside.hasSound);
            EXPECT_EQ(probeStream(path, "a", "codec_name"), "");
        } else {
            ASSERT_EQ(hdrl->all("strl").size(), 2u);
            EXPECT_EQ(le32(bytes, avih->dataOffset() + 24), 2u);
            const RiffChunk* indx = hdrl->all("strl")[1]->find("indx");
            ASSERT_NE(indx, nullptr);
            EXPECT_EQ(le32(bytes, indx->dataOffset() + 4), static_cast<uint32_t>(soundIndexes));
            EXPECT_GT(soundIndexes, 0u);
            EXPECT_LT(soundIndexes, static_cast<size_t>(riffCount));
            EXPECT_TRUE(outside.hasSound);
            EXPECT_NEAR(outside.soundSeconds, 60 * 3 / 8000.0, 0.0001);
        }
        EXPECT_EQ(decodeErrors(path), "") << audioFrom;
    }
}
} // namespace

namespace {
// Codec data follows the picture format's 40 bytes: the header size counts it, and an odd length is
// padded in the chunk so that the stream list's next chunk starts on an even offset.
TEST(OpenDmlAviWriter, CodecDataFollowsThePictureFormatPaddedToEven) {
    TempDir folder;
    const std::string path = folder.file("codec.avi");
    const std::vector<uint8_t> codecData = {0, 0, 0, 1, 0x67};
    std::unique_ptr<OpenDmlAviWriter> avi = OpenDmlAviWriter::open(path, 3, 4);
    ASSERT_NE(avi, nullptr);
    avi->addVideoStream(64, 48, 60.0, "h264", codecData);
    avi->begin();
    avi->writeChunk(0, kAudio.data(), static_cast<uint32_t>(kAudio.size()), true);
    avi->close();

    const std::vector<uint8_t> bytes = readBytes(path);
    const std::vector<RiffChunk> riffs = readRiff(bytes);
    const RiffChunk* list = riffs.at(0).find("hdrl")->all("strl").at(0);
    const RiffChunk* format = list->find("strf");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->size, 46u);
    const uint64_t at = format->dataOffset();
    EXPECT_EQ(le32(bytes, at), 45u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at + 40),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(at + 46)),
              (std::vector<uint8_t>{0, 0, 0, 1, 0x67, 0}));
    EXPECT_NE(list->find("vprp"), nullptr); // the chunks after it are still found
}
} // namespace
