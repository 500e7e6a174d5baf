/*
 * Tests an MPEG-4 Part 2 decoder core with streams written bit by bit, so that each one holds just
 * the syntax under test. BitWriter builds the bits, the write functions put a layer header (VOL)
 * and one-macroblock frames (VOPs) into it, and MarlinCore allocates the core's memory and sends
 * its commands. A reference frame is held back until the next VOP arrives, so tests follow an
 * I-VOP with an uncoded one to see it. Results are compared with FFmpeg's decode or with a second
 * core fed a plainer stream.
 */
#include "TestMedia.h"
#include "marlin/MarlinCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Writes a bit stream most significant bit first.
class BitWriter {
public:
    // _free is the number of unused low bits in the last byte; at 0, which is also the empty
    // state, a new zero byte is added before a bit is set. On an empty writer put(5, 3) leaves the
    // byte 0xA0 and _free at 5.
    BitWriter& put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (_free == 0) {
                _bytes.push_back(0);
                _free = 8;
            }
            --_free;
            _bytes.back() = uint8_t(_bytes.back() | (((value >> i) & 1) << _free));
        }
        return *this;
    }
    // Characters other than 0 and 1 are skipped, so codes can be grouped with spaces.
    BitWriter& bits(const char* text) {
        for (; *text != 0; ++text)
            if (*text == '0' || *text == '1')
                put(uint32_t(*text - '0'), 1);
        return *this;
    }
    // Stuffing to the byte boundary: a 0 and then 1s, a whole byte when aligned.
    BitWriter& stuff() {
        put(0, 1);
        while (_free != 0)
            put(1, 1);
        return *this;
    }
    // Start codes begin on a byte boundary. Stuffing is added only when bits are left open, so a
    // header that already ended with stuff() does not get a second stuffing byte, 0x7F.
    BitWriter& startCode(uint8_t code) {
        if (_free != 0)
            stuff();
        return put(0x000001, 24).put(code, 8);
    }
    const Bytes& bytes() const { return _bytes; }

private:
    Bytes _bytes;
    int _free = 0;
};

// The defaults describe a 16x16 rectangular layer that the core accepts; a test changes just what
// it needs.
struct VolFields {
    int width = 16, height = 16;
    int resolution = 25;
    int shape = 0;
    int verid = 1;
    int sprite = 0, quarterSample = 0, complexityEstimationDisable = 1, dataPartitioned = 0, scalability = 0;
    bool userData = false;
};

// Width of a VOP's time increment field, which holds 0 to resolution - 1 and is at least one bit
// wide. For 25, 1 << 4 = 16 is too small and 1 << 5 = 32 is enough, so 5. The VOL's resolution and
// the VOPs after it must agree on this, or the fields that follow are read from the wrong bit.
int bitsFor(int resolution) {
    int bits = 1;
    while ((1 << bits) < resolution)
        ++bits;
    return bits;
}

void writeVol(BitWriter& w, const VolFields& f) {
    w.startCode(0x00).startCode(0x20);
    w.put(0, 1).put(1, 8);
    // Version 1 is implied when the identifier is left out; other versions are written with a
    // priority and bring extra fields further down.
    if (f.verid != 1)
        w.put(1, 1).put(uint32_t(f.verid), 4).put(1, 3);
    else
        w.put(0, 1);
    w.put(1, 4).put(0, 1).put(uint32_t(f.shape), 2).put(1, 1).put(uint32_t(f.resolution), 16).put(1, 1).put(0, 1);
    if (f.shape == 0)
        w.put(1, 1).put(uint32_t(f.width), 13).put(1, 1).put(uint32_t(f.height), 13).put(1, 1);
    // No interlacing, overlapped motion compensation disabled, then the sprite field, which is one
    // bit in version 1 and two later.
    w.put(0, 1).put(1, 1).put(uint32_t(f.sprite), f.verid == 1 ? 1 : 2);
    w.put(0, 1).put(0, 1); // not_8_bit, quant_type
    if (f.verid != 1)
        w.put(uint32_t(f.quarterSample), 1);
    w.put(uint32_t(f.complexityEstimationDisable), 1).put(1, 1).put(uint32_t(f.dataPartitioned), 1);
    if (f.verid != 1)
        w.put(0, 2); // newpred, reduced resolution
    w.put(uint32_t(f.scalability), 1);
    if (f.userData)
        w.startCode(0xB2).put('h', 8).put('i', 8);
}

