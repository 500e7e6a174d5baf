/*
 * Decodes a generated H.264 stream through two copies of the library, one with a [FILTER] section
 * in its settings and one without, and compares the pictures. Each stream goes through decodeAll,
 * which opens and closes a decoder of its own, so the two lists line up picture by picture. Valid
 * eq options must raise brightness and colour spread; options the filter rejects must leave the
 * output identical.
 */
#include "FramewellLibrary.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

constexpr int kYuv420 = 5;

double mean(const uint8_t* samples, std::size_t count) {
    return std::accumulate(samples, samples + count, 0.0) / double(count);
}

// Mean distance of the chroma samples from neutral grey: the saturation.
double chromaSpread(const uint8_t* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += std::abs(double(samples[i]) - 128);
    return sum / double(count);
}

class FilterTest : public ::testing::Test {
protected:
    std::vector<Bytes> decodeAll(FramewellLibrary& lib, const TestStream& stream) {
        CDecoder* decoder = lib.decoder_open("", 'Y', stream.width, stream.height, 0);
        std::vector<Bytes> pictures;
        for (const Bytes& packet : stream.packets) {
            // A 4:2:0 picture takes one byte per pixel for luma and half as many for both chroma
            // planes: 64x48 gives 3072 + 1536 = 4608 bytes.
            Bytes picture(std::size_t(stream.width) * stream.height * 3 / 2);
            int width = stream.width, height = stream.height;
            EXPECT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), packet.data(),
                                 int(packet.size()), &width, &height, kYuv420, 0, nullptr, nullptr),
                      0);
            pictures.push_back(std::move(picture));
        }
        lib.decoder_close(decoder);
        return pictures;
    }

    TempDir dir;
};

TEST_F(FilterTest, EqOptionsBrightenAndSaturateEveryPicture) {
    FramewellLibrary plain(dir / "plain");
    FramewellLibrary filtered(dir / "filtered", "[FILTER]\neq=brightness=0.2:saturation=2\n");
    // Two sizes: the graph is rebuilt for the second.
    for (auto [width, height] : {std::pair{64, 48}, std::pair{96, 64}}) {
        TestStream stream = makeStream(dir, Codec::H264, width, height, 3);
        std::vector<Bytes> before = decodeAll(plain, stream), after = decodeAll(filtered, stream);
        std::size_t pixels = std::size_t(width) * height;
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_GT(mean(after[i].data(), pixels), mean(before[i].data(), pixels) + 20) << width;
            // Chroma starts right after the luma bytes, and both planes are measured as one run of
            // pixels / 2 samples. Their order does not matter, since only the distance from 128
            // counts.
            EXPECT_GT(chromaSpread(after[i].data() + pixels, pixels / 2),
                      1.3 * chromaSpread(before[i].data() + pixels, pixels / 2))
                << width;
        }
    }
}

TEST_F(FilterTest, RejectedOptionsLeaveThePicturesUnfiltered) {
    TestStream stream = makeStream(dir, Codec::H264, 64, 48, 3);
    FramewellLibrary plain(dir / "plain");
    FramewellLibrary rejected(dir / "rejected", "[FILTER]\neq=no_such_option=1\n");
    EXPECT_EQ(decodeAll(rejected, stream), decodeAll(plain, stream));
}

} // namespace
