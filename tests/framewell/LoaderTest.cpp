/*
 * Checks where the plug-in finds the FFmpeg libraries, what happens when some cannot be loaded,
 * and how the settings file and decoder_thread_count set the number of decoding threads. Folders
 * of links stand in for codec installations, and a one-picture stream made in SetUp is decoded to
 * see whether loading worked. The library folder is fixed by the first load in a copy of the
 * plug-in, so a test that wants another folder needs another FramewellLibrary. Thread tests
 * compare the thread count of the process before the decoder opens and after a decode.
 */
#include "FramewellLibrary.h"
#include "TestMedia.h"
#include "support/ProcessThreads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kYuv420 = 5;

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        stream = makeStream(dir, Codec::H264, 64, 48, 1);
        // A sanitizer runtime starts its own thread with the first thread made; make it exist before counting.
        std::thread([] {}).join();
    }

    // Opens a decoder with `directory` and decodes the test picture.
    int decodeWith(FramewellLibrary& lib, const char* directory) {
        CDecoder* decoder = lib.decoder_open(directory, 'Y', 64, 48, 0);
        EXPECT_NE(decoder, nullptr);
        Bytes picture(64 * 48 * 3 / 2);
        int width = 64, height = 48;
        const Bytes& packet = stream.packets[0];
        // A failed library load does not show in decoder_open, which still gives a handle; it
        // shows here, as an answer of 9.
        int answer = lib.decode(decoder, picture.data(), int(picture.size()), packet.data(),
                                int(packet.size()), &width, &height, kYuv420, 0, nullptr, nullptr);
        lib.decoder_close(decoder);
        return answer;
    }

    TempDir dir;
    TestStream stream;
};

TEST_F(LoaderTest, LoadsFromTheNamedFolderWithOrWithoutTrailingSeparator) {
    linkCodecLibraries(dir / "codecs");
    const char* suffixes[] = {"", "/", "\\"};
    for (int i = 0; i < 3; ++i) {
        // A new copy for each spelling, because a second folder given to the same copy would be
        // ignored.
        FramewellLibrary lib(dir / ("plugin" + std::to_string(i)));
        std::string folder = (dir / "codecs").string() + suffixes[i];
        EXPECT_EQ(decodeWith(lib, folder.c_str()), 0) << folder;
    }
}

TEST_F(LoaderTest, NullOrEmptyFolderMeansTheSystemLibraryPath) {
    FramewellLibrary first(dir / "a");
    EXPECT_EQ(decodeWith(first, nullptr), 0);
    FramewellLibrary second(dir / "b");
    EXPECT_EQ(decodeWith(second, ""), 0);
}

