#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "support/StorageFile.h"
#include "support/TestStorage.h"
#include "vazava/EventElement.h"
#include "vazava/MediaElement.h"

// A formatted growing storage file with small pages, and element makers.
class StorageFixture : public ::testing::Test {
protected:
    static constexpr uint32_t PageSize = 65536;
    static constexpr uint32_t EventsPerPage = (PageSize - 128) / 64;

    void SetUp() override { storage = format(); }

    std::unique_ptr<TestStorage> format(uint32_t pages = 64, TestStorage::Kind kind = TestStorage::GrowingFile);
    // Closes the storage (flushing it) and opens it again, writable or read-only, with these tracks. The
    // tracks a test writes directly hold no recording that a correction would keep: they are only checked.
    void reopen(bool write, std::initializer_list<std::pair<PageType, uint32_t>> tracks,
                Storage::StorageOpenParameter parameter = Storage::CheckOnly);

    static EventElement event(uint64_t key);
    // A video (or audio) frame whose payload is bytes[0, length) of the pattern of its key.
    MediaElement frame(uint64_t key, uint32_t length, uint16_t type = 0);
    static uint8_t patternByte(uint64_t key, uint32_t i) { return static_cast<uint8_t>(key * 131 + i * 7 + (i >> 9)); }

    // The payload of the media record at a position, gathered from the file (following the page's next
    // link when it spills).
    std::vector<uint8_t> storedPayload(const PagePosition& position, uint32_t length);
    uint32_t headerWord(uint32_t page, uint32_t offset);

    StorageFile file;
    std::unique_ptr<TestStorage> storage;

private:
    std::vector<std::vector<uint8_t>> _payloads;
};