// Fixed-length escape: last, run and a 12-bit level.
void escape(BitWriter& w, int last, int run, int level) {
    // The prefix and 11 choose the third escape form. The level is kept in two's complement by
    // masking: -20 becomes 0xFEC. The marker bits on both sides of it keep long runs of zeros from
    // looking like a start code.
    w.bits("0000011 11").put(uint32_t(last), 1).put(uint32_t(run), 6).put(1, 1).put(uint32_t(level) & 0xFFF, 12)
        .put(1, 1);
}

// A one-macroblock I-VOP whose DCs are coded among the coefficients (threshold 7), with plain codes and
// fixed-length escapes.
void writeIntraVop(BitWriter& w, int timeBits, int stuffing = 0) {
    // VOP type 00 is intra; then come the end of the modulo time base, a marker, the time
    // increment, a marker, the coded flag, the DC threshold and quantizer 4.
    w.startCode(0xB6).bits("00 0 1").put(1, uint32_t(timeBits)).bits("1 1").put(7, 3).put(4, 5);
    for (int i = 0; i < stuffing; ++i)
        w.bits("000000001");
    w.bits("1 0 11"); // intra, no chroma pattern, no AC prediction, all luma blocks coded
    const int dc[4] = {10, -20, 30, -5};
    for (int b = 0; b < 4; ++b) {
        // At threshold 7 the DC is sent as the first coefficient event of the block, not in a code
        // of its own.
        escape(w, 0, 0, dc[b]);
        w.bits("10 0");  // run 0, level 1
        w.bits("110 1"); // run 0, level -2
        escape(w, 1, 3, b % 2 ? -37 : 25);
    }
    w.stuff();
}

void writeUncodedVop(BitWriter& w, int timeBits) {
    // Type 01 is predicted, and the coded flag of 0 ends the VOP right after its header.
    w.startCode(0xB6).bits("01 0 1").put(2, timeBits).bits("1 0").stuff();
}

// Owns one decoder context and the memory it works in. The order is fixed: sizes are queried,
// blocks allocated, then the context created over them. A refused size leaves answer nonzero and
// context null, so nothing is destroyed later.
class MarlinCore {
public:
    MarlinCore(int width, int height, int writer = 3) {
        marlin::Size size{width, height};
        marlin::BlockSizes sizes{};
        answer = int(marlinCommand(nullptr, marlin::kQuerySizes, &size, &sizes));
        if (answer != 0)
            return;
        const uint32_t bytes[7] = {sizes.picture[0], sizes.picture[1], sizes.picture[2], sizes.output,
                                   sizes.state,      sizes.tables,     sizes.reader};
        for (int i = 0; i < 7; ++i)
            memory[i] = std::make_unique<uint8_t[]>(bytes[i]);
        blocks = {width, height, writer, {memory[0].get(), memory[1].get(), memory[2].get()}, memory[3].get(),
                  memory[4].get(), memory[5].get(), memory[6].get()};
        context = reinterpret_cast<MarlinContext*>(marlinCommand(nullptr, marlin::kCreate, &blocks, nullptr));
    }
    // Runs before the members are freed, so the context is destroyed while its memory still
    // exists.
    ~MarlinCore() {
        if (context != nullptr)
            marlinCommand(context, marlin::kDestroy, nullptr, nullptr);
    }
    int decode(const Bytes& data, Bytes& output, int stride) {
        marlin::DecodeInput input{output.data(), data.data(), int(data.size()), 1, stride};
        return int(marlinCommand(context, marlin::kDecode, &input, &blocks));
    }

