/*
 * Decides which image of a page each user gets and when its block returns to the pool. A page
 * number has at most one active image; when a writer takes the page over, the image in use moves
 * to the superseded table and lives until its references end. An active image whose count drops to
 * zero is kept as released, and a later acquire() can take it without reading the device. One
 * mutex guards all tables, and a number is never both active and released.
 */
#include "vazava/pager/PageCache.h"

#include <algorithm>
#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/pager/IPageCacheMonitor.h"
#include "vazava/pager/MemoryPool.h"
#include "vazava/pager/Page.h"
#include "vazava/pager/SuperBlock.h"

PageCache::~PageCache() { clear(); }

uint8_t* PageCache::takeBuffer(uint32_t size) { return static_cast<uint8_t*>(MemoryPool::allocate(size)); }

void PageCache::freeBuffer(uint8_t* block) { MemoryPool::free(block); }

// Takes no lock itself; acquire() calls it both with and without the cache's mutex. The block goes
// back to the pool on any exception.
uint8_t* PageCache::readPage(uint32_t n, bool forWriter) {
    const uint32_t pageSize = _superBlock->pageSize();
    uint8_t* block = takeBuffer(pageSize);
    const int32_t handle = forWriter ? _superBlock->writeHandle() : _superBlock->readHandle();
    try {
        AIOContext::instance()->read(handle, block, _superBlock->pageOffset(n), pageSize);
    } catch (...) {
        freeBuffer(block);
        throw;
    }
    return block;
}

// Both callers hold the cache's mutex here, so the order is cache first, then page. Code holding a
// page's lock must not call a cache method that takes the mutex, or the two can deadlock.
uint8_t* PageCache::copyOfWriter(Page* writer, uint8_t* into) {
    writer->lock();
    // What the writer has not written yet is zeros in the copy.
    const uint32_t pageSize = _superBlock->pageSize();
    const uint32_t written = std::min(writer->buffer().freshFrom(), pageSize);
    std::memcpy(into, writer->image(), written);
    std::memset(into + written, 0, pageSize - written);
    writer->unlock();
    return into;
}

// The caller holds the mutex and has made sure that page n is active. The entry keeps its count,
// so its users release it as before.
void PageCache::supersede(uint32_t n) {
    auto active = _active.find(n);
    _superseded.emplace(n, active->second);
    _active.erase(active);
}

// Removes the number from both _released and _age, which must list the same pages. The caller then
// owns the image.
uint8_t* PageCache::takeReleased(uint32_t n) {
    auto released = _released.find(n);
    if (released == _released.end()) {
        return nullptr;
    }
    uint8_t* image = released->second;
    _released.erase(released);
    _age.remove(n);
    return image;
}

uint8_t* PageCache::acquire(uint32_t n, bool& copied, Page* writer) {
    copied = false;
    {
        MutexLock lock(_mutex);
        auto active = _active.find(n);
        if (active != _active.end()) {
            if (!writer) {
                if (active->second.writer) {
                    copied = true;
                    return copyOfWriter(active->second.writer, takeBuffer(_superBlock->pageSize()));
                }
                ++active->second.references;
                return active->second.image;
            }
            // A writer never shares an image in use: it reads the page afresh. The read comes
            // before supersede(), so a failed one leaves the tables as they were.
            uint8_t* fresh = readPage(n, true);
            supersede(n);
            _active[n] = Entry{fresh, 1, writer};
            return fresh;
        }
        if (uint8_t* image = takeReleased(n)) {
            _active[n] = Entry{image, 1, writer};
            return image;
        }
    }

    // Read without the mutex, so that a slow device does not block users of other pages. Another
    // thread may register or release page n meanwhile, so both tables are checked again
    // afterwards.
    uint8_t* block = readPage(n, writer != nullptr);
    MutexLock lock(_mutex);
    auto active = _active.find(n);
    if (active != _active.end()) {
        if (!writer) {
            if (active->second.writer) {
                copied = true;
                // The block just read becomes the target of the copy, so no second one is needed.
                return copyOfWriter(active->second.writer, block);
            }
            // Another reader was faster: its image is shared and this one is dropped.
            freeBuffer(block);
            ++active->second.references;
            return active->second.image;
        }
        supersede(n);
        _active[n] = Entry{block, 1, writer};
        return block;
    }
    // Page n was acquired and released again during the read. The kept image is used and taken out
    // of the table, or n would be active and released at once.
    if (uint8_t* image = takeReleased(n)) {
        freeBuffer(block);
        _active[n] = Entry{image, 1, writer};
        return image;
    }
    _active[n] = Entry{block, 1, writer};
    return block;
}

