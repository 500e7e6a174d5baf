/*
 * Gives pager tests an item whose content follows from a key and one byte, and a super block with
 * its cache on a temporary file. A test calls format before using them; it loads the super block
 * from the file, formats and saves it, and only then hands it to the cache.
 */
#pragma once

#include <cstdint>
#include <gtest/gtest.h>

#include "basekit/Buffer.h"
#include "basekit/ISerializable.h"
#include "support/StorageFile.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/pager/PageCache.h"
#include "vazava/pager/SuperBlock.h"

// A fixed-size test item: its key (u64) and a fill value repeated over the rest of its size.
class TestItem : public ISerializable {
public:
    // The size must be at least 9: eight bytes of key and one of fill, which deserializeAt reads
    // back. It is not stored, so the reading item must be built with the same size.
    explicit TestItem(uint32_t size = 16, uint64_t key = 0, uint8_t fill = 0) : _size(size), _key(key), _fill(fill) {}

    int32_t getSerializedSize() const override { return static_cast<int32_t>(_size); }
    void deserializeAt(Buffer& buffer, int32_t offset) override {
        _key = static_cast<uint64_t>(buffer.getInt64At(offset));
        _fill = static_cast<uint8_t>(buffer.getInt8At(offset + 8));
    }
    void deserialize(Buffer& buffer) override {
        deserializeAt(buffer, buffer.position());
        buffer.setPosition(buffer.position() + static_cast<int32_t>(_size));
    }
    void serializeAt(Buffer& buffer, int32_t offset) const override {
        buffer.putInt64At(offset, static_cast<int64_t>(_key));
        buffer.fillAt(offset + 8, _fill, static_cast<int32_t>(_size) - 8);
    }
    void serialize(Buffer& buffer) const override {
        serializeAt(buffer, buffer.position());
        buffer.setPosition(buffer.position() + static_cast<int32_t>(_size));
    }

    uint64_t key() const { return _key; }
    uint8_t fill() const { return _fill; }

private:
    uint32_t _size;
    uint64_t _key;
    uint8_t _fill;
};

// A formatted super block over a temporary file, with a page cache bound to it.
class PagerFixture : public ::testing::Test {
protected:
    void format(uint32_t pageSize = 524288, uint32_t pageCount = 16, uint32_t ioBlockSize = 512) {
        file.truncate(4096);
        superBlock.load(file.handle(), 0, ioBlockSize);
        StorageFormatParameter parameter;
        parameter.pageSize = pageSize;
        superBlock.format(parameter, pageCount, 1);
        superBlock.save();
        cache.setSuperBlock(&superBlock);
    }

    // Members are destroyed in reverse order, so the cache goes before the super block it points
    // to, and the file last.
    StorageFile file;
    SuperBlock superBlock;
    PageCache cache;
};
