/*
 * Finds the ends of a track through the super block's track list and walks from there along the
 * page links. loadPage compares a page with the type and checksum that the track list holds and
 * throws on a mismatch, while readFirstPage and readLastPage return false. A step to a neighbour
 * checks the link against a snapshot of the page left behind. _lastLinkTag is shared by these
 * calls and overwritten by the next load, so it has to be read before that.
 */
#include "vazava/util/StorageUtility.h"

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/pager/Page.h"
#include "vazava/pager/PageSnapshot.h"

namespace {
// The record at the offset lies inside the page's image.
bool holdsRecord(Page& page, uint32_t offset, const IRecordable& element) {
    // Only the record's header has to fit, since a media frame may run past its page. The sum is
    // taken in 64 bits: an offset of 0xFFFFFFF0 plus a 32-byte header would wrap to 16 in 32 bits
    // and pass.
    return offset >= Page::IndexData &&
           static_cast<uint64_t>(offset) + element.headerSize() <= static_cast<uint64_t>(page.buffer().size());
}
} // namespace

void StorageUtility::fail(const char* where, uint32_t number, int32_t code) {
    FormatableBuffer<512> line("%s %s:%d", where, _storage->path().c_str(), number);
    _storage->logError(line.getString(), false);
    throw VazavaException(EXCEPTION_SITE(VazavaException), code);
}

void StorageUtility::requireSaneLayout(Page& page, const char* where) {
    if (!page.hasSaneLayout()) {
        const uint32_t number = page.pageNumber();
        page.unload();
        fail(where, number, VazavaException::PageLoadError);
    }
}

void StorageUtility::loadPage(Page& page, const PageType& type, uint32_t number, uint32_t checksum, bool readOnly) {
    // Cleared up front so that a failed load leaves 0 here instead of the tag of an earlier page.
    _lastLinkTag = 0;
    page.setContext(_storage->superBlock());
    page.setCache(_storage->pageCache());
    if (number == 0) {
        fail("StorageUtility::loadPage", number, VazavaException::PageLoadError);
    }
    page.attach(number, readOnly);
    // A page can be readable and still belong elsewhere; its type, its checksum and the super
    // block's checksum tie it to this track and this storage.
    if (!(page.type() == type) || page.checksum() != checksum ||
        page.superChecksum() != _storage->superBlock()->checksum() || !page.hasSaneLayout()) {
        page.unload();
        fail("StorageUtility::loadPage", number, VazavaException::PageLoadError);
    }
    _lastLinkTag = page.linkTag();
}

void StorageUtility::loadFirstPage(Page& page, const PageType& type, bool readOnly) {
    TrackListItem item;
    _storage->superBlock()->findTrack(type, item);
    loadPage(page, type, item.firstPage(), item.firstPageChecksum(), readOnly);
}

void StorageUtility::loadLastPage(Page& page, const PageType& type, bool readOnly) {
    TrackListItem item;
    _storage->superBlock()->findTrack(type, item);
    loadPage(page, type, item.lastPage(), item.lastPageChecksum(), readOnly);
}

void StorageUtility::reloadAs(Page& page, uint32_t number) {
    if (page.hasPrivateBuffer()) {
        page.readFromDisk(number, page.isReadOnly());
    } else {
        page.attach(number, page.isReadOnly());
    }
}

void StorageUtility::loadPreviousPage(Page& page) {
    _lastLinkTag = 0;
    // The snapshot keeps the old page's links, because the reload overwrites the same Page object.
    PageSnapshot snapshot(page);
    if (snapshot.previous() == 0) {
        fail("StorageUtility::loadPreviousPage", 0, VazavaException::PageLinkError);
    }
    reloadAs(page, snapshot.previous());
    if (!snapshot.isLinkedFrom(page)) {
        fail("StorageUtility::loadPreviousPage", page.pageNumber(), VazavaException::PageLinkError);
    }
    requireSaneLayout(page, "StorageUtility::loadPreviousPage");
    _lastLinkTag = page.linkTag();
}

void StorageUtility::loadNextPage(Page& page) {
    if (page.next() == 0) {
        FormatableBuffer<16> type;
        debugPrint("%s", page.type().toText(type));
        debugPrintln(" pageNumber: %u, next : %u", page.pageNumber(), 0u);
    }
    _lastLinkTag = 0;
    PageSnapshot snapshot(page);
    if (snapshot.next() == 0) {
        fail("StorageUtility::loadNextPage", 0, VazavaException::PageLinkError);
    }
    reloadAs(page, snapshot.next());
    // A mismatch is logged in either case but throws only when isUnlinkedFrom() holds too;
    // otherwise the neighbour is accepted. On the throw the page already holds the neighbour,
    // which TrackCorrector::truncateBefore inspects to recognise a head left by an earlier cut.
    if (!snapshot.isLinkedTo(page)) {
        FormatableBuffer<512> line("%s %s:%d", "StorageUtility::loadNextPage", _storage->path().c_str(),
                                   page.pageNumber());
        _storage->logError(line.getString(), false);
        if (snapshot.isUnlinkedFrom(page)) {
            throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLinkError);
        }
    }
    requireSaneLayout(page, "StorageUtility::loadNextPage");
    _lastLinkTag = page.linkTag();
}

