#include "codec/watermark/WatermarkDetector.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "VideoTestStreams.h"
#include "support/TempDir.h"

namespace {

// The NAL unit after the first four-byte start code whose type is a slice: where its bytes begin and end.
struct UnitSpan {
    size_t begin = 0;
    size_t end = 0;
};

UnitSpan firstSlice(const Bytes& data) {
    for (size_t i = 0; i + 4 < data.size(); ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1) {
            const int type = data[i + 4] & 0x1F;
            if (type == 1 || type == 5) {
                size_t end = i + 4;
                while (end + 3 <= data.size() &&
                       !(data[end] == 0 && data[end + 1] == 0 && data[end + 2] == 1)) {
                    ++end;
                }
                return UnitSpan{i + 4, end + 3 <= data.size() ? end : data.size()};
            }
        }
    }
    ADD_FAILURE() << "no slice";
    return {};
}

Bytes unescape(const Bytes& unit) {
    Bytes rbsp;
    int zeros = 0;
    for (size_t i = 0; i < unit.size(); ++i) {
        if (zeros >= 2 && unit[i] == 3 && i + 1 < unit.size() && unit[i + 1] < 4) {
            zeros = 0;
            continue;
        }
        zeros = unit[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(unit[i]);
    }
    return rbsp;
}

Bytes escape(const Bytes& rbsp) {
    Bytes unit;
    int zeros = 0;
    for (uint8_t byte : rbsp) {
        if (zeros >= 2 && byte < 4) {
            unit.push_back(3);
            zeros = 0;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        unit.push_back(byte);
    }
    return unit;
}

Bytes replaceUnit(const Bytes& data, const UnitSpan& span, const Bytes& unit) {
    Bytes result(data.begin(), data.begin() + span.begin);
    result.insert(result.end(), unit.begin(), unit.end());
    result.insert(result.end(), data.begin() + span.end, data.end());
    return result;
}

// The payload bit of a logged element: the NAL header's 8 bits, then the lengths of the entries before it.
uint64_t bitOfEntry(const SyntaxLogEntry* log, int32_t entry) {
    uint64_t bit = 8;
    for (int32_t i = 1; i < entry; ++i) {
        bit += uint64_t(log[i].length);
    }
    return bit;
}

// Gives the examined blocks of the first slice the expected signs, as a recorder marks its stream.
Bytes embedMark(const Bytes& data, const SyntaxLogEntry* log, int strength) {
    const int result = WM_detect(data.data(), int(data.size()), strength);
    EXPECT_TRUE(result == 1 || result == 2) << result;
    const UnitSpan span = firstSlice(data);
    Bytes rbsp = unescape(Bytes(data.begin() + span.begin, data.begin() + span.end));
    for (const MarkSample& sample : WatermarkDetector::instance().samples()) {
        if (sample.found != sample.expected) {
            const uint64_t bit = bitOfEntry(log, sample.signEntry);
            rbsp[bit / 8] ^= uint8_t(0x80 >> (bit % 8));
        }
    }
    return replaceUnit(data, span, escape(rbsp));
}

// The recorders put every NAL unit behind a four-byte start code; x264 writes some behind three-byte ones.
Bytes withLongStartCodes(const Bytes& data) {
    Bytes out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i + 2 < data.size() && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 &&
            (i == 0 || data[i - 1] != 0)) {
            out.push_back(0);
        }
        out.push_back(data[i]);
    }
    return out;
}

// A test stream whose frames all use four-byte start codes.
TestVideo makeMarkableVideo(const std::string& folder, const std::string& name, const VideoRecipe& recipe) {
    TestVideo video = makeVideo(folder, name, recipe);
    for (Bytes& frame : video.frames) {
        frame = withLongStartCodes(frame);
    }
    return video;
}

class WatermarkDetectorTest : public ::testing::Test {
protected:
    void SetUp() override { log = Init(); }
    void TearDown() override { PostProcessing(); }

    int detect(const Bytes& data, int strength = 3) {
        return WM_detect(data.data(), int(data.size()), strength);
    }

    TempDir dir;
    SyntaxLogEntry* log = nullptr;
};