void PageCache::allocate(uint32_t n, uint8_t* image, Page* writer) {
    MutexLock lock(_mutex);
    // A kept image of this number shows the page's former contents and must not be found again.
    if (uint8_t* released = takeReleased(n)) {
        freeBuffer(released);
    }
    if (_active.count(n)) {
        debugPrintln("PageCache::allocate() OVERWRITE #%u", n);
        supersede(n);
    }
    _active[n] = Entry{image, 1, writer};
}

void PageCache::release(uint32_t n, uint8_t* image, bool copied) {
    // A private copy is in no table, so it needs neither the mutex nor a count.
    if (copied) {
        freeBuffer(image);
        return;
    }
    MutexLock lock(_mutex);
    // Several images can share one number, so the image pointer decides whose count drops. A
    // superseded image goes to the pool at its last release and is not kept, since a newer one has
    // taken its place.
    auto range = _superseded.equal_range(n);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.image != image) {
            continue;
        }
        if (--it->second.references == 0) {
            _superseded.erase(it);
            freeBuffer(image);
            debugPrintln("PageCache::release() OVERWRITE CACHED page #%u released", n);
        }
        return;
    }
    releaseActive(n, image);
}

void PageCache::releaseActive(uint32_t n, uint8_t* image) {
    auto active = _active.find(n);
    if (active == _active.end() || active->second.image != image) {
        // An image the cache does not hold: nobody's count may drop for it.
        debugPrintln("PageCache::release() page #%u: unknown image", n);
        return;
    }
    if (--active->second.references == 0) {
        _active.erase(active);
        keepReleased(n, image);
    }
}

// Drops the image released longest ago once five are kept: after pages 1 to 6 are released in
// turn, 2 to 6 remain. A page taken back and released again counts as the newest.
void PageCache::keepReleased(uint32_t n, uint8_t* image) {
    if (_age.size() >= ReleasedLimit) {
        const uint32_t oldest = _age.front();
        _age.pop_front();
        freeBuffer(_released[oldest]);
        _released.erase(oldest);
    }
    _released[n] = image;
    _age.push_back(n);
}

bool PageCache::isOverwriteCached(uint32_t n) {
    MutexLock lock(_mutex);
    return _superseded.count(n) != 0;
}

// Frees the images whatever their counts, so no Page may still be using one. Private copies are
// not in the tables and come back through release().
void PageCache::clear() {
    MutexLock lock(_mutex);
    for (auto& [n, entry] : _active) {
        freeBuffer(entry.image);
    }
    for (auto& [n, entry] : _superseded) {
        freeBuffer(entry.image);
    }
    for (auto& [n, image] : _released) {
        freeBuffer(image);
    }
    _active.clear();
    _superseded.clear();
    _released.clear();
    _age.clear();
}

// Runs without the cache's mutex, on the thread that saves the page.
void PageCache::pageSaving(Page* page, bool headerOnly) {
    if (_monitor) {
        _monitor->pageSaving(page, headerOnly);
    }
}

void PageCache::pageSaved(Page* page, bool headerOnly) {
    if (_monitor) {
        _monitor->pageSaved(page, headerOnly);
    }
}

uint32_t PageCache::activeReferences(uint32_t n) {
    MutexLock lock(_mutex);
    auto active = _active.find(n);
    return active == _active.end() ? 0 : active->second.references;
}

// Counts images, not their users: if a reader holds page n and two writers take it one after the
// other, the reader's image and the first writer's make 2.
uint32_t PageCache::supersededCount(uint32_t n) {
    MutexLock lock(_mutex);
    return static_cast<uint32_t>(_superseded.count(n));
}

bool PageCache::isReleased(uint32_t n) {
    MutexLock lock(_mutex);
    return _released.count(n) != 0;
}
