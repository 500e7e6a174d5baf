#pragma once

#include <cstdint>

class FreePageList;
class Storage;

// Reads the oldest media pages ahead of time and, when the storage overwrites, names the media pages to
// free and the page that becomes the media track's first page.
class IOverwritePreparer {
public:
    virtual ~IOverwritePreparer() = default;
    virtual void init(Storage* storage, uint32_t capacity) = 0;
    virtual void release() = 0;
    // Reads one more page ahead when there is room.
    virtual void prefetch() = 0;
    // Collects into pages the media pages whose elements all lie before the key; the new first page, 0
    // when no media page is left.
    virtual uint32_t prepare(uint64_t before, FreePageList& pages) = 0;
};

// The preparer of a storage that never overwrites (a storage file): it names nothing.
class NullOverwritePreparer : public IOverwritePreparer {
public:
    void init(Storage*, uint32_t) override {}
    void release() override {}
    void prefetch() override {}
    uint32_t prepare(uint64_t, FreePageList&) override { return 0; }
};
