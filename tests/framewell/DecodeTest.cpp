/*
 * Decodes short generated streams through the library and compares the pictures with FFmpeg's own
 * decode, then pins the result codes for short buffers, changed sizes, bad data and codecs without
 * a decoder. decodeAll takes one decoder from open to close over a whole stream, and
 * expectLikeReference builds the comparison on it. Tests that expect a failing call use lib.decode
 * directly. Packets of a stream go to one handle in order, since later pictures may depend on
 * earlier ones.
 */
#include "FramewellLibrary.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr int kYuv420 = 5;
constexpr int kYuyv = 2;
const int kAllLayouts[] = {kYuv420, kYuyv, 11, 12, 21, 22};

class DecodeTest : public ::testing::Test {
protected:
    // Decodes every packet at the stream's size; every call must produce a picture.
    std::vector<Bytes> decodeAll(int codecType, const TestStream& stream, int layout, int shift = 0) {
        CDecoder* decoder = lib.decoder_open("", codecType, stream.width, stream.height, 0);
        // EXPECT is used because GoogleTest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_NE(decoder, nullptr);
        // Each shift step halves both sides: 128 x 96 becomes 64 x 48 at shift 1 and 32 x 24 at
        // shift 2.
        int w = stream.width >> shift, h = stream.height >> shift;
        std::vector<Bytes> pictures;
        for (const Bytes& packet : stream.packets) {
            // The buffer has exactly the size of the scaled picture, so decode must accept a
            // buffer without spare bytes.
            Bytes picture(layoutBytes(layout, w, h));
            // width and height carry the unscaled stream size in and can be changed by decode, so
            // they are set afresh for each packet. The scaled size comes back separately in
            // outWidth and outHeight.
            int width = stream.width, height = stream.height, outWidth = 0, outHeight = 0;
            EXPECT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), packet.data(),
                                 int(packet.size()), &width, &height, layout, shift, &outWidth, &outHeight),
                      0);
            EXPECT_EQ(outWidth, w);
            EXPECT_EQ(outHeight, h);
            pictures.push_back(std::move(picture));
        }
        lib.decoder_close(decoder);
        return pictures;
    }

    // Every picture against FFmpeg's own decode in the same layout.
    void expectLikeReference(int codecType, const TestStream& stream, int layout, int shift = 0) {
        int w = stream.width >> shift, h = stream.height >> shift;
        std::vector<Bytes> pictures = decodeAll(codecType, stream, layout, shift);
        // Unscaled limited-range 4:2:0 to YUYV repeats each chroma row, where ffmpeg's scale filter
        // would interpolate; full-range MJPEG pictures go through the scaler on both sides.
        bool mjpeg = codecType == 'A' || codecType == 0x01;
        // YUYV from codecs other than MJPEG is built from a yuv420p reference by repeating chroma
        // rows. The other references are scaled by FFmpeg, with fast_bilinear for shifts 0 and 1
        // and bicubic from 2 on; a different filter would lower the PSNR without a decoding fault.
        Bytes reference = layout == kYuyv && !mjpeg
                              ? yuv420ToYuyv(referenceDecode(dir, stream.file, "yuv420p", w, h), w, h)
                              : referenceDecode(dir, stream.file, layoutPixelFormat(layout), w, h,
                                                shift < 2 ? "fast_bilinear" : "bicubic");
        std::size_t size = layoutBytes(layout, w, h);
        // Must stop the test on a mismatch, because the loop below indexes into the reference. Its
        // pictures lie back to back: at 64 x 48 in layout 5 each takes 4608 bytes, so picture 3
        // starts at 13824.
        ASSERT_EQ(reference.size(), pictures.size() * size) << "layout " << layout;
        for (std::size_t i = 0; i < pictures.size(); ++i)
            EXPECT_GT(worstComponentPsnr(layout, pictures[i].data(), reference.data() + i * size, w, h), 45)
                << "layout " << layout << " picture " << i;
    }

    TempDir dir;
    FramewellLibrary lib{dir / "plugin"};
};

// One row of the parameter table. name becomes part of the test's name, so it must be unique in
// the table and consist of letters, digits or underscores. layouts lists the output layouts tried
// with this codec byte.
struct StreamCase {
    const char* name;
    Codec codec;
    int codecType;
    int width, height;
    std::vector<int> layouts;
};

