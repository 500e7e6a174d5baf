/*
 * Repairs the end of each listed track. For a track, correct() asks realLastPage(), which keeps
 * the listed last page if checkTrackLastPage() accepts it and otherwise searches for another;
 * setLastPage() then records the result, endTrackAt() cuts the link beyond it and
 * takeBackUsedPages() reclaims its pages from the free list. The search leans on other tracks:
 * media is found through the timeline and the timeline through the recording table, so repairing
 * one track can first change or delete another. Page number 0 stands for no page. The element
 * members are scratch space that the methods share.
 */
#include "vazava/util/LastPageCorrector.h"

#include <vector>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "basekit/Exception.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/pager/Page.h"
#include "vazava/util/CorrectionLog.h"
#include "vazava/util/TrackIterator.h"

using correction::format;
using correction::typeText;

namespace {
// Has to name the types for which elementOf() returns null: checkTrackLastPage() asserts that a
// type without an element is one of these.
bool hasNoElements(const PageType& type) {
    return type == PageType::FreePageList || type == PageType::Journal || type == PageType::Info ||
           type == PageType::Log || type == PageType::Bad;
}
} // namespace

// For these types checkTrackLastPage() rejects an empty last page, while Media and PreEvent may
// end in one.
bool LastPageCorrector::isFixedSizeTrack(const PageType& type) {
    return type == PageType::Timeline || type == PageType::Event || type == PageType::TextIn ||
           type == PageType::RecordingTable;
}

void LastPageCorrector::report(const std::string& text, bool debugOutput) {
    correction::report(_storage, text, debugOutput);
}

void LastPageCorrector::logException(const Exception& e) {
    FormatableBuffer<512> text;
    e.toString(text);
    _storage->logInfo(text.getString(), true);
    debugPrintExceptionln(e);
}

// The pointer leads to a member of this object, and Media and PreEvent share one, so a later read
// can overwrite the element. Take the key before reading on.
IRecordable* LastPageCorrector::elementOf(const PageType& type) {
    if (type == PageType::Media || type == PageType::PreEvent) {
        return &_media;
    }
    if (type == PageType::Event) {
        return &_event;
    }
    if (type == PageType::TextIn) {
        return &_textIn;
    }
    if (type == PageType::Timeline) {
        return &_timeline;
    }
    if (type == PageType::RecordingTable) {
        return &_record;
    }
    if (type == PageType::Data) {
        return &_data;
    }
    if (type == PageType::DataIndex) {
        return &_dataIndex;
    }
    return nullptr;
}

uint32_t LastPageCorrector::firstPageNumberInSuperBlock(const PageType& type) {
    TrackListItem item;
    return _storage->superBlock()->findTrack(type, item) ? item.firstPage() : 0;
}

uint32_t LastPageCorrector::lastPageNumberInSuperBlock(const PageType& type) {
    TrackListItem item;
    return _storage->superBlock()->findTrack(type, item) ? item.lastPage() : 0;
}

void LastPageCorrector::correct() {
    // Every listed track once, also the one that moves into the place of a deleted one.
    correction::forEachTrackOnce(_storage, [this](const PageType& type) {
        // This call can already change the track list: a single-page track that fails its check
        // can be deleted inside it, which yields 0 and skips the two steps below.
        const uint32_t real = realLastPage(type);
        debugPrintln("realLast(%s) %d", typeText(type).c_str(), static_cast<int32_t>(real));
        if (real != 0 && real != lastPageNumberInSuperBlock(type)) {
            setLastPage(type, real);
        }
        if (real != 0 && _storage->superBlock()->hasTrack(type)) {
            endTrackAt(type, real);
        }
        takeBackUsedPages(type, real);
        _storage->superBlock()->save();
    });
}

void LastPageCorrector::endTrackAt(const PageType& type, uint32_t real) {
    // A page flush rolled back after a crash leaves the last page linking to a page that is free again.
    Page page(_storage->superBlock(), _storage->pageCache());
    page.load(real);
    if (page.next() != 0 || page.nextChecksum() != Page::InvalidPageChecksum) {
        // Reported before unlinkNext(), while next() still gives the old target.
        report(format("[%s] %u next link [%u] cleared", typeText(type).c_str(), real, page.next()));
        _utility.unlinkNext(page);
        page.setNextChecksum(Page::InvalidPageChecksum);
        page.saveHeaderOnly();
    }
    page.unload();
}

