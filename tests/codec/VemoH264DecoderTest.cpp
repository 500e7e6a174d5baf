/*
 * Small clips are encoded with the ffmpeg tool, pushed unit by unit through the C-style handle
 * functions, and the output is compared with ffmpeg's own decode by PSNR. A handle goes through
 * create, open and decode in that order, and takes a stream's units in coded order, because P
 * frames build on earlier pictures. The refusal test expects 0 for input that yields no picture;
 * the field test lets two decoders write alternate rows of one shared buffer.
 */
#include "codec/VemoH264Decoder.h"

#include <gtest/gtest.h>

#include <memory>

#include "VideoTestStreams.h"
#include "support/TempDir.h"

namespace {

struct HandleDeleter {
    void operator()(VemoH264Decoder* handle) const { vemo_h264_decoder_destroy(handle); }
};
using Handle = std::unique_ptr<VemoH264Decoder, HandleDeleter>;

// EXPECT is used because googletest's fatal ASSERT macros need a function returning void; after a
// failed open the handle is still returned.
Handle openHandle(int width, int height) {
    Handle handle(vemo_h264_decoder_create());
    EXPECT_EQ(vemo_h264_decoder_open(handle.get(), width, height), 1);
    return handle;
}

int decode(VemoH264Decoder* handle, const Bytes& unit, Bytes& buffer, int lineWidth, int layout) {
    return vemo_h264_decoder_decode(handle, unit.data(), int(unit.size()), buffer.data(), int(buffer.size()),
                                    lineWidth, layout);
}

// As the callers hand units on: at least 20 bytes, zeros after a short one.
Bytes padded(Bytes unit) {
    if (unit.size() < 20) {
        unit.resize(20, 0);
    }
    return unit;
}

class VemoH264DecoderTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(VemoH264DecoderTest, DecodesFramesLikeFfmpegInYvuOrder) {
    const TestVideo video = makeVideo(dir.path(), "clip", h264Recipe(64, 48, 6, 3));
    ASSERT_EQ(video.frames.size(), 6u);
    Handle handle = openHandle(64, 48);
    Bytes buffer(64 * 48 * 3 / 2);
    for (size_t i = 0; i < video.frames.size(); ++i) {
        const Bytes unit = padded(video.frames[i]);
        // The padding zeros count as consumed, since the result is compared with the size after
        // padding.
        ASSERT_EQ(decode(handle.get(), unit, buffer, 64, VemoH264Decoder::FrameLayout), int(unit.size()));
        // The output holds V ahead of U: luma fills bytes 0 to 3071, V starts at 3072 and U at
        // 3840. The pointers are swapped here to give picturePsnr its Y, U, V order.
        const uint8_t* planes[3] = {buffer.data(), buffer.data() + 64 * 48 + 64 * 48 / 4,
                                    buffer.data() + 64 * 48};
        EXPECT_GT(picturePsnr(planes, video.referencePicture(i), 64, 48), 45.0) << "frame " << i;
    }
}

TEST_F(VemoH264DecoderTest, RefusesUnitsItCannotTurnIntoAFittingPicture) {
    const TestVideo video = makeVideo(dir.path(), "clip", h264Recipe(64, 48, 2));
    Bytes buffer(64 * 48 * 3 / 2);

    Handle notOpened(vemo_h264_decoder_create());
    EXPECT_EQ(decode(notOpened.get(), video.frames[0], buffer, 64, 0), 0);
    EXPECT_EQ(vemo_h264_decoder_decode(nullptr, video.frames[0].data(), int(video.frames[0].size()),
                                       buffer.data(), int(buffer.size()), 64, 0),
              0);
    EXPECT_EQ(vemo_h264_decoder_open(nullptr, 64, 48), 0);

    Handle handle = openHandle(64, 48);
    const Bytes nineteen(video.frames[0].begin(), video.frames[0].begin() + 19);
    EXPECT_EQ(decode(handle.get(), nineteen, buffer, 64, 0), 0);
    // The parameter sets alone: consumed, no picture.
    const Bytes& key = video.frames[0];
    size_t slice = 0;
    for (size_t i = 0; i + 4 < key.size(); ++i) {
        if (key[i] == 0 && key[i + 1] == 0 && key[i + 2] == 1 && (key[i + 3] & 0x1F) == 5) {
            slice = i;
            break;
        }
    }
    // A search that found no IDR slice leaves slice at 0 and stops here. The bound also keeps the
    // prefix above 20 bytes, so that its refusal below cannot come from its length.
    ASSERT_GT(slice, 20u);
    EXPECT_EQ(decode(handle.get(), Bytes(key.begin(), key.begin() + slice), buffer, 64, 0), 0);

    // A picture wider than the line width, or one that would end past the buffer.
    Handle narrow = openHandle(64, 48);
    EXPECT_EQ(decode(narrow.get(), key, buffer, 32, 0), 0);
    Handle small = openHandle(64, 48);
    // One byte short of the 4608 that a 64 x 48 picture needs. The 0xAB fill shows that a refused
    // decode leaves the whole buffer as it was.
    Bytes tooSmall(64 * 48 * 3 / 2 - 1, 0xAB);
    EXPECT_EQ(decode(small.get(), key, tooSmall, 64, 0), 0);
    EXPECT_EQ(tooSmall, Bytes(tooSmall.size(), 0xAB));
    vemo_h264_decoder_flush(small.get());
    vemo_h264_decoder_flush(nullptr);
}

TEST_F(VemoH264DecoderTest, FieldLayoutsWeaveTwoFieldsIntoOneFrame) {
    VideoRecipe top = h264Recipe(64, 24, 3);
    top.filter = "field=top";
    VideoRecipe bottom = top;
    bottom.filter = "field=bottom";
    const TestVideo topVideo = makeVideo(dir.path(), "top", top);
    const TestVideo bottomVideo = makeVideo(dir.path(), "bottom", bottom);
    Handle topHandle = openHandle(64, 24);
    Handle bottomHandle = openHandle(64, 24);
    const int lw = 64, h = 24, c = 32;
    Bytes buffer(size_t(lw) * 2 * h * 3 / 2, 0);
    // Both fields of a pair are decoded before any check, so the bottom decode must leave the top
    // rows intact. Each stream has its own decoder because its P frames refer to its own earlier
    // pictures.
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_GT(
            decode(topHandle.get(), padded(topVideo.frames[i]), buffer, lw, VemoH264Decoder::TopFieldLayout),
            0);
        ASSERT_GT(decode(bottomHandle.get(), padded(bottomVideo.frames[i]), buffer, lw,
                         VemoH264Decoder::BottomFieldLayout),
                  0);
        // Reference fields are Y, U, V planes of 64 x 24.
        for (int row = 0; row < 2 * h; ++row) {
            const uint8_t* field = (row % 2 == 0 ? topVideo : bottomVideo).referencePicture(i);
            EXPECT_GT(psnr(buffer.data() + row * lw, field + (row / 2) * lw, lw), 45.0) << "luma row " << row;
        }
        for (int row = 0; row < h; ++row) {
            const uint8_t* field = (row % 2 == 0 ? topVideo : bottomVideo).referencePicture(i);
            const uint8_t* fieldU = field + lw * h;
            const uint8_t* fieldV = fieldU + lw * h / 4;
            // V starts at 3072 and U at 3840, each with 24 rows of 32; a field's own chroma plane
            // has 12 rows, 384 bytes.
            const uint8_t* v = buffer.data() + 2 * lw * h + row * c;
            const uint8_t* u = buffer.data() + 2 * lw * h + lw * h / 2 + row * c;
            EXPECT_GT(psnr(v, fieldV + (row / 2) * c, c), 45.0) << "V row " << row;
            EXPECT_GT(psnr(u, fieldU + (row / 2) * c, c), 45.0) << "U row " << row;
        }
    }
}

} // namespace
