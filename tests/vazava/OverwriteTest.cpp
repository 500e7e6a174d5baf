/*
 * Drives recordings until the storage runs out of pages or passes its retention limit, and checks
 * what is given up and what still reads back. Most tests run on a small disk image through
 * PreparerStorage, whose preparer can be made to name a wrong page or none. RecordingWriter
 * remembers where each payload went, and that record is compared with the stored timeline after
 * one or more overwrites, often after a reopen as well. overwriteRound() is the signal the loops
 * watch: it changes when an overwrite has taken place. The last test covers a storage file, which
 * refuses more room instead of overwriting.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/sys/TickClock.h"
#include "support/DebugCapture.h"
#include "support/DiskImage.h"
#include "support/RecordingWriter.h"
#include "support/StorageFixture.h"
#include "vazava/OverwritePreparer.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/VazavaException.h"
#include "vazava/util/TrackIterator.h"

namespace {

constexpr uint32_t SmallPage = 8192;
// A page keeps 128 bytes for its header and 64 for each timeline element, so (8192 - 128) / 64 =
// 126 elements fit.
constexpr uint32_t TimelinePerPage = (SmallPage - 128) / 64;

// A disk storage whose preparer can be told to name a wrong page once, or to name none at all.
class PreparerStorage : public TestDiskStorage {
public:
    enum Mode { Real, LieOnce, Null };

    explicit PreparerStorage(const std::string& path) : TestDiskStorage(path) {}
    // Closes while this class is still whole: its preparer refers to this object, and from the
    // base destructor the override below could no longer be reached.
    ~PreparerStorage() override { close(false); }

    std::unique_ptr<IOverwritePreparer> createOverwritePreparer() override;

    Mode mode = Real;
    // Asks for one wrong answer. The preparer clears it as it lies, so a test sets it anew for
    // each disagreement.
    bool lieNext = false;
};

class LyingPreparer : public OverwritePreparer {
public:
    explicit LyingPreparer(PreparerStorage& storage) : _storage(storage) {}
    uint32_t prepare(uint64_t before, FreePageList& pages) override {
        // The real preparation runs first and fills pages as usual; only the returned page number
        // is falsified, by one. A retry then gets the true answer, because lieNext is already
        // cleared.
        const uint32_t page = OverwritePreparer::prepare(before, pages);
        if (_storage.lieNext) {
            _storage.lieNext = false;
            return page + 1;
        }
        return page;
    }

private:
    PreparerStorage& _storage;
};

std::unique_ptr<IOverwritePreparer> PreparerStorage::createOverwritePreparer() {
    // The mode is read when the preparer is created, so it has to be set before the storage is
    // opened. Outside Null, the preparer behaves like the real one until lieNext is set.
    if (mode == Null) {
        return std::make_unique<NullOverwritePreparer>();
    }
    return std::make_unique<LyingPreparer>(*this);
}

class OverwriteTest : public ::testing::Test {
protected:
    void formatImage(uint32_t pages) {
        image = std::make_unique<DiskImage>(pages, SmallPage);
        storage = std::make_unique<PreparerStorage>(image->path());
        storage->open(image->path().c_str(), true); // no storage yet: only the handles
        StorageFormatParameter parameter;
        parameter.pageSize = SmallPage;
        storage->format(parameter);
        writer = std::make_unique<RecordingWriter>(*storage);
    }

    void reopen() {
        // The writer refers to the storage that is about to be replaced, so it goes first. No
        // writer exists afterwards; a test that needs the stored payloads copies them before
        // calling this.
        writer.reset();
        // The old storage must have let go of the image before a new one opens the same path.
        ASSERT_TRUE(storage->close(true));
        storage = std::make_unique<PreparerStorage>(image->path());
        ASSERT_TRUE(storage->open(image->path().c_str(), true));
    }

    // One key frame per second from the clock's start; the frames' lengths cycle through a few sizes
    // so that records straddle pages.
    PagePosition frame(uint32_t i, uint32_t length = 0) {
        Frame f;
        f.time = start.addSeconds(static_cast<int32_t>(i));
        f.mask = 1u << (i % 3);
        // A length of 0 picks the cycle 700, 1150, 1600, 2050, 2500, none of which divides a page
        // evenly.
        f.length = length ? length : 700 + (i % 5) * 450;
        return writer->write(f);
    }

    // Every timeline element from the first on reads back the payload that was written for it.
    void expectRecordingReadsBack(const std::map<uint64_t, RecordingWriter::Stored>& written) {
        const std::vector<TimelineElement> elements = storedTimeline(*storage);
        ASSERT_FALSE(elements.empty());
        // The count starts at whatever key is now first, since an overwrite moves the front of the
        // timeline; from there no key may be absent.
        uint64_t expected = elements.front().mediaId();
        for (const TimelineElement& element : elements) {
            ASSERT_EQ(element.mediaId(), expected) << "timeline keys are contiguous";
            ++expected;
            // Looks up in one direction only: written may still hold frames that have been
            // overwritten, but every stored element must be known to it.
            const auto stored = written.find(element.mediaId());
            ASSERT_NE(stored, written.end());
            ASSERT_NE(element.mediaPosition().number(), 0u);
            EXPECT_EQ(element.mediaPosition(), stored->second.media);
            // Checks the page type as well as the payload, so that a position left pointing at a
            // page now used by another track is noticed.
            Page page(storage->superBlock(), storage->pageCache());
            page.readHeader(element.mediaPosition().number());
            EXPECT_TRUE(page.type() == PageType::Media) << element.mediaId();
            EXPECT_EQ(RecordingWriter::readPayload(*storage, element.mediaPosition(),
                                                   static_cast<uint32_t>(stored->second.payload.size())),
                      stored->second.payload)
                << "media ID " << element.mediaId();
        }
    }

    const DateTime start{2024, 5, 1, 10, 0, 0, 0};
    // Declaration order matters: members are destroyed in reverse, so the writer goes before the
    // storage it uses, and the storage before its image.
    std::unique_ptr<DiskImage> image;
    std::unique_ptr<PreparerStorage> storage;
    std::unique_ptr<RecordingWriter> writer;
};

// Manual millisecond ticks and wall clock, moved on together.
class ManualClocks {
public:
    ManualClocks(Storage& storage, const DateTime& wall) : _wall(wall) {
        // The tick source is shared by the whole process and captures this object, so the class
        // cannot be copied and its destructor puts the default back.
        platform::sys::setTickSource([this] { return _tick; });
        storage.setUtcClock([this] { return _wall; });
    }
    ManualClocks(const ManualClocks&) = delete;
    ManualClocks& operator=(const ManualClocks&) = delete;
    ~ManualClocks() { platform::sys::setTickSource({}); }
    void advanceSeconds(int32_t seconds) {
        // Ticks are milliseconds, so one second is 1000 of them; both clocks move by the same
        // span.
        _tick += static_cast<uint32_t>(seconds) * 1000;
        _wall = _wall.addSeconds(seconds);
    }

private:
    uint32_t _tick = 1000;
    DateTime _wall;
};

} // namespace

TEST_F(OverwriteTest, FullDiskGivesUpItsOldestRecordingRoundAfterRound) {
    formatImage(120);
    // A reader standing at the old beginning of the timeline.
    for (uint32_t i = 0; i < 2 * TimelinePerPage; ++i) {
        frame(i);
    }
    storage->flushAll();
    ASSERT_EQ(storage->overwriteRound(), 0u);
    auto reader = std::make_unique<TrackIterator>(storage.get(), PageType::Timeline);
    reader->first();
    ASSERT_TRUE(reader->isValid());

    const uint32_t capacity = storage->pageCount();
    uint64_t lastFirst = 1;
    uint32_t rounds = 0;
    for (uint32_t i = 2 * TimelinePerPage; rounds < 4; ++i) {
        const uint64_t round = storage->overwriteRound();
        frame(i);
        // Ends the test instead of looping for ever if no overwrite comes.
        ASSERT_LT(i, 40 * capacity) << "the disk never overwrote";
        if (storage->overwriteRound() == round) {
            continue;
        }
        // Each overwrite drops exactly the oldest timeline page and what lies before its successor.
        const uint64_t first = storage->timeline().firstMediaID();
        EXPECT_GT(first, lastFirst);
        // With 126 elements to a page, the first key goes 1, 127, 253, 379, 505 over the four
        // rounds.
        EXPECT_EQ(first - lastFirst, TimelinePerPage) << "one timeline page per overwrite";
        lastFirst = first;
        TrackListItem media;
        ASSERT_TRUE(storage->findTrackInfo(PageType::Media, media));
        Page firstMedia(storage->superBlock(), storage->pageCache());
        firstMedia.readHeader(media.firstPage());
        // The first media page kept must still hold something of the first frame kept. It may also
        // hold the end of older frames, since records straddle pages, hence no exact match.
        EXPECT_GE(firstMedia.lastItemID(), first);
        // The new first page must not link back to a page that was freed.
        EXPECT_EQ(firstMedia.previous(), 0u);
        ++rounds;
    }
    storage->stopRecording();
    // A copy, because reopen() destroys the writer that owns the original.
    const auto written = writer->stored();
    expectRecordingReadsBack(written);

    // The old reader does not read on into pages that were freed and used again.
    std::vector<uint64_t> keys;
    try {
        TimelineElement element;
        // The reader may end normally or fail with PageLinkError; both are accepted as long as the
        // keys it delivered are the old ones, 1, 2, 3 and so on. The size check keeps a reader
        // that strays from running on.
        for (; reader->isValid() && keys.size() < 10 * TimelinePerPage; reader->next()) {
            ASSERT_TRUE(reader->read(element));
            keys.push_back(element.mediaId());
        }
    } catch (const VazavaException& e) {
        EXPECT_EQ(e.getCode(), VazavaException::PageLinkError);
    }
    ASSERT_FALSE(keys.empty());
    for (size_t k = 0; k < keys.size(); ++k) {
        EXPECT_EQ(keys[k], k + 1);
    }
    EXPECT_LT(keys.back(), storage->timeline().firstMediaID());
    // The iterator points at the storage, which reopen() replaces.
    reader.reset();

    reopen();
    const StoredLayout layout = checkConsistent(*storage);
    EXPECT_GT(layout.tracks.at(PageType::Timeline).size(), 1u);
    expectRecordingReadsBack(written);
    EXPECT_EQ(storage->nextMediaID(), written.rbegin()->first + 1);
    // The recording table forgot the overwritten front with it.
    Interval recorded{DateTime(), DateTime()};
    ASSERT_TRUE(storage->recordingInterval(recorded));
    // The interval must start at the first element still in the timeline, not at the first frame
    // ever recorded.
    EXPECT_EQ(recorded.getBegin(), storedTimeline(*storage).front().dateTime());
}

TEST_F(OverwriteTest, OneTimelinePageEmptiesEveryTrackAndTheFrameStartsThemAgain) {
    // Frames of 8192 - 1200 = 6992 bytes fill the 14 pages long before the first timeline page has
    // its 126 elements.
    formatImage(14);
    // Frames of nearly a page each: the disk fills while the timeline has one page.
    uint32_t i = 0;
    while (storage->overwriteRound() == 0) {
        frame(i++, SmallPage - 1200);
        ASSERT_LT(i, 100u);
    }
    ASSERT_EQ(storage->overwriteRound(), 1u);
    // With a single timeline page there is no successor whose first key could be the boundary, so
    // the highest possible key stands for "everything".
    EXPECT_EQ(storage->overwrittenBefore(), ~0ULL);
    // The frame that asked for the page is whole on the new first media page, and indexed.
    const uint64_t asking = storage->lastMediaID();
    for (uint32_t more = 0; more < 3; ++more) {
        frame(i++, SmallPage - 1200);
    }
    storage->stopRecording();
    const auto written = writer->stored();
    reopen();
    checkConsistent(*storage);
    const std::vector<TimelineElement> left = storedTimeline(*storage);
    // The asking frame and the three after it; all earlier ones went with the single timeline
    // page.
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left.front().mediaId(), asking);
    EXPECT_EQ(left.back().mediaId(), storage->lastMediaID());
    expectRecordingReadsBack(written);
}

TEST_F(OverwriteTest, RetentionLimitOverwritesWhilePagesAreFree) {
    formatImage(200);
    ManualClocks own(*storage, DateTime(2024, 5, 1, 9, 0, 0, 0));
    // Closed and opened again so that the opening already runs on the manual clocks. The storage
    // object stays the same, so the writer made by formatImage() can go on using it.
    ASSERT_TRUE(storage->close(true));
    ASSERT_TRUE(storage->open(image->path().c_str(), true));
    storage->setRetentionLimit(300);
    // 756 frames of 100 bytes at one per second take only a small part of the 200 pages, while
    // their span is well above the limit of 300 s. Any overwrite here comes from age, not from
    // lack of room.
    for (uint32_t i = 0; i < 6 * TimelinePerPage; ++i) {
        frame(i, 100);
        own.advanceSeconds(1);
    }
    EXPECT_GT(storage->overwriteRound(), 0u);
    EXPECT_GT(storage->freePageCount(), 0u);
    // What is kept is at most the limit old, give or take the page that crossed it.
    EXPECT_LE(storage->timeStampBasis() - storage->timeline().firstTimeStamp(), 300u + TimelinePerPage);
    storage->stopRecording();
    expectRecordingReadsBack(writer->stored());
}

TEST_F(OverwriteTest, WithoutRetentionLimitOnlyAFullDiskOverwrites) {
    formatImage(200);
    ManualClocks own(*storage, DateTime(2024, 5, 1, 9, 0, 0, 0));
    ASSERT_TRUE(storage->close(true));
    ASSERT_TRUE(storage->open(image->path().c_str(), true));
    for (uint32_t i = 0; i < 3 * TimelinePerPage; ++i) {
        frame(i, 100);
        // The clock moves 100 s for each frame, 37800 s in all, so elapsed time alone would have
        // to cause an overwrite here if it could without a limit.
        own.advanceSeconds(100);
    }
    EXPECT_EQ(storage->overwriteRound(), 0u);
    EXPECT_EQ(storage->timeline().firstMediaID(), 1u);
}

TEST_F(OverwriteTest, PreparerThatDisagreesOnceIsRebuiltAndTheFourthTimeFailsForGood) {
    formatImage(40);
    uint32_t i = 0;
    // Writes frames until one of them causes an overwrite. The counter i is shared by all calls,
    // so the frame times keep rising from one to the next.
    auto untilOverwrite = [&]() {
        const uint64_t round = storage->overwriteRound();
        while (storage->overwriteRound() == round) {
            frame(i++);
        }
    };
    DebugCapture capture;
    for (uint32_t disagreement = 1; disagreement <= 3; ++disagreement) {
        storage->lieNext = true;
        untilOverwrite();
        // The overwrite still completes after each of the first three disagreements; the count
        // belongs to the media track and is not reset by a success.
        EXPECT_EQ(storage->mediaTrack().overwriteErrorCount(), disagreement);
    }
    EXPECT_TRUE(capture.contains("Retry > - Preparer"));
    storage->lieNext = true;
    try {
        // This time the exception leaves frame() before the round changes, so the loop ends by the
        // throw.
        untilOverwrite();
        FAIL() << "the fourth disagreement must fail";
    } catch (const VazavaException& e) {
        EXPECT_EQ(e.getCode(), VazavaException::OverwriteError);
    }
    EXPECT_TRUE(capture.contains("MAX_OVERWRITE_ERROR_COUNT"));
    // And so does every later overwrite of the track.
    EXPECT_THROW(storage->mediaTrack().overwrite(storage->timeline().firstMediaID()), VazavaException);
}

TEST_F(OverwriteTest, PreparerThatNeverAgreesFailsAfterOneRetry) {
    formatImage(30);
    storage->close(true);
    // formatImage() has already opened a storage in the default mode, so a new object is needed to
    // set the mode before opening. The writer is rebuilt below because it referred to the old one.
    storage = std::make_unique<PreparerStorage>(image->path());
    storage->mode = PreparerStorage::Null;
    ASSERT_TRUE(storage->open(image->path().c_str(), true));
    writer = std::make_unique<RecordingWriter>(*storage);
    DebugCapture capture;
    try {
        // Small frames: the timeline spans pages when the disk fills.
        for (uint32_t i = 0; i < 10000; ++i) {
            // Small frames keep this clear of the case with one timeline page, where every track
            // is simply emptied.
            frame(i, 100);
        }
        FAIL() << "no overwrite error";
    } catch (const VazavaException& e) {
        EXPECT_EQ(e.getCode(), VazavaException::OverwriteError);
    }
    // The null preparer names page 0, and the retry gets the same answer, so the error is raised
    // at once instead of at the fourth disagreement.
    EXPECT_TRUE(capture.contains("Retry > Error - Preparer : 0"));
    EXPECT_EQ(storage->mediaTrack().overwriteErrorCount(), 1u);
}

namespace {
class FullFileTest : public StorageFixture {};
} // namespace

TEST_F(FullFileTest, StorageFileThatCannotOverwriteRefusesRoomAndKeepsItsFirstPages) {
    // Twelve pages are filled by frames of 9000 bytes; the loop's bound only stops the test if the
    // file never reports itself full.
    storage = format(12);
    RecordingWriter writer(*storage);
    const DateTime start(2024, 5, 1, 10, 0, 0, 0);
    uint32_t i = 0;
    try {
        for (; i < 10000; ++i) {
            Frame frame;
            frame.time = start.addSeconds(static_cast<int32_t>(i));
            frame.length = 9000;
            writer.write(frame);
        }
        FAIL() << "the file never filled";
    } catch (const VazavaException& e) {
        EXPECT_EQ(e.getCode(), VazavaException::NotEnoughSpace);
    }
    // The refusal must not have given up anything: no round was counted, and key 1 is still the
    // first after reopening.
    EXPECT_EQ(storage->overwriteRound(), 0u);
    storage->stopRecording();
    reopen(true, {});
    const std::vector<TimelineElement> elements = storedTimeline(*storage);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.front().mediaId(), 1u);
    for (const TimelineElement& element : elements) {
        // The writer is used here only for its own record of payloads, not to write again. at()
        // throws for a key it did not store, so a timeline element left behind by the refused
        // frame would fail the test.
        const auto& stored = writer.stored().at(element.mediaId());
        EXPECT_EQ(RecordingWriter::readPayload(*storage, element.mediaPosition(), 9000), stored.payload);
    }
}