// Goes back along the previous links and stops at the first page that is not free, taking those
// before it as in use. With 18, 19, 20 chained and only 19 and 20 free, it takes 20 and 19 and
// stops at 18.
void LastPageCorrector::takeBackUsedPages(const PageType& type, uint32_t real) {
    IFreePageAllocator* freePage = _storage->freePageAllocator();
    if (real == 0 || !freePage->isFree(real)) {
        return;
    }
    _storage->logInfo(format("[correct:%s] %u yet exists", typeText(type).c_str(), real).c_str(), true);
    Page page(_storage->superBlock(), _storage->pageCache());
    page.loadReadOnly(real);
    freePage->take(real);
    const uint32_t limit = _storage->chainLimit();
    for (uint32_t p = page.previous(), steps = 0; p != 0 && steps <= limit; ++steps) {
        if (!freePage->isFree(p)) {
            debugPrintln("no need to check free page");
            break;
        }
        page.loadReadOnly(p);
        freePage->take(p);
        _storage->logInfo(format("[correct] %u yet exists", p).c_str(), true);
        p = page.previous();
    }
    page.unload();
    freePage->flush();
}

uint32_t LastPageCorrector::realLastPage(const PageType& type) {
    return checkTrackLastPage(type) ? lastPageNumberInSuperBlock(type) : newLastPage(type);
}

uint32_t LastPageCorrector::newLastPage(const PageType& type) {
    if (type == PageType::Timeline) {
        return findNewTimelineLastPage();
    }
    if (type == PageType::Media) {
        return findNewMediaLastPage();
    }
    return findNewLastPageNumberFromTrackFirst(type);
}

// Compares two traces of the newest element: the key that readLastItem() fetches and the
// lastItemID that the page gives. They must agree and not be 0. Types without elements pass
// unchecked.
bool LastPageCorrector::checkTrackLastPage(const PageType& type) {
    IRecordable* item = elementOf(type);
    if (!item) {
        CORRECTION_CHECK(hasNoElements(type),
                         "type == PageType::FreePageList || type == PageType::Journal || type == PageType::Info || "
                         "type == PageType::Log || type == PageType::Bad");
        return true;
    }
    try {
        Page page;
        _utility.loadLastPage(page, type, true);
        if (isFixedSizeTrack(type) && page.isEmpty()) {
            return false;
        }
        if (!_utility.readLastItem(type, *item)) {
            return false;
        }
        if (page.isEmpty()) {
            CORRECTION_CHECK(isFixedSizeTrack(type) == false, "isFixedSizeTrack(type) == false");
            CORRECTION_CHECK(type == PageType::Media || type == PageType::PreEvent,
                             "type == PageType::Media || type == PageType::PreEvent");
            // The newest element is then expected in the page before, so that page's lastItemID is
            // the one to compare.
            _utility.loadPreviousPage(page);
        }
        return item->key() != 0 && item->key() == page.lastItemID();
    } catch (const VazavaException& e) {
        logException(e);
    } catch (const SystemException& e) {
        logException(e);
        // What logEcc() throws from inside this handler is not caught by the handlers beside it
        // and leaves the method.
        logEcc(type);
    }
    return false;
}

// Reads the recording table from its newest record back and takes the first timeline page named
// there that is not the listed, rejected one. If 40 is listed and the records name 40, 40 and 38,
// the result is 38; if no record qualifies, it is 0.
uint32_t LastPageCorrector::findNewTimelineLastPage() {
    uint32_t t = realLastPage(PageType::RecordingTable);
    if (t == 0) {
        t = findNewLastPageNumberFromTrackFirst(PageType::Timeline);
    }
    // The track list is settled before the iterator below is set on the end of the recording
    // table.
    if (lastPageNumberInSuperBlock(PageType::RecordingTable) != t) {
        setLastPage(PageType::RecordingTable, t);
    } else if (t == 0) {
        return findNewLastPageNumberFromTrackFirst(PageType::Timeline);
    }
    uint32_t newLast = 0;
    try {
        TrackIterator records(_storage, PageType::RecordingTable);
        records.last();
        const uint32_t limit = _storage->chainLimit();
        for (uint32_t steps = 0; records.isValid() && steps <= limit * 64; ++steps) {
            if (records.read(_record) &&
                _record.position().number() != lastPageNumberInSuperBlock(PageType::Timeline)) {
                newLast = _record.position().number();
                break;
            }
            records.previous();
        }
    } catch (const Exception& e) {
        logException(e);
    }
    CORRECTION_CHECK(newLast != lastPageNumberInSuperBlock(PageType::Timeline),
                     "newLastPage != lastPageNumberInSuperBlock(PageType::Timeline)");
    report(format("[%s] %u page is real last", typeText(PageType::Timeline).c_str(), newLast), true);
    return newLast;
}

