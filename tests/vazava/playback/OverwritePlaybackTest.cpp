/*
 * Runs a recorder and a player against one disk image at the same time, to show that a frame
 * reaching the player is either byte for byte right or counted as overwritten. A writer thread
 * laps the disk while the main thread keeps asking the player for a jump to the beginning and a
 * play, and the listener checks the frames and counts the outcomes. Afterwards the storage is
 * closed, opened anew and played once more without a recorder, when every checked frame must be
 * exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "basekit/Exception.h"
#include "support/DebugCapture.h"
#include "support/DiskImage.h"
#include "support/PauseRecordingListener.h"
#include "support/RecordingRun.h"
#include "support/RecordingWriter.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/playback/ResultSet.h"

namespace {

constexpr uint32_t PageSize = 65536;

// Checks every video frame the player hands over, read through the batch's result set as the playback
// client reads it, against the pattern its recording run gave it (its bytes follow from its time stamp);
// a frame the result set no longer finds was overwritten under the player. (Pages read on their own,
// past the result set's checks, may be caught half rewritten.)
class CheckingListener : public PauseRecordingListener {
public:
    bool onElements(const PlaybackMessage&, ElementBatch& batch) override {
        for (const TimelineElement& element : *batch.elements) {
            if (element.mediaType() == 0) {
                check(*batch.resultSet, element);
            }
        }
        // Goes on even after a wrong frame; false would end the play with the reason Stopped,
        // which the test does not accept.
        return true;
    }

    std::atomic<uint32_t> exact{0};
    std::atomic<uint32_t> overwritten{0};
    std::atomic<uint32_t> wrong{0};

private:
    void check(ResultSet& set, const TimelineElement& element) {
        try {
            MediaElement record;
            const uint8_t* pieces[2] = {nullptr, nullptr};
            uint32_t lengths[2] = {0, 0};
            if (!set.readMedia(element, record, pieces, lengths)) {
                ++overwritten;
                return;
            }
            std::vector<uint8_t> bytes;
            for (int n = 0; n < 2; ++n) {
                if (pieces[n]) {
                    bytes.insert(bytes.end(), pieces[n], pieces[n] + lengths[n]);
                }
            }
            // The expected length comes from the timeline entry, not from the bytes read, so a
            // payload cut short counts as wrong.
            const uint32_t length = element.size() - MediaElement::RecordSize;
            const uint64_t ms = record.timeStamp() / 90;
            bool same = bytes.size() == length;
            for (uint32_t i = 0; same && i < length; ++i) {
                // At 100 ms, byte 2 is 100 * 13 + 2 * 7 = 1314, which the cast reduces modulo 256
                // to 34.
                same = bytes[i] == static_cast<uint8_t>(ms * 13 + i * 7);
            }
            ++(same ? exact : wrong);
        } catch (const Exception&) {
            // An exception while reading counts like a false from readMedia, so it does not leave
            // onElements.
            ++overwritten;
        }
    }
};

PlaybackMessage request(uint32_t kind) {
    PlaybackMessage m;
    m.kind = kind;
    m.direction = PlaybackMessage::Forward;
    m.speed = 1;
    m.mask = BitMask32(1);
    return m;
}

// Plays from the beginning to the end; the reason it ended.
int32_t playThrough(Player& player, CheckingListener& listener) {
    const size_t before = listener.pauses();
    player.request(request(PlaybackMessage::JumpToBegin));
    player.request(request(PlaybackMessage::Play));
    // Each of the two requests ends in one pause, so after two more the last reason is the play's.
    EXPECT_TRUE(listener.waitFor(before + 2));
    return listener.reasons.back();
}

} // namespace

TEST(OverwritePlaybackTest, DiskOverwrittenWhilePlayingGivesExactFramesOrReportsTheOverwrite) {
    DebugCapture quiet;
    DiskImage image(13, PageSize);
    auto storage = std::make_unique<TestDiskStorage>(image.path());
    storage->open(image.path().c_str(), true);
    StorageFormatParameter parameter;
    parameter.pageSize = PageSize;
    storage->format(parameter);
    {
        // The inner block destroys the player before the storage it points to is closed and
        // replaced.
        CheckingListener listener;
        Player player("OverwritePlayer");
        player.start(&listener, false, false);
        player.enterPlayback(storage.get());
        std::atomic<bool> recording{true};
        std::thread writer([&] {
            // Several rounds over the disk: each run fills more than the disk holds.
            for (int round = 0; round < 4; ++round) {
                RecordingRun(24, 24 * round).record(*storage, true);
            }
            recording = false;
        });
        int plays = 0;
        // Ends after 200 plays even if the writer is still recording; the join then waits for the
        // rest.
        while (recording && plays < 200) {
            playThrough(player, listener);
            ++plays;
        }
        writer.join();
        player.stop();
        EXPECT_EQ(listener.wrong.load(), 0u);
        EXPECT_GT(listener.exact.load(), 0u);
        // How often the recorder catches up with the player depends on timing, so each of these
        // endings is accepted, while a read or storage error fails.
        for (int32_t reason : listener.reasons) {
            EXPECT_TRUE(reason == IPlayerListener::Finished || reason == IPlayerListener::Overwritten ||
                        reason == IPlayerListener::NothingToDo)
                << reason;
        }
    }
    EXPECT_TRUE(storage->close(true));
    storage = std::make_unique<TestDiskStorage>(image.path());
    ASSERT_TRUE(storage->open(image.path().c_str(), true));
    checkConsistent(*storage);
    const std::vector<TimelineElement> timeline = storedTimeline(*storage);
    ASSERT_FALSE(timeline.empty());
    EXPECT_GT(timeline.front().mediaId(), 1u) << "the oldest recording was overwritten";
    CheckingListener listener;
    Player player("ReopenedPlayer");
    player.start(&listener, false, false);
    player.enterPlayback(storage.get());
    EXPECT_EQ(playThrough(player, listener), IPlayerListener::Finished);
    player.stop();
    EXPECT_GT(listener.exact.load(), 0u);
    // Nothing records now, so even a single overwritten frame is a failure here.
    EXPECT_EQ(listener.wrong.load() + listener.overwritten.load(), 0u);
}
