/*
 * Tests a storage by sampling its ends rather than reading every record. The journal comes first,
 * then the outer pages of each listed track, then the first and last timeline elements against the
 * media records they name, and last the first and last recording table records against the
 * timeline. Each stage runs only when the one before it passed, and a failed load counts as a
 * failed check. Storages whose transaction handler does not journal get looser rules, since an
 * interrupted write may leave them slightly ahead of their track list.
 */
#include "vazava/util/internal/StorageCorruptChecker.h"

#include "basekit/DebugOutput.h"
#include "vazava/DataElement.h"
#include "vazava/MediaElement.h"
#include "vazava/RecordingTableElement.h"
#include "vazava/Storage.h"
#include "vazava/TextInElement.h"
#include "vazava/VazavaException.h"
#include "vazava/transaction/ITransactionHandler.h"
#include "vazava/pager/Page.h"

namespace {
// A position inside the storage. A storage file grows past the page count its format gave it: there a
// page beyond the file fails to load instead.
bool isReachable(Storage* storage, const PagePosition& position) {
    if (storage->transactionHandler()->journals()) {
        return storage->superBlock()->isValidPosition(position);
    }
    // Only the page number's upper bound is given up here; the offset must still lie behind the
    // page's index data and inside the page.
    return position.number() != 0 && position.offset() >= Page::IndexData && position.offset() < storage->pageSize();
}
} // namespace

// The order matters: a journal that is not empty ends the check before a track is looked at. The
// two caught exception types are printed and turned into false, so a page that fails to load reads
// as a storage that did not pass.
bool StorageCorruptChecker::check() {
    try {
        return _utility.isEmpty(PageType::Journal) && checkTrackPages() && checkTimeline() && checkRecordingTable();
    } catch (const VazavaException& e) {
        debugPrintExceptionln(e);
    } catch (const SystemException& e) {
        debugPrintExceptionln(e);
    }
    return false;
}

bool StorageCorruptChecker::checkTrackPages() {
    SuperBlock* superBlock = _storage->superBlock();
    for (uint32_t i = 0; i < superBlock->trackCount(); ++i) {
        TrackListItem item;
        superBlock->readTrackAt(i, item);
        if (!checkTrack(item)) {
            return false;
        }
    }
    return true;
}

bool StorageCorruptChecker::checkTrack(const TrackListItem& item) {
    Page page(_storage->superBlock(), _storage->pageCache());
    if (!checkFirstPage(page, item.pageType())) {
        return false;
    }
    // With a single page the loaded first page is also the last, so both link tests are made on it
    // without another load.
    if (item.isSinglePage()) {
        return endsTrack(page);
    }
    return checkLastPage(page, item.pageType());
}

bool StorageCorruptChecker::checkFirstPage(Page& page, const PageType& type) {
    _utility.loadFirstPage(page, type, true);
    // Number and checksum are tested together: a head page with previous number 0 but a leftover
    // checksum fails.
    return page.previous() == 0 && page.previousChecksum() == Page::InvalidPageChecksum;
}

bool StorageCorruptChecker::checkLastPage(Page& page, const PageType& type) {
    _utility.loadLastPage(page, type, true);
    return endsTrack(page);
}

bool StorageCorruptChecker::endsTrack(Page& page) {
    if (page.next() == 0 && page.nextChecksum() == Page::InvalidPageChecksum) {
        return true;
    }
    // A storage file links a full page to its successor when it first writes it, before the successor
    // is written and named in the track list: the named last page ends the track all the same.
    return !_storage->transactionHandler()->journals();
}

// An empty timeline passes. Otherwise both ends are read into the same _element, so the first must
// be checked before the last overwrites it.
bool StorageCorruptChecker::checkTimeline() {
    if (_utility.isEmpty(PageType::Timeline)) {
        return true;
    }
    return _utility.readFirstItem(PageType::Timeline, _element) && checkTimelineWithMedia(_element) &&
           _utility.readLastItem(PageType::Timeline, _element) && checkTimelineWithMedia(_element);
}