// GoogleTest finds this by argument type and prints the name in messages instead of the raw bytes
// of the struct.
void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeStreamTest : public DecodeTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(DecodeStreamTest, PicturesMatchFfmpegsOwnDecode) {
    const StreamCase& c = GetParam();
    TestStream stream = makeStream(dir, c.codec, c.width, c.height, 4);
    // One packet per picture is expected. With fewer packets the comparison would cover fewer
    // pictures and could still pass.
    ASSERT_EQ(stream.packets.size(), 4u);
    for (int layout : c.layouts)
        expectLikeReference(c.codecType, stream, layout);
}

// The pair kAllLayouts, std::end(kAllLayouts) selects the vector's iterator constructor and copies
// all six layouts, while the plain lists name only some of them.
INSTANTIATE_TEST_SUITE_P(
    Codecs, DecodeStreamTest,
    ::testing::Values(StreamCase{"H264", Codec::H264, 'Y', 64, 48, {kAllLayouts, std::end(kAllLayouts)}},
                      // 88 is not a multiple of 16: exact buffers go through the bounce buffer.
                      StreamCase{
                          "H264Width88", Codec::H264, 'Z', 88, 72, {kAllLayouts, std::end(kAllLayouts)}},
                      StreamCase{"Hevc", Codec::Hevc, '_', 64, 48, {kYuv420, kYuyv, 21}},
                      StreamCase{"Mpeg4", Codec::Mpeg4, 'U', 64, 48, {kYuv420, kYuyv, 12}},
                      StreamCase{"Mpeg4Bracket", Codec::Mpeg4, '[', 96, 64, {kYuv420}},
                      StreamCase{"Mjpeg", Codec::Mjpeg, 'A', 64, 48, {kYuv420, kYuyv, 22}},
                      StreamCase{"MjpegByte1", Codec::Mjpeg, 0x01, 80, 48, {kYuv420}}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST_F(DecodeTest, RgbLayoutsCarryTheColoursInTheirByteOrder) {
    // Quadrants: red, green / blue, white.
    const int w = 64, h = 48;
    Bytes rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
            bool right = x >= w / 2, bottom = y >= h / 2;
            // Red is set at top left and bottom right, green in the right half and blue in the
            // bottom half, which together make the bottom right quadrant white.
            p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
            p[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
            p[2] = bottom ? 255 : 0;
        }
    writeFile(dir / "quadrants.rgb", rgb);
    TestStream stream = makeStream(dir, Codec::H264, w, h, 1, dir / "quadrants.rgb");

    struct Expected {
        int layout;
        int r, g, b, a; // byte offsets of the channels, a = -1 for none
    };
    // Layout 12 stores blue first and layout 21 red first. The destination codes of convert run
    // the other way in ConvertTest, where 12 is rgb24 and 21 is bgr24, so the two number sets must
    // not be mixed.
    for (Expected e : {Expected{11, 0, 1, 2, 3}, Expected{12, 2, 1, 0, -1}, Expected{21, 0, 1, 2, -1},
                       Expected{22, 2, 1, 0, 3}}) {
        Bytes picture = decodeAll('Y', stream, e.layout).at(0);
        int bytesPerPixel = e.a < 0 ? 3 : 4;
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            // Samples the centre of each quadrant: (16,12), (48,12), (16,36) and (48,36). Near the
            // borders subsampled chroma and compression blend neighbouring colours, which the
            // tolerance of 8 would not cover.
            int x = quadrant % 2 ? 48 : 16, y = quadrant / 2 ? 36 : 12;
            const uint8_t* want = &rgb[(std::size_t(y) * w + x) * 3];
            const uint8_t* got = &picture[(std::size_t(y) * w + x) * bytesPerPixel];
            EXPECT_NEAR(got[e.r], want[0], 8) << "layout " << e.layout << " quadrant " << quadrant;
            EXPECT_NEAR(got[e.g], want[1], 8) << "layout " << e.layout << " quadrant " << quadrant;
            EXPECT_NEAR(got[e.b], want[2], 8) << "layout " << e.layout << " quadrant " << quadrant;
            // Only the four-byte layouts have an alpha byte, and it must be exactly 255 because it
            // does not come from the coded picture.
            if (e.a >= 0) {
                EXPECT_EQ(got[e.a], 255);
            }
        }
    }
}

TEST_F(DecodeTest, ShiftScalesThePictureDown) {
    TestStream stream = makeStream(dir, Codec::H264, 128, 96, 2);
    expectLikeReference('Y', stream, kYuv420, 1);
    expectLikeReference('Y', stream, kYuv420, 2);

    // Shift 1 at 128 x 96 needs exactly 64 * 48 * 3 / 2 bytes.
    CDecoder* decoder = lib.decoder_open("", 'Y', 128, 96, 0);
    Bytes picture(64 * 48 * 3 / 2);
    int width = 128, height = 96;
    const Bytes& packet = stream.packets[0];
    // The same packet goes in twice: first with 4607 bytes of room, which gives 2, then with 4608,
    // which must succeed. A refused call therefore must not spoil the decoder. Null pointers for
    // the output size are accepted in both calls.
    EXPECT_EQ(lib.decode(decoder, picture.data(), int(picture.size()) - 1, packet.data(), int(packet.size()),
                         &width, &height, kYuv420, 1, nullptr, nullptr),
              2);
    EXPECT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), packet.data(), int(packet.size()),
                         &width, &height, kYuv420, 1, nullptr, nullptr),
              0);
    lib.decoder_close(decoder);
}

