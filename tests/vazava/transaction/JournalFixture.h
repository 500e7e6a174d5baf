#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "support/DiskImage.h"
#include "vazava/EventElement.h"
#include "vazava/StorageFormatParameter.h"

// A formatted recorder disk image with small pages and an event track.
class JournalFixture : public ::testing::Test {
protected:
    static constexpr uint32_t PageSize = 65536;
    static constexpr uint32_t Pages = 24;
    static constexpr uint32_t EventsPerPage = (PageSize - 128) / 64;

    void SetUp() override {
        storage = std::make_unique<TestDiskStorage>(image.path());
        storage->open(image.path().c_str(), true); // no storage yet: fails, the handles stay open
        StorageFormatParameter parameter;
        parameter.pageSize = PageSize;
        storage->format(parameter);
        storage->addTrack(PageType::Event, 64);
    }

    // Appends events with the next keys and flushes the track.
    void writeEvents(uint32_t count) {
        Track& events = storage->trackOf(PageType::Event);
        for (uint32_t i = 0; i < count; ++i) {
            EventElement element;
            element.setMediaID(++lastKey);
            events.write(element);
        }
        events.flush();
    }

    // Closes (flushing) and opens the storage again, read-write, without tracks.
    void reopen(Storage::StorageOpenParameter parameter = Storage::CorrectAndRecover) {
        storage.reset();
        storage = std::make_unique<TestDiskStorage>(image.path());
        ASSERT_TRUE(storage->open(image.path().c_str(), true, parameter));
    }

    std::vector<uint32_t> eventPages() { return checkConsistent(*storage).tracks[PageType::Event]; }

    DiskImage image{Pages, PageSize};
    std::unique_ptr<TestDiskStorage> storage;
    uint64_t lastKey = 0;
};
