#pragma once

#include <cstdint>

#include "basekit/ISerializable.h"
#include "basekit/thread/Mutex.h"
#include "protocol/util/PagePosition.h"
#include "vazava/pager/DirtyMaskingBuffer.h"
#include "vazava/pager/PageType.h"

class IPageInitializer;
class PageCache;
class SuperBlock;

// The in-memory handle of one page: its 128-byte header, then fixed-size items from offset 128. A Page
// object serves many pages in turn: created, attached through the page cache (for reading or writing) or
// header-read from disk, then unloaded or replaced.
class Page {
public:
    static constexpr uint32_t HeaderSize = 128;
    static constexpr uint32_t IndexData = 128;
    // The device's atomic unit: a write cut off keeps whole sectors.
    static constexpr uint32_t HeaderSector = 512;
    static constexpr uint32_t InvalidPageChecksum = 0;

    // Header field offsets.
    enum HeaderField : int32_t {
        TypeAt = 0,
        ReservedAt = 4,
        PreviousAt = 8,
        NextAt = 12,
        ItemSizeAt = 16,
        ItemCountAt = 20,
        FirstItemOffsetAt = 24,
        LastItemOffsetAt = 28,
        FirstItemIDAt = 32,
        LastItemIDAt = 40,
        ElementMaskAt = 48,
        ChecksumAt = 60,
        PreviousChecksumAt = 64,
        NextChecksumAt = 68,
        TimeStampBasisAt = 72,
        SuperChecksumAt = 76,
        LinkTagAt = 80,
    };

    Page() = default;
    Page(SuperBlock* superBlock, PageCache* cache) : _superBlock(superBlock), _cache(cache) {}
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    virtual ~Page();

    virtual uint32_t itemOffset(uint32_t i);
    virtual uint32_t usedSize();
    virtual void create(const PageType& type, uint32_t number, uint32_t itemSize, uint32_t previousPage,
                        uint32_t previousChecksum, IPageInitializer* initializer);
    virtual void unload();
    virtual void attach(uint32_t number, bool readOnly);
    virtual void readFromDisk(uint32_t number, bool throughReadHandle);
    virtual void load(uint32_t number) { attach(number, false); }
    virtual void loadReadOnly(uint32_t number) { attach(number, true); }
    virtual void readHeader(uint32_t number) { readFromDisk(number, false); }
    virtual void save();
    virtual void saveDirty();
    virtual void saveHeaderOnly();

    PageType type();
    uint32_t previous() { return field(PreviousAt); }
    uint32_t next() { return field(NextAt); }
    uint32_t itemSize() { return field(ItemSizeAt); }
    uint32_t itemCount() { return field(ItemCountAt); }
    uint32_t firstItemOffset() { return field(FirstItemOffsetAt); }
    uint32_t lastItemOffset() { return field(LastItemOffsetAt); }
    uint64_t firstItemID() { return field64(FirstItemIDAt); }
    uint64_t lastItemID() { return field64(LastItemIDAt); }
    uint32_t elementMask() { return field(ElementMaskAt); }
    uint32_t checksum() { return field(ChecksumAt); }
    uint32_t previousChecksum() { return field(PreviousChecksumAt); }
    uint32_t nextChecksum() { return field(NextChecksumAt); }
    uint32_t timeStampBasis() { return field(TimeStampBasisAt); }
    uint32_t superChecksum() { return field(SuperChecksumAt); }
    uint32_t linkTag() { return field(LinkTagAt); }

