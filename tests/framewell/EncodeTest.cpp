/*
 * Encodes generated YUYV pictures with the plug-in's H.264 and H.265 encoders and checks the
 * streams with outside eyes: ffprobe for key frames and sizes, FFmpeg's decoder for colours, and
 * the library's own decoder for picture quality. encodeAll feeds one encoder picture by picture
 * and gathers result codes, frame kinds and coded bytes, which the tests write to a file for probe
 * and worstLumaPsnr. An encoder may answer 13 while it holds pictures back, so coded frames need
 * not line up with calls.
 */
#include "CEncoder_x264.h"
#include "FramewellLibrary.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct ProbedFrame {
    bool key;
    int width, height;
};

// ffprobe's view of every picture of a raw stream file.
std::vector<ProbedFrame> probe(const std::filesystem::path& file) {
    std::istringstream lines(run({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                  "frame=key_frame,width,height", "-of", "csv=p=0", file.string()}));
    std::vector<ProbedFrame> frames;
    for (std::string line; std::getline(lines, line);) {
        ProbedFrame frame{};
        int key = 0;
        // ffprobe prints a line such as "1,160,120" for a key frame. Lines without three numbers
        // are skipped, and further text after the third number does no harm.
        if (std::sscanf(line.c_str(), "%d,%d,%d", &key, &frame.width, &frame.height) == 3) {
            frame.key = key == 1;
            frames.push_back(frame);
        }
    }
    return frames;
}

std::vector<int> keyPositions(const std::vector<ProbedFrame>& frames) {
    std::vector<int> keys;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].key)
            keys.push_back(int(i));
    return keys;
}

class EncodeTest : public ::testing::Test {
protected:
    // results has one entry per call, but kinds only one per call that returned 0. When pictures
    // are held back, kinds[i] belongs to coded frame i and not to picture i.
    struct Encoded {
        std::vector<int> results, kinds;
        Bytes stream;
    };

    // Encodes every picture of `pictures` (YUYV, width x height each) and gathers the coded frames.
    Encoded encodeAll(CEncoder* encoder, const Bytes& pictures, int width, int height, int rate, int gop) {
        Encoded encoded;
        std::size_t pictureBytes = std::size_t(width) * height * 2;
        // Steps by whole pictures of two bytes per pixel, 38400 bytes at 160 x 120; an incomplete
        // picture at the end is left out.
        for (std::size_t at = 0; at + pictureBytes <= pictures.size(); at += pictureBytes) {
            uint8_t* coded = nullptr;
            int codedSize = 0, kind = 0;
            int result = lib.encode(encoder, width, height, rate, gop, pictures.data() + at, 0, &coded,
                                    &codedSize, &kind);
            encoded.results.push_back(result);
            if (result == 0) {
                encoded.kinds.push_back(kind);
                // The coded bytes lie in memory the caller did not allocate, so they are copied
                // before the next encode call can replace them.
                encoded.stream.insert(encoded.stream.end(), coded, coded + codedSize);
            }
        }
        return encoded;
    }

    // Decodes a coded stream back through the plug-in; the lowest luma PSNR against the pictures.
    double worstLumaPsnr(const std::filesystem::path& file, const char* format, int codecType,
                         const Bytes& pictures, int width, int height, std::size_t firstPicture) {
        std::vector<Bytes> packets = readPackets(file, format);
        CDecoder* decoder = lib.decoder_open("", codecType, width, height, 0);
        std::size_t pixels = std::size_t(width) * height;
        // Also the answer when there are no packets, so a caller has to check the number of frames
        // first.
        double worst = 100;
        Bytes picture(pixels * 3 / 2);
        for (std::size_t i = 0; i < packets.size(); ++i) {
            int w = width, h = height;
            EXPECT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), packets[i].data(),
                                 int(packets[i].size()), &w, &h, 5, 0, nullptr, nullptr),
                      0);
            // Coded frame i is compared with picture firstPicture + i. This holds only while
            // frames come out in input order and none is missing in between.
            const uint8_t* yuyv = pictures.data() + (firstPicture + i) * pixels * 2;
            Bytes luma(pixels);
            // In YUYV each second byte is luma. The decoded 4:2:0 picture starts with its luma
            // plane, so comparing the first width * height bytes leaves chroma out.
            for (std::size_t p = 0; p < pixels; ++p)
                luma[p] = yuyv[p * 2];
            worst = std::min(worst, psnr(picture.data(), luma.data(), pixels));
        }
        lib.decoder_close(decoder);
        return worst;
    }

    TempDir dir;
    FramewellLibrary lib{dir / "plugin"};
};

