/*
 * Moves a position from element to element along the linked pages of one track and keeps a single
 * loaded page in step with it. seek() sets the position and loads its page; next() and previous()
 * step by an element size inside the page and follow the page links at its ends. When a step
 * cannot be made the position is cleared, isValid() turns false and the caller's loop ends. The
 * media variant replaces the fixed step with a size decoded from the record.
 */
#include "vazava/util/TrackIterator.h"

#include "vazava/MediaElement.h"
#include "vazava/Storage.h"
#include "vazava/util/StorageUtility.h"

TrackIterator::TrackIterator(Storage* storage, const PageType& type)
    : _storage(storage), _page(storage->superBlock(), storage->pageCache()), _type(type) {}

TrackIterator::~TrackIterator() { _page.unload(); }

void TrackIterator::first() {
    if (!_storage->superBlock()->hasTrack(_type)) {
        invalidate();
        return;
    }
    seek(StorageUtility(_storage).firstPosition(_type));
}

void TrackIterator::last() {
    if (!_storage->superBlock()->hasTrack(_type)) {
        invalidate();
        return;
    }
    seek(StorageUtility(_storage).lastPosition(_type));
}

// An invalid position is stored as well, and isValid() then answers false, so a cleared position
// gives an iterator without elements.
void TrackIterator::seek(const PagePosition& position) {
    _position = position;
    _crossings = 0;
    if (!_storage->superBlock()->isValidPosition(position)) {
        return;
    }
    // A page that is already loaded is kept, so a seek within the same page costs no load.
    if (!_page.hasImage() || _page.pageNumber() != position.number()) {
        _page.attach(position.number(), true);
    }
    // A stored position can name a page that now belongs to another track; its type gives it away
    // before an element is decoded from it.
    if (!(_page.type() == _type) || !_page.hasSaneLayout()) {
        _page.unload();
        invalidate();
    }
}

bool TrackIterator::isValid() {
    return _storage->superBlock()->isValidPosition(_position) && _page.hasImage() &&
           _page.pageNumber() == _position.number() && !_page.isEmpty() &&
           _position.offset() >= _page.firstItemOffset() && _position.offset() <= _page.lastItemOffset();
}

// Crossings are counted with their sign, so walking back and forth over one link does not use up
// the limit. With a chain limit of 10, the eleventh net crossing in one direction is refused.
bool TrackIterator::crossPage(int32_t direction) {
    _crossings += direction;
    const int64_t distance = _crossings < 0 ? -_crossings : _crossings;
    return distance <= static_cast<int64_t>(_storage->chainLimit());
}

void TrackIterator::next() {
    if (!isValid()) {
        invalidate();
        return;
    }
    if (_position.offset() == _page.lastItemOffset()) {
        if (_page.next() == 0 || !crossPage(1)) {
            invalidate();
            return;
        }
        StorageUtility(_storage).loadNextPage(_page);
        _position.set(_page.pageNumber(), _page.firstItemOffset());
        return;
    }
    // The sum is made in 64 bits so that a huge media size cannot wrap back into the page. From
    // offset 100 with the last element at 140, a step of 40 lands on 140, while a step of 50 ends
    // the walk.
    const uint64_t step = currentItemSize();
    const uint64_t offset = _position.offset() + step;
    // Every element but the page's last ends where the next begins, at or before the last one.
    if (step == 0 || offset > _page.lastItemOffset()) {
        invalidate();
        return;
    }
    _position.setOffset(static_cast<uint32_t>(offset));
}

void TrackIterator::previous() {
    if (!isValid()) {
        invalidate();
        return;
    }
    if (_position.offset() == _page.firstItemOffset()) {
        if (_page.previous() == 0 || !crossPage(-1)) {
            invalidate();
            return;
        }
        StorageUtility(_storage).loadPreviousPage(_page);
        _position.set(_page.pageNumber(), _page.lastItemOffset());
        return;
    }
    const uint32_t step = previousItemSize();
    // Compared by adding, because subtracting first could wrap below zero.
    if (step == 0 || _position.offset() < _page.firstItemOffset() + step) {
        invalidate();
        return;
    }
    _position.setOffset(_position.offset() - step);
}

bool TrackIterator::read(IRecordable& element) {
    // Only the header has to fit in the page; a payload that runs past the end does not make the
    // read fail.
    if (!isValid() || static_cast<uint64_t>(_position.offset()) + element.headerSize() >
                          static_cast<uint64_t>(_page.buffer().size())) {
        return false;
    }
    element.deserializeAt(_page.buffer(), static_cast<int32_t>(_position.offset()));
    return true;
}

uint32_t MediaTrackIterator::currentItemSize() {
    if (_currentSize == 0) {
        MediaElement media;
        if (!TrackIterator::read(media)) {
            return 0;
        }
        // A total beyond 32 bits becomes 0, which next() takes as no usable step and ends the
        // walk.
        const uint64_t size = uint64_t{MediaElement::RecordSize} + media.payloadLength() + media.extensionLength();
        _currentSize = size > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(size);
    }
    return _currentSize;
}

bool MediaTrackIterator::read(IRecordable& element) {
    if (!TrackIterator::read(element)) {
        return false;
    }
    // Keeps the size of the element just read, so the next() that follows need not decode the
    // record again.
    _currentSize = static_cast<uint32_t>(element.getSerializedSize());
    return true;
}
