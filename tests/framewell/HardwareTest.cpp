/*
 * Checks the hardware entry points where no device can be opened, and the size rules that decide
 * which streams hardware may take. Failed probes show only as a null handle or a 0, so the fixture
 * also records FFmpeg's log, and counting a message tells how often the device was really tried.
 * Each fixture test loads its own copy of the plug-in, since the result of a probe is kept for the
 * life of that copy.
 */
#include "FramewellLibrary.h"
#include "HwDecoding.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// What FFmpeg logs while a test runs (the plug-in's FFmpeg is this process's FFmpeg).
class LogCapture {
public:
    LogCapture() {
        // The list is static and outlives each test, so messages from an earlier one are dropped
        // before capture starts.
        messages().clear();
        av_log_set_callback(&LogCapture::callback);
    }
    ~LogCapture() { av_log_set_callback(av_log_default_callback); }

    int count(const std::string& message) const {
        std::lock_guard<std::mutex> lock(mutex());
        return int(std::count(messages().begin(), messages().end(), message));
    }

private:
    static void callback(void*, int level, const char* format, va_list arguments) {
        if (level > AV_LOG_INFO)
            return;
        char text[1024];
        std::vsnprintf(text, sizeof text, format, arguments);
        // FFmpeg may log from its worker threads, so the shared list is guarded.
        std::lock_guard<std::mutex> lock(mutex());
        messages().push_back(text);
    }
    static std::vector<std::string>& messages() {
        static std::vector<std::string> all;
        return all;
    }
    static std::mutex& mutex() {
        static std::mutex lock;
        return lock;
    }
};

constexpr const char* kDevice = "/dev/dri/renderD128";

class HardwareTest : public ::testing::Test {
protected:
    TempDir dir;
    LogCapture log;
};

TEST_F(HardwareTest, WithoutADeviceTheProbeAnswersNoOnceForTheProcess) {
    FramewellLibrary lib(dir / "plugin");
    EXPECT_EQ(lib.decoder_supportHw("", kDevice), 0);
    EXPECT_EQ(log.count("Failed to open device handle\n"), 1);
    // Another device path is not tried either: the first failure stands for the later probe and
    // opens, so the count stays at 1.
    EXPECT_EQ(lib.decoder_supportHw("", "/dev/dri/renderD129"), 0);
    EXPECT_EQ(lib.decoder_openHw("", 'Y', kDevice, 1280, 720, 0), nullptr);
    EXPECT_EQ(lib.decoder_openHw("", '_', kDevice, 640, 480, 0), nullptr);
    EXPECT_EQ(log.count("Failed to open device handle\n"), 1);
}

TEST_F(HardwareTest, OpenWithoutAnEarlierProbeProbesFirst) {
    FramewellLibrary lib(dir / "plugin");
    EXPECT_EQ(lib.decoder_openHw("", 'U', kDevice, 640, 480, 0), nullptr);
    EXPECT_EQ(log.count("Failed to open device handle\n"), 1);
    EXPECT_EQ(lib.decoder_supportHw("", kDevice), 0);
    EXPECT_EQ(log.count("Failed to open device handle\n"), 1);
}

TEST_F(HardwareTest, NoDeviceAtAllIsLoggedAsSuch) {
    FramewellLibrary lib(dir / "plugin");
    EXPECT_EQ(lib.decoder_supportHw("", nullptr), 0);
    EXPECT_EQ(log.count("dxva2_init:: d3ddev is NULL !\n"), 1);
}

TEST_F(HardwareTest, SoftwareHandlesDecodeButAnswerSevenToDecodeHw) {
    FramewellLibrary lib(dir / "plugin");
    TestStream stream = makeStream(dir, Codec::H264, 64, 48, 2);
    CDecoder* decoder = lib.decoder_open("", 'Y', 64, 48, 0);
    void* surface = nullptr;
    int width = 64, height = 48;
    const Bytes& packet = stream.packets[0];
    // A null packet answers 2 even with a size of 10, ahead of the 7 a software handle gives for
    // real data.
    EXPECT_EQ(lib.decodeHw(decoder, &surface, nullptr, 10, &width, &height), 2);
    EXPECT_EQ(lib.decodeHw(decoder, &surface, packet.data(), int(packet.size()), &width, &height), 7);
    EXPECT_EQ(surface, nullptr);
    // The picture was decoded: the next one follows on.
    Bytes picture(64 * 48 * 3 / 2);
    const Bytes& next = stream.packets[1];
    EXPECT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), next.data(), int(next.size()), &width,
                         &height, 5, 0, nullptr, nullptr),
              0);
    Bytes reference = referenceDecode(dir, stream.file, "yuv420p", 64, 48);
    // The reference holds both pictures in a row; skipping the first 4608 bytes compares against
    // the second.
    EXPECT_GT(worstComponentPsnr(5, picture.data(), reference.data() + picture.size(), 64, 48), 45);
    lib.decoder_close(decoder);

    CDecoder* none = lib.decoder_open("", 0x20, 64, 48, 0);
    EXPECT_EQ(lib.decodeHw(none, &surface, packet.data(), int(packet.size()), &width, &height), 9);
    lib.decoder_close(none);
}

TEST(HwLevels, SizeLevelsAndTheirAcceptance) {
    struct Case {
        int width, level;
    };
    // Widths sit on both sides of a limit: 720 is still level 1, and 721 is already 2.
    for (Case c : {Case{352, 1}, Case{720, 1}, Case{721, 2}, Case{1280, 2}, Case{1920, 3}, Case{2560, 4}})
        EXPECT_EQ(HwDecoding::sizeLevel(c.width), c.level) << c.width;

    // Width 1920 is level 3 and fits a limit of 3, while 2560 is level 4 and does not. For '_' the
    // last argument is the one that admits 1280, which is level 2.
    EXPECT_TRUE(HwDecoding::accepted('Y', 1920, 3, 0));
    EXPECT_FALSE(HwDecoding::accepted('Y', 2560, 3, 0));
    EXPECT_FALSE(HwDecoding::accepted('_', 1920, 3, 0));
    EXPECT_TRUE(HwDecoding::accepted('_', 1280, 0, 2));
    EXPECT_TRUE(HwDecoding::accepted('U', 4096, 0, 0));
    EXPECT_TRUE(HwDecoding::accepted('Z', 4096, 0, 0));
}

} // namespace