TEST_F(EncodeTest, X264KeyFramesFollowTheGop) {
    const int w = 160, h = 120;
    // 61 pictures are just enough to show a third key frame, at position 60.
    Bytes pictures = yuyvPictures(dir, w, h, 61);
    CEncoder* encoder = lib.encoder_open("", 'Y');
    ASSERT_NE(encoder, nullptr);
    Encoded encoded = encodeAll(encoder, pictures, w, h, 10, 31);
    lib.encoder_close(encoder);

    ASSERT_EQ(encoded.results, std::vector<int>(61, 0));
    // A gop of 31 gives a key frame every 30 pictures, one less than the argument. Kind 1 marks a
    // key frame and 2 another frame.
    for (std::size_t i = 0; i < encoded.kinds.size(); ++i)
        EXPECT_EQ(encoded.kinds[i], i % 30 == 0 ? 1 : 2) << "picture " << i;
    writeFile(dir / "out.h264", encoded.stream);
    std::vector<ProbedFrame> frames = probe(dir / "out.h264");
    ASSERT_EQ(frames.size(), 61u);
    EXPECT_EQ(keyPositions(frames), (std::vector<int>{0, 30, 60}));
    for (const ProbedFrame& frame : frames) {
        EXPECT_EQ(frame.width, w);
        EXPECT_EQ(frame.height, h);
    }
    // Encoding at a limited rate loses detail, so the bound is far below the 45 used for comparing
    // decoders.
    EXPECT_GT(worstLumaPsnr(dir / "out.h264", "h264", 'Y', pictures, w, h, 0), 28);
}

TEST_F(EncodeTest, X264GopOfTwoOrLessMakesEveryPictureAKeyFrame) {
    const int w = 64, h = 48;
    Bytes pictures = yuyvPictures(dir, w, h, 4);
    // 2 is the largest gop that still gives an interval of one picture; 1, 0 and -5 must end up
    // the same instead of failing.
    for (int gop : {2, 1, 0, -5}) {
        CEncoder* encoder = lib.encoder_open("", 'Y');
        Encoded encoded = encodeAll(encoder, pictures, w, h, 10, gop);
        lib.encoder_close(encoder);
        EXPECT_EQ(encoded.results, std::vector<int>(4, 0)) << "gop " << gop;
        EXPECT_EQ(encoded.kinds, std::vector<int>(4, 1)) << "gop " << gop;
        writeFile(dir / "out.h264", encoded.stream);
        EXPECT_EQ(keyPositions(probe(dir / "out.h264")), (std::vector<int>{0, 1, 2, 3})) << "gop " << gop;
    }
}

TEST_F(EncodeTest, X264StartsAgainWithAKeyFrameOnANewSize) {
    Bytes small = yuyvPictures(dir, 64, 48, 3), large = yuyvPictures(dir, 96, 64, 3);
    CEncoder* encoder = lib.encoder_open("", 'Y');
    Encoded first = encodeAll(encoder, small, 64, 48, 10, 31);
    // The encoder stays open across the size change, so it has to restart by itself. A frame that
    // refers to the 64 x 48 pictures would be useless here, hence kind 1 for the first.
    Encoded second = encodeAll(encoder, large, 96, 64, 10, 31);
    lib.encoder_close(encoder);
    EXPECT_EQ(first.kinds, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(second.kinds, (std::vector<int>{1, 2, 2}));
    // Only the second part is written, so ffprobe must find all the headers it needs in the frames
    // after the change.
    writeFile(dir / "out.h264", second.stream);
    std::vector<ProbedFrame> frames = probe(dir / "out.h264");
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].width, 96);
    EXPECT_EQ(frames[0].height, 64);
}

