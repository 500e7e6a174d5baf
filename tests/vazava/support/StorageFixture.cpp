/*
 * Builds and reopens the storage under test and makes elements whose fields all follow from a key,
 * so that a test can recompute what it wrote. The storage works on the path of the fixture's file,
 * while storedPayload() and headerWord() read that file directly and bypass the page cache. They
 * therefore see only what has been written out.
 */
#include "support/StorageFixture.h"

std::unique_ptr<TestStorage> StorageFixture::format(uint32_t pages, TestStorage::Kind kind) {
    auto made = std::make_unique<TestStorage>(kind);
    // The limit must be known before pages are handed out. With 64 pages the size is 8192 + 64 *
    // 65536, and the page count derived from it, (size - 4096) / 65536, rounds down to 64 again.
    made->setStorageSize(8192 + uint64_t{pages} * PageSize, PageSize);
    made->open(file.path().c_str(), true);
    if (kind == TestStorage::FixedSize) {
        file.truncate(8192 + uint64_t{pages} * PageSize);
    }
    StorageFormatParameter parameter;
    parameter.pageSize = PageSize;
    parameter.recorderType = RecorderType::Backup;
    made->format(parameter);
    return made;
}

void StorageFixture::reopen(bool write, std::initializer_list<std::pair<PageType, uint32_t>> tracks,
                            Storage::StorageOpenParameter parameter) {
    storage->close(true);
    storage = std::make_unique<TestStorage>();
    // Tracks are registered before open() so that the storage knows them while it opens.
    for (const auto& [type, itemSize] : tracks) {
        storage->addTrack(type, itemSize);
    }
    ASSERT_TRUE(storage->open(file.path().c_str(), write, parameter));
}

// Key 125, for example, gives type 6, channel bit 13, time 10:02:05, timeline page 7 and section
// 1.
EventElement StorageFixture::event(uint64_t key) {
    EventElement element;
    element.setType(static_cast<uint8_t>(1 + key % 6));
    element.setMediaID(key);
    element.setChannel(BitMask32(1u << (key % 16)));
    element.setDateTime(DateTime(2024, 5, 1, 10, static_cast<int32_t>(key / 60 % 60), static_cast<int32_t>(key % 60), 0));
    element.setTimelinePosition(PagePosition(static_cast<uint32_t>(key % 7 + 1), 128));
    element.setRecordingSectionID(static_cast<uint32_t>(key / 100));
    return element;
}

MediaElement StorageFixture::frame(uint64_t key, uint32_t length, uint16_t type) {
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; ++i) {
        bytes[i] = patternByte(key, i);
    }
    // The element holds a bare pointer, so the bytes must outlive this call. Growth of the outer
    // vector moves the inner ones without moving their data, which keeps earlier pointers valid
    // for the life of the fixture.
    _payloads.push_back(std::move(bytes));
    MediaElement media;
    media.setMediaType(type);
    media.setMediaID(key);
    media.setStreamID(7);
    media.setSequence(static_cast<uint16_t>(key % 30));
    media.setChannelMask(BitMask32(1u << (key % 4)));
    media.setDateTime(DateTime(2024, 5, 1, 10, 0, static_cast<int32_t>(key % 60), 0));
    media.setClockRate(90000);
    media.setTimeStamp(key * 3000);
    // The two lengths add up to the pattern's length: 100 bytes become 84 of payload and 16 of
    // extension, while 16 bytes or fewer are all payload.
    media.setPayloadLength(length > 16 ? length - 16 : length);
    media.setExtensionLength(length > 16 ? 16 : 0);
    media.setPayload(_payloads.back().data());
    return media;
}

std::vector<uint8_t> StorageFixture::storedPayload(const PagePosition& position, uint32_t length) {
    const uint64_t pageStart = 4096 + uint64_t{position.number() - 1} * PageSize;
    const uint32_t start = position.offset() + 64;
    // With a record at offset 65408 the payload starts at 65472, so 64 of 100 bytes lie on this
    // page and 36 follow at offset 128 of the next.
    const uint32_t here = start >= PageSize ? 0 : std::min(length, PageSize - start);
    std::vector<uint8_t> bytes = file.bytes(pageStart + start, here);
    if (here < length) {
        const uint32_t next = headerWord(position.number(), 12);
        const std::vector<uint8_t> rest = file.bytes(4096 + uint64_t{next - 1} * PageSize + 128, length - here);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
    }
    return bytes;
}

uint32_t StorageFixture::headerWord(uint32_t page, uint32_t offset) {
    const std::vector<uint8_t> bytes = file.bytes(4096 + uint64_t{page - 1} * PageSize + offset, 4);
    return bytes.size() == 4 ? static_cast<uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24) : 0;
}