// Follows the element to its record and compares IDs. The position is tested before the load and
// the page type before decoding; the ID comparison then catches a page of the right type that
// holds some other record at that offset.
bool StorageCorruptChecker::checkTimelineWithMedia(const TimelineElement& element) {
    const PagePosition& position = element.mediaPosition();
    if (!isReachable(_storage, position)) {
        return false;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    page.loadReadOnly(position.number());
    MediaElement media;
    TextInElement text;
    DataElement data;
    IRecordable* record = nullptr;
    const PageType type = page.type();
    // The element's media type decides which page types may hold its record. Types 0 and 1 may lie
    // on a Media or a PreEvent page; a type 3 element that points at a Data page leaves record
    // null and fails below.
    switch (element.mediaType()) {
    case 3:
        record = type == PageType::TextIn ? &text : nullptr;
        break;
    case 0:
    case 1:
        record = type == PageType::Media || type == PageType::PreEvent ? &media : nullptr;
        break;
    case 4:
        record = type == PageType::Data ? &data : nullptr;
        break;
    default:
        debugPrintln("[%s,%s,%d] unknown element [%d]", "util/internal/StorageCorruptChecker",
                     "StorageCorruptChecker::checkTimelineWithMedia", 49, static_cast<int32_t>(element.mediaType()));
        return false;
    }
    // The null test has to stay first, as the size test already calls through record.
    if (!record || static_cast<uint64_t>(position.offset()) + record->headerSize() > static_cast<uint64_t>(page.buffer().size())) {
        return false;
    }
    record->deserializeAt(page.buffer(), static_cast<int32_t>(position.offset()));
    return record->key() == element.mediaId();
}

bool StorageCorruptChecker::checkRecordingTable() {
    if (_utility.isEmpty(PageType::RecordingTable)) {
        return true;
    }
    return checkFirstRecord() && checkLastRecord();
}

namespace {
// The timeline page of a record's position, read-only; false when it is no timeline page.
bool loadTimelinePage(Storage* storage, Page& page, const PagePosition& position) {
    // The position is tested before the load, and the whole timeline record must fit behind the
    // offset, so callers can decode there without a further bounds check.
    if (!isReachable(storage, position)) {
        return false;
    }
    page.loadReadOnly(position.number());
    return page.type() == PageType::Timeline &&
           static_cast<uint64_t>(position.offset()) + TimelineElement::RecordSize <= static_cast<uint64_t>(page.buffer().size());
}
} // namespace

bool StorageCorruptChecker::checkFirstRecord() {
    RecordingTableElement record;
    // An empty mask marks a record that closes a section, and the table cannot begin with one.
    if (!_utility.readFirstItem(PageType::RecordingTable, record) || record.mask().isEmpty()) {
        return false;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    if (!loadTimelinePage(_storage, page, record.position())) {
        return false;
    }
    TimelineElement element;
    element.deserializeAt(page.buffer(), static_cast<int32_t>(record.position().offset()));
    return element.mediaId() == record.mediaID();
}

// The last record may open or close a section. With a mask it is compared by media ID like the
// first one; without a mask its position is compared with the offset where the page's video ends.
bool StorageCorruptChecker::checkLastRecord() {
    RecordingTableElement record;
    if (!_utility.readLastItem(PageType::RecordingTable, record)) {
        return false;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    if (!loadTimelinePage(_storage, page, record.position())) {
        return false;
    }
    TimelineElement element;
    if (!record.mask().isEmpty()) {
        element.deserializeAt(page.buffer(), static_cast<int32_t>(record.position().offset()));
        return element.mediaId() == record.mediaID();
    }
    // A record that closes a section names the last video element of its page.
    if (page.isEmpty() || !page.hasSaneLayout()) {
        return false;
    }
    uint32_t stop = 0;
    // Walks back from the page's last element and stops at the last one of type 0. With type 0 at
    // offsets 100 and 140 and type 1 at 180, stop is 140 and the record must point there. In a
    // storage without journal, a record at 100 is accepted too, because the element at 140 lies
    // behind it and is skipped. If no element stops the walk, stop is the offset of the page's
    // first element.
    for (uint32_t i = page.itemCount(); i-- > 0;) {
        stop = page.itemOffset(i);
        page.readItem(i, element);
        if (element.mediaType() == 0 && !closesEarlierVideo(page, record, i)) {
            break;
        }
    }
    return record.position().offset() == stop;
}

// The comparison is strict, so the element at the record's own offset still ends the search.
bool StorageCorruptChecker::closesEarlierVideo(Page& page, const RecordingTableElement& record, uint32_t index) {
    // A storage file writes the table after the timeline: a cut write leaves timeline elements of the
    // next section behind the record that closed the last one.
    return !_storage->transactionHandler()->journals() && page.itemOffset(index) > record.position().offset();
}
