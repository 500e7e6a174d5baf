#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "basekit/thread/Mutex.h"

class IPageCacheMonitor;
class Page;
class SuperBlock;

// The page images of one storage. Readers of a page share one image; a writer gets an image of its own,
// and a reader of a page that a writer holds gets a private copy of the writer's image. An image that a
// writer replaced stays alive (superseded) until its last reader lets go; the last five released images
// are kept for reuse.
class PageCache {
public:
    static constexpr uint32_t ReleasedLimit = 5;

    PageCache() = default;
    explicit PageCache(SuperBlock* superBlock) : _superBlock(superBlock) {}
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;
    ~PageCache();

    void setSuperBlock(SuperBlock* superBlock) { _superBlock = superBlock; }
    void setStorage(IPageCacheMonitor* monitor) { _monitor = monitor; }

    // Page n's image for a reader (writer null) or for that writer; copied tells a reader's private copy.
    uint8_t* acquire(uint32_t n, bool& copied, Page* writer);
    // Registers the image of a page just created by its writer.
    void allocate(uint32_t n, uint8_t* image, Page* writer);
    void release(uint32_t n, uint8_t* image, bool copied);
    uint8_t* takeBuffer(uint32_t size);
    void freeBuffer(uint8_t* block);
    bool isOverwriteCached(uint32_t n);
    // Every image back to the pool.
    void clear();

    void pageSaving(Page* page, bool headerOnly);
    void pageSaved(Page* page, bool headerOnly);

    // The state of page n, for checks: references of its active image (0 when none), superseded images,
    // whether a released image is kept.
    uint32_t activeReferences(uint32_t n);
    uint32_t supersededCount(uint32_t n);
    bool isReleased(uint32_t n);

private:
    struct Entry {
        uint8_t* image;
        uint32_t references;
        Page* writer;
    };

    // Page n read from the device (through the write handle for a writer) into a new block.
    uint8_t* readPage(uint32_t n, bool forWriter);
    // A copy of the writer's whole image, made under the writer page's lock.
    uint8_t* copyOfWriter(Page* writer, uint8_t* into);
    void supersede(uint32_t n);
    uint8_t* takeReleased(uint32_t n);
    void releaseActive(uint32_t n, uint8_t* image);
    void keepReleased(uint32_t n, uint8_t* image);

    SuperBlock* _superBlock = nullptr;
    std::map<uint32_t, Entry> _active;
    // Every superseded image of a page, however often the page was replaced.
    std::multimap<uint32_t, Entry> _superseded;
    std::map<uint32_t, uint8_t*> _released;
    std::list<uint32_t> _age;
    Mutex _mutex;
    IPageCacheMonitor* _monitor = nullptr;
};
