/*
 * Checks when EventSound agrees to start a sound file, judged by the result of play. No sound is
 * heard, as OpenAL is switched to its null driver.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "quvelcallback2/EventSound.h"
#include "support/TempDir.h"

namespace {

class EventSoundTest : public ::testing::Test {
protected:
    // Set in the constructor, so that it is in place before a test creates its EventSound.
    EventSoundTest() { setenv("ALSOFT_DRIVERS", "null", 1); }
};

TEST_F(EventSoundTest, PlaysTheToneOnceAtATime) {
    EventSound sound;
    ASSERT_TRUE(sound.play(DVR_RESOURCES_DIR "/Callback2.wav"));
    // The tone lasts 300 ms: a second start while it plays is skipped.
    EXPECT_FALSE(sound.play(DVR_RESOURCES_DIR "/Callback2.wav"));
}

TEST_F(EventSoundTest, AMissingOrBrokenFilePlaysNothing) {
    TempDir folder;
    // Has the RIFF and WAVE marks but no usable content, so a check of the marks alone would not
    // be enough.
    std::ofstream(folder.file("broken.wav")) << "RIFF....WAVEfmt nothing";
    EventSound sound;
    EXPECT_FALSE(sound.play(folder.file("missing.wav")));
    EXPECT_FALSE(sound.play(folder.file("broken.wav")));
}

} // namespace