TEST_F(DecodeTest, SizeChangeIsReportedThenDecodedAtTheNewSize) {
    TestStream small = makeStream(dir, Codec::H264, 64, 48, 2);
    TestStream large = makeStream(dir, Codec::H264, 96, 64, 2);
    CDecoder* decoder = lib.decoder_open("", 'Y', 64, 48, 0);
    // 12288 bytes hold a 4:2:0 picture of either size, so the 25 below comes from the size change
    // and not from lack of room.
    Bytes picture(96 * 64 * 2, 0xAB);
    int width = 64, height = 48, outWidth = -1, outHeight = -1;
    for (const Bytes& packet : small.packets)
        ASSERT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), packet.data(), int(packet.size()),
                             &width, &height, kYuv420, 0, &outWidth, &outHeight),
                  0);

    // The small pictures have written to the buffer and to the output sizes. Both are marked again
    // so that a write during the call that reports the new size can be seen.
    std::fill(picture.begin(), picture.end(), 0xAB);
    outWidth = outHeight = -1;
    const Bytes& first = large.packets[0];
    EXPECT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), first.data(), int(first.size()),
                         &width, &height, kYuv420, 0, &outWidth, &outHeight),
              25);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(outWidth, -1);
    EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](uint8_t b) { return b == 0xAB; }));

    // The caller passes the same packet again, now with width and height holding the reported 96 x
    // 64. This picture must decode correctly, so the report may not cost the caller the key frame.
    EXPECT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), first.data(), int(first.size()),
                         &width, &height, kYuv420, 0, &outWidth, &outHeight),
              0);
    EXPECT_EQ(outWidth, 96);
    EXPECT_EQ(outHeight, 64);
    // The reference holds both pictures of the large stream; the comparison starts at its
    // beginning and so covers the first one, which is what was decoded.
    Bytes reference = referenceDecode(dir, large.file, "yuv420p", 96, 64);
    EXPECT_GT(worstComponentPsnr(kYuv420, picture.data(), reference.data(), 96, 64), 45);
    lib.decoder_close(decoder);
}

TEST_F(DecodeTest, ResultCodesForBadArgumentsAndUndecodableData) {
    TestStream stream = makeStream(dir, Codec::H264, 64, 48, 1);
    const Bytes& packet = stream.packets[0];
    CDecoder* decoder = lib.decoder_open("", 'Y', 64, 48, 0);
    // Large enough for four bytes per pixel, so a refusal comes from the size passed in and not
    // from the real buffer.
    Bytes picture(64 * 48 * 4);
    int width = 64, height = 48;
    // Sets the size back to 64 x 48 before each call, so a value written by one case cannot change
    // the outcome of the next.
    auto call = [&](uint8_t* output, int outputSize, const uint8_t* input, int inputSize, int layout) {
        width = 64;
        height = 48;
        return lib.decode(decoder, output, outputSize, input, inputSize, &width, &height, layout, 0, nullptr,
                          nullptr);
    };
    // One byte short of the layout's picture, for every layout (unknown codes count as YUYV).
    for (int layout : {5, 2, 11, 12, 21, 22, 0, 99})
        EXPECT_EQ(call(picture.data(), int(layoutBytes(layout, 64, 48)) - 1, packet.data(),
                       int(packet.size()), layout),
                  2)
            << "layout " << layout;
    // A null output or input pointer is an argument error and gives 2. An empty packet and 200
    // zero bytes contain no picture and give 7.
    EXPECT_EQ(call(nullptr, int(picture.size()), packet.data(), int(packet.size()), 5), 2);
    EXPECT_EQ(call(picture.data(), int(picture.size()), nullptr, int(packet.size()), 5), 2);
    EXPECT_EQ(call(picture.data(), int(picture.size()), packet.data(), 0, 5), 7);
    Bytes zeros(200, 0);
    EXPECT_EQ(call(picture.data(), int(picture.size()), zeros.data(), int(zeros.size()), 5), 7);
    // The codec still decodes after all that.
    EXPECT_EQ(call(picture.data(), int(picture.size()), packet.data(), int(packet.size()), 5), 0);
    lib.decoder_close(decoder);
    lib.decoder_close(nullptr);
}