    int answer = 0;
    std::unique_ptr<uint8_t[]> memory[7];
    marlin::Blocks blocks;
    MarlinContext* context = nullptr;
};

Bytes uncodedFrame(int timeBits) {
    BitWriter w;
    writeUncodedVop(w, timeBits);
    return w.bytes();
}

// The 0xEE fill lets a test see that a call left the picture unwritten.
Bytes planar(int width, int height) {
    return Bytes(std::size_t(width) * std::size_t(height) * 3 / 2, 0xEE);
}

// FFmpeg's decode of a raw stream as planar 4:2:0 pictures, U before V.
Bytes reference(const TempDir& dir, const Bytes& stream) {
    writeFile(dir / "written.m4v", stream);
    run({"ffmpeg", "-v", "error", "-y", "-f", "m4v", "-i", (dir / "written.m4v").string(), "-f", "rawvideo",
         "-pix_fmt", "yuv420p", (dir / "written.yuv").string()});
    return readFile(dir / "written.yuv");
}

// Our YV12 picture (V before U) against a planar 4:2:0 one.
void expectSamePicture(const Bytes& yv12, const uint8_t* i420, int width, int height) {
    // For 16x16, luma is 256 bytes and each chroma plane 64: our V at 256 is compared with theirs
    // at 320, and our U at 320 with theirs at 256.
    std::size_t luma = std::size_t(width) * std::size_t(height), chroma = luma / 4;
    EXPECT_GT(psnr(yv12.data(), i420, luma), 45);
    EXPECT_GT(psnr(yv12.data() + luma, i420 + luma + chroma, chroma), 45);
    EXPECT_GT(psnr(yv12.data() + luma + chroma, i420 + luma, chroma), 45);
}

TEST(MarlinCoreTest, CoefficientCodedDcAndFixedLengthEscapesDecodeLikeTheReference) {
    TempDir dir;
    BitWriter intra, uncoded;
    writeVol(intra, {});
    writeIntraVop(intra, bitsFor(25));
    writeUncodedVop(uncoded, bitsFor(25));
    Bytes stream = intra.bytes();
    stream.insert(stream.end(), uncoded.bytes().begin(), uncoded.bytes().end());
    Bytes expected = reference(dir, stream);
    ASSERT_GE(expected.size(), 16u * 16 * 3 / 2);

    MarlinCore core(16, 16);
    Bytes picture = planar(16, 16), untouched = picture;
    EXPECT_EQ(core.decode(intra.bytes(), picture, 16), marlin::kNothingShown);
    EXPECT_EQ(picture, untouched);
    EXPECT_EQ(core.decode(uncoded.bytes(), picture, 16), marlin::kDecoded);
    expectSamePicture(picture, expected.data(), 16, 16);
    auto [darkest, brightest] = std::minmax_element(picture.begin(), picture.begin() + 256);
    EXPECT_GT(*brightest - *darkest, 20); // the coefficients drew something
    // The uncoded VOP repeated its reference: the next one shows the same picture.
    Bytes again = planar(16, 16);
    EXPECT_EQ(core.decode(uncoded.bytes(), again, 16), marlin::kDecoded);
    EXPECT_EQ(again, picture);
}

// A VOL-less I-VOP with 4-bit time increments.
Bytes volLessFrame() {
    BitWriter w;
    writeIntraVop(w, 4);
    return w.bytes();
}

// Decodes a frame and then an uncoded VOP, which shows the frame's picture.
int decodeShown(MarlinCore& core, const Bytes& frame, Bytes& picture, int timeBits) {
    int answer = core.decode(frame, picture, 16);
    return answer == marlin::kNothingShown ? core.decode(uncodedFrame(timeBits), picture, 16) : answer;
}

