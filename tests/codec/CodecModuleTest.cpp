/*
 * Starts and stops the codec module and checks what that does to the parts it controls: the H.264
 * interface, the Vemo decoder, the watermark detector, the hardware switch and the plug-in. The
 * module's state belongs to the whole process, so the first fixture stops it before and after each
 * test. The order in which plug-in folders are searched depends on where the running program lies,
 * so it is tested with a separate program copied into a temporary folder and judged by its output.
 */
#include "codec/CodecModule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PluginFolders.h"
#include "VideoTestStreams.h"
#include "codec/H264Decoder.h"
#include "codec/hr320/VemoVideoDecoder.h"
#include "codec/watermark/WatermarkDetector.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class CodecModuleTest : public ::testing::Test {
protected:
    // Stopping a module that isn't running does nothing, so this is fine as a first step whatever
    // ran before.
    void SetUp() override { codecModuleTerm(); }
    void TearDown() override { codecModuleTerm(); }
    TempDir dir;
};

TEST_F(CodecModuleTest, StartsAndStopsOnceHoweverOftenCalled) {
    // Compared as a difference, since other code in the process may hold the interface as well.
    const int32_t users = H264Decoder::interfaceUsers();
    codecModuleInit();
    codecModuleInit();
    EXPECT_TRUE(codecModuleStarted());
    EXPECT_TRUE(VemoVideoDecoder::getInstance()->started());
    // Two starts add just one user, so a single stop is enough to undo them.
    EXPECT_EQ(H264Decoder::interfaceUsers(), users + 1);
    // The watermark detector is ready: a stream without parameter sets is read to its end.
    const uint8_t noise[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(WM_detect(noise, 8, 1), 3);
    codecModuleTerm();
    codecModuleTerm();
    EXPECT_FALSE(codecModuleStarted());
    EXPECT_FALSE(VemoVideoDecoder::getInstance()->started());
    EXPECT_EQ(H264Decoder::interfaceUsers(), users);
    EXPECT_EQ(PostProcessing(), 0);
}

TEST_F(CodecModuleTest, StopClearsTheHardwareSwitchAndThePlugIn) {
    // The switch works before the module is started, and its answer is the state now set;
    // switching off also forgets the device name.
    EXPECT_TRUE(codecModuleSetHwAccel(true, "fake-device"));
    EXPECT_FALSE(codecModuleSetHwAccel(false, nullptr));
    EXPECT_EQ(codecModuleHwDevice(), "");
    codecModuleInit(makePluginFolder(dir.file("module"), FAKE_FRAMEWELL_FULL).c_str());
    EXPECT_TRUE(codecModulePluginLoaded());
    codecModuleSetHwAccel(true, "fake-device");
    EXPECT_TRUE(codecModuleHwAccel());
    EXPECT_EQ(codecModuleHwDevice(), "fake-device");
    codecModuleTerm();
    EXPECT_FALSE(codecModuleHwAccel());
    EXPECT_EQ(codecModuleHwDevice(), "");
    EXPECT_FALSE(codecModulePluginLoaded());
}

// The probe program starts the module from its own folder: a copy of it stands in for the host program.
class PluginSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program);
        // copy_file makes no folders, so the directory has to exist first.
        fs::copy_file(CODEC_PLUGIN_PROBE, program + "/probe");
        fs::permissions(program + "/probe", fs::perms::owner_all);
    }
    std::string probe(const std::string& moduleFolder = "") {
        std::vector<std::string> arguments = {program + "/probe"};
        if (!moduleFolder.empty()) {
            // Added only when given, so that the probe can also be run with no module folder at
            // all.
            arguments.push_back(moduleFolder);
        }
        // Each run is a new process, so no plug-in loaded by an earlier run can affect the search.
        return programOutput(arguments);
    }

    TempDir dir;
    // Must stay below dir, since members are initialised in order and this one uses dir.
    const std::string program = dir.file("program");
};

TEST_F(PluginSearchTest, TriesTheProgramsCodecFolderThenTheModuleFolderThenTheSystem) {
    const std::string module = makePluginFolder(dir.file("module"), FAKE_FRAMEWELL_FULL);
    // Both folders hold a complete plug-in, so the path printed shows which is tried first and not
    // merely which one works.
    makePluginFolder(program + "/codec", FAKE_FRAMEWELL_FULL);
    EXPECT_EQ(probe(module), "loaded " + program + "/codec/x86\n");
    fs::remove_all(program + "/codec");
    EXPECT_EQ(probe(module), "loaded " + module + "/x86\n");
    // Without a module folder, and with none on the system's library path, nothing is loaded.
    EXPECT_EQ(probe(), "not loaded\n");
}

TEST_F(PluginSearchTest, ALibraryMissingARequiredFunctionIsPassedOver) {
    const std::string module = makePluginFolder(dir.file("module"), FAKE_FRAMEWELL_FULL);
    // The folder searched first now has a library without decode, so the search must go on to the
    // module folder. Lacking only the thread count function, as further down, is no reason to pass
    // a library over.
    makePluginFolder(program + "/codec", FAKE_FRAMEWELL_NO_DECODE);
    EXPECT_EQ(probe(module), "loaded " + module + "/x86\n");
    makePluginFolder(program + "/codec", FAKE_FRAMEWELL_NO_THREAD_COUNT);
    EXPECT_EQ(probe(module), "loaded " + program + "/codec/x86\n");
}

} // namespace
