#include <gtest/gtest.h>

#include <AL/alc.h>
#include <cstdlib>

#include "codec/audio/AudioDevice.h"
#include "codec/audio/AudioPlayer.h"
#include "support/DebugCapture.h"

// The tests run with ALSOFT_DRIVERS=null: a working output device without sound hardware, and no capture.
// ctest sets it; a run of the program by hand gets it here, before OpenAL reads it.
namespace {
const bool nullDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);
}

TEST(AudioDeviceTest, OpensTheDefaultDeviceAndMakesItsContextCurrent) {
    ASSERT_TRUE(nullDriver);
    bool captureAvailable = true;
    ASSERT_TRUE(openAudioDevice(captureAvailable));
    EXPECT_FALSE(captureAvailable);
    ALCcontext* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    {
        AudioPlayer player;
        EXPECT_TRUE(player.hasDevice());
    }
    closeAudioDevice();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    closeAudioDevice();
}

TEST(AudioDeviceTest, ClosingLeavesAContextAnotherUserMadeCurrent) {
    // A second library in the process opened its own device after ours.
    bool captureAvailable = true;
    ASSERT_TRUE(openAudioDevice(captureAvailable));
    ALCdevice* otherDevice = alcOpenDevice(nullptr);
    ASSERT_NE(otherDevice, nullptr);
    ALCcontext* other = alcCreateContext(otherDevice, nullptr);
    ASSERT_NE(other, nullptr);
    alcMakeContextCurrent(other);
    closeAudioDevice();
    EXPECT_EQ(alcGetCurrentContext(), other);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(other);
    EXPECT_TRUE(alcCloseDevice(otherDevice));
}

TEST(AudioDeviceTest, NoDeviceIsReported) {
    // A process of its own, where OpenAL finds no driver.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
            DebugCapture debug;
            bool captureAvailable = true;
            const bool opened = openAudioDevice(captureAvailable);
            AudioPlayer player;
            const bool reported =
                debug.contains("no audio output device") && debug.contains("no audio device");
            std::exit(!opened && captureAvailable && !player.hasDevice() && reported ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
