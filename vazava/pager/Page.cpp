/*
 * Gives one Page object access to a page image: it creates, attaches or header-reads the image,
 * edits the header through a dirty-tracking buffer and writes it back. An image comes from the
 * page cache and returns there, except after readFromDisk(), where the Page owns the block and
 * hands it straight back to the pool. Each way of loading first releases the previous image, so
 * one object can serve many pages in turn. Saving reserves the file space, settles the bytes about
 * to be written, writes the data before the header sector, and then clears the dirty marks.
 */
#include "vazava/pager/Page.h"

#include <algorithm>
#include <cstring>

#include "basekit/Exception.h"

#include "protocol/util/Random.h"
#include "vazava/IPageInitializer.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/pager/PageCache.h"
#include "vazava/pager/SuperBlock.h"

Page::~Page() { releaseBuffer(); }

uint32_t Page::itemOffset(uint32_t i) { return firstItemOffset() + i * itemSize(); }

uint32_t Page::usedSize() { return itemSize() * itemCount() + HeaderSize; }

PageType Page::type() { return _image ? PageType::fromBytes(_buffer.pointerAt(TypeAt)) : PageType(); }

// One bit per I/O block, eight to a byte, with 512-byte blocks assumed when the super block gives
// none: a 65536-byte page with 512-byte blocks needs 16 bytes.
uint32_t Page::maskBytes() const {
    const uint32_t blockSize = _superBlock->ioBlockSize() ? _superBlock->ioBlockSize() : 512;
    return _superBlock->pageSize() / blockSize / 8;
}

void Page::attachView() {
    _buffer.attach(_image, static_cast<int32_t>(_superBlock->pageSize()), _superBlock->byteOrder(), maskBytes());
    _buffer.setPosition(IndexData);
}

void Page::create(const PageType& type, uint32_t number, uint32_t itemSize, uint32_t previousPage,
                  uint32_t previousChecksum, IPageInitializer* initializer) {
    // Must come before _pageNumber changes, since the old image is released under its old number.
    releaseBuffer();
    _image = _cache->takeBuffer(_superBlock->pageSize());
    attachView();
    // Whatever the block held before never reaches the device or a reader: see DirtyMaskingBuffer.
    _buffer.startFresh();
    _pageNumber = number;
    _readOnly = _privateCopy = _privateBuffer = false;

    resetHeader();
    uint32_t stamp;
    // The stamp is a random number, not a sum over the contents. Zero is drawn again because it
    // means "no checksum".
    do {
        stamp = Random::instance()->next();
    } while (stamp == InvalidPageChecksum);
    setChecksum(stamp);
    setPrevious(previousPage);
    setPreviousChecksum(previousChecksum);
    setNextChecksum(InvalidPageChecksum);
    type.serializeAt(_buffer, TypeAt);
    setField(ItemSizeAt, itemSize);
    setField(SuperChecksumAt, _superBlock->checksum());
    // The initializer runs after the header is filled, so it can change those fields, and before
    // the image is registered, so that no reader gets this image half built.
    if (initializer) {
        initializer->initialize(*this);
    }
    _cache->allocate(number, _image, this);
}

void Page::unload() {
    releaseBuffer();
    _pageNumber = 0;
}

void Page::attach(uint32_t number, bool readOnly) {
    releaseBuffer();
    bool copied = false;
    // Passing this page as the writer asks for an image of its own; null asks for a reader's
    // image. The old image was released above, so attaching the same number again can get it back
    // without a device read.
    _image = _cache->acquire(number, copied, readOnly ? nullptr : this);
    attachView();
    // From here on saveDirty() writes just what changes after the attach.
    _buffer.clearDirty();
    _pageNumber = number;
    _privateCopy = copied;
    _privateBuffer = false;
    _readOnly = readOnly;
}

// Reads a single I/O block but takes a page-sized one, so that it returns to the same pool list as
// whole images. The view covers the header alone, and _privateBuffer keeps the block out of the
// cache.
void Page::readFromDisk(uint32_t number, bool throughReadHandle) {
    releaseBuffer();
    uint8_t* block = _cache->takeBuffer(_superBlock->pageSize());
    const int32_t handle = throughReadHandle ? _superBlock->readHandle() : _superBlock->writeHandle();
    try {
        AIOContext::instance()->read(handle, block, _superBlock->pageOffset(number), _superBlock->ioBlockSize());
    } catch (const SystemException&) {
        // No member points at the block yet, so it must be given back here or it would be lost.
        _cache->freeBuffer(block);
        throw;
    }
    _image = block;
    _buffer.attach(_image, HeaderSize, _superBlock->byteOrder(), 1);
    _pageNumber = number;
    _privateBuffer = true;
    _privateCopy = false;
    _readOnly = throughReadHandle;
}

void Page::releaseBuffer() {
    if (!_image) {
        return;
    }
    // A header-read block is unknown to the cache and goes directly to the pool.
    if (_privateBuffer) {
        _cache->freeBuffer(_image);
    } else {
        // The cache may hand the image to others: no leftover may remain in it.
        settle(static_cast<uint32_t>(_buffer.size()));
        _cache->release(_pageNumber, _image, _privateCopy);
    }
    _image = nullptr;
    _buffer.attach(nullptr, 0, _buffer.order(), 0);
}

void Page::resetHeader() {
    setItemCount(0);
    setNext(0);
    setNextChecksum(InvalidPageChecksum);
    setField(ReservedAt, 0);
    setFirstItemOffset(IndexData);
    setLastItemOffset(IndexData);
    setElementMask(0);
    setFirstItemID(0);
    setLastItemID(0);
    setField(LinkTagAt, 0);
    _buffer.setPosition(IndexData);
}