TEST(MarlinCoreTest, WithoutAVolEveryCoreReadsFourBitTimeIncrements) {
    BitWriter withVol;
    // A resolution of 15 also needs 4 bits, so this described stream carries the same VOP bits as
    // the one without a VOL.
    writeVol(withVol, {16, 16, 15});
    writeIntraVop(withVol, 4);
    MarlinCore first(16, 16), second(16, 16);
    Bytes expected = planar(16, 16);
    MarlinCore described(16, 16);
    ASSERT_EQ(decodeShown(described, withVol.bytes(), expected, 4), marlin::kDecoded);
    for (MarlinCore* core : {&first, &second}) {
        Bytes picture = planar(16, 16);
        EXPECT_EQ(decodeShown(*core, volLessFrame(), picture, 4), marlin::kDecoded);
        EXPECT_EQ(picture, expected);
    }
}

TEST(MarlinCoreTest, UserDataAndGroupHeadersAreSkipped) {
    BitWriter w;
    VolFields fields;
    fields.userData = true;
    writeVol(w, fields);
    w.startCode(0xB3).put(0x12345, 18).put(1, 1).put(0, 1);
    w.startCode(0xB2).put('x', 8);
    writeIntraVop(w, bitsFor(25));
    MarlinCore core(16, 16), plain(16, 16);
    Bytes picture = planar(16, 16), expected = planar(16, 16);
    EXPECT_EQ(decodeShown(core, w.bytes(), picture, bitsFor(25)), marlin::kDecoded);
    BitWriter p;
    writeVol(p, {});
    writeIntraVop(p, bitsFor(25));
    EXPECT_EQ(decodeShown(plain, p.bytes(), expected, bitsFor(25)), marlin::kDecoded);
    EXPECT_EQ(picture, expected);
}

TEST(MarlinCoreTest, StuffingMacroblocksTakeNoPlace) {
    BitWriter stuffed, plain;
    writeVol(stuffed, {});
    writeIntraVop(stuffed, bitsFor(25), 3);
    writeVol(plain, {});
    writeIntraVop(plain, bitsFor(25));
    MarlinCore a(16, 16), b(16, 16);
    Bytes picture = planar(16, 16), expected = planar(16, 16);
    EXPECT_EQ(decodeShown(a, stuffed.bytes(), picture, bitsFor(25)), marlin::kDecoded);
    EXPECT_EQ(decodeShown(b, plain.bytes(), expected, bitsFor(25)), marlin::kDecoded);
    EXPECT_EQ(picture, expected);
}

TEST(MarlinCoreTest, RefusedLayersFailEveryVopWithoutWriting) {
    struct Case {
        const char* name;
        VolFields fields;
    };
    auto with = [](auto change) {
        VolFields f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"grayscale shape", with([](VolFields& f) { f.shape = 3; })},
        {"binary shape", with([](VolFields& f) { f.shape = 1; })},
        {"another size", with([](VolFields& f) { f.width = 32; })},
        {"sprites", with([](VolFields& f) { f.sprite = 1; })},
        {"quarter samples", with([](VolFields& f) { f.verid = 2, f.quarterSample = 1; })},
        {"complexity estimation", with([](VolFields& f) { f.complexityEstimationDisable = 0; })},
        {"data partitioning", with([](VolFields& f) { f.dataPartitioned = 1; })},
        {"scalability", with([](VolFields& f) { f.scalability = 1; })},
    };
    for (const Case& c : cases) {
        BitWriter w;
        writeVol(w, c.fields);
        writeIntraVop(w, bitsFor(25));
        MarlinCore core(16, 16);
        Bytes picture = planar(16, 16), untouched = picture;
        EXPECT_EQ(core.decode(w.bytes(), picture, 16), marlin::kFailed) << c.name;
        // The refusal sticks: a later VOP with no header in front fails too, rather than being
        // read as if no VOL had come.
        EXPECT_EQ(core.decode(volLessFrame(), picture, 16), marlin::kFailed) << c.name;
        EXPECT_EQ(picture, untouched) << c.name;
    }
}

