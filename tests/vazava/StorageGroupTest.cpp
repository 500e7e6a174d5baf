#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/RecordingWriter.h"
#include "support/StorageFile.h"
#include "support/StorageFixture.h"
#include "support/TestStorage.h"
#include "vazava/RecordingTable.h"
#include "vazava/StorageGroup.h"
#include "vazava/playback/MultiResultSet.h"

namespace {

const DateTime Base(2024, 5, 1, 8, 0, 0, 0);
constexpr uint32_t PageSize = 65536;

struct Member {
    StorageFile file;
    std::unique_ptr<TestStorage> storage = std::make_unique<TestStorage>();
    std::vector<uint64_t> video;

    Member() {
        storage->setStorageSize(8192 + uint64_t{64} * PageSize, PageSize);
        storage->open(file.path().c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = PageSize;
        parameter.recorderType = RecorderType::Backup;
        storage->format(parameter);
    }

    // Each section a few seconds of one-second groups, starting at its own second.
    void record(std::initializer_list<uint32_t> sections) {
        RecordingWriter writer(*storage);
        for (uint32_t section : sections) {
            storage->beginSection(section);
            for (uint32_t s = 0; s < 3; ++s) {
                Frame frame;
                frame.time = Base.addSeconds(section * 100 + s);
                frame.stream = section * 10 + s;
                for (uint16_t i = 0; i < 3; ++i) {
                    frame.sequence = i;
                    ASSERT_NE(writer.write(frame).number(), 0u);
                }
            }
            storage->recordingTable().closeSection();
        }
        storage->flushAll();
        for (const TimelineElement& element : storedTimeline(*storage)) {
            video.push_back(element.mediaId());
        }
    }
};

} // namespace

class StorageGroupTest : public ::testing::Test {
protected:
    Member a, b, c;
    StorageGroup group;

    ~StorageGroupTest() override {
        for (Member* member : {&a, &b, &c}) {
            group.eraseStorage(member->storage.get());
        }
    }
};

TEST_F(StorageGroupTest, LookupsOverTwoRecordingMembersAndAnEmptyOne) {
    a.record({1, 2});
    b.record({3, 4});
    group.addStorage(b.storage.get(), false);
    group.addStorage(a.storage.get(), false);
    group.addStorage(c.storage.get(), false);
    ASSERT_EQ(a.storage->firstSectionID(), 1u);
    ASSERT_EQ(b.storage->lastSectionID(), 4u);

    EXPECT_EQ(group.storageCount(), 3u);
    EXPECT_EQ(group.spareStorageCount(), 2u);
    EXPECT_EQ(group.firstStorage(Playback), a.storage.get());
    EXPECT_EQ(group.lastStorage(Playback), b.storage.get());
    EXPECT_EQ(group.nextStorageBySectionID(2, Playback), b.storage.get());
    EXPECT_EQ(group.nextStorageBySectionID(1, Playback), a.storage.get());
    EXPECT_EQ(group.nextStorageBySectionID(4, Playback), nullptr);
    EXPECT_EQ(group.previousStorageBySectionID(3, Playback), a.storage.get());
    EXPECT_EQ(group.previousStorageBySectionID(1, Playback), nullptr);
    EXPECT_EQ(group.storageBySectionID(4, Playback), b.storage.get());
    EXPECT_EQ(group.storageBySectionID(9, Playback), nullptr);
    EXPECT_EQ(group.pageCount(), a.storage->pageCount() + b.storage->pageCount() + c.storage->pageCount());

    EXPECT_TRUE(group.isUnavailable());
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
        list.clear();
    } while (set->next(BitMask32(1), list, position, stop) && played.size() < 100);
    // Each member counts its own media IDs; every frame comes once, in section order.
    EXPECT_EQ(played, expected);
    EXPECT_EQ(sections.front(), 1u);
    EXPECT_EQ(sections.back(), 5u);
}
