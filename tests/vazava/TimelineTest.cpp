/*
 * Writes frames through a RecordingWriter into a test storage and checks what arrives in the
 * timeline track. The checks go three ways: the position that write() returns, the elements that
 * storedTimeline() reads back, and raw page bytes once the storage is closed. Small builders
 * supply the frames, so a case is mostly a list of sequence numbers with a stream and a mask.
 */
#include "vazava/Timeline.h"

#include <gtest/gtest.h>

#include "support/DebugCapture.h"
#include "support/RecordingWriter.h"
#include "support/StorageFixture.h"
#include "vazava/RecordingTableElement.h"
#include "vazava/util/TrackIterator.h"

namespace {
class TimelineTest : public StorageFixture {
protected:
    const DateTime start{2024, 5, 1, 10, 0, 0, 0};

    // Walks the recording-table track itself, so a record left behind by a refused frame would be
    // counted too.
    size_t tableRecords() {
        size_t count = 0;
        TrackIterator iterator(storage.get(), PageType::RecordingTable);
        for (iterator.first(); iterator.isValid(); iterator.next()) {
            ++count;
        }
        return count;
    }
};

struct RuleCase {
    const char* name;
    std::vector<Frame> frames;
    std::vector<bool> accepted;
};

// Leaves the type at the frame's default and fixes the time, so cases differ only in sequence,
// stream and mask. Sequence 0 acts as the key frame.
Frame video(uint16_t sequence, uint32_t stream = 7, uint32_t mask = 1) {
    Frame frame;
    frame.sequence = sequence;
    frame.stream = stream;
    frame.mask = mask;
    frame.time = DateTime(2024, 5, 1, 10, 0, 0, 0);
    return frame;
}

Frame ofType(uint16_t type, uint16_t sequence) {
    Frame frame = video(sequence);
    frame.type = type;
    return frame;
}
} // namespace

// A video frame is taken when its sequence is 0 or follows the last accepted one of the same
// stream and mask. With 0, 1, 3, 4, 0 the 3 is refused for the missing 2, and the 4 as well
// because the 3 was not stored; the second 0 starts afresh.
TEST_F(TimelineTest, WriteRuleKeepsVideoWithoutItsPredecessorOut) {
    const RuleCase cases[] = {
        {"first frame is no key frame", {video(3), video(0), video(1)}, {false, true, true}},
        {"a gap in the sequence waits for a key frame",
         {video(0), video(1), video(3), video(4), video(0)},
         {true, true, false, false, true}},
        {"a new stream waits for a key frame",
         {video(0), video(1), video(2, 8), video(0, 8)},
         {true, true, false, true}},
        {"each mask has its own sequence",
         {video(0, 7, 1), video(1, 7, 2), video(1, 7, 1)},
         {true, false, true}},
        {"audio, text-in and data stand alone",
         {ofType(1, 5), ofType(3, 9), ofType(4, 2), ofType(1, 1)},
         {true, true, true, true}},
    };
    for (const RuleCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new storage per case keeps the accepted sequences of one case from admitting frames of
        // the next.
        storage = format();
        RecordingWriter writer(*storage);
        DebugCapture capture;
        for (size_t i = 0; i < test.frames.size(); ++i) {
            // A refused frame yields page number 0, which no stored element has since pages count
            // from 1.
            EXPECT_EQ(writer.write(test.frames[i]).number() != 0, test.accepted[i]) << "frame " << i;
        }
        const size_t accepted = std::count(test.accepted.begin(), test.accepted.end(), true);
        storage->stopRecording();
        EXPECT_EQ(storedTimeline(*storage).size(), accepted);
        EXPECT_EQ(capture.contains("[IGNORE] Timeline::write() NEED KEY"), accepted != test.accepted.size());
    }
}

TEST_F(TimelineTest, RefusedFrameReachesNeitherTimelineNorTable) {
    RecordingWriter writer(*storage);
    Frame frame = video(0);
    writer.write(frame);
    // Sequence 5 has no stored predecessor, so the refusal has to come before the table reacts to
    // the new mask.
    frame.sequence = 5;
    frame.time = start.addSeconds(1);
    frame.mask = 2; // a record would be due for the new mask
    EXPECT_EQ(writer.write(frame).number(), 0u);
    storage->recordingTable().closeSection();
    // Only the first frame's reservation and its stop.
    EXPECT_EQ(tableRecords(), 2u);
    EXPECT_EQ(storedTimeline(*storage).size(), 1u);
}