TEST_F(EncodeTest, X265KeyFramesComeFromItsOwnLimitOf30) {
    // Fewer than 40 pictures may be held back, so at least 51 of the 90 come out and the key frame
    // at position 30 is sure to be covered.
    const int w = 160, h = 120, count = 90;
    Bytes pictures = yuyvPictures(dir, w, h, count);
    CEncoder* encoder = lib.encoder_open("", '_');
    ASSERT_NE(encoder, nullptr);
    // The gop of 7 must have no effect: the key frames are expected at 0, 30 and so on.
    Encoded encoded = encodeAll(encoder, pictures, w, h, 200, 7);
    lib.encoder_close(encoder);

    // x265 holds pictures back for its look-ahead: those calls return no coded frame.
    std::size_t held = std::size_t(std::count(encoded.results.begin(), encoded.results.end(), 13));
    ASSERT_LT(held, 40u);
    // The calls that return 13 must all come first. After them each call returns one frame, so the
    // number of frames is 90 minus those held. The encoder is closed without being drained, and
    // the last pictures stay uncoded.
    EXPECT_EQ(std::vector<int>(encoded.results.begin(), encoded.results.begin() + long(held)),
              std::vector<int>(held, 13));
    EXPECT_EQ(std::vector<int>(encoded.results.begin() + long(held), encoded.results.end()),
              std::vector<int>(count - held, 0));
    writeFile(dir / "out.hevc", encoded.stream);
    std::vector<ProbedFrame> frames = probe(dir / "out.hevc");
    ASSERT_EQ(frames.size(), encoded.kinds.size());
    std::vector<int> everyThirty;
    for (int i = 0; i < int(frames.size()); i += 30)
        everyThirty.push_back(i);
    EXPECT_EQ(keyPositions(frames), everyThirty);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The kind reported by encode must agree with ffprobe's reading of the same frame, which
        // ties the caller's flag to the real stream.
        EXPECT_EQ(encoded.kinds[i], frames[i].key ? 1 : 2) << "picture " << i;
        EXPECT_EQ(frames[i].width, w);
        EXPECT_EQ(frames[i].height, h);
    }
    EXPECT_GT(worstLumaPsnr(dir / "out.hevc", "hevc", '_', pictures, w, h, 0), 28);
}

TEST_F(EncodeTest, ChromaOfTheYuyvInputSurvivesBothEncoders) {
    // Y 128, U 60, V 200 everywhere: a swap of U and V moves both planes by 140. x265 needs a 64 x 64 block.
    const int w = 128, h = 128;
    // 60 pictures are more than the x265 encoder may hold back by the limit of 40 above, so frames
    // do come out.
    Bytes pictures(std::size_t(w) * h * 2 * 60);
    // Four bytes, Y U Y V, describe two pixels that share one U and one V.
    for (std::size_t i = 0; i < pictures.size(); i += 4) {
        pictures[i] = 128;
        pictures[i + 1] = 60;
        pictures[i + 2] = 128;
        pictures[i + 3] = 200;
    }
    const struct {
        int codec;
        const char* file;
    } encoders[] = {{'Y', "colour.h264"}, {'_', "colour.hevc"}};
    for (const auto& e : encoders) {
        SCOPED_TRACE(e.file);
        CEncoder* encoder = lib.encoder_open("", e.codec);
        ASSERT_NE(encoder, nullptr);
        Encoded encoded = encodeAll(encoder, pictures, w, h, 10, 31);
        lib.encoder_close(encoder);
        ASSERT_FALSE(encoded.stream.empty()); // x265 holds its first pictures back
        writeFile(dir / e.file, encoded.stream);
        const Bytes planar = referenceDecode(dir, dir / e.file, "yuv420p", w, h);
        // For 128 x 128 the luma takes 16384 bytes and each chroma plane 4096, so U starts at
        // 16384 and V at 20480. The file decodes to several pictures, and only the first is
        // measured.
        const std::size_t luma = std::size_t(w) * h, chroma = luma / 4;
        ASSERT_GE(planar.size(), luma + 2 * chroma);
        const auto average = [&](std::size_t from, std::size_t count) {
            double sum = 0;
            for (std::size_t i = from; i < from + count; ++i)
                sum += planar[i];
            return sum / double(count);
        };
        // A tolerance of 6 allows for coding loss and is far from the 140 that a swap of the
        // chroma planes would cause.
        EXPECT_NEAR(average(0, luma), 128, 6);
        EXPECT_NEAR(average(luma, chroma), 60, 6);
        EXPECT_NEAR(average(luma + chroma, chroma), 200, 6);
    }
}