TEST_F(WatermarkDetectorTest, ParsesEverySliceOfEncodedPicturesToItsTrailingBits) {
    for (int qp : {8, 22, 36, 48}) {
        VideoRecipe recipe = h264Recipe(320, 240, 6, 3, qp);
        recipe.source = "mandelbrot";
        recipe.encoder.insert(recipe.encoder.end(), {"-refs", "3", "-preset", "medium"});
        const TestVideo video = makeMarkableVideo(dir.path(), "clip" + std::to_string(qp), recipe);
        for (size_t i = 0; i < video.frames.size(); ++i) {
            const int result = detect(video.frames[i]);
            EXPECT_TRUE(result == 1 || result == 2) << "qp " << qp << " frame " << i << ": " << result;
            EXPECT_TRUE(WatermarkDetector::instance().sliceComplete()) << "qp " << qp << " frame " << i;
            EXPECT_EQ(WatermarkDetector::instance().sliceMacroblocks(), 20u * 15u)
                << "qp " << qp << " frame " << i;
        }
    }
}

// Texture everywhere, so that many examined blocks have trailing ones.
VideoRecipe noisyRecipe() {
    VideoRecipe recipe = h264Recipe(320, 240, 2, 25, 16);
    recipe.filter = "noise=alls=40:allf=t";
    return recipe;
}

TEST_F(WatermarkDetectorTest, AStreamWithoutTheMarkDisagreesAndAMarkedOneIsVerified) {
    const TestVideo video = makeMarkableVideo(dir.path(), "clip", noisyRecipe());
    for (int strength : {1, 4, 7}) {
        EXPECT_EQ(detect(video.frames[0], strength), 2) << "strength " << strength;
        EXPECT_FALSE(WatermarkDetector::instance().samples().empty());
        EXPECT_EQ(detect(embedMark(video.frames[0], log, strength), strength), 1) << "strength " << strength;
        // The P frame is read with the parameter sets of the key frame before it.
        EXPECT_EQ(detect(video.frames[1], strength), 2) << "strength " << strength;
        const Bytes markedP = embedMark(video.frames[1], log, strength);
        EXPECT_EQ(detect(markedP, strength), 1) << "strength " << strength;
    }
}

TEST_F(WatermarkDetectorTest, AMarkedStreamStillDecodes) {
    const TestVideo video = makeMarkableVideo(dir.path(), "clip", noisyRecipe());
    const std::string file = dir.file("marked.h264");
    {
        std::ofstream out(file, std::ios::binary);
        for (const Bytes& frame : video.frames) {
            const Bytes marked = embedMark(frame, log, 5);
            out.write(reinterpret_cast<const char*>(marked.data()), std::streamsize(marked.size()));
        }
    }
    runProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-f", "rawvideo", "-pix_fmt",
                "yuv420p", dir.file("marked.yuv")});
    std::ifstream in(dir.file("marked.yuv"), std::ios::binary);
    const Bytes decoded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(decoded.size(), video.reference.size());
    // The flipped signs move a few coefficients by two steps; the picture stays close.
    EXPECT_GT(psnr(decoded.data(), video.reference.data(), video.reference.size()), 30.0);
}

TEST_F(WatermarkDetectorTest, APictureWithoutTrailingOnesIsVerified) {
    VideoRecipe recipe = h264Recipe(64, 48, 2, 25, 30);
    recipe.source = "color=c=gray";
    const TestVideo video = makeMarkableVideo(dir.path(), "flat", recipe);
    EXPECT_EQ(detect(video.frames[0]), 1);
    EXPECT_TRUE(WatermarkDetector::instance().samples().empty());
    EXPECT_EQ(detect(video.frames[1]), 1);
}