// A one-macroblock P-VOP (fcode 2) moved 20 pixels left of the picture, nothing coded.
Bytes farLeftFrame() {
    BitWriter w;
    // A predicted VOP whose last field, the forward code of 2, gives each vector one residual bit
    // and a range of -64 to 63 half samples.
    w.startCode(0xB6).bits("01 0 1").put(2, uint32_t(bitsFor(25))).bits("1 1 0 000").put(4, 5).put(2, 3);
    w.bits("0 1 11");           // coded, inter without chroma pattern, no luma pattern
    // The size is (20 - 1) * 2 + 1 + 1 = 40 half samples, which is 20 pixels.
    w.bits("0000001000 1 1");   // motion code -20 with residual 1: -40 half samples
    w.bits("1");                // vertical 0
    w.stuff();
    return w.bytes();
}

TEST(MarlinCoreTest, VectorsFarOutsideThePictureRepeatItsEdge) {
    TempDir dir;
    BitWriter intra;
    writeVol(intra, {});
    writeIntraVop(intra, bitsFor(25));
    Bytes moved = farLeftFrame(), uncoded = uncodedFrame(bitsFor(25));
    Bytes stream = intra.bytes();
    for (const Bytes* frame : {&moved, &uncoded})
        stream.insert(stream.end(), frame->begin(), frame->end());
    Bytes expected = reference(dir, stream);
    const std::size_t pictureBytes = 16 * 16 * 3 / 2;
    ASSERT_GE(expected.size(), 2 * pictureBytes);

    MarlinCore core(16, 16);
    Bytes first = planar(16, 16), second = planar(16, 16);
    EXPECT_EQ(core.decode(intra.bytes(), first, 16), marlin::kNothingShown);
    EXPECT_EQ(core.decode(moved, first, 16), marlin::kDecoded);
    // Column x of the moved picture reads column x - 20, from -20 to -5 for a 16-pixel row, so
    // every sample lies left of the reference and takes its edge pixel.
    EXPECT_EQ(core.decode(uncoded, second, 16), marlin::kDecoded);
    expectSamePicture(second, expected.data() + pictureBytes, 16, 16);
    // Every row is its first pixel repeated.
    for (int y = 0; y < 16; ++y)
        for (int x = 1; x < 16; ++x)
            EXPECT_EQ(second[std::size_t(y) * 16 + std::size_t(x)], first[std::size_t(y) * 16]) << x << "," << y;
}

TEST(MarlinCoreTest, CommandsCheckTheirArguments) {
    marlin::BlockSizes sizes{};
    for (marlin::Size size : {marlin::Size{736, 576}, marlin::Size{720, 592}, marlin::Size{0, 16}})
        EXPECT_EQ(marlinCommand(nullptr, marlin::kQuerySizes, &size, &sizes), marlin::kBadArgument);
    MarlinCore core(16, 16);
    ASSERT_NE(core.context, nullptr);
    for (int quality : {-1, 101})
        EXPECT_EQ(marlinCommand(core.context, marlin::kSetQuality, &quality, nullptr), marlin::kBadArgument);
    int quality = 100;
    EXPECT_EQ(marlinCommand(core.context, marlin::kSetQuality, &quality, nullptr), 0);
    // Pictures are still written: there is no post-processing.
    BitWriter w;
    writeVol(w, {});
    writeIntraVop(w, bitsFor(25));
    Bytes picture = planar(16, 16), untouched = picture;
    EXPECT_EQ(decodeShown(core, w.bytes(), picture, bitsFor(25)), marlin::kDecoded);
    EXPECT_NE(picture, untouched);
    // Three bytes hold a start code prefix with no code after it.
    EXPECT_EQ(core.decode(Bytes{0, 0, 1}, picture, 16), marlin::kFailed);
}

} // namespace
