/*
 * Checks the MPEG-4 decoder behind the 'F' format against FFmpeg. `encode` lets the ffmpeg tool
 * write a stream and wraps each packet in the 32-byte prefix; `decodeAll` feeds the frames through
 * the plugin library, and `expectLikeReference` compares the pictures with FFmpeg's own decoding
 * of the same file. Sizes, encoder options and interlacing vary around that path. Further tests
 * pin down the answer codes and send damaged frames straight into `CDecoder_Marlin`, with buffers
 * that end at an inaccessible page.
 */
#include "CDecoder_Marlin.h"
#include "FramewellLibrary.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

constexpr int kYuyv = 2;

// An MPEG-4 Visual stream of the ffmpeg tool, with the encoder options of a case; `source` is a filter
// after the moving test pattern.
struct Mpeg4Stream {
    // The plain stream without prefixes, kept on disk because the reference decoding reads it
    // again.
    std::filesystem::path file;
    std::vector<Bytes> frames; // each behind the 32-byte prefix of a 'F' frame
    int width = 0, height = 0;
};

// The prefix in front of every 'F' frame; it holds a false VOP start code that must not be seen.
Bytes prefixed(const Bytes& frame) {
    // The real frame starts at offset 32; a search for start codes from byte 0 would stop at the
    // false one at offset 4.
    Bytes out(32 + frame.size(), 0x11);
    out[4] = 0, out[5] = 0, out[6] = 1, out[7] = 0xB6;
    std::copy(frame.begin(), frame.end(), out.begin() + 32);
    return out;
}

Mpeg4Stream encode(const TempDir& dir, int width, int height, int frames, const std::vector<std::string>& options,
                   const std::string& source = {}, bool bitexact = true) {
    // Numbers the files, so that two streams encoded into one directory do not overwrite each
    // other.
    static int serial = 0;
    Mpeg4Stream stream;
    stream.file = dir / ("marlin" + std::to_string(++serial) + ".m4v");
    stream.width = width;
    stream.height = height;
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string graph = "testsrc=size=" + size + ":rate=25" + (source.empty() ? "" : "," + source);
    std::vector<std::string> command = {"ffmpeg", "-v",     "error", "-y", "-f", "lavfi", "-i", graph, "-frames:v",
                                        std::to_string(frames), "-c:v", "mpeg4"};
    // With these flags FFmpeg leaves its own identification out of the stream. The EncoderUserData
    // case turns them off, so that the decoder has to step over it.
    if (bitexact)
        command.insert(command.end(), {"-flags:v", "+bitexact", "-fflags", "+bitexact"});
    // ffmpeg applies options to the next file named, so the options of a case must stand after the
    // input and before the output file.
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"-f", "m4v", stream.file.string()});
    run(command);
    for (const Bytes& frame : readPackets(stream.file, "m4v"))
        stream.frames.push_back(prefixed(frame));
    return stream;
}

// The worst mean absolute luma difference over the 16x16 blocks of two YUYV pictures.
double worstBlock(const uint8_t* a, const uint8_t* b, int width, int height) {
    // A whole-picture PSNR hides a single bad block: one block off by 20 among the 396 of a
    // 352x288 picture moves the overall mean by 0.05, but is reported here as 20.
    double worst = 0;
    for (int by = 0; by < height; by += 16)
        for (int bx = 0; bx < width; bx += 16) {
            double sum = 0;
            // Blocks at the right and bottom edge can be smaller, so the samples are counted. At
            // 100x60 the corner block has 4x12 = 48 of them.
            int count = 0;
            for (int y = by; y < std::min(by + 16, height); ++y)
                for (int x = bx; x < std::min(bx + 16, width); ++x, ++count) {
                    std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 2;
                    sum += std::abs(int(a[i]) - int(b[i]));
                }
            worst = std::max(worst, sum / count);
        }
    return worst;
}

// Fast motion needs vectors beyond 16 pixels (fcode above 1).
constexpr const char* kFastMotion = "scroll=h=0.1:v=0.07";
// The angle in radians is the time in seconds, 0.04 more with each picture at 25 a second, so the
// motion differs from block to block.
constexpr const char* kRotation = "rotate=a=t";

