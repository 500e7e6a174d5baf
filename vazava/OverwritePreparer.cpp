/*
 * Finds which of the oldest media pages lie wholly before a key and which page then comes first.
 * One cursor page moves along the chain, and the pages it reaches enter the ring through prefetch
 * or inside prepare. prepare empties the ring of old entries, reads on only if the cursor is still
 * before the key, and answers with the ring's front. init must come first: without a ring,
 * prefetch does nothing and prepare answers 0.
 */
#include "vazava/OverwritePreparer.h"

#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/FreePageList.h"
#include "vazava/Storage.h"
#include "vazava/pager/PageSnapshot.h"
#include "vazava/util/StorageUtility.h"

void OverwritePreparer::init(Storage* storage, uint32_t capacity) {
    release();
    _storage = storage;
    _cursorPage.setContext(storage->superBlock());
    _cursorPage.setCache(storage->pageCache());
    _ring = std::make_unique<CircularQueue<PreparedPage>>(static_cast<int32_t>(capacity));
}

void OverwritePreparer::release() {
    _ring.reset();
    _cursorPage.unload();
}

bool OverwritePreparer::advance() {
    if (!_storage) {
        return false;
    }
    try {
        // A cursor without an image stands before the track, so this step yields the first page
        // itself. After a failure unloads the cursor, the next call starts here again.
        if (!_cursorPage.hasImage()) {
            if (!StorageUtility(_storage).readFirstPage(_cursorPage, PageType::Media) ||
                !_cursorPage.hasSaneLayout()) {
                _cursorPage.unload();
                return false;
            }
            FormatableBuffer<256> line("OverwritePreparer: load first page. page %u(%u) last_id=%" PRIu64,
                                       _cursorPage.pageNumber(), _cursorPage.checksum(),
                                       _cursorPage.lastItemID());
            _storage->logInfo(line.getString(), false);
            return true;
        }
        const uint32_t remembered = _cursorPage.pageNumber();
        // The page may have been the newest when it was read; reading its header again shows
        // whether the writer has linked a successor since.
        if (_cursorPage.next() == 0) {
            _cursorPage.readHeader(remembered);
            if (_cursorPage.next() == 0) {
                return false;
            }
        }
        const uint32_t next = _cursorPage.next();
        if (!_storage->superBlock()->isValidPage(next)) {
            return false;
        }
        PageSnapshot snapshot(_cursorPage);
        _cursorPage.readHeader(next);
        // Only a successor whose stamps still link to the page counts: a header left on disk by an
        // earlier use of the page number may name the same neighbours.
        if (snapshot.isLinkedTo(_cursorPage) && _cursorPage.hasSaneLayout()) {
            return true;
        }
        // Going back to the last accepted page lets a later call try the same link again.
        _cursorPage.readHeader(remembered);
        return false;
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        _cursorPage.unload();
        return false;
    }
}

bool OverwritePreparer::nextEntry(PreparedPage& entry) {
    if (!advance()) {
        return false;
    }
    entry.firstItemID = _cursorPage.firstItemID();
    entry.lastItemID = _cursorPage.lastItemID();
    entry.linkTag = _cursorPage.linkTag();
    entry.pageNumber = _cursorPage.pageNumber();
    return true;
}

void OverwritePreparer::prefetch() {
    PreparedPage entry;
    if (_ring && !_ring->isFull() && nextEntry(entry)) {
        _ring->push(entry);
    }
}

uint32_t OverwritePreparer::prepare(uint64_t before, FreePageList& pages) {
    pages.reset();
    if (!_ring) {
        return 0;
    }
    drainRing(before, pages);
    if (!_cursorPage.hasImage() || _cursorPage.lastItemID() < before) {
        collectAhead(before, pages);
    }
    if (!_ring->isEmpty()) {
        return _ring->front().pageNumber;
    }
    return _cursorPage.hasImage() ? _cursorPage.pageNumber() : 0;
}

void OverwritePreparer::drainRing(uint64_t before, FreePageList& pages) {
    while (!_ring->isEmpty()) {
        PreparedPage& oldest = _ring->front();
        // The newest page read may have grown since: its header is read again.
        if (oldest.pageNumber == _cursorPage.pageNumber() && _cursorPage.next() == 0 &&
            oldest.lastItemID < before) {
            _cursorPage.readHeader(oldest.pageNumber);
            oldest.lastItemID = _cursorPage.lastItemID();
        }
        // With last keys 100, 200 and 300 and a key of 200, the first page is freed and the second
        // stops the loop, because it still holds the key.
        if (oldest.lastItemID >= before) {
            break;
        }
        const uint32_t number = _ring->front().pageNumber;
        pages.addRange(number, number);
        _ring->pop();
    }
}

void OverwritePreparer::collectAhead(uint64_t before, FreePageList& pages) {
    PreparedPage entry;
    // Old pages go straight to the free list without using a ring slot. The first page that
    // reaches the key is pushed, so prepare finds it at the front.
    while (!_ring->isFull() && nextEntry(entry)) {
        if (entry.lastItemID < before) {
            pages.addRange(entry.pageNumber, entry.pageNumber);
        } else {
            _ring->push(entry);
            return;
        }
    }
    // The chain ends and even its newest page is old. Without the cursor's image prepare answers
    // 0, and the next walk starts from the track's first page.
    if (_cursorPage.hasImage() && _cursorPage.next() == 0 && _cursorPage.lastItemID() < before) {
        FormatableBuffer<256> line("OverwritePreparer: need to free all pages. page=%u last_id=%" PRIu64
                                   " before=%" PRIu64,
                                   _cursorPage.pageNumber(), _cursorPage.lastItemID(), before);
        _storage->logInfo(line.getString(), false);
        _cursorPage.unload();
    }
}