// With 65536-byte pages and 8-byte items this is (65536 - 128) / 8 = 8176. Without an image the
// item size reads as 0, and so does the capacity.
uint32_t Page::itemCapacity() {
    const uint32_t size = itemSize();
    return size ? (_superBlock->pageSize() - HeaderSize) / size : 0;
}

// Counts from the buffer's position, not from the header's item count, so it is right only while
// the position stands behind the last item.
uint32_t Page::freeSpace() {
    if (!_image) {
        return 0;
    }
    const int32_t space = _buffer.size() - _buffer.position();
    return space > 0 ? static_cast<uint32_t>(space) : 0;
}

bool Page::hasSaneLayout() {
    // A header-read page has no item area to check, so having an image is enough.
    if (!_image || _privateBuffer) {
        return _image != nullptr;
    }
    // The sums are done in 64 bits, so that huge stored values cannot wrap round and pass.
    const uint64_t pageSize = _superBlock->pageSize();
    const uint64_t size = itemSize();
    const uint64_t count = itemCount();
    const uint64_t first = firstItemOffset();
    const uint64_t last = lastItemOffset();
    if (size > pageSize - HeaderSize || first < IndexData || first > pageSize || last < IndexData ||
        last >= pageSize) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    // An item size of 0 counts as 1, which avoids a division by zero. With 4096-byte pages and
    // 8-byte items, at most 496 items pass and the last may start no later than 4088.
    const uint64_t step = size ? size : 1;
    return first <= last && last + step <= pageSize && count <= (pageSize - HeaderSize) / step;
}

void Page::reserveOnDevice() {
    if (!_readOnly) {
        AIOContext::instance()->reserve(_superBlock->writeHandle(),
                                        _superBlock->pageOffset(_pageNumber) + _superBlock->pageSize());
    }
}

void Page::saveRange(uint32_t offset, uint32_t length) {
    // A zero length is normal: save() passes one when the page is a single I/O block.
    if (_readOnly || length == 0) {
        return;
    }
    AIOContext::instance()->write(_superBlock->writeHandle(), _image + offset,
                                  _superBlock->pageOffset(_pageNumber) + offset, length);
}

void Page::saveHeader() {
    // A write cut off part-way keeps whole sectors from its start: the sector holding the header goes
    // last, after the items that share its block.
    const uint32_t block = _superBlock->ioBlockSize();
    // With 4096-byte blocks, bytes 512-4095 go first and 0-511 last; with 512-byte blocks the
    // second write does it all.
    if (block > HeaderSector) {
        saveRange(HeaderSector, block - HeaderSector);
    }
    saveRange(0, std::min(block, HeaderSector));
}

void Page::reportSaving(bool headerOnly) {
    if (_cache) {
        _cache->pageSaving(this, headerOnly);
    }
}

void Page::reportSaved(bool headerOnly) {
    if (_cache) {
        _cache->pageSaved(this, headerOnly);
    }
}

void Page::save() {
    if (_privateBuffer) {
        // A header read from disk holds no items: only its header block is written.
        saveHeaderOnly();
        return;
    }
    reportSaving(false);
    reserveOnDevice();
    settle(_superBlock->pageSize());
    const uint32_t ioBlock = _superBlock->ioBlockSize();
    saveRange(ioBlock, _superBlock->pageSize() - ioBlock);
    saveHeader();
    // Cleared after the writes, so that an exception from one leaves the marks for a later
    // saveDirty().
    _buffer.clearDirty();
    reportSaved(false);
}

// Has no branch for a header-read page as save() does: the caller must hold a whole image.
void Page::saveAtOnce() {
    reportSaving(false);
    reserveOnDevice();
    settle(_superBlock->pageSize());
    saveRange(0, _superBlock->pageSize());
    _buffer.clearDirty();
    reportSaved(false);
}

// PageCache::copyOfWriter() reads the buffer's fresh mark and the image under the same lock, so it
// sees both from before or both from after the settling.
void Page::settle(uint32_t upTo) {
    // A reader's private copy of this page is taken under its lock.
    lock();
    _buffer.settle(upTo);
    unlock();
}

void Page::saveHeaderOnly() {
    reportSaving(true);
    reserveOnDevice();
    settle(_superBlock->ioBlockSize());
    saveHeader();
    _buffer.clearDirty();
    reportSaved(true);
}

void Page::saveDirty() {
    const DirtyMask& mask = _buffer.dirtyMask();
    // A clean page causes no write and no report to the monitor.
    if (mask.isClean()) {
        return;
    }
    if (_privateBuffer) {
        saveHeaderOnly();
        return;
    }
    if (mask.isAllSet()) {
        save();
        return;
    }
    reportSaving(false);
    reserveOnDevice();
    std::vector<DirtyRange> ranges;
    _buffer.dirtyRanges(ranges);
    // The end of the last range is taken as the farthest byte to be written, which relies on the
    // ranges being in ascending order.
    settle(ranges.back().offset + ranges.back().length);
    const uint32_t ioBlock = _superBlock->ioBlockSize();
    // Every data block reaches the device before the header that counts it.
    bool headerDirty = false;
    for (const DirtyRange& range : ranges) {
        if (range.offset != 0) {
            saveRange(range.offset, range.length);
            continue;
        }
        // A range from offset 0 is split: with 4096-byte blocks and a length of 12288, bytes
        // 4096-12287 are written now and the first block waits until the loop is done.
        headerDirty = true;
        if (range.length > ioBlock) {
            saveRange(ioBlock, range.length - ioBlock);
        }
    }
    if (headerDirty) {
        saveHeader();
    }
    _buffer.clearDirty();
    reportSaved(false);
}