class MarlinStreamTest : public ::testing::Test {
protected:
    // Every 'F' frame through `decode`; answers the pictures written, in order.
    std::vector<Bytes> decodeAll(const Mpeg4Stream& stream, std::vector<int>* answers = nullptr) {
        CDecoder* decoder = lib.decoder_open("", 'F', stream.width, stream.height, 0);
        EXPECT_NE(decoder, nullptr);
        std::vector<Bytes> pictures;
        for (const Bytes& frame : stream.frames) {
            Bytes picture(std::size_t(stream.width) * std::size_t(stream.height) * 2, 0xEE);
            // The two output sizes start at -1, a value no picture can have, to show below that
            // the decoder leaves `outWidth` alone.
            int width = stream.width, height = stream.height, outWidth = -1, outHeight = -1;
            int answer = lib.decode(decoder, picture.data(), int(picture.size()), frame.data(), int(frame.size()),
                                    &width, &height, kYuyv, 0, &outWidth, &outHeight);
            EXPECT_EQ(width, stream.width);
            EXPECT_EQ(outWidth, -1);
            if (answers != nullptr)
                answers->push_back(answer);
            // Only answer 0 means that a picture was written. Other answers add nothing, so the
            // k-th entry is the k-th picture shown and not the one of the k-th frame.
            if (answer == 0)
                pictures.push_back(std::move(picture));
        }
        lib.decoder_close(decoder);
        return pictures;
    }

    // Our k-th picture against FFmpeg's k-th; the last I/P picture never comes out of ours.
    void expectLikeReference(const Mpeg4Stream& stream, std::size_t withheld = 1) {
        int w = stream.width, h = stream.height;
        std::vector<Bytes> pictures = decodeAll(stream);
        Bytes reference = yuv420ToYuyv(referenceDecode(dir, stream.file, "yuv420p", w, h), w, h);
        std::size_t size = std::size_t(w) * std::size_t(h) * 2;
        // Must hold before the loop, which indexes both by the same i. For 14 encoded pictures
        // ours are 13 and one is withheld.
        ASSERT_EQ(pictures.size() + withheld, reference.size() / size);
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const uint8_t* ours = pictures[i].data();
            const uint8_t* theirs = reference.data() + i * size;
            std::size_t pixels = std::size_t(w) * std::size_t(h);
            // In YUYV luma is every second byte from 0, Cb every fourth from 1 and Cr every fourth
            // from 3, with half as many chroma samples as pixels. 45 dB allows a mean square error
            // of about 2.
            EXPECT_GT(psnr(ours, theirs, pixels, 2, 0), 45) << "Y of picture " << i;
            EXPECT_GT(psnr(ours, theirs, pixels / 2, 4, 1), 45) << "Cb of picture " << i;
            EXPECT_GT(psnr(ours, theirs, pixels / 2, 4, 3), 45) << "Cr of picture " << i;
            EXPECT_LE(worstBlock(ours, theirs, w, h), 2.0) << "picture " << i;
        }
    }

    // Must be declared before `lib`, which is constructed with a path inside it; destruction then
    // runs the other way round, library first.
    TempDir dir;
    FramewellLibrary lib{dir / "plugin"};
};

struct SizeCase {
    int width, height;
};

// The fixture already is a `::testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class MarlinSizeTest : public MarlinStreamTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MarlinSizeTest, IntraAndPredictedPicturesMatchTheReference) {
    expectLikeReference(encode(dir, GetParam().width, GetParam().height, 14, {"-g", "12", "-bf", "0"}));
}

