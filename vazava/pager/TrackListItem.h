/*
 * Holds one track's type, flags and page range as a value that can be copied, changed and written
 * back. SuperBlock reads an item from its slot, changes an end with setFirst or setLast, and
 * writes the item back; a change to the item alone does not reach the image.
 */
#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/ISerializable.h"
#include "vazava/pager/PageType.h"

// One track of the super block's track list: its type, flags and first and last page with their stamps.
class TrackListItem : public ISerializable {
public:
    // Six words of 4 bytes. SuperBlock steps through its slots by the same 24, so the two must
    // change together.
    static constexpr int32_t Size = 24;

    TrackListItem() = default;
    // A new track has one page, which is both its first and its last.
    TrackListItem(const PageType& type, uint32_t flags, uint32_t page, uint32_t checksum)
        : _type(type), _flags(flags), _firstPage(page), _lastPage(page), _firstPageChecksum(checksum),
          _lastPageChecksum(checksum) {}
    TrackListItem(const TrackListItem& other) = default;
    TrackListItem& operator=(const TrackListItem& other) = default;

    const PageType& pageType() const { return _type; }
    BitMask32 flags() const { return BitMask32(_flags); }
    uint32_t firstPage() const { return _firstPage; }
    uint32_t lastPage() const { return _lastPage; }
    uint32_t firstPageChecksum() const { return _firstPageChecksum; }
    uint32_t lastPageChecksum() const { return _lastPageChecksum; }
    // Page and checksum are set together, so the checksum cannot be left over from another page.
    void setFirst(uint32_t page, uint32_t checksum) {
        _firstPage = page;
        _firstPageChecksum = checksum;
    }
    void setLast(uint32_t page, uint32_t checksum) {
        _lastPage = page;
        _lastPageChecksum = checksum;
    }
    // Also true for a default item, whose two page numbers are both 0.
    bool isSinglePage() const { return _firstPage == _lastPage; }

    int32_t getSerializedSize() const override { return Size; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override;

private:
    PageType _type;
    uint32_t _flags = 0;
    uint32_t _firstPage = 0;
    uint32_t _lastPage = 0;
    uint32_t _firstPageChecksum = 0;
    uint32_t _lastPageChecksum = 0;
};
