/*
 * Reads and writes a track item as six 32-bit words: type, flags, first page, last page and the
 * two checksums. Reader and writer must keep the same offsets.
 */
#include "vazava/pager/TrackListItem.h"

#include "basekit/Buffer.h"

void TrackListItem::deserializeAt(Buffer& buffer, int32_t offset) {
    _type.deserializeAt(buffer, offset);
    _flags = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
    _firstPage = static_cast<uint32_t>(buffer.getInt32At(offset + 8));
    _lastPage = static_cast<uint32_t>(buffer.getInt32At(offset + 12));
    _firstPageChecksum = static_cast<uint32_t>(buffer.getInt32At(offset + 16));
    _lastPageChecksum = static_cast<uint32_t>(buffer.getInt32At(offset + 20));
}

// Reads at the current position through the offset version, then steps over the 24 bytes itself,
// so items can be read one after another.
void TrackListItem::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + Size);
}

void TrackListItem::serializeAt(Buffer& buffer, int32_t offset) const {
    _type.serializeAt(buffer, offset);
    buffer.putInt32At(offset + 4, static_cast<int32_t>(_flags));
    buffer.putInt32At(offset + 8, static_cast<int32_t>(_firstPage));
    buffer.putInt32At(offset + 12, static_cast<int32_t>(_lastPage));
    buffer.putInt32At(offset + 16, static_cast<int32_t>(_firstPageChecksum));
    buffer.putInt32At(offset + 20, static_cast<int32_t>(_lastPageChecksum));
}

void TrackListItem::serialize(Buffer& buffer) const {
    serializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + Size);
}