TEST_F(LoaderTest, FolderWithoutTheLibrariesLeavesThePluginNotLoaded) {
    fs::create_directories(dir / "empty");
    FramewellLibrary lib(dir / "plugin");
    // Capture has to begin before the first open or decode, since the failure is printed when the
    // load is tried.
    testing::internal::CaptureStdout();
    EXPECT_EQ(decodeWith(lib, (dir / "empty").c_str()), 9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loadlibrary error = 2\r\n");

    // The first load fixes the folder for the whole process.
    linkCodecLibraries(dir / "codecs");
    EXPECT_EQ(decodeWith(lib, (dir / "codecs").c_str()), 9);
    EXPECT_EQ(decodeWith(lib, ""), 9);

    // Conversion, hardware and encoders fail the same way, and nothing crashes.
    CDecoder* decoder = lib.decoder_open((dir / "empty").c_str(), 'Y', 64, 48, 0);
    // YUYV takes two bytes per pixel, hence 16 * 8 * 2 = 256 bytes and a stride of 32; the RGB
    // target takes three, 384 bytes.
    Bytes yuyv(16 * 8 * 2, 128), rgb(16 * 8 * 3);
    EXPECT_EQ(lib.convert(decoder, 2, yuyv.data(), nullptr, 16, 8, 32, 12, rgb.data(), int(rgb.size()), 16, 8), 1);
    lib.decoder_close(decoder);
    EXPECT_EQ(lib.decoder_supportHw((dir / "empty").c_str(), "/dev/dri/renderD128"), 0);
    EXPECT_EQ(lib.decoder_openHw((dir / "empty").c_str(), 'Y', "/dev/dri/renderD128", 64, 48, 0), nullptr);
    CEncoder* encoder = lib.encoder_open((dir / "empty").c_str(), 'Y');
    uint8_t* coded = nullptr;
    int codedSize = 0, kind = 0;
    Bytes picture(64 * 48 * 2, 128);
    EXPECT_EQ(lib.encode(encoder, 64, 48, 10, 31, picture.data(), 0, &coded, &codedSize, &kind), 9);
    lib.encoder_close(encoder);
}

TEST_F(LoaderTest, MissingAvcodecAloneIsPrintedOnceAndTheOthersStillLoad) {
    linkCodecLibraries(dir / "codecs");
    // This removes the link and not the system library it points to.
    fs::remove(dir / "codecs" / "libavcodec.so.59");
    FramewellLibrary lib(dir / "plugin");
    testing::internal::CaptureStdout();
    EXPECT_EQ(decodeWith(lib, (dir / "codecs").c_str()), 9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loadlibrary error = 2\r\n");

    // swscale and avutil came from the folder: conversion still works.
    CDecoder* decoder = lib.decoder_open((dir / "codecs").c_str(), 'Y', 64, 48, 0);
    Bytes yuyv(16 * 8 * 2, 128), rgb(16 * 8 * 3);
    EXPECT_EQ(
        lib.convert(decoder, 2, yuyv.data(), nullptr, 16, 8, 32, 12, rgb.data(), int(rgb.size()), 16, 8), 0);
    lib.decoder_close(decoder);
}

TEST_F(LoaderTest, SettingsFileSetsTheDecoderThreadCount) {
    FramewellLibrary single(dir / "single");
    size_t before = threadsOfProcess();
    CDecoder* decoder = single.decoder_open("", 'Y', 64, 48, 0);
    Bytes picture(64 * 48 * 3 / 2);
    int width = 64, height = 48;
    const Bytes& packet = stream.packets[0];
    ASSERT_EQ(single.decode(decoder, picture.data(), int(picture.size()), packet.data(), int(packet.size()),
                            &width, &height, kYuv420, 0, nullptr, nullptr),
              0);
    // With no settings file, decoding runs on the calling thread and the count stays the same.
    EXPECT_EQ(threadsOfProcess(), before);
    single.decoder_close(decoder);

    // A lower-case section, spaces around the equals sign and CRLF line ends are accepted; the
    // next test uses upper case, no spaces and LF.
    FramewellLibrary four(dir / "four", "[decoder]\r\nthread_count = 4\r\n");
    before = threadsOfProcess();
    decoder = four.decoder_open("", 'Y', 64, 48, 0);
    ASSERT_EQ(four.decode(decoder, picture.data(), int(picture.size()), packet.data(), int(packet.size()),
                          &width, &height, kYuv420, 0, nullptr, nullptr),
              0);
    // Four decoding threads may include the calling one, so only three more are required.
    EXPECT_GE(threadsOfProcess(), before + 3);
    four.decoder_close(decoder);
    EXPECT_TRUE(threadsFallTo(before)) << threadsOfProcess() << " threads, " << before << " before";
}

TEST_F(LoaderTest, ThreadCountCallOverridesTheSettingsFile) {
    FramewellLibrary lib(dir / "plugin", "[DECODER]\nthread_count=4\n");
    // The call comes before any decoder is opened, and its 1 wins over the 4 in the file.
    EXPECT_EQ(lib.decoder_thread_count(1), 1);
    size_t before = threadsOfProcess();
    CDecoder* decoder = lib.decoder_open("", 'Y', 64, 48, 0);
    Bytes picture(64 * 48 * 3 / 2);
    int width = 64, height = 48;
    const Bytes& packet = stream.packets[0];
    ASSERT_EQ(lib.decode(decoder, picture.data(), int(picture.size()), packet.data(), int(packet.size()),
                         &width, &height, kYuv420, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(threadsOfProcess(), before);
    lib.decoder_close(decoder);
}

TEST_F(LoaderTest, UnloadingFreesTheLibrary) {
    FramewellLibrary lib(dir / "plugin");
    EXPECT_EQ(decodeWith(lib, ""), 0);
    EXPECT_TRUE(lib.unload());
    // Loading from the same folder again must work after the unload, and the new copy must decode
    // as the first did.
    FramewellLibrary again(dir / "plugin");
    EXPECT_EQ(decodeWith(again, ""), 0);
}

} // namespace
