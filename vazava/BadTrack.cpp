/*
 * Records unusable page numbers as four-byte entries on a track, flushing the page after each
 * entry and reporting when the current page has no room for another.
 */
#include "vazava/BadTrack.h"

#include "vazava/Storage.h"
#include "vazava/VazavaException.h"

void BadTrack::init(Storage* storage, bool write, uint32_t lastPage) {
    _opened = false;
    Track::init(storage, write, lastPage);
    // With no page to open, _opened stays false and the first registration skips the check for
    // room.
    if (lastPage == 0) {
        return;
    }
    _opened = true;
    if (currentPage() && currentPage()->freeSpace() < BadElement::RecordSize) {
        throw VazavaException("VazavaException", __FILE__, __LINE__,
                              "void __thiscall BadTrack::init(class Storage *,bool,unsigned int)",
                              VazavaException::BadPageFull);
    }
}

bool BadTrack::registerBadPage(uint32_t page) {
    Page* current = currentPage();
    if (_opened && current && current->freeSpace() < BadElement::RecordSize) {
        return false;
    }
    Track::write(BadElement(page));
    _opened = true;
    _storage->flushPage(_currentPage);
    current = currentPage();
    // False can also follow a successful write: with 4 bytes left the entry is stored, but the
    // page is then full.
    return !(_opened && _writable && current && current->freeSpace() < BadElement::RecordSize);
}
