// Pictures shown on a tile of a sixteenth of a 1080p screen decode without the loop filter: over a
// two-second group of moving 1080p pictures, each tile picture stays within 35 dB (luma PSNR) of the fully
// decoded picture scaled the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "codec/CodecModule.h"
#include "codec/MediaFrame.h"
#include "platform/gfx/Surface.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/TestStreams.h"
#include "zirovezo/FrameDecoder.h"

namespace {
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

double luma(QRgb pixel) {
    return 0.257 * qRed(pixel) + 0.504 * qGreen(pixel) + 0.098 * qBlue(pixel);
}

// The picture on a 480 x 270 tile, as the screen scales it (its 2-pixel edges cut).
QImage tileOf(const FrameDecoder::Picture& picture) {
    platform::gfx::Surface tile(platform::gfx::Surface::Format::Rgb32, 480, 270);
    const uint8_t* const planes[3] = {picture.planes[0], picture.planes[1], picture.planes[2]};
    const int32_t strides[3] = {picture.strides[0], picture.strides[1], picture.strides[2]};
    EXPECT_EQ(tile.scalePlanes(tile.bounds(), planes, strides, {kWidth, kHeight},
                               platform::gfx::CRect(2, 2, kWidth - 2, kHeight - 2)),
              platform::gfx::DD_OK);
    return tile.image().copy();
}

double psnr(const QImage& a, const QImage& b) {
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const double d = luma(a.pixel(x, y)) - luma(b.pixel(x, y));
            squares += d * d;
        }
    }
    const double mean = squares / (double(a.width()) * a.height());
    return mean > 0 ? 10 * std::log10(255.0 * 255.0 / mean) : 99;
}

TEST(SmallTileDecodeTest, WithoutTheLoopFilterATwoSecondGroupStaysAbove35Decibels) {
    codecModuleInit();
    {
        const std::vector<VideoAccessUnit> units = teststreams::movingH264(kWidth, kHeight, 50, 50, 4000000);
        FrameDecoder decoder;
        double worst = 99;
        for (size_t i = 0; i < units.size(); ++i) {
            std::vector<uint8_t> bytes = units[i].bytes;
            const std::vector<uint8_t> extension = liverecorder::codecExtension("HiSi", "3531", "h264");
            bytes.insert(bytes.end(), extension.begin(), extension.end());
            MediaFrame frame;
            frame.setMediaType(VideoMedia);
            frame.setSequence(static_cast<uint16_t>(i));
            frame.setWidth(kWidth);
            frame.setHeight(kHeight);
            frame.setPayloadLength(static_cast<uint32_t>(units[i].bytes.size()));
            frame.setExtensionLength(static_cast<uint32_t>(extension.size()));
            frame.setData(bytes.data());
            FrameDecoder::Picture full;
            FrameDecoder::Picture small;
            ASSERT_TRUE(decoder.decodePicture(0, frame, full, false)) << i;
            ASSERT_TRUE(decoder.decodePicture(1, frame, small, true)) << i;
            worst = std::min(worst, psnr(tileOf(full), tileOf(small)));
        }
        EXPECT_GE(worst, 35.0);
        RecordProperty("worst_psnr_db", std::to_string(worst));
        EXPECT_LT(worst, 99.0) << "the loop filter was left out";
    }
    codecModuleTerm();
}
} // namespace