// 100x60 and 176x120 are not whole multiples of 16, so their last macroblocks are only partly
// visible. The others fill theirs completely.
INSTANTIATE_TEST_SUITE_P(Sizes, MarlinSizeTest,
                         ::testing::Values(SizeCase{16, 16}, SizeCase{100, 60}, SizeCase{176, 120},
                                           SizeCase{352, 288}, SizeCase{720, 576}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence the
                             // "x" between the numbers.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

struct OptionCase {
    const char* name;
    std::vector<std::string> options;
    const char* source;
    bool bitexact;
};

class MarlinOptionTest : public MarlinStreamTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(MarlinOptionTest, PicturesMatchTheReference) {
    const OptionCase& c = GetParam();
    std::vector<std::string> options = {"-g", "12"};
    // Goes behind the common intra distance, so a case only lists what is special to it.
    options.insert(options.end(), c.options.begin(), c.options.end());
    expectLikeReference(encode(dir, 352, 288, 16, options, c.source, c.bitexact));
}

// Writes 64 comma-separated values in rows of eight that grow with row plus column. `matrix(8, 1)`
// runs from 8 to 22 and `matrix(16, 2)` from 16 to 44; entry 9, in row 1 and column 1, is 10 in
// the first.
std::string matrix(int first, int step) {
    std::string text;
    for (int i = 0; i < 64; ++i)
        text += (i ? "," : "") + std::to_string(first + step * (i / 8 + i % 8));
    return text;
}


// The name of a case becomes part of the test name, so it must differ from the others and consist
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, MarlinOptionTest,
    ::testing::Values(OptionCase{"FourVectorsFastMotion", {"-bf", "0", "-flags:v", "+mv4+bitexact"}, kFastMotion, true},
                      OptionCase{"FourVectorsRotation", {"-bf", "0", "-flags:v", "+mv4+bitexact"}, kRotation, true},
                      OptionCase{"FinestQuantiser", {"-bf", "0", "-q:v", "1"}, kFastMotion, true},
                      OptionCase{"CoarsestQuantiser", {"-bf", "0", "-q:v", "31"}, kFastMotion, true},
                      OptionCase{"QuantiserPerMacroblock", {"-bf", "0", "-lumi_mask", "0.3"}, kRotation, true},
                      OptionCase{"MpegQuantisation", {"-bf", "0", "-mpeg_quant", "1"}, kRotation, true},
                      OptionCase{"LoadedMatrices",
                                 {"-bf", "0", "-mpeg_quant", "1", "-intra_matrix", matrix(8, 1), "-inter_matrix",
                                  matrix(16, 2)},
                                 kRotation,
                                 true},
                      OptionCase{"BidirectionalPictures", {"-bf", "2"}, kFastMotion, true},
                      OptionCase{"BidirectionalFourVectors", {"-bf", "2", "-flags:v", "+mv4+bitexact"}, kRotation, true},
                      OptionCase{"EncoderUserData", {"-bf", "2"}, kRotation, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarlinStreamTest, InterlacedPicturesMatchTheReference) {
    // The flags ask the encoder for interlaced DCT and interlaced motion estimation, so
    // field-coded macroblocks can occur alongside frame-coded ones.
    expectLikeReference(encode(dir, 720, 576, 14,
                               {"-g", "12", "-bf", "0", "-flags:v", "+ildct+ilme+bitexact", "-alternate_scan", "1"},
                               "scroll=h=0.01:v=0.013"));
}

// FFmpeg's decoder takes the co-located vectors of a field-predicted macroblock as zero in direct
// mode, where the standard scales them: its B pictures are no referee there. Ours must match its I and
// P pictures and come at least as close to the encoder's source pictures in the B ones.
TEST_F(MarlinStreamTest, InterlacedBidirectionalPicturesFollowTheSource) {
    const int w = 352, h = 288;
    const char* motion = "scroll=h=0.02:v=0.01";
    Mpeg4Stream stream =
        encode(dir, w, h, 8, {"-g", "12", "-bf", "1", "-flags:v", "+ildct+ilme+bitexact", "-alternate_scan", "1"},
               motion);
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    // The filter graph must be the same as the one `encode` builds, size, rate and motion
    // included; otherwise picture i of the source is not what the encoder saw.
    run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25," + motion,
         "-frames:v", "8", "-f", "rawvideo", "-pix_fmt", "yuv420p", (dir / "source.yuv").string()});
    Bytes source = yuv420ToYuyv(readFile(dir / "source.yuv"), w, h);
    Bytes reference = yuv420ToYuyv(referenceDecode(dir, stream.file, "yuv420p", w, h), w, h);
    std::vector<Bytes> pictures = decodeAll(stream);
    std::size_t bytes = std::size_t(w) * std::size_t(h) * 2, pixels = bytes / 2;
    // Of the 8 encoded pictures ours are 7, in display order I B P B P B P. This is why even
    // positions are compared with FFmpeg and odd ones with the source.
    ASSERT_EQ(pictures.size() + 1, reference.size() / bytes);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const uint8_t* ours = pictures[i].data();
        const uint8_t* theirs = reference.data() + i * bytes;
        const uint8_t* original = source.data() + i * bytes;
        if (i % 2 == 0) { // I and P pictures
            EXPECT_GT(psnr(ours, theirs, pixels, 2, 0), 45) << "picture " << i;
        } else {
            EXPECT_GE(psnr(ours, original, pixels, 2, 0), psnr(theirs, original, pixels, 2, 0)) << "picture " << i;
            // The comparison above is only relative, so two equally bad pictures would pass it;
            // this sets a floor.
            EXPECT_GT(psnr(ours, original, pixels, 2, 0), 30) << "picture " << i;
        }
    }
}