    void setPrevious(uint32_t value) { setField(PreviousAt, value); }
    void setNext(uint32_t value) { setField(NextAt, value); }
    void setItemCount(uint32_t value) { setField(ItemCountAt, value); }
    void setFirstItemOffset(uint32_t value) { setField(FirstItemOffsetAt, value); }
    void setLastItemOffset(uint32_t value) { setField(LastItemOffsetAt, value); }
    void setFirstItemID(uint64_t value) { setField64(FirstItemIDAt, value); }
    void setLastItemID(uint64_t value) { setField64(LastItemIDAt, value); }
    void setElementMask(uint32_t value) { setField(ElementMaskAt, value); }
    void setChecksum(uint32_t value) { setField(ChecksumAt, value); }
    void setPreviousChecksum(uint32_t value) { setField(PreviousChecksumAt, value); }
    void setNextChecksum(uint32_t value) { setField(NextChecksumAt, value); }
    void setTimeStampBasis(uint32_t value) { setField(TimeStampBasisAt, value); }

    void resetHeader();
    uint32_t itemCapacity();
    uint32_t freeSpace();
    bool isEmpty() { return itemCount() == 0; }
    bool isDirty() { return _image && !_buffer.dirtyMask().isClean(); }
    bool isWholeDirty() { return _image && !_privateBuffer && _buffer.dirtyMask().isAllSet(); }
    // The whole page in one write, for a page no track names yet (its header need not follow its data).
    void saveAtOnce();
    bool hasImage() const { return _image != nullptr; }

    // Whether the header's geometry can be used on this image: an item size that fits, item offsets
    // inside the data area and no more items than fit. Stored headers are checked before use.
    bool hasSaneLayout();

    void readItem(uint32_t i, ISerializable& element) { element.deserializeAt(_buffer, static_cast<int32_t>(itemOffset(i))); }
    void writeItem(uint32_t i, const ISerializable& element) {
        element.serializeAt(_buffer, static_cast<int32_t>(itemOffset(i)));
    }
    void readFirstItem(ISerializable& element) { readItem(0, element); }
    void readLastElement(ISerializable& element) { readItem(itemCount() - 1, element); }
    PagePosition firstItemPosition() { return PagePosition(_pageNumber, firstItemOffset()); }
    PagePosition tailPosition() { return PagePosition(_pageNumber, lastItemOffset()); }

    void lock() { _mutex.lock(); }
    void unlock() { _mutex.unlock(); }

    uint32_t pageNumber() const { return _pageNumber; }
    DirtyMaskingBuffer& buffer() { return _buffer; }
    uint8_t* image() { return _image; }
    SuperBlock* superBlock() const { return _superBlock; }
    PageCache* cache() const { return _cache; }
    bool isReadOnly() const { return _readOnly; }
    bool isPrivateCopy() const { return _privateCopy; }
    bool hasPrivateBuffer() const { return _privateBuffer; }
    void setContext(SuperBlock* superBlock) { _superBlock = superBlock; }
    void setCache(PageCache* cache) { _cache = cache; }

protected:
    uint32_t field(int32_t at) { return _image ? static_cast<uint32_t>(_buffer.getInt32At(at)) : 0; }
    uint64_t field64(int32_t at) { return _image ? static_cast<uint64_t>(_buffer.getInt64At(at)) : 0; }
    void setField(int32_t at, uint32_t value) { _buffer.putInt32At(at, static_cast<int32_t>(value)); }
    void setField64(int32_t at, uint64_t value) { _buffer.putInt64At(at, static_cast<int64_t>(value)); }

private:
    void releaseBuffer();
    // Settles the image up to an offset under the page's lock.
    void settle(uint32_t upTo);
    void attachView();
    uint32_t maskBytes() const;
    // The whole page lies in the file before any part of it is written.
    void reserveOnDevice();
    void saveRange(uint32_t offset, uint32_t length);
    void saveHeader();
    void reportSaving(bool headerOnly);
    void reportSaved(bool headerOnly);

    uint32_t _pageNumber = 0;
    uint8_t* _image = nullptr;
    DirtyMaskingBuffer _buffer;
    SuperBlock* _superBlock = nullptr;
    PageCache* _cache = nullptr;
    Mutex _mutex;
    bool _readOnly = false;
    bool _privateCopy = false;
    bool _privateBuffer = false;
};