// Works in two stages: the timeline, read from its newest element back, gives a media page other
// than the rejected one, and from there the media chain is followed forward to pick up good pages
// behind it. With 10, 11, 12 chained, 12 listed and a start at 10, newLast becomes 10, then 11,
// and stays 11 whether 12 reads well or not.
uint32_t LastPageCorrector::findNewMediaLastPage() {
    uint32_t t = realLastPage(PageType::Timeline);
    if (t == 0) {
        t = findNewLastPageNumberFromTrackFirst(PageType::Media);
    }
    if (lastPageNumberInSuperBlock(PageType::Timeline) != t) {
        setLastPage(PageType::Timeline, t);
    } else if (t == 0) {
        return findNewLastPageNumberFromTrackFirst(PageType::Media);
    }
    const uint32_t recordedLast = lastPageNumberInSuperBlock(PageType::Media);
    uint32_t start = 0;
    try {
        TrackIterator elements(_storage, PageType::Timeline);
        elements.last();
        const uint32_t limit = _storage->chainLimit();
        for (uint32_t steps = 0; elements.isValid() && steps <= limit * 64; ++steps) {
            if (elements.read(_timeline)) {
                const uint32_t number = _timeline.mediaPosition().number();
                // The page type is tested because a timeline element can also name a pre-event
                // page.
                if (number != 0 && number != recordedLast && isMediaPage(number)) {
                    start = number;
                    break;
                }
            }
            elements.previous();
        }
    } catch (const Exception& e) {
        logException(e);
    }
    uint32_t newLast = 0;
    if (start != 0) {
        Page page(_storage->superBlock(), _storage->pageCache());
        try {
            page.loadReadOnly(start);
            const uint32_t limit = _storage->chainLimit();
            for (uint32_t steps = 0; steps <= limit; ++steps) {
                if (page.pageNumber() == recordedLast) {
                    break;
                }
                // Noted before moving on, so that an exception in the next load leaves the last
                // good page as the result.
                newLast = page.pageNumber();
                _utility.loadNextPage(page);
                if (page.isEmpty() || page.lastItemID() == 0 ||
                    page.lastItemID() != lastItemID(&page, PageType::Media)) {
                    break;
                }
            }
        } catch (const Exception& e) {
            logException(e);
        }
    }
    CORRECTION_CHECK(newLast != 0 && newLast != recordedLast,
                     "newLastPage != 0 && newLastPage != lastPageNumberInSuperBlock(PageType::Media)");
    report(format("[%s] %u page is real last", typeText(PageType::Media).c_str(), newLast), true);
    return newLast;
}

// Follows the chain from the first page and returns the last one that passes before the listed
// last page or a page whose newest element contradicts its lastItemID. With 5, 6, 7 chained and 7
// listed, the result is 6; if 6 contradicts itself, it is 5.
uint32_t LastPageCorrector::findNewLastPageNumberFromTrackFirst(const PageType& type) {
    // Both numbers are equal for a single-page track and, being 0, for one that is not listed. In
    // the first case the only page is the rejected one, so the track goes.
    if (firstPageNumberInSuperBlock(type) == lastPageNumberInSuperBlock(type)) {
        CORRECTION_CHECK(lastPageNumberInSuperBlock(type) == firstPageNumberInSuperBlock(type),
                         "lastPageNumberInSuperBlock(type) == firstPageNumberInSuperBlock(type)");
        if (_storage->superBlock()->hasTrack(type)) {
            deleteTrack(type);
        }
        return 0;
    }
    CORRECTION_CHECK(type != PageType::Journal && type != PageType::FreePageList && type != PageType::Log &&
                         type != PageType::Info,
                     "type != PageType::Journal && type != PageType::FreePageList && type != PageType::Log && "
                     "type != PageType::Info");
    uint32_t newLast = 0;
    try {
        const uint32_t first = firstPageNumberInSuperBlock(type);
        if (first == 0) {
            throw SystemException(EXCEPTION_SITE(SystemException), ENOENT);
        }
        Page page(_storage->superBlock(), _storage->pageCache());
        page.loadReadOnly(first);
        const uint32_t recordedLast = lastPageNumberInSuperBlock(type);
        const uint32_t limit = _storage->chainLimit();
        for (uint32_t steps = 0; steps <= limit; ++steps) {
            if (page.pageNumber() == recordedLast) {
                break;
            }
            CORRECTION_CHECK(page.itemCount() > 0, "page.itemCount() > 0");
            if (page.lastItemID() != 0 && page.lastItemID() != lastItemID(&page, type)) {
                break;
            }
            newLast = page.pageNumber();
            _utility.loadNextPage(page);
        }
    } catch (const AssertionFailException&) {
        // A failed check leaves the method, while other exceptions only end the walk and keep
        // newLast.
        throw;
    } catch (const Exception& e) {
        logException(e);
    }
    report(format("[%s] %u page is real last", typeText(type).c_str(), newLast), true);
    return newLast;
}