bool StorageUtility::readFirstItem(const PageType& type, IRecordable& element) {
    _lastLinkTag = 0;
    if (isEmpty(type)) {
        return false;
    }
    Page page;
    loadFirstPage(page, type);
    if (page.isEmpty() || !holdsRecord(page, page.firstItemOffset(), element)) {
        return false;
    }
    element.deserializeAt(page.buffer(), static_cast<int32_t>(page.firstItemOffset()));
    return true;
}

bool StorageUtility::readLastItem(const PageType& type, IRecordable& element) {
    if (isEmpty(type)) {
        return false;
    }
    Page page;
    loadLastPage(page, type);
    // The last page may have no items, so the search steps back, but by one page only: if that one
    // is empty too, the answer is false.
    if (page.isEmpty()) {
        if (page.previous() == 0) {
            return false;
        }
        loadPreviousPage(page);
    }
    if (page.isEmpty() || !holdsRecord(page, page.lastItemOffset(), element)) {
        return false;
    }
    element.deserializeAt(page.buffer(), static_cast<int32_t>(page.lastItemOffset()));
    return true;
}

PagePosition StorageUtility::firstPosition(const PageType& type) {
    Page page;
    loadFirstPage(page, type);
    return PagePosition(page.pageNumber(), page.firstItemOffset());
}

PagePosition StorageUtility::lastPosition(const PageType& type) {
    Page page;
    loadLastPage(page, type);
    if (page.isEmpty()) {
        if (page.previous() == 0) {
            return PagePosition();
        }
        loadPreviousPage(page);
    }
    return PagePosition(page.pageNumber(), page.lastItemOffset());
}

// Steps within the page until the offset equals that of its last item, then moves to the first
// item of the next page; asking past the end of the track therefore throws a link error. Without
// scratch the page's fixed item size is added: with 32-byte items, offset 200 gives 232. With
// scratch the record is read first, as sizes may differ.
PagePosition StorageUtility::nextPosition(const PagePosition& position, IRecordable* scratch) {
    Page page(_storage->superBlock(), _storage->pageCache());
    page.attach(position.number(), true);
    requireSaneLayout(page, "StorageUtility::nextPosition");
    _lastLinkTag = page.linkTag();
    if (position.offset() == page.lastItemOffset()) {
        loadNextPage(page);
        return PagePosition(page.pageNumber(), page.firstItemOffset());
    }
    uint32_t step = page.itemSize();
    if (scratch) {
        if (!holdsRecord(page, position.offset(), *scratch)) {
            fail("StorageUtility::nextPosition", position.number(), VazavaException::PageLoadError);
        }
        scratch->deserializeAt(page.buffer(), static_cast<int32_t>(position.offset()));
        step = static_cast<uint32_t>(scratch->getSerializedSize());
    }
    return PagePosition(position.number(), position.offset() + step);
}

// A track missing from the list counts as empty, and one of several pages as not empty without
// reading them. For a single page the header decides, and a wrong type or checksum throws instead
// of giving an answer.
bool StorageUtility::isEmpty(const PageType& type) {
    TrackListItem item;
    if (!_storage->superBlock()->findTrack(type, item)) {
        return true;
    }
    if (!item.isSinglePage()) {
        return false;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    page.readHeader(item.lastPage());
    if (!(page.type() == type) || page.checksum() != item.lastPageChecksum()) {
        FormatableBuffer<16> found, asked;
        page.type().toString(found);
        type.toString(asked);
        FormatableBuffer<512> line("%s %s:%d", "StorageUtility::isEmpty", _storage->path().c_str(),
                                   page.pageNumber());
        line.append("PageType : %s ", found.getString());
        line.append("Type : %s", asked.getString());
        _storage->logError(line.getString(), false);
        page.unload();
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
    }
    return page.isEmpty();
}

bool StorageUtility::readHeaderOf(Page& page, const PageType& type, bool first) {
    _lastLinkTag = 0;
    TrackListItem item;
    if (!_storage->superBlock()->findTrack(type, item)) {
        return false;
    }
    page.setContext(_storage->superBlock());
    page.setCache(_storage->pageCache());
    page.readHeader(first ? item.firstPage() : item.lastPage());
    _lastLinkTag = page.linkTag();
    return page.type() == type && page.checksum() == (first ? item.firstPageChecksum() : item.lastPageChecksum());
}

bool StorageUtility::readFirstPage(Page& page, const PageType& type) { return readHeaderOf(page, type, true); }

bool StorageUtility::readLastPage(Page& page, const PageType& type) { return readHeaderOf(page, type, false); }

// Number and checksum go together: TrackCorrector checks that a page without a neighbour carries
// InvalidPageChecksum.
void StorageUtility::unlinkPrevious(Page& page) {
    if (page.previous() != 0) {
        page.setPrevious(0);
        page.setPreviousChecksum(Page::InvalidPageChecksum);
    }
}

void StorageUtility::unlinkNext(Page& page) {
    if (page.next() != 0) {
        page.setNext(0);
        page.setNextChecksum(Page::InvalidPageChecksum);
    }
}

void StorageUtility::writeEmptyPage(const PageType& type, uint32_t number, uint32_t itemSize, uint32_t checksum) {
    Page page(_storage->superBlock(), _storage->pageCache());
    page.create(type, number, itemSize, 0, Page::InvalidPageChecksum, nullptr);
    // Set between create and save so that the stored page carries the caller's checksum.
    page.setChecksum(checksum);
    page.save();
    page.unload();
}

void StorageUtility::clearPage(uint32_t number) { writeEmptyPage(PageType::Null, number, 0, 0); }