TEST_F(DecodeTest, UnknownLayoutCodesWriteYuyv) {
    TestStream stream = makeStream(dir, Codec::H264, 64, 48, 2);
    // Comparing the vectors compares their lengths too, so this also relies on layoutBytes giving
    // code 99 the size of YUYV.
    EXPECT_EQ(decodeAll('Y', stream, 99), decodeAll('Y', stream, kYuyv));
}

TEST_F(DecodeTest, CodecBytesKLAndNDecodeLikeU) {
    TestStream stream = makeStream(dir, Codec::Mpeg4, 64, 48, 3);
    std::vector<Bytes> reference = decodeAll('U', stream, kYuv420);
    // 0x100 | 'U' is 0x155: it must behave as 'U', because only the low byte of the codec type
    // counts.
    for (int codecType : {int('K'), int('L'), int('N'), 0x100 | 'U'})
        EXPECT_EQ(decodeAll(codecType, stream, kYuv420), reference) << codecType;
}

TEST_F(DecodeTest, CodecsWithoutADecoderAnswerNine) {
    TestStream stream = makeStream(dir, Codec::H264, 64, 48, 1);
    const Bytes& packet = stream.packets[0];
    // Opening succeeds for these codec bytes, and the missing decoder shows only at decode. The
    // second call checks that the answer stays 9, and the sizes must keep their values.
    for (int codecType : {0x20, 0}) {
        CDecoder* decoder = lib.decoder_open("", codecType, 64, 48, 0);
        ASSERT_NE(decoder, nullptr);
        Bytes picture(64 * 48 * 2);
        int width = 64, height = 48, outWidth = -1, outHeight = -1;
        for (int call = 0; call < 2; ++call)
            EXPECT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), packet.data(),
                                 int(packet.size()), &width, &height, kYuyv, 0, &outWidth, &outHeight),
                      9);
        EXPECT_EQ(width, 64);
        EXPECT_EQ(outWidth, -1);
        lib.decoder_close(decoder);
    }
}

// Slice threads give the pictures of one thread, and a large picture fills the caller's buffer exactly:
// it ends at a page that cannot be touched.
TEST_F(DecodeTest, PlanarPicturesOfSliceThreadsMatchOneThread) {
    // 712 is not a multiple of 16, so H.264 codes 720 rows and crops 8. The extra rows must not
    // reach the caller's buffer, which has 1367040 bytes.
    const int w = 1280, h = 712;
    TestStream stream = makeStream(dir, Codec::H264, w, h, 3);
    const auto decodeWith = [&](int threads) {
        // The thread count takes no decoder handle, so it is set before the open, and the test
        // sets it to 1 once both runs are done.
        lib.decoder_thread_count(threads);
        CDecoder* decoder = lib.decoder_open("", 'Y', w, h, 0);
        GuardedBuffer picture(layoutBytes(kYuv420, w, h));
        Bytes pictures;
        for (const Bytes& packet : stream.packets) {
            int width = w, height = h;
            EXPECT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), packet.data(),
                                 int(packet.size()), &width, &height, kYuv420, 0, nullptr, nullptr),
                      0);
            // The one guarded buffer is reused for each packet, so the picture is copied out
            // before the next decode overwrites it.
            pictures.insert(pictures.end(), picture.data(), picture.data() + picture.size());
        }
        lib.decoder_close(decoder);
        return pictures;
    };
    const Bytes alone = decodeWith(1);
    const Bytes threaded = decodeWith(3);
    lib.decoder_thread_count(1);
    ASSERT_EQ(threaded.size(), alone.size());
    EXPECT_TRUE(threaded == alone);
}

TEST_F(DecodeTest, HandlesDecodeOnDifferentThreadsAtOnce) {
    TestStream stream = makeStream(dir, Codec::H264, 64, 48, 4);
    std::vector<Bytes> alone = decodeAll('Y', stream, kYuv420);
    // Each thread writes only its own element and opens its own decoders through decodeAll; the
    // stream is shared but only read. The results are compared after the joins, when no thread
    // writes any more.
    std::vector<Bytes> results[4];
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&] {
            // Repeating the decode makes it likelier that the threads overlap. Each round replaces
            // the last, so the final comparison sees the pictures of the fifth round.
            for (int round = 0; round < 5; ++round)
                result = decodeAll('Y', stream, kYuv420);
        });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, alone);
}

} // namespace