TEST_F(MarlinStreamTest, DecoderAnswersForItsArguments) {
    Mpeg4Stream stream = encode(dir, 176, 120, 3, {"-g", "12", "-bf", "0"});
    CDecoder* decoder = lib.decoder_open("", 'F', 176, 120, 0);
    ASSERT_NE(decoder, nullptr);
    // Each call gets its own copies of width and height, so whatever the decoder does to them
    // cannot reach the next call. The output sizes are passed as null, which the decoder must
    // accept.
    auto call = [&](uint8_t* output, int outputSize, const Bytes* frame, int frameSize, int w, int h) {
        int width = w, height = h;
        return lib.decode(decoder, output, outputSize, frame != nullptr ? frame->data() : nullptr, frameSize, &width,
                          &height, kYuyv, 0, nullptr, nullptr);
    };
    const int size = 176 * 120 * 2;
    Bytes picture(size, 0xEE), untouched = picture;
    const Bytes& first = stream.frames[0];
    // Answer 2 stands for unusable arguments: no output, no frame, or an output one byte short of
    // the picture.
    EXPECT_EQ(call(nullptr, size, &first, int(first.size()), 176, 120), 2);
    EXPECT_EQ(call(picture.data(), size, nullptr, int(first.size()), 176, 120), 2);
    EXPECT_EQ(call(picture.data(), size - 1, &first, int(first.size()), 176, 120), 2);
    // Only the prefix and no frame behind it: the arguments are in order, the data are not, and
    // the answer is 9.
    Bytes prefixOnly(first.begin(), first.begin() + 32);
    EXPECT_EQ(call(picture.data(), size, &prefixOnly, 32, 176, 120), 9);
    // The buffer is large enough for the larger picture, so the only thing wrong is a size other
    // than the one the decoder was opened with.
    Bytes big(736 * 576 * 2);
    EXPECT_EQ(call(big.data(), int(big.size()), &first, int(first.size()), 736, 576), 9);
    // The first picture has nothing before it to show: nothing is written.
    EXPECT_EQ(call(picture.data(), size, &first, int(first.size()), 176, 120), 7);
    // The same buffer also went into the refused calls above, so this shows that they wrote
    // nothing either.
    EXPECT_EQ(picture, untouched);
    EXPECT_EQ(call(picture.data(), size, &stream.frames[1], int(stream.frames[1].size()), 176, 120), 0);
    EXPECT_NE(picture, untouched);
    lib.decoder_close(decoder);
}

// Damaged frames of a stream through the decoder; every input and the output end at a page that
// cannot be touched.
class MarlinFuzzTest : public MarlinStreamTest {
protected:
    // Sends the whole stream three times, each frame damaged by `damage`, through one decoder, so
    // that state left by a bad frame carries over into the next. The fixed seed makes a failure
    // repeatable. A read or write past the end of a buffer ends the program; otherwise the answer
    // must be 0, 7 or 9, and a 2 would mean that the arguments were refused.
    void expectSurvives(const Mpeg4Stream& stream, const std::function<Bytes(const Bytes&, std::mt19937&)>& damage) {
        std::mt19937 random(20261226);
        CDecoder_Marlin decoder;
        GuardedBuffer output(std::size_t(stream.width) * std::size_t(stream.height) * 2);
        for (int round = 0; round < 3; ++round)
            for (const Bytes& frame : stream.frames) {
                // A new buffer of exactly the damaged length, so that the guard page follows its
                // last byte directly.
                GuardedBuffer input(damage(frame, random));
                int width = stream.width, height = stream.height;
                int answer = decoder.decode(output.data(), int(output.size()), input.data(), int(input.size()),
                                            &width, &height);
                EXPECT_TRUE(answer == 0 || answer == 7 || answer == 9) << answer;
            }
    }

    // Encoded anew for each test, in the directory of the base class, which exists by then. B
    // pictures and four vectors per macroblock give the damage more syntax to hit.
    Mpeg4Stream stream = encode(dir, 176, 120, 24, {"-g", "8", "-bf", "2", "-flags:v", "+mv4+bitexact"}, kFastMotion);
};

TEST_F(MarlinFuzzTest, TruncatedFrames) {
    expectSurvives(stream, [](const Bytes& frame, std::mt19937& random) {
        // The length runs from 0 to one less than the frame, so the cut may fall inside the prefix
        // or leave nothing at all.
        return Bytes(frame.begin(), frame.begin() + std::ptrdiff_t(random() % frame.size()));
    });
}

TEST_F(MarlinFuzzTest, FlippedBits) {
    expectSurvives(stream, [](const Bytes& frame, std::mt19937& random) {
        Bytes damaged = frame;
        for (int i = 0; i < 1 + int(random() % 8); ++i) {
            // Skips the 256 bits of the prefix. Bit 259, for instance, is byte 32 with mask 8.
            std::size_t bit = 8 * 32 + random() % ((frame.size() - 32) * 8);
            damaged[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        return damaged;
    });
}

TEST_F(MarlinFuzzTest, RandomBytesBehindValidHeaders) {
    expectSurvives(stream, [](const Bytes& frame, std::mt19937& random) {
        // The prefix, the headers and the VOP header stay; what follows is noise.
        std::size_t kept = std::min(frame.size(), std::size_t(32 + 8 + random() % 40));
        Bytes damaged(frame.begin(), frame.begin() + std::ptrdiff_t(kept));
        // Up to 2999 bytes, whatever the length of the frame was, so the noise may end far before
        // or after the real data would.
        std::size_t noise = random() % 3000;
        for (std::size_t i = 0; i < noise; ++i)
            damaged.push_back(uint8_t(random()));
        return damaged;
    });
}

} // namespace
