/*
 * Records numbered sections into several small storages, each in its own file, and checks how a
 * group makes them act as one. Writes through the group go to its current member, which hands
 * recording on when it is full, while lookups, playback and event search find the member that
 * holds a section. The group works with the storages it is given but the tests own them, so a
 * storage has to be erased from the group before it is destroyed. Listeners count what the group
 * announces on the way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "support/RecordingWriter.h"
#include "support/StorageFile.h"
#include "support/StorageFixture.h"
#include "support/TestStorage.h"
#include "vazava/EventElement.h"
#include "vazava/RecordingTable.h"
#include "vazava/VazavaException.h"
#include "vazava/StorageGroup.h"
#include "vazava/playback/MultiResultSet.h"

namespace {

// Frame and event times are offsets from here. Recorded sections start at 100 seconds times their
// number, and the frames written through a group start at 5000 or 7000 seconds, which keeps them
// later than the sections.
const DateTime Base(2024, 5, 1, 8, 0, 0, 0);
constexpr uint32_t PageSize = 65536;

// One storage with the file it lives in. The file is declared first, so it outlives the storage.
// After record(), video holds the media IDs of the whole timeline in stored order.
struct Member {
    StorageFile file;
    std::unique_ptr<TestStorage> storage;
    std::vector<uint64_t> video;

    // The defaults give 64 pages, a size of 8192 + 64 * 65536 = 4202496 bytes. With formatted
    // false the storage is opened but left without a format, for tests that let the group do the
    // formatting. The page count is widened to 64 bits before it is multiplied.
    explicit Member(uint32_t pages = 64, TestStorage::Kind kind = TestStorage::GrowingFile, bool formatted = true)
        : storage(std::make_unique<TestStorage>(kind)) {
        storage->setStorageSize(8192 + uint64_t{pages} * PageSize, PageSize);
        storage->open(file.path().c_str(), true);
        if (formatted) {
            StorageFormatParameter parameter;
            parameter.pageSize = PageSize;
            parameter.recorderType = RecorderType::Backup;
            storage->format(parameter);
        }
    }

    // Each section a few seconds of one-second groups, starting at its own second, with an event on
    // its first frame.
    void record(std::initializer_list<uint32_t> sections) {
        RecordingWriter writer(*storage);
        for (uint32_t section : sections) {
            storage->beginSection(section);
            // Taken before the first write, so it is the ID which that write is about to use. The
            // event below refers to it.
            const uint64_t first = storage->nextMediaID();
            for (uint32_t s = 0; s < 3; ++s) {
                Frame frame;
                // Section 2 has groups at 200, 201 and 202 seconds in streams 20, 21 and 22. With
                // three groups to a section, no two sections share a second or a stream.
                frame.time = Base.addSeconds(section * 100 + s);
                frame.stream = section * 10 + s;
                for (uint16_t i = 0; i < 3; ++i) {
                    frame.sequence = i;
                    // Page number 0 means that nothing was stored. A failed assertion leaves this
                    // method but not the test that called it.
                    ASSERT_NE(writer.write(frame).number(), 0u);
                }
            }
            EventElement event;
            event.setType(1);
            event.setMediaID(first);
            event.setChannel(BitMask32(1));
            event.setDateTime(Base.addSeconds(section * 100));
            storage->writeEvent(event, false);
            // Closed after the event is written, so that the event still belongs to this section.
            storage->recordingTable().closeSection();
        }
        storage->flushAll();
        // Refilled from the whole timeline and not appended to, so a second call would not list
        // earlier frames twice. Each section adds 3 * 3 = 9 entries.
        video.clear();
        for (const TimelineElement& element : storedTimeline(*storage)) {
            video.push_back(element.mediaId());
        }
    }
};

// Counts the group's notifications.
struct GroupWatcher : IStorageListener, IStorageGroupListener {
    void onSpaceChanged(Storage&, uint32_t, uint32_t) override { ++spaceChanges; }
    // Start and finish share one counter, so a completed format counts as 2.
    void onFormatStarted(Storage&) override { ++formats; }
    void onFormatFinished(Storage&) override { ++formats; }
    void onRecordingSectionChanged(Storage&, uint32_t) override {}
    // Notes the member that is about to be left, which is null if the group has none. Together
    // with the entry made after the change, each move gives a pair of old and new.
    void recordingStorageChanging(StorageGroup* group) override { changes.push_back(group->current()); }
    void recordingStorageChanged(StorageGroup* group) override {
        // Must run before the new member is added below, while the last entry is still the old
        // one. Both counters are read at this moment because they move on by themselves
        // afterwards.
        if (!changes.empty() && changes.back()) {
            handOverBases = {changes.back()->timeStampBasis(), group->current()->timeStampBasis()};
        }
        changes.push_back(group->current());
    }

    int spaceChanges = 0;
    int formats = 0;
    std::vector<Storage*> changes;
    // The old and the new member's time stamp counters as recording moved to the new one.
    std::pair<uint32_t, uint32_t> handOverBases;
};

std::vector<uint64_t> timelineIDs(Storage& storage) {
    std::vector<uint64_t> ids;
    for (const TimelineElement& element : storedTimeline(storage)) {
        ids.push_back(element.mediaId());
    }
    return ids;
}

} // namespace

// Three growing members, a group and a watcher. The members start out formatted and empty, and
// each test decides which to record into and add.
class StorageGroupTest : public ::testing::Test {
protected:
    Member a, b, c;
    StorageGroup group;
    GroupWatcher watcher;

    // Detaches everything while the members and the watcher still exist. The calls are made
    // whether or not a test added them, so removing an unknown listener or storage has to be
    // harmless. Members local to a test are destroyed before this runs, so the test has to erase
    // them itself.
    ~StorageGroupTest() override {
        group.removeListener(&watcher);
        group.removeGroupListener(&watcher);
        for (Member* member : {&a, &b, &c}) {
            group.eraseStorage(member->storage.get());
        }
    }

    // Called once the group is set up, so that the counters start with the step under test.
    void watch() {
        group.addListener(&watcher);
        group.addGroupListener(&watcher);
    }

    // Large key frames through the group until one lands in the storage; the frames written.
    int writeUntilIn(Storage* target, int limit = 200) {
        RecordingWriter writer(group);
        Frame frame;
        // Two such frames fit a page of 65536 bytes and a third does not, so a member of 8 pages
        // fills up after a few writes.
        frame.length = 30000;
        for (int n = 0; n < limit; ++n) {
            frame.time = Base.addSeconds(5000 + n);
            frame.stream = 1000 + n;
            const PagePosition position = writer.write(frame);
            EXPECT_NE(position.number(), 0u);
            // The count includes the frame that made the change. Running out of tries returns the
            // limit, which is why callers check for a smaller result.
            if (group.current() == target) {
                return n + 1;
            }
        }
        return limit;
    }
};

TEST_F(StorageGroupTest, LookupsOverTwoRecordingMembersAndAnEmptyOne) {
    a.record({1, 2});
    b.record({3, 4});
    // Added out of section order, so the first and last member must follow from the section
    // numbers and not from the order of adding.
    group.addStorage(b.storage.get(), false);
    group.addStorage(a.storage.get(), false);
    group.addStorage(c.storage.get(), false);
    ASSERT_EQ(a.storage->firstSectionID(), 1u);
    ASSERT_EQ(b.storage->lastSectionID(), 4u);

    EXPECT_EQ(group.storageCount(), 3u);
    // Counts a and b, which hold recordings. The empty c is left out.
    EXPECT_EQ(group.spareStorageCount(), 2u);
    EXPECT_EQ(group.firstStorage(Playback), a.storage.get());
    EXPECT_EQ(group.lastStorage(Playback), b.storage.get());
    // The next member is the one with the lowest section above the given number. After 2 that is
    // section 3 in b, and after 1 it is section 2, still in a.
    EXPECT_EQ(group.nextStorageBySectionID(2, Playback), b.storage.get());
    EXPECT_EQ(group.nextStorageBySectionID(1, Playback), a.storage.get());
    EXPECT_EQ(group.nextStorageBySectionID(4, Playback), nullptr);
    EXPECT_EQ(group.previousStorageBySectionID(3, Playback), a.storage.get());
    EXPECT_EQ(group.previousStorageBySectionID(1, Playback), nullptr);
    EXPECT_EQ(group.storageBySectionID(4, Playback), b.storage.get());
    EXPECT_EQ(group.storageBySectionID(9, Playback), nullptr);
    EXPECT_EQ(group.pageCount(), a.storage->pageCount() + b.storage->pageCount() + c.storage->pageCount());

    EXPECT_TRUE(group.isUnavailable());
    // This storage and section match the last recording, so b continues without a jump in its
    // numbering and stays at 4.
    group.activate(b.storage->storageID(), b.storage->lastSectionID());
    EXPECT_EQ(group.current(), b.storage.get());
    EXPECT_EQ(b.storage->lastSectionID(), 4u);
    EXPECT_EQ(group.path(), b.storage->path());

    // Erasing the current member leaves the group without one.
    group.eraseStorage(b.storage.get());
    EXPECT_TRUE(group.isUnavailable());
    EXPECT_EQ(group.path(), "");
    EXPECT_FALSE(group.hasStorage(b.storage.get()));
}

TEST_F(StorageGroupTest, LookupsOverThreeInterleavedMembersAndActivationContinuesTheNumbering) {
    a.record({1, 4});
    b.record({2, 5});
    c.record({3});
    for (Member* member : {&c, &b, &a}) {
        group.addStorage(member->storage.get(), false);
    }
    Storage* const A = a.storage.get();
    Storage* const B = b.storage.get();
    Storage* const C = c.storage.get();
    EXPECT_EQ(group.firstStorage(Record), A);
    EXPECT_EQ(group.lastStorage(Record), B);
    struct Lookup {
        uint32_t section;
        Storage* next;
        Storage* previous;
        Storage* holder;
    };
    // For section 3, section 4 lies in A, section 2 in B, and C holds 3 itself. Section 6 is held
    // by nobody, yet 5 in B still comes before it.
    for (const Lookup& l : {Lookup{1, B, nullptr, A}, Lookup{2, C, A, B}, Lookup{3, A, B, C}, Lookup{4, B, C, A},
                            Lookup{5, nullptr, A, B}, Lookup{6, nullptr, B, nullptr}}) {
        SCOPED_TRACE(l.section);
        EXPECT_EQ(group.nextStorageBySectionID(l.section, Playback), l.next);
        EXPECT_EQ(group.previousStorageBySectionID(l.section, Playback), l.previous);
        EXPECT_EQ(group.storageBySectionID(l.section, Playback), l.holder);
    }

    // Another member recorded last: the writable current one goes on with a gap of one, and the group's
    // listeners learn its space.
    watch();
    // The empty ID names none of the members, so B is chosen for holding the newest section. Its
    // number goes from 5 to 7, which leaves 6 unused.
    group.activate(UniqueID(), 5);
    EXPECT_EQ(group.current(), B);
    EXPECT_EQ(B->lastSectionID(), 7u);
    EXPECT_EQ(watcher.spaceChanges, 1);
}

// The second argument of addStorage makes b auxiliary. Although b holds the newer section, it is
// passed over for recording and its pages are not counted, but it still counts among the members
// with recordings.
TEST_F(StorageGroupTest, AuxiliaryMembersServePlaybackOnly) {
    a.record({1});
    b.record({2});
    group.addStorage(a.storage.get(), false);
    group.addStorage(b.storage.get(), true);
    EXPECT_EQ(group.lastStorage(Record), a.storage.get());
    EXPECT_EQ(group.lastStorage(Playback), b.storage.get());
    EXPECT_EQ(group.pageCount(), a.storage->pageCount());
    EXPECT_EQ(group.spareStorageCount(), 2u);
}

TEST_F(StorageGroupTest, MultiResultSetPlaysAcrossMembersSectionBySection) {
    a.record({1, 3});
    b.record({2, 4});
    c.record({5});
    for (Member* member : {&a, &b, &c}) {
        group.addStorage(member->storage.get(), false);
    }
    // Storage order of sections 1..5 alternates between a and b, then c.
    std::vector<uint64_t> expected;
    // Cuts out the nine frames of the i-th section a member holds, not of section number i:
    // section(a, 1) is entries 9 to 17, which belong to section 3.
    const auto section = [](Member& m, size_t i) {
        return std::vector<uint64_t>(m.video.begin() + i * 9, m.video.begin() + i * 9 + 9);
    };
    for (const auto& part : {section(a, 0), section(b, 0), section(a, 1), section(b, 1), section(c, 0)}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }

    std::unique_ptr<ResultSet> set = group.createResultSet();
    ASSERT_TRUE(set->initToBegin(&group, false));
    ElementList list;
    PagePosition position;
    ASSERT_TRUE(set->current(list, position));
    std::vector<uint64_t> played;
    std::vector<uint32_t> sections;
    int32_t stop = 0;
    do {
        for (const TimelineElement& element : list) {
            played.push_back(element.mediaId());
        }
        sections.push_back(set->currentSectionID());
        // Emptied before each step, so that no element of the last batch is counted twice. The
        // bound of 100 lies above the 45 expected frames and ends the loop if the set never does.
        list.clear();
    } while (set->next(BitMask32(1), list, position, stop) && played.size() < 100);
    // Each member counts its own media IDs; every frame comes once, in section order.
    EXPECT_EQ(played, expected);
    EXPECT_EQ(sections.front(), 1u);
    EXPECT_EQ(sections.back(), 5u);

    // Backward from the end, the set moves to the member of each previous section.
    ASSERT_TRUE(set->initToEnd(&group, false));
    TimelineElement element;
    ASSERT_TRUE(set->currentElement(element, position));
    // Starts with the last element, because previous() moves away before it delivers one.
    std::vector<uint64_t> back{element.mediaId()};
    while (set->previous(BitMask32(1), element, position, stop) && back.size() < 100) {
        back.push_back(element.mediaId());
    }
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, expected);
    EXPECT_EQ(set->currentSectionID(), 1u);
}

TEST_F(StorageGroupTest, AFullCurrentMemberHandsRecordingToAnEmptyOneAndLateElementsStayBehind) {
    Member small(8);
    small.record({1});
    group.addStorage(small.storage.get(), false);
    group.addStorage(c.storage.get(), false);
    group.activate(small.storage->storageID(), small.storage->lastSectionID());
    ASSERT_EQ(group.current(), small.storage.get());
    watch();

    ASSERT_LT(writeUntilIn(c.storage.get()), 200);
    // No member matches null, so this simply writes three more frames, now into c.
    writeUntilIn(nullptr, 3);
    group.stopRecording();
    small.storage->flushAll();
    // Read after the hand-over, when the old member has its final section and media ID.
    const uint32_t oldSection = small.storage->lastSectionID();
    const uint64_t oldLast = small.storage->lastMediaID();
    EXPECT_EQ(watcher.changes, (std::vector<Storage*>{small.storage.get(), c.storage.get()}));
    EXPECT_EQ(group.spareStorageCount(), 2u);
    // The new member goes on with the next section and with media IDs above the old member's.
    EXPECT_EQ(c.storage->firstSectionID(), oldSection + 1);
    const std::vector<uint64_t> moved = timelineIDs(*c.storage);
    ASSERT_FALSE(moved.empty());
    // Because the new member's IDs start above the old one's, an ID shows which of the two its
    // media belongs to. The late element below depends on this.
    EXPECT_GT(moved.front(), oldLast);
    // Its time stamps go on from the old member's counter (each counts on by the tick clock afterwards).
    EXPECT_EQ(watcher.handOverBases.second, watcher.handOverBases.first);

    // An element that refers to media of the old member is indexed there.
    MediaElement late;
    late.setMediaType(1);
    late.setMediaID(oldLast);
    late.setChannelMask(BitMask32(1));
    late.setDateTime(Base.addSeconds(6000));
    const size_t oldCount = timelineIDs(*small.storage).size();
    // Recording is in c by now, but the ID is the last one of the old member. The entry must
    // therefore add one to the old timeline and leave the new one as it was.
    EXPECT_NE(group.writeTimeline(late, PagePosition(3, 128)).number(), 0u);
    small.storage->flushAll();
    c.storage->flushAll();
    EXPECT_EQ(timelineIDs(*small.storage).size(), oldCount + 1);
    EXPECT_EQ(timelineIDs(*c.storage), moved);
    // The local member is destroyed before the fixture's group, so it has to leave the group here.
    group.eraseStorage(small.storage.get());
}

TEST_F(StorageGroupTest, WithoutEmptyMembersAFullCurrentHandsRecordingToTheOldestRecordingMember) {
    Member small(8);
    a.record({1});
    small.record({2});
    group.addStorage(a.storage.get(), false);
    group.addStorage(small.storage.get(), false);
    group.activate(small.storage->storageID(), small.storage->lastSectionID());
    ASSERT_EQ(group.current(), small.storage.get());
    // With no empty member to turn to, recording moves to a, which holds the oldest section. Its
    // numbering continues from the member that was left and not from its own section 1.
    ASSERT_LT(writeUntilIn(a.storage.get()), 200);
    EXPECT_EQ(a.storage->lastSectionID(), small.storage->lastSectionID() + 1);

    // A full member that is itself the oldest keeps recording: its own policy decides.
    StorageGroup alone;
    // Declared after its group and so destroyed before it, which is why it is erased from the
    // group at the end.
    Member full(8);
    full.record({1});
    alone.addStorage(full.storage.get(), false);
    alone.activate(full.storage->storageID(), 1);
    MediaElement big;
    // The same size as the frames below, so that the space check asks about the kind of write that
    // gets refused.
    big.setPayloadLength(30000);
    RecordingWriter writer(alone);
    Frame frame;
    frame.length = 30000;
    bool refused = false;
    for (int n = 0; n < 40 && !refused; ++n) {
        frame.stream = 2000 + n;
        frame.time = Base.addSeconds(7000 + n);
        try {
            writer.write(frame);
        } catch (const VazavaException& e) {
            // Another error code leaves the flag unset, so the test fails after the loop instead
            // of taking it for a full storage.
            refused = e.getCode() == VazavaException::NotEnoughSpace;
        }
        // Checked on every round, including the refused one: a lone member stays current even when
        // it is full.
        EXPECT_EQ(alone.current(), full.storage.get());
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(alone.hasEnoughSpace(PageType::Media, big));
    alone.eraseStorage(full.storage.get());
    group.eraseStorage(small.storage.get());
}

TEST_F(StorageGroupTest, RetentionRotationOverwritesTheOldestMemberEveryRotationLimitNotifications) {
    Member old(64, TestStorage::FixedSize);
    old.record({1});
    b.record({2});
    group.addStorage(old.storage.get(), false);
    group.addStorage(b.storage.get(), false);
    group.activate(b.storage->storageID(), 2);
    ASSERT_EQ(group.current(), b.storage.get());
    watch();
    group.setRetentionLimit(100);
    group.setRotationLimit(2);
    MediaElement element;
    // Within the limit nothing happens.
    b.storage->setTimeStampBasis(old.storage->timeline().firstTimeStamp() + 100);
    for (int i = 0; i < 5; ++i) {
        b.storage->announceSpace(element);
    }
    EXPECT_TRUE(old.storage->hasTrack(PageType::Timeline));
    // Past it, the third notification overwrites the oldest recording, whose member becomes empty.
    b.storage->setTimeStampBasis(old.storage->timeline().firstTimeStamp() + 101);
    b.storage->announceSpace(element);
    b.storage->announceSpace(element);
    EXPECT_TRUE(old.storage->hasTrack(PageType::Timeline));
    EXPECT_EQ(group.spareStorageCount(), 2u);
    b.storage->announceSpace(element);
    EXPECT_FALSE(old.storage->hasTrack(PageType::Timeline));
    EXPECT_EQ(group.spareStorageCount(), 1u);
    // The overwritten member stays in the group as an empty one, ready to be recorded into again.
    EXPECT_EQ(group.storageCount(), 2u);
    // Five announcements within the limit and three past it. The overwriting adds none of its own.
    EXPECT_EQ(watcher.spaceChanges, 8);
    group.eraseStorage(old.storage.get());
}

TEST_F(StorageGroupTest, EventSearchWalksTheSectionsOfEveryMember) {
    a.record({1, 3});
    b.record({2});
    group.addStorage(a.storage.get(), false);
    group.addStorage(b.storage.get(), true);
    EventQuery query;
    // Covers the events at 100, 200 and 300 seconds, one for each section, so the sections found
    // depend on the walk and not on the time filter.
    query.interval = Interval(Base, Base.addSeconds(1000));
    query.maxSize = 100;
    query.direction = 1;
    std::list<EventElement> results;
    bool done = true;
    // Reads the results at the time of each call. A set is enough here, as the checks are about
    // which sections were reached and not about their order.
    const auto sections = [&results] {
        std::set<uint32_t> found;
        for (const EventElement& event : results) {
            found.insert(event.recordingSectionID());
        }
        return found;
    };
    // From the newest section down to the oldest, whichever member holds each.
    ASSERT_TRUE(group.eventElements(query, 0, results, false, done));
    EXPECT_FALSE(done);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(sections(), (std::set<uint32_t>{1, 2, 3}));
    // Upwards from section 2; a section nobody holds finds nothing.
    query.direction = 0;
    results.clear();
    // Starting at 2 and going up reaches 2 in the auxiliary b and then 3 in a.
    group.eventElements(query, 2, results, false, done);
    EXPECT_EQ(sections(), (std::set<uint32_t>{2, 3}));
    // The size limit ends the walk.
    query.direction = 1;
    query.maxSize = 1;
    results.clear();
    group.eventElements(query, 0, results, false, done);
    EXPECT_EQ(sections(), (std::set<uint32_t>{3}));
    query.maxSize = 100;
    results.clear();
    group.eventElements(query, 9, results, false, done);
    EXPECT_TRUE(results.empty());

    std::map<Date, uint64_t> calendar;
    group.eventCalendar(calendar);
    // All three events fall on the same day, which makes one calendar entry.
    EXPECT_EQ(calendar.size(), 1u);
    Interval interval{DateTime(), DateTime()};
    ASSERT_TRUE(group.recordingInterval(interval));
    EXPECT_TRUE(interval.getBegin().equals(Base.addSeconds(100)));
    // Section 3 starts at 300 seconds and its third group lies two seconds later.
    EXPECT_TRUE(interval.getEnd().equals(Base.addSeconds(302)));
}

TEST_F(StorageGroupTest, PreparedStoragesAreFormattedOrAttachedAndAuxiliaryOnesPromoted) {
    a.record({1});
    b.record({2});
    // Both are opened without a format, so whether they become usable depends on the settings
    // applied below.
    Member blank(64, TestStorage::GrowingFile, false);
    Member refused(64, TestStorage::GrowingFile, false);
    group.addStorage(a.storage.get(), false);
    watch();
    StorageFormatParameter format;
    format.pageSize = PageSize;
    format.options[0] = true;
    StorageFormatParameter attachAuxiliary;
    // Without options[0] the storage is attached as it is, so b keeps its section 2, and
    // options[2] makes it auxiliary.
    attachAuxiliary.options[2] = true;
    StorageFormatParameter broken = format;
    // The rest is a copy of the accepted format settings, so the page size is what gets this one
    // refused.
    broken.pageSize = 1000;
    group.setStorageSetting(blank.storage.get(), format);
    group.setStorageSetting(b.storage.get(), attachAuxiliary);
    group.setStorageSetting(refused.storage.get(), broken);
    // One refused storage makes the result false, but the others are still formatted or attached.
    EXPECT_FALSE(group.applyStorageSettings());
    EXPECT_TRUE(blank.storage->isValid());
    EXPECT_TRUE(group.hasStorage(blank.storage.get()));
    EXPECT_FALSE(group.hasStorage(refused.storage.get()));
    EXPECT_EQ(group.storageCount(), 3u);
    EXPECT_EQ(group.spareStorageCount(), 2u);
    EXPECT_EQ(group.lastStorage(Record), a.storage.get());
    // The start and finish of the one format that went through. Neither the attached nor the
    // refused storage announces any.
    EXPECT_EQ(watcher.formats, 2);
    EXPECT_GE(watcher.spaceChanges, 1);

    // Once b is promoted no auxiliary member is left, so the second call returns null. The last
    // recording member changes from a to b, whose section 2 is newer.
    EXPECT_EQ(group.promoteAuxiliaryStorage(), b.storage.get());
    EXPECT_EQ(group.promoteAuxiliaryStorage(), nullptr);
    EXPECT_EQ(group.lastStorage(Record), b.storage.get());

    group.writeInfoToAll("Model", "X1", true);
    const UniqueID id = UniqueID::valueOf("01234567-89ab-cdef-0123-456789abcdef");
    group.activate(UniqueID(), 0);
    group.setRepositoryID(id);
    // Both the info entry and the repository ID must reach every member, not just the current one.
    // That includes the newly formatted storage and the promoted one.
    for (Member* member : {&a, &b, &blank}) {
        std::string value;
        EXPECT_TRUE(member->storage->infoValue("Model", value));
        EXPECT_EQ(value, "X1");
        EXPECT_TRUE(member->storage->repositoryID().equals(id));
    }
    EXPECT_TRUE(group.repositoryID().equals(id));
    group.printOpenState();
    // This local storage has to leave the group before it is destroyed. The refused one never
    // joined.
    group.eraseStorage(blank.storage.get());
}