TEST_F(TimelineTest, RecordLayoutOnDisk) {
    storage->setTimeStampBasis(4242);
    RecordingWriter writer(*storage);
    Frame frame = video(0, 9, 0x5);
    frame.time = DateTime(2024, 5, 1, 10, 20, 30, 0);
    frame.length = 300;
    writer.write(frame);
    Frame audio = ofType(1, 3);
    audio.mask = 0x8;
    writer.write(audio);
    TrackListItem item;
    // The page number has to be fetched while the storage is open; the bytes are read after
    // close() has written them.
    ASSERT_TRUE(storage->findTrackInfo(PageType::Timeline, item));
    const uint32_t page = item.firstPage();
    storage->close(true);

    // The first page begins at byte 4096 and each has a 128-byte header, so on page 1 this first
    // 64-byte record would start at 4224.
    const std::vector<uint8_t> record = file.bytes(4096 + uint64_t{page - 1} * PageSize + 128, 64);
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(record[at] | record[at + 1] << 8 | record[at + 2] << 16 |
                                     record[at + 3] << 24);
    };
    EXPECT_EQ(record[0] | record[1] << 8, 0);
    EXPECT_EQ(u32(4), 9u);
    EXPECT_EQ(u32(8), 0x5u);
    EXPECT_EQ(u32(16), DateTime(2024, 5, 1, 10, 20, 30, 0).getDate().getWord());
    EXPECT_EQ(u32(24), 1u); // media ID, low word
    EXPECT_EQ(u32(32), writer.stored().at(1).media.number());
    EXPECT_EQ(u32(36), writer.stored().at(1).media.offset());
    EXPECT_EQ(u32(40), 0u);         // no previous element
    EXPECT_EQ(u32(48), 64u + 300u); // header and payload
    for (size_t i = 52; i < 64; ++i) {
        EXPECT_EQ(record[i], 0) << i;
    }
    // The page's first element stamped the time-stamp basis; only video adds to the element mask.
    EXPECT_EQ(headerWord(page, 72), 4242u);
    EXPECT_EQ(headerWord(page, 48), 0x5u);
    EXPECT_EQ(headerWord(page, 20), 2u);
}

TEST_F(TimelineTest, ElementsLinkToThePreviousOfTheirKindAndMask) {
    RecordingWriter writer(*storage);
    const PagePosition first = writer.write(video(0, 7, 1));
    writer.write(video(0, 7, 2));
    writer.write(ofType(1, 1));
    const PagePosition fourth = writer.write(video(1, 7, 1));
    storage->flushAll();
    const std::vector<TimelineElement> elements = storedTimeline(*storage);
    ASSERT_EQ(elements.size(), 4u);
    // The link skips the mask 2 frame and the audio frame in between; those two are the first of
    // their kind and hold an empty position.
    EXPECT_EQ(elements[3].position(), first);
    EXPECT_EQ(elements[1].position(), PagePosition());
    EXPECT_EQ(elements[2].position(), PagePosition());
    EXPECT_EQ(fourth.offset(), 128u + 3 * 64);
}

TEST_F(TimelineTest, MediaIDsRiseByOneAndContinueAfterReopen) {
    RecordingWriter writer(*storage);
    writer.writeGroups(start, 3, 4);
    // Three groups of four make 15 IDs, not 12, so each group adds one further element besides its
    // four frames.
    EXPECT_EQ(storage->lastMediaID(), 15u);
    const std::vector<TimelineElement> written = storedTimeline(*storage);
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].mediaId(), i + 1);
    }
    reopen(true, {});
    EXPECT_EQ(storage->nextMediaID(), 16u);
    // The writer's maps are rebuilt: the next frame of the last group is taken, a gap is not.
    RecordingWriter more(*storage);
    Frame gap = video(5);
    gap.time = start.addSeconds(2);
    EXPECT_EQ(more.write(gap).number(), 0u);
    // Sequence 4 is accepted because the last group ended with 3, written before the reopen.
    Frame next = video(4);
    next.time = start.addSeconds(2);
    EXPECT_NE(more.write(next).number(), 0u);
}

TEST_F(TimelineTest, RemovingTheOnlyPageDeletesTheTrack) {
    RecordingWriter writer(*storage);
    writer.writeGroups(start, 2, 3);
    storage->flushAll();
    DebugCapture capture;
    storage->timeline().removeFirstPage();
    EXPECT_FALSE(storage->hasTrack(PageType::Timeline));
    EXPECT_TRUE(storage->timeline().isEmpty());
    EXPECT_TRUE(capture.contains("Timeline::removeFirstPage deleteTrack("));
}

TEST_F(TimelineTest, RemovingTheFirstOfSeveralPagesKeepsTheRest) {
    RecordingWriter writer(*storage);
    // With 65536-byte pages this is 65408 / 64 = 1022 elements, so 1032 frames fill one page and
    // put ten on a second.
    const uint32_t perPage = (PageSize - 128) / 64;
    // Video only: every element is a timeline element of its own second.
    for (uint32_t i = 0; i < perPage + 10; ++i) {
        // Sequence 0 is accepted without a predecessor, so no frame drops out of the count.
        Frame frame = video(0);
        frame.time = start.addSeconds(i);
        writer.write(frame);
    }
    storage->flushAll();
    Timeline& timeline = storage->timeline();
    EXPECT_EQ(timeline.firstMediaID(), 1u);
    const uint64_t secondPageFirst = perPage + 1;
    timeline.removeFirstPage();
    EXPECT_EQ(timeline.firstMediaID(), secondPageFirst);
    const std::vector<TimelineElement> left = storedTimeline(*storage);
    ASSERT_EQ(left.size(), 10u);
    EXPECT_EQ(left.front().mediaId(), secondPageFirst);
}
