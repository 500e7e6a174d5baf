/*
 * Loads fake plug-in libraries from temporary folders through the single CFramewellWrap instance
 * and checks which functions get bound, which folder is remembered and what the plug-in is told. A
 * test makes a folder holding one variant of the fake, loads it, and then asks the fake itself
 * what it recorded. Since the wrapper is shared by all the tests, each one ends by unloading it.
 * The thread count handed to the plug-in depends on the CPU mask of the loading thread, so helpers
 * here read that mask and narrow it.
 */
#include "codec/CFramewellWrap.h"

#include <gtest/gtest.h>

#include <fstream>

#include <dlfcn.h>
#include <sched.h>
#include <string>
#include <unistd.h>

#include "PluginFolders.h"
#include "support/TempDir.h"

namespace {

// Counts the processors in the calling thread's mask, not those of the machine. If the mask can't
// be read the answer is 0, for which decoderThreadCount still gives 1 thread.
int allowedProcessors() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

// Narrows the calling thread's CPU mask to its first processors while it lives.
class NarrowedMask {
public:
    explicit NarrowedMask(int processors) {
        sched_getaffinity(0, sizeof _before, &_before);
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        // Takes processors only from the old mask, lowest numbers first: asked for 4 out of {2, 3,
        // 5, 7, 9} it keeps {2, 3, 5, 7}. With fewer than asked for, it keeps them all.
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&narrow) < processors; ++cpu) {
            if (CPU_ISSET(cpu, &_before)) CPU_SET(cpu, &narrow);
        }
        _narrowed = sched_setaffinity(0, sizeof narrow, &narrow) == 0;
        // May be lower than the number asked for, so a test should calculate with this count and
        // not with its own request.
        _count = CPU_COUNT(&narrow);
    }
    ~NarrowedMask() { sched_setaffinity(0, sizeof _before, &_before); }
    bool narrowed() const { return _narrowed; }
    int count() const { return _count; }

private:
    cpu_set_t _before;
    bool _narrowed = false;
    int _count = 0;
};

