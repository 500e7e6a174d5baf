/*
 * Holds what the first-page and last-page records share: capturing the old values, the journal
 * layout, and the test whether the change is in the super block. The kind alone decides through
 * isLast() which end of the track is meant; the subclasses add apply() and rollback().
 */
#include "vazava/transaction/UpdateTrackTransactionLog.h"

#include "vazava/Storage.h"

UpdateTrackTransactionLog::UpdateTrackTransactionLog(uint16_t kind, Storage* storage, const PageType& type,
                                                     uint32_t page, uint32_t checksum)
    : TransactionLog(kind, storage), _type(type), _newPage(page), _newChecksum(checksum) {
    // isLast() can be used here because the base class has already set the kind. A track that is
    // not found leaves the old page and checksum at 0, which rollback reads as "not listed".
    TrackListItem item;
    if (storage->superBlock()->findTrack(type, item)) {
        _oldPage = isLast() ? item.lastPage() : item.firstPage();
        _oldChecksum = isLast() ? item.lastPageChecksum() : item.firstPageChecksum();
    }
}

// Must mirror writeBody(): the type takes bytes 0 to 3 and four 32-bit values follow at 4, 8, 12
// and 16, which makes the 20 bytes of BodySize.
void UpdateTrackTransactionLog::readBody(Buffer& buffer, int32_t offset) {
    _type.deserializeAt(buffer, offset);
    _oldPage = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
    _oldChecksum = static_cast<uint32_t>(buffer.getInt32At(offset + 8));
    _newPage = static_cast<uint32_t>(buffer.getInt32At(offset + 12));
    _newChecksum = static_cast<uint32_t>(buffer.getInt32At(offset + 16));
}

void UpdateTrackTransactionLog::writeBody(Buffer& buffer) const {
    _type.serialize(buffer);
    buffer.putInt32(static_cast<int32_t>(_oldPage));
    buffer.putInt32(static_cast<int32_t>(_oldChecksum));
    buffer.putInt32(static_cast<int32_t>(_newPage));
    buffer.putInt32(static_cast<int32_t>(_newChecksum));
}

bool UpdateTrackTransactionLog::isApplied() {
    TrackListItem item;
    if (!storage()->superBlock()->findTrack(_type, item)) {
        return false;
    }
    // Page and checksum must both match; the right page with another checksum counts as not
    // applied.
    return isLast() ? item.lastPage() == _newPage && item.lastPageChecksum() == _newChecksum
                    : item.firstPage() == _newPage && item.firstPageChecksum() == _newChecksum;
}

bool UpdateTrackTransactionLog::isWellFormed() const {
    // An old page of 0 is legal, a new page of 0 is not.
    return isStoragePage(_newPage) && (_oldPage == 0 || isStoragePage(_oldPage));
}

void UpdateTrackTransactionLog::describe(IFormatable& out, const char* name) const {
    const uint8_t* c = _type.bytes();
    out.format("%s %c%c%c%c %u:%u, prev %u:%u", name, c[0], c[1], c[2], c[3], _newPage, _newChecksum,
               _oldPage, _oldChecksum);
}
