/*
 * Records short runs of frames into a test storage and checks what a ResultSet hands back from it:
 * the order of frames, the chain from a key frame to the frame sought, payload bytes, and the
 * reason a walk stopped. A test writes through RecordingWriter, flushes the storage, and only then
 * binds a set with initToBegin or initToEnd before it seeks, jumps or steps. Expected values come
 * from the writer's stored() entries and from the stored timeline, so the set is never measured
 * against itself. Two tests overwrite link bytes in the file and reopen the storage to see how the
 * walk to a key frame ends on a bad link.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "support/RecordingWriter.h"
#include "support/StorageFixture.h"
#include "vazava/RecordingTable.h"
#include "vazava/Storage.h"
#include "vazava/playback/ResultSet.h"

namespace {

// Frame times are whole seconds after this moment, so a test can work out which group an interval
// covers from the second alone.
const DateTime Base(2024, 5, 1, 8, 0, 0, 0);

// Groups of frames, each its own stream (stream = 100 + group), key frame first; one audio frame per group.
void writeStreams(RecordingWriter& writer, uint32_t firstSecond, uint32_t groups, uint16_t frames, uint32_t mask,
                  uint32_t length = 100) {
    for (uint32_t g = 0; g < groups; ++g) {
        Frame frame;
        // The frames of a group and its audio frame share one time, so an interval of one second
        // takes in a whole group or nothing of it.
        frame.time = Base.addSeconds(firstSecond + g);
        frame.mask = mask;
        frame.length = length;
        // The first second is part of the number, so calls with separate ranges of seconds never
        // continue each other's streams: second 0 gives stream 100, second 4000 gives 4100.
        frame.stream = 100 + firstSecond + g;
        for (uint16_t i = 0; i < frames; ++i) {
            frame.sequence = i;
            // A fatal assertion leaves this helper only; the calling test goes on with what has
            // been written so far.
            ASSERT_NE(writer.write(frame).number(), 0u);
        }
        // The copy keeps time, mask and stream of the group's last video frame. A group therefore
        // adds frames + 1 elements to the timeline, five for four frames, which is where the
        // divisions by 5 in the page counts come from.
        Frame audio = frame;
        audio.type = 1;
        audio.sequence = static_cast<uint16_t>(g + 1);
        audio.length = 40;
        writer.write(audio);
    }
}

// List order is kept, so comparing two results also finds swapped and repeated elements.
std::vector<uint64_t> ids(const ElementList& list) {
    std::vector<uint64_t> out;
    for (const TimelineElement& element : list) {
        out.push_back(element.mediaId());
    }
    return out;
}

} // namespace

class ResultSetTest : public StorageFixture {
protected:
    std::vector<uint8_t> payloadOf(ResultSet& set, const TimelineElement& element, int& pieceCount) {
        // Both pointers start as null because a null second piece is how a payload in one piece is
        // told from one in two.
        MediaElement media;
        const uint8_t* pieces[2] = {nullptr, nullptr};
        uint32_t lengths[2] = {0, 0};
        EXPECT_TRUE(set.readMedia(element, media, pieces, lengths)) << element.mediaId();
        std::vector<uint8_t> bytes(pieces[0], pieces[0] + lengths[0]);
        if (pieces[1] != nullptr) {
            // The second piece continues the first, so appending it restores the payload as it was
            // written.
            bytes.insert(bytes.end(), pieces[1], pieces[1] + lengths[1]);
        }
        pieceCount = pieces[1] != nullptr ? 2 : 1;
        return bytes;
    }

    // Video elements of the mask, in storage order.
    std::vector<TimelineElement> videoOf(uint32_t mask) {
        // Tests index this result directly: with n video frames a group, frame i of group g is at
        // g * n + i. Audio elements are left out and do not shift the index.
        std::vector<TimelineElement> out;
        for (const TimelineElement& element : storedTimeline(*storage)) {
            // The mask must match exactly; a frame that carried a further channel bit would not be
            // counted.
            if (element.mediaType() == 0 && element.mask().getFlags() == mask) {
                out.push_back(element);
            }
        }
        return out;
    }
};

TEST_F(ResultSetTest, StorageWithoutTimelineDoesNotBind) {
    ResultSet set;
    EXPECT_FALSE(set.initToBegin(storage.get(), false));
    EXPECT_FALSE(set.initToEnd(storage.get(), false));
}

TEST_F(ResultSetTest, ForwardPlaySkipsPagesWithoutTheChannelsAndDeliversPayloadsByteExact) {
    RecordingWriter writer(*storage);
    writeStreams(writer, 0, 20, 4, 1, 9000);
    // Several timeline pages of channel 2 only.
    writeStreams(writer, 100, 3 * EventsPerPage / 5, 4, 2);
    // These groups can be reached only by passing over the channel 2 pages, so a walk that gives
    // up there loses half of the expected frames.
    writeStreams(writer, 4000, 20, 4, 1, 9000);
    storage->flushAll();

    ResultSet set;
    ASSERT_TRUE(set.initToBegin(storage.get(), false));
    ElementList list;
    PagePosition position;
    // The first list comes from current(), since next() moves on before it delivers; hence the
    // loop tests its condition at the end.
    ASSERT_TRUE(set.current(list, position));
    std::vector<uint64_t> video;
    int32_t stop = 0;
    int split = 0;
    do {
        for (const TimelineElement& element : list) {
            // Lists can also hold audio elements, and only the video frames of channel 1 are
            // compared.
            if (element.mediaType() != 0 || element.mask().getFlags() != 1) {
                continue;
            }
            video.push_back(element.mediaId());
            int pieces = 0;
            EXPECT_EQ(payloadOf(set, element, pieces), writer.stored().at(element.mediaId()).payload);
            split += pieces == 2;
        }
        // Emptied before each step, so that the loop sees only the elements of the new step.
        list.clear();
    } while (set.next(BitMask32(1), list, position, stop));
    // Tells a walk that reached the end from one that broke off at a position no longer valid.
    EXPECT_EQ(stop, ResultSet::NothingFurther);

    std::vector<uint64_t> expected;
    for (const TimelineElement& element : videoOf(1)) {
        expected.push_back(element.mediaId());
    }
    // Twice 20 groups of 4 give 160 ids; a lost, doubled or misplaced frame breaks the equality.
    EXPECT_EQ(video, expected);
    // At least one payload must have crossed a page border, otherwise the joining of two pieces
    // would have gone untested.
    EXPECT_GT(split, 0);
}

TEST_F(ResultSetTest, PayloadsAtThePageEndComeInOneOrTwoPieces) {
    RecordingWriter writer(*storage);
    const uint32_t header = MediaElement::RecordSize;
    // Room in one page behind the page header. A record takes its own header plus the payload, so
    // a payload of items - header fills a page exactly.
    const uint32_t items = PageSize - Page::HeaderSize;
    struct Case {
        const char* name;
        uint32_t length;
        int pieces;
    };
    // Back to back in the media track: the first fills its page exactly, the second leaves room for one
    // record header only, the third's payload therefore starts on the next page.
    const Case cases[] = {
        {"ends at the page end", items - header, 1},
        {"fills all but a header", items - 2 * header, 1},
        {"starts at the page end", 1000, 1},
        {"crosses the page end", items - header + 1, 2},
    };
    // Only time, length and stream are set; the count check further down relies on the default
    // frame being video with mask 1.
    Frame frame;
    frame.time = Base;
    for (const Case& c : cases) {
        frame.length = c.length;
        ASSERT_NE(writer.write(frame).number(), 0u) << c.name;
        // A new stream for each case keeps a frame from continuing the one before, so each can be
        // read by itself.
        frame.stream += 1;
    }
    storage->flushAll();
    ResultSet set;
    ASSERT_TRUE(set.initToBegin(storage.get(), false));
    const std::vector<TimelineElement> frames = videoOf(1);
    ASSERT_EQ(frames.size(), std::size(cases));
    // The third frame's record header closes the second frame's page: its payload is all on the next.
    ASSERT_EQ(writer.stored().at(frames[2].mediaId()).media.offset(), PageSize - header);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        int pieces = 0;
        EXPECT_EQ(payloadOf(set, frames[i], pieces), writer.stored().at(frames[i].mediaId()).payload);
        EXPECT_EQ(pieces, cases[i].pieces);
    }
}

TEST_F(ResultSetTest, FirstFrameAfterSeekComesWithItsChain) {
    RecordingWriter writer(*storage);
    writeStreams(writer, 0, 3, 5, 1);
    storage->flushAll();
    const std::vector<TimelineElement> frames = videoOf(1);
    // Three groups of five: frames 0 to 4, 5 to 9 and 10 to 14, with key frames at 0, 5 and 10.
    ASSERT_EQ(frames.size(), 15u);
    // Timeline position of video frame i as noted by the writer, which is what seek() takes.
    const auto at = [&](size_t i) { return writer.stored().at(frames[i].mediaId()).timeline; };

    struct Case {
        bool keyOnly;
        size_t frame;
        std::vector<size_t> chain;
    };
    // Frame 8 is the fourth of its group, so the chain starts at key frame 5. With keyOnly the
    // frames between are left out but the target stays. Frame 10 is a key frame and its own whole
    // chain.
    for (const Case& c : {Case{false, 8, {5, 6, 7, 8}}, Case{true, 8, {5, 8}}, Case{false, 10, {10}}}) {
        SCOPED_TRACE(c.frame);
        ResultSet set;
        ASSERT_TRUE(set.initToBegin(storage.get(), c.keyOnly));
        ASSERT_TRUE(set.seek(at(c.frame)));
        ElementList list;
        PagePosition position;
        ASSERT_TRUE(set.current(list, position));
        std::vector<uint64_t> expected;
        for (size_t i : c.chain) {
            expected.push_back(frames[i].mediaId());
        }
        EXPECT_EQ(ids(list), expected);
        // The position names the frame sought, not the key frame at which the list begins.
        EXPECT_EQ(position, at(c.frame));

        // The next frame of the same stream comes alone; the next stream starts with its key frame.
        list.clear();
        int32_t stop = 0;
        ASSERT_TRUE(set.next(BitMask32(1), list, position, stop));
        // The remainder is the frame's place in its group: 8 gives 3, so frame 9 follows in the
        // same stream and needs no chain of its own.
        if (c.frame % 5 != 4) {
            EXPECT_EQ(ids(list), std::vector<uint64_t>{frames[c.frame + 1].mediaId()});
        }
    }
}

TEST_F(ResultSetTest, AChainThatLeadsOutsideTheStorageIsNotHandedOut) {
    RecordingWriter writer(*storage);
    for (uint32_t g = 0; g < 2; ++g) {
        Frame frame;
        frame.time = Base.addSeconds(g);
        frame.stream = 100 + g;
        for (uint16_t i = 0; i < 4; ++i) {
            frame.sequence = i;
            ASSERT_NE(writer.write(frame).number(), 0u);
        }
    }
    storage->flushAll();
    const std::vector<TimelineElement> frames = videoOf(1);
    ASSERT_EQ(frames.size(), 8u);
    const auto at = [&](size_t i) { return writer.stored().at(frames[i].mediaId()).timeline; };
    // Frame 2's link to frame 1 names a page past the storage's end (the page words are little-endian).
    const uint64_t link = storage->superBlock()->pageOffset(at(2).number()) + at(2).offset() + 40;
    reopen(false, {});
    // Two words, page number then offset: FF FF 00 00 reads as page 65535, and 128 is the offset
    // within it.
    file.patch(link, {0xFF, 0xFF, 0, 0, 128, 0, 0, 0});
    // Opened again after the patch, so that the tests below read the changed bytes and not pages
    // loaded earlier.
    reopen(false, {});

    ResultSet set;
    ASSERT_TRUE(set.initToBegin(storage.get(), false));
    ElementList list;
    PagePosition position;
    int32_t stop = 0;
    // Frame 3 is itself intact, but its chain runs 3, 2, 1, 0 and breaks at frame 2, so there is
    // no group to give.
    ASSERT_TRUE(set.seek(at(3)));
    EXPECT_FALSE(set.current(list, position));
    // Forward, frame 3 cannot start its group: the next key frame does.
    list.clear();
    // Seeking to frame 2 makes frame 3 the first candidate for next().
    ASSERT_TRUE(set.seek(at(2)));
    ASSERT_TRUE(set.next(BitMask32(1), list, position, stop));
    EXPECT_EQ(ids(list), std::vector<uint64_t>{frames[4].mediaId()});
    // Backward over frame 3 the position is taken as no longer valid.
    list.clear();
    ASSERT_TRUE(set.seek(at(4)));
    EXPECT_FALSE(set.previous(BitMask32(1), list, position, stop));
    EXPECT_EQ(stop, ResultSet::PositionInvalid);
}

// Frame 2 of the second stream links back to frame 1 of the first: the sequence and the cameras fit, the
// stream does not, so the walk to the key frame gives no group.
TEST_F(ResultSetTest, ABackLinkIntoAnotherStreamGivesNoGroup) {
    RecordingWriter writer(*storage);
    writeStreams(writer, 0, 2, 4, 1);
    storage->flushAll();
    const std::vector<TimelineElement> frames = videoOf(1);
    ASSERT_EQ(frames.size(), 8u);
    const auto at = [&](size_t i) { return writer.stored().at(frames[i].mediaId()).timeline; };
    // Sequence 1 of the first stream, where frame 6, sequence 2 of the second stream, should have
    // linked to frame 5.
    const PagePosition target = at(1);
    const uint64_t link = storage->superBlock()->pageOffset(at(6).number()) + at(6).offset() + 40;
    reopen(false, {});
    std::vector<uint8_t> bytes;
    // Writes the page number and then the offset, each lowest byte first; a word of 300 becomes 2C
    // 01 00 00.
    for (const uint32_t word : {target.number(), target.offset()}) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(word >> shift));
        }
    }
    file.patch(link, bytes);
    reopen(false, {});

    ResultSet set;
    ASSERT_TRUE(set.initToBegin(storage.get(), false));
    ElementList list;
    PagePosition position;
    ASSERT_TRUE(set.seek(at(6)));
    EXPECT_FALSE(set.current(list, position));
    // The undamaged frame of the first stream still comes with its group.
    list.clear();
    ASSERT_TRUE(set.seek(at(2)));
    ASSERT_TRUE(set.current(list, position));
    EXPECT_EQ(ids(list), (std::vector<uint64_t>{frames[0].mediaId(), frames[1].mediaId(), frames[2].mediaId()}));
}

TEST_F(ResultSetTest, BackwardPlayGivesWholeGroups) {
    RecordingWriter writer(*storage);
    writeStreams(writer, 0, 2, 3, 1);
    storage->flushAll();
    const std::vector<TimelineElement> frames = videoOf(1);

    ResultSet set;
    ASSERT_TRUE(set.initToEnd(storage.get(), false));
    std::vector<std::vector<uint64_t>> lists;
    ElementList list;
    PagePosition position;
    int32_t stop = 0;
    while (set.previous(BitMask32(1), list, position, stop)) {
        // The last element of a list is the one stepped to. Steps that land on an audio frame are
        // passed over, since only the video groups are compared.
        if (list.back().mediaType() == 0) {
            lists.push_back(ids(list));
        }
        list.clear();
    }
    EXPECT_EQ(stop, ResultSet::NothingFurther);
    const auto id = [&](size_t i) { return frames[i].mediaId(); };
    // The cursor starts on the last element (the audio frame); stepping back reaches frame 5 first.
    const std::vector<std::vector<uint64_t>> expected = {
        {id(3), id(4), id(5)}, {id(3), id(4)}, {id(3)}, {id(0), id(1), id(2)}, {id(0), id(1)}, {id(0)}};
    EXPECT_EQ(lists, expected);
}

TEST_F(ResultSetTest, JumpToFindsTheFirstFrameOfTheIntervalWithItsChain) {
    RecordingWriter writer(*storage);
    writeStreams(writer, 0, 10, 3, 1);
    storage->flushAll();
    const std::vector<TimelineElement> frames = videoOf(1);
    const uint32_t section = storage->recordingTable().lastSectionID();

    ResultSet set;
    ASSERT_TRUE(set.initToBegin(storage.get(), false));
    ElementList list;
    PagePosition position;
    // Second 4 with three frames a group begins at index 4 * 3 = 12. That is a key frame, so the
    // list holds it alone.
    ASSERT_TRUE(set.jumpTo(section, BitMask32(1), Interval(Base.addSeconds(4), Base.addSeconds(8)), list, position));
    EXPECT_EQ(ids(list), std::vector<uint64_t>{frames[12].mediaId()});
    EXPECT_EQ(position, writer.stored().at(frames[12].mediaId()).timeline);

    list.clear();
    ASSERT_TRUE(set.jumpToEnd(section, BitMask32(1), Interval(Base, Base.addSeconds(9)), list, position));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().sequence(), 0);
    // Sequences count from 0 without a gap, so a list that ends at sequence 2 must hold three
    // frames.
    EXPECT_EQ(list.size(), list.back().sequence() + 1u);

    list.clear();
    // The last group lies at second 9, so nothing falls into this interval and the jump must fail
    // instead of landing on a neighbour.
    EXPECT_FALSE(set.jumpTo(section, BitMask32(1), Interval(Base.addSeconds(50), Base.addSeconds(60)), list,
                            position));
}

TEST_F(ResultSetTest, JumpsToEverySecondOfATimelineOfSeveralPagesLandOnItsFirstAndLastFrame) {
    RecordingWriter writer(*storage);
    // Five elements a second: the timeline spans two pages and a part of a third.
    const uint32_t seconds = 2 * EventsPerPage / 5 + 40;
    writeStreams(writer, 0, seconds, 4, 1);
    storage->flushAll();
    const std::vector<TimelineElement> frames = videoOf(1);
    const uint32_t section = storage->recordingTable().lastSectionID();

    ResultSet set;
    ASSERT_TRUE(set.initToBegin(storage.get(), false));
    // Each second is tried because the page borders fall inside or between groups only at certain
    // seconds.
    for (uint32_t s = 0; s < seconds; ++s) {
        ElementList list;
        PagePosition position;
        const DateTime at = Base.addSeconds(s);
        ASSERT_TRUE(set.jumpTo(section, BitMask32(1), Interval(at, at.addSeconds(1)), list, position)) << s;
        // Second 7, for example, owns frames 28 to 31, and the jump lands on 28.
        ASSERT_EQ(ids(list), std::vector<uint64_t>{frames[4 * s].mediaId()}) << s;
        EXPECT_EQ(position, writer.stored().at(frames[4 * s].mediaId()).timeline) << s;
        // Backward: the second's last frame, with its group.
        list.clear();
        // The next second's group has exactly the interval's end as its time, yet this second's
        // last frame is expected: the end does not belong to the interval.
        ASSERT_TRUE(set.jumpToEnd(section, BitMask32(1), Interval(at, at.addSeconds(1)), list, position)) << s;
        const std::vector<uint64_t> group{frames[4 * s].mediaId(), frames[4 * s + 1].mediaId(),
                                          frames[4 * s + 2].mediaId(), frames[4 * s + 3].mediaId()};
        ASSERT_EQ(ids(list), group) << s;
        EXPECT_EQ(position, writer.stored().at(group.back()).timeline) << s;
    }
}

TEST_F(ResultSetTest, SeeksByMediaID) {
    RecordingWriter writer(*storage);
    writeStreams(writer, 0, 4, 3, 1);
    storage->flushAll();
    const std::vector<TimelineElement> frames = videoOf(1);
    ResultSet set;
    ASSERT_TRUE(set.initToBegin(storage.get(), false));
    TimelineElement element;
    PagePosition position;

    // Frames 6 and 7 are neighbours in the third group, so the nearest video frame before 7 is 6.
    ASSERT_TRUE(set.seekBeforeMediaID(frames[7].mediaId(), BitMask32(1)));
    ASSERT_TRUE(set.currentElement(element, position));
    EXPECT_EQ(element.mediaId(), frames[6].mediaId());

    ASSERT_TRUE(set.seekAtOrAfterMediaID(frames[7].mediaId() - 1, BitMask32(1)));
    ASSERT_TRUE(set.currentElement(element, position));
    // If the two ids follow each other directly, the id asked for is that of frame 6 itself; if
    // there is a gap, the first id at or after it is that of frame 7.
    EXPECT_EQ(element.mediaId(), frames[6].mediaId() + 1 == frames[7].mediaId() ? frames[6].mediaId()
                                                                                 : frames[7].mediaId());
}