// dlsym knows no signatures, so the caller must name exactly the pointer type the fake's function
// has.
template <class Function> Function fakeFunction(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

class CFramewellWrapTest : public ::testing::Test {
protected:
    void TearDown() override { plugin->unload(); }

    // What the fake behind folder recorded, read through a second handle to the loaded library.
    int recordedThreadCount(const std::string& folder) {
        void* library = loadedLibrary(folder);
        EXPECT_NE(library, nullptr);
        const int count = fakeFunction<int (*)()>(library, "fake_thread_count")();
        // Gives back only this extra handle; the wrapper's own keeps the library loaded.
        dlclose(library);
        return count;
    }
    std::string recordedFolder(const std::string& folder) {
        void* library = loadedLibrary(folder);
        EXPECT_NE(library, nullptr);
        // Copied into a string before dlclose, because the characters belong to the library.
        const std::string recorded = fakeFunction<const char* (*)()>(library, "fake_last_folder")();
        dlclose(library);
        return recorded;
    }

    TempDir dir;
    // Borrowed from the singleton, so the fixture unloads it but never deletes it.
    CFramewellWrap* plugin = CFramewellWrap::getInstance();
};

TEST_F(CFramewellWrapTest, LoadsFromTheX86FolderAndBindsEveryFunction) {
    const std::string folder = makePluginFolder(dir.file("full"), FAKE_FRAMEWELL_FULL);
    ASSERT_TRUE(plugin->load(folder));
    EXPECT_TRUE(plugin->loaded());
    EXPECT_EQ(plugin->pluginFolder(), folder + "/x86");
    for (int entry = 0; entry < 8; ++entry) {
        EXPECT_TRUE(plugin->bound(entry)) << entry;
    }
    EXPECT_EQ(recordedThreadCount(folder), CFramewellWrap::decoderThreadCount(allowedProcessors()));
    // Without FFmpeg of its own in the plug-in folder, the plug-in takes the system's FFmpeg ("").
    CDecoder* decoder = plugin->open('Y', 64, 48, 0);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(recordedFolder(folder), "");
    plugin->close(decoder);
}

// Under a mask of four processors the plug-in decodes with two threads, whatever the machine has.
TEST_F(CFramewellWrapTest, TheThreadCountHalvesTheProcessorsTheProcessMayUse) {
    const std::string folder = makePluginFolder(dir.file("masked"), FAKE_FRAMEWELL_FULL);
    bool loaded = false;
    int processors = 0;
    {
        const NarrowedMask mask(4);
        ASSERT_TRUE(mask.narrowed());
        processors = mask.count();
        // Loading happens under the narrow mask while the recorded count is read after the mask is
        // restored. Four processors must still give 2 threads, which shows that the count is
        // settled during load().
        loaded = plugin->load(folder);
    }
    ASSERT_TRUE(loaded);
    EXPECT_EQ(recordedThreadCount(folder), CFramewellWrap::decoderThreadCount(processors));
}

TEST_F(CFramewellWrapTest, APluginFolderWithItsOwnFfmpegIsHandedOn) {
    const std::string folder = makePluginFolder(dir.file("bundled"), FAKE_FRAMEWELL_FULL);
    // An empty file is enough here: the name libavcodec.so.59 beside the plug-in makes the wrapper
    // hand on that folder instead of "".
    std::ofstream(folder + "/x86/libavcodec.so.59").flush();
    ASSERT_TRUE(plugin->load(folder));
    CDecoder* decoder = plugin->open('Y', 64, 48, 0);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(recordedFolder(folder), folder + "/x86");
    plugin->close(decoder);
}

TEST_F(CFramewellWrapTest, LoadsWithoutTheThreadCountFunction) {
    const std::string folder = makePluginFolder(dir.file("plain"), FAKE_FRAMEWELL_NO_THREAD_COUNT);
    ASSERT_TRUE(plugin->load(folder));
    // Entry 0 is the thread count function. It is optional: load() succeeds and the other
    // functions are bound without it.
    EXPECT_FALSE(plugin->bound(0));
    EXPECT_TRUE(plugin->bound(5));
}

TEST_F(CFramewellWrapTest, ALibraryWithoutDecodeDoesNotCountAsLoaded) {
    const std::string folder = makePluginFolder(dir.file("nodecode"), FAKE_FRAMEWELL_NO_DECODE);
    EXPECT_FALSE(plugin->load(folder));
    EXPECT_FALSE(plugin->loaded());
    for (int entry = 0; entry < 8; ++entry) {
        // A failed load leaves nothing half bound, not even the functions this library does have.
        EXPECT_FALSE(plugin->bound(entry)) << entry;
    }
    // The folder of the last load stays, loaded or not.
    EXPECT_EQ(plugin->pluginFolder(), folder + "/x86");
    EXPECT_FALSE(plugin->load(dir.file("missing")));
    EXPECT_EQ(plugin->open('Y', 64, 48, 0), nullptr);
}

TEST_F(CFramewellWrapTest, UnloadClearsEveryEntry) {
    ASSERT_TRUE(plugin->load(makePluginFolder(dir.file("full"), FAKE_FRAMEWELL_FULL)));
    plugin->unload();
    EXPECT_FALSE(plugin->loaded());
    for (int entry = 0; entry < 8; ++entry) {
        EXPECT_FALSE(plugin->bound(entry)) << entry;
    }
    int32_t width = 0, height = 0;
    uint8_t picture[16];
    // With nothing bound, both decode calls answer 1 and opening gives null, so the null decoder
    // is never passed on to a library.
    EXPECT_EQ(plugin->decode(nullptr, picture, 16, picture, 16, 64, 48, 5, 0, width, height), 1);
    void* frame = nullptr;
    EXPECT_EQ(plugin->decodeHw(nullptr, &frame, picture, 16, 64, 48), 1);
    EXPECT_EQ(plugin->openHw('Y', "fake-device", 64, 48, 0), nullptr);
}

TEST_F(CFramewellWrapTest, UsesHalfTheProcessorsForDecoding) {
    // Half the processors, rounded down and kept within 1 ... 16: 15 gives 7, 0 and 1 are raised
    // to 1, and 64 is cut from 32 to 16.
    const std::pair<int32_t, int32_t> counts[] = {{0, 1},  {1, 1},   {2, 1},  {6, 3},
                                                  {15, 7}, {32, 16}, {64, 16}};
    for (const auto& [processors, threads] : counts) {
        EXPECT_EQ(CFramewellWrap::decoderThreadCount(processors), threads) << processors;
    }
}

} // namespace