// Reads the key from the stored element itself, so that callers can hold it against
// page->lastItemID().
uint64_t LastPageCorrector::lastItemID(Page* page, const PageType& type) {
    IRecordable* item = elementOf(type);
    if (!item) {
        CORRECTION_CHECK(false, "false");
        return 0;
    }
    if (type == PageType::Media || type == PageType::PreEvent) {
        CORRECTION_CHECK(page->lastItemOffset() < static_cast<uint32_t>(page->buffer().size()),
                         "page->lastItemOffset() < (uint32_t)page->buffer()->limit()");
    }
    // Rejects an offset before the data or without room for the element header. The sum is 64 bits
    // wide: 0xFFFFFFF0 plus 32 would wrap to 16 in 32 bits and pass. The returned 0 then counts as
    // a mismatch with a nonzero lastItemID.
    if (page->lastItemOffset() < Page::IndexData ||
        static_cast<uint64_t>(page->lastItemOffset()) + item->headerSize() >
            static_cast<uint64_t>(page->buffer().size())) {
        return 0;
    }
    item->deserializeAt(page->buffer(), static_cast<int32_t>(page->lastItemOffset()));
    return item->key();
}

// The number comes from a stored element, so its range is checked before the page is loaded.
bool LastPageCorrector::isMediaPage(uint32_t number) {
    CORRECTION_CHECK(number != 0, "pageNumber != 0");
    if (!_storage->superBlock()->isValidPage(number)) {
        return false;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    page.loadReadOnly(number);
    return page.type() == PageType::Media;
}

void LastPageCorrector::setLastPage(const PageType& type, uint32_t number) {
    // Kept now, because after updateTrackLast() the list no longer names the abandoned page.
    const uint32_t old = lastPageNumberInSuperBlock(type);
    report(format("%s Type recover", typeText(type).c_str()));
    report(format("%u -> %u recover", old, number));
    if (number == 0) {
        deleteTrack(type);
        return;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    page.readFromDisk(number, true);
    // The track list names the new last page before the old one can be handed out.
    _storage->superBlock()->updateTrackLast(page.type(), number, page.checksum());
    _storage->superBlock()->save();
    // Has to follow the list update: before it, isListed() would find the old page as a last page
    // and refuse to free it.
    addToFreePage(old);
}

void LastPageCorrector::deleteTrack(const PageType& type) {
    // Read before removeTrack(), after which the lookup gives 0. logEcc() needs the entry too, as
    // it finds the page to blank through it.
    const uint32_t last = lastPageNumberInSuperBlock(type);
    logEcc(type);
    report(format("%s Track delete", typeText(type).c_str()));
    _storage->superBlock()->removeTrack(type);
    _storage->superBlock()->save();
    addToFreePage(last);
}

// Does more than log: it blanks the last page listed for the type. If that fails, PageLoadError
// goes to the caller.
void LastPageCorrector::logEcc(const PageType& type) {
    const uint32_t last = lastPageNumberInSuperBlock(type);
    report(format("%s <%u> ECC Error", typeText(type).c_str(), last));
    try {
        _utility.clearPage(last);
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        report(format("%s ECC Page Init Error", typeText(type).c_str()));
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
    }
    report(format("%s ECC Recover OK", typeText(type).c_str()));
}

// Tests both ends of each track, then walks its chain up to the listed last page and no further.
// setLastPage() depends on that limit: the new last page may still link to the old one, which must
// not count as listed. In a chain 3, 8, 9, 12, asking for 9 reads 3 and 8 and answers true.
bool LastPageCorrector::isListed(uint32_t number) {
    SuperBlock* superBlock = _storage->superBlock();
    const uint32_t limit = _storage->chainLimit();
    Page page(superBlock, _storage->pageCache());
    for (uint32_t i = 0; i < superBlock->trackCount(); ++i) {
        TrackListItem item;
        superBlock->readTrackAt(i, item);
        if (item.firstPage() == number || item.lastPage() == number) {
            return true;
        }
        try {
            uint32_t current = item.firstPage();
            for (uint32_t steps = 0; current != 0 && current != item.lastPage() && steps <= limit; ++steps) {
                if (!superBlock->isValidPage(current)) {
                    break;
                }
                page.readFromDisk(current, true);
                // A page of another type means that the chain has left the track, so its links no
                // longer count.
                if (!(page.type() == item.pageType())) {
                    break;
                }
                current = page.next();
                if (current == number) {
                    return true;
                }
            }
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
        }
    }
    return false;
}

void LastPageCorrector::addToFreePage(uint32_t number) {
    if (number == 0) {
        report("NULL PAGE NOT ADD TO FREE PAGE");
        return;
    }
    if (isListed(number)) {
        report(format("%u page is still in a track, not freed", number));
        return;
    }
    report(correction::giveBack(_storage, number, "%u page add to Free page list", "%u page already add to Free page list"));
}