TEST_F(EncodeTest, OnlyH264AndH265Encode) {
    Bytes picture(64 * 48 * 2, 128);
    uint8_t* coded = nullptr;
    int codedSize = -1, kind = -1;
    CEncoder* mpeg4 = lib.encoder_open("", 'U');
    ASSERT_NE(mpeg4, nullptr);
    // 'U' can be opened, but each encode answers 13 and leaves codedSize at -1. The other codec
    // bytes below are refused at the open, even 'Z', which DecodeTest uses for H.264 decoding.
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(lib.encode(mpeg4, 64, 48, 10, 31, picture.data(), 0, &coded, &codedSize, &kind), 13);
    EXPECT_EQ(codedSize, -1);
    lib.encoder_close(mpeg4);
    for (int codecType : {int('A'), int('F'), int('Z'), 0})
        EXPECT_EQ(lib.encoder_open("", codecType), nullptr) << codecType;
    lib.encoder_close(nullptr);
}

TEST_F(EncodeTest, MissingLibrariesOrBadSizesFailTheEncode) {
    std::filesystem::create_directories(dir / "empty");
    const int w = 128, h = 64; // at least one 64-pixel coding unit for x265
    Bytes picture(w * h * 2, 128);
    uint8_t* coded = nullptr;
    int codedSize = 0, kind = 0;
    for (int codecType : {int('Y'), int('_')}) {
        CEncoder* encoder = lib.encoder_open((dir / "empty").c_str(), codecType);
        // With an empty library folder the open still succeeds, and the missing codec library
        // shows up as 9 at the first encode.
        EXPECT_EQ(lib.encode(encoder, w, h, 10, 31, picture.data(), 0, &coded, &codedSize, &kind), 9);
        lib.encoder_close(encoder);

        // Only the codec library present: the picture conversion has no scaler.
        std::filesystem::path only = dir / ("only" + std::to_string(codecType));
        linkCodecLibraries(only);
        // The folder is filled first and then loses this one entry; remove deletes a symbolic link
        // itself and not the file it points to.
        std::filesystem::remove(only / "libswscale.so.6");
        encoder = lib.encoder_open(only.c_str(), codecType);
        EXPECT_EQ(lib.encode(encoder, w, h, 10, 31, picture.data(), 0, &coded, &codedSize, &kind), 13);
        // A width of 0 gives 9, as when the codec library is missing, and not the 13 of the failed
        // conversion in the call before.
        EXPECT_EQ(lib.encode(encoder, 0, h, 10, 31, picture.data(), 0, &coded, &codedSize, &kind), 9);
        lib.encoder_close(encoder);
    }
}

TEST(X264Bitrate, ScalesWithThePictureSize) {
    struct Case {
        int width, height, rate, kbits;
    };
    // The result grows linearly with the rate: 640 x 480 gives 40 per unit, so 80 at rate 2, and
    // rate 0 gives 0. It is not proportional to the pixel count: 160 x 120 gives 10 per unit, the
    // same as 352 x 240 with more than four times the pixels.
    for (Case c : {Case{1920, 1080, 1, 2560}, Case{352, 240, 1, 10}, Case{640, 480, 2, 80},
                   Case{320, 240, 0, 0}, Case{160, 120, 7, 70}})
        EXPECT_EQ(CEncoder_x264::bitrate(c.width, c.height, c.rate), c.kbits) << c.width << "x" << c.height;
}

} // namespace