TEST_F(WatermarkDetectorTest, ReportsWhyItCouldNotCheck) {
    VideoRecipe recipe = h264Recipe(160, 96, 2, 25, 20);
    recipe.source = "mandelbrot";
    const TestVideo video = makeMarkableVideo(dir.path(), "clip", recipe);
    const Bytes& key = video.frames[0];
    EXPECT_EQ(detect(key, 0), 0);
    EXPECT_EQ(WM_detect(key.data(), 0, 3), 3);
    // Cut inside the slice data.
    const UnitSpan slice = firstSlice(key);
    EXPECT_EQ(detect(Bytes(key.begin(), key.begin() + (slice.begin + slice.end) / 2)), 3);
    // Only three-byte start codes: nothing is found.
    Bytes shortCodes;
    for (size_t i = 0; i < key.size(); ++i) {
        if (i + 3 < key.size() && key[i] == 0 && key[i + 1] == 0 && key[i + 2] == 0 && key[i + 3] == 1) {
            continue;
        }
        shortCodes.push_back(key[i]);
    }
    EXPECT_EQ(detect(shortCodes), 3);
    // A slice before any sequence parameter set.
    PostProcessing();
    log = Init();
    EXPECT_EQ(detect(video.frames[1]), 5);
    // Not the Baseline profile.
    VideoRecipe main = recipe;
    main.encoder = {"-c:v", "libx264", "-profile:v", "main", "-bf", "0", "-qp", "20"};
    const TestVideo mainVideo = makeMarkableVideo(dir.path(), "main", main);
    EXPECT_EQ(detect(mainVideo.frames[0]), 4);
}

// Rewrites slice_type (the element after first_mb_in_slice) of the first slice.
Bytes withSliceType(const Bytes& data, uint32_t sliceType) {
    const UnitSpan span = firstSlice(data);
    const Bytes rbsp = unescape(Bytes(data.begin() + span.begin, data.begin() + span.end));
    std::vector<bool> bits;
    for (uint8_t byte : rbsp) {
        for (int b = 7; b >= 0; --b) {
            bits.push_back(((byte >> b) & 1) != 0);
        }
    }
    // Skips one Exp-Golomb code at position.
    auto skipCode = [&](size_t position) {
        size_t zeros = 0;
        while (!bits[position + zeros]) {
            ++zeros;
        }
        return position + 2 * zeros + 1;
    };
    const size_t typeStart = skipCode(8);
    const size_t typeEnd = skipCode(typeStart);
    std::vector<bool> code;
    const uint32_t value = sliceType + 1;
    const int length = 32 - __builtin_clz(value);
    code.insert(code.end(), size_t(length - 1), false);
    for (int b = length - 1; b >= 0; --b) {
        code.push_back(((value >> b) & 1) != 0);
    }
    std::vector<bool> rewritten(bits.begin(), bits.begin() + typeStart);
    rewritten.insert(rewritten.end(), code.begin(), code.end());
    rewritten.insert(rewritten.end(), bits.begin() + typeEnd, bits.end());
    // The trailing zero bits of the old last byte are dropped up to the stop bit; realign with zeros.
    while (!rewritten.empty() && !rewritten.back()) {
        rewritten.pop_back();
    }
    while (rewritten.size() % 8 != 0) {
        rewritten.push_back(false);
    }
    Bytes out(rewritten.size() / 8, 0);
    for (size_t i = 0; i < rewritten.size(); ++i) {
        if (rewritten[i]) {
            out[i / 8] |= uint8_t(0x80 >> (i % 8));
        }
    }
    return replaceUnit(data, span, escape(out));
}

TEST_F(WatermarkDetectorTest, OnlySlicesCodedAsAllIOrAllPAreChecked) {
    VideoRecipe recipe = h264Recipe(160, 96, 1, 25, 20);
    recipe.source = "mandelbrot";
    const TestVideo video = makeMarkableVideo(dir.path(), "clip", recipe);
    const Bytes& key = video.frames[0];
    const int plain = detect(key);
    ASSERT_TRUE(plain == 1 || plain == 2);
    const Bytes typeTwo = withSliceType(key, 2);
    // Alone it is passed over and the data ends; followed by the slice as coded, that one is checked.
    EXPECT_EQ(detect(typeTwo), 3);
    const UnitSpan slice = firstSlice(key);
    Bytes both = typeTwo;
    both.insert(both.end(), key.begin() + slice.begin - 4, key.end());
    EXPECT_EQ(detect(both), plain);
    // Rewriting back to 7 gives the slice as coded.
    EXPECT_EQ(withSliceType(key, 7), key);
}

} // namespace
