/*
 * Trims the media page chain at both ends: overwrite frees the oldest pages, truncateAfter cuts
 * off the newest. For overwrite two answers are compared, the preparer's walk over page headers
 * and the first timeline element that leads to a media page, so the timeline must already be
 * trimmed to the same key. overwrite hands the freed pages to setAsFirstPage only when both name
 * the same page. The read-ahead state lives in _preparer, which gets one prefetch per allocated
 * page and is replaced after a mismatch or a truncation.
 */
#include "vazava/MediaTrack.h"

#include <cinttypes>
#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"
#include "protocol/util/DefaultLogHandler.h"
#include "vazava/FreePageList.h"
#include "vazava/Storage.h"
#include "vazava/TimelineElement.h"
#include "vazava/VazavaException.h"
#include "vazava/transaction/OverwriteTransaction.h"
#include "vazava/transaction/TruncateAfterTransaction.h"
#include "vazava/util/TrackIterator.h"
#include "vazava/util/SourceName.h"


MediaTrack::~MediaTrack() {
    if (_preparer) {
        _preparer->release();
    }
}

// An OverwritePreparer that has just been set up has read nothing ahead, so its next walk starts
// at the track's first page and not from entries gathered before the chain changed.
void MediaTrack::replacePreparer() {
    if (_preparer) {
        _preparer->release();
    }
    _preparer = _storage->createOverwritePreparer();
    _preparer->init(_storage, _storage->overwritePreparerCapacity());
}

void MediaTrack::init(Storage* storage, bool write, uint32_t lastPage) {
    Track::init(storage, write, lastPage);
    Page* page = currentPage();
    if (write && page && !page->isEmpty()) {
        // Behind the last record's payload.
        MediaElement last;
        if (!readElement(*page, page->lastItemOffset(), last)) {
            throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
        }
        // With a record at 1000 and a payload of 500, writing resumes at 1000 + RecordSize + 500.
        // A payload that runs on to the next page gives an end past the buffer, so the position is
        // held at the buffer's size. The sum is made in 64 bits so that a huge length cannot wrap
        // to a small offset.
        const uint64_t end = uint64_t{page->lastItemOffset()} + MediaElement::RecordSize + last.payloadSize();
        const uint64_t size = static_cast<uint64_t>(page->buffer().size());
        page->buffer().setPosition(static_cast<int32_t>(end < size ? end : size));
    }
    replacePreparer();
}

bool MediaTrack::close(bool flush) {
    if (_preparer) {
        _preparer->release();
        // A later overwrite notices the empty pointer and creates a new preparer.
        _preparer.reset();
    }
    return Track::close(flush);
}

// Reading one page ahead for each page allocated spreads the header reads over the recording,
// which leaves fewer for overwrite to do at once.
Page* MediaTrack::allocateNextPage(IPageInitializer* initializer) {
    if (_preparer) {
        _preparer->prefetch();
    }
    return Track::allocateNextPage(initializer);
}

void MediaTrack::overwriteAll() {
    flush();
    // The largest key puts each page with a smaller last key in front of it, so the preparer
    // answers 0. The timeline must no longer lead to a media page by then, or the two answers
    // differ and overwrite throws.
    overwrite(~0ULL);
}

void MediaTrack::logOverwrite(const char* text) {
    DefaultLogHandler::instance()->log(ILogHandler::Debug, text, nullptr);
    _storage->logWarning(text, false);
}

// With pages 10, 11 and 12 ending at keys 100, 200 and 300, a key of 200 frees page 10 only: page
// 11 still holds the key itself and becomes the first page. The timeline's first usable element
// has to lead to page 11 as well.
void MediaTrack::overwrite(uint64_t before) {
    debugPrintln("[%s,%s,%s,%d] before : %" PRIu64, _storage->path().c_str(), sourceName(__FILE__),
                 "MediaTrack::overwrite", __LINE__, before);
    if (!_preparer) {
        replacePreparer();
    }
    // The preparer reads headers from disk: the page being written is put there first.
    flush();
    FreePageList pages;
    uint32_t newFirst = _preparer->prepare(before, pages);
    debugPrintln("[%s,%s,%d] before : %" PRIu64 " , nextTrackFirst : %u, itemCount : %u",
                 sourceName(__FILE__), "MediaTrack::overwrite", __LINE__, before, newFirst,
                 pages.pageCount());
    const uint32_t timelineFirst = findFirstPageByTimeline();
    debugPrintln("[%s,%s,%d] nextTrackFrist : %u, mediaTrackFirstByTimeline : %u", sourceName(__FILE__),
                 "MediaTrack::overwrite", __LINE__, newFirst, timelineFirst);
    // The track is deleted only if both answers are 0. A single 0 is a disagreement and goes
    // through the retry below.
    if (newFirst == 0 && timelineFirst == 0) {
        // The preparer names only the pages it read ahead: the whole chain goes.
        collectChain(pages);
        deleteTrack(pages);
        return;
    }
    if (newFirst != timelineFirst) {
        // The count covers the whole life of the object: neither init nor a successful retry sets
        // it back.
        ++_overwriteErrorCount;
        FormatableBuffer<256> line("> O/W Preparer::complete() before=%" PRIu64, before);
        logOverwrite(line.getString());
        line.format("> Preparer : %u, T/L : %u", newFirst, timelineFirst);
        logOverwrite(line.getString());
        // The second answer comes from a new walk over the headers on disk, and the pages named by
        // the first answer are discarded so that none of them is freed by mistake. The timeline's
        // answer is kept as it was.
        replacePreparer();
        pages.reset();
        newFirst = _preparer->prepare(before, pages);
        line.format("Retry > - Preparer : %u, T/L : %u", newFirst, timelineFirst);
        logOverwrite(line.getString());
        _storage->flushAll();
        if (newFirst != timelineFirst) {
            line.format("Retry > Error - Preparer : %u, T/L : %u", newFirst, timelineFirst);
            logOverwrite(line.getString());
            throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::OverwriteError);
        }
    }
    // The fourth mismatch ends here even if its retry agreed. The throw comes before
    // setAsFirstPage, so no page is freed in this call.
    if (_overwriteErrorCount >= MaxOverwriteErrors) {
        FormatableBuffer<256> line(">> Preparer : %u, T/L : %u MAX_OVERWRITE_ERROR_COUNT", newFirst,
                                   timelineFirst);
        logOverwrite(line.getString());
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::OverwriteError);
    }
    setAsFirstPage(newFirst, before, pages);
}

void MediaTrack::collectChain(FreePageList& pages) {
    TrackListItem item;
    if (!_storage->findTrackInfo(PageType::Media, item)) {
        return;
    }
    Page header(_storage->superBlock(), _storage->pageCache());
    uint32_t number = item.firstPage();
    const uint32_t limit = _storage->chainLimit();
    // The step limit ends the walk if damaged links form a loop.
    for (uint32_t steps = 0; steps <= limit && _storage->superBlock()->isValidPage(number); ++steps) {
        // The preparer may have named this page already, and a page must not enter the free list
        // twice.
        if (!pages.contains(number)) {
            pages.addRange(number, number);
        }
        if (number == item.lastPage()) {
            break;
        }
        // For the page being written the link in memory counts, as its header on disk may be
        // older.
        Page* current = currentPage();
        if (current && current->pageNumber() == number) {
            number = current->next();
            continue;
        }
        header.readHeader(number);
        // A page of another type no longer belongs to this chain, so its next link must not be
        // followed.
        if (!(header.type() == PageType::Media)) {
            break;
        }
        number = header.next();
    }
    // The walk can stop early on a bad link or a foreign page; the last page is known from the
    // track list and is added regardless.
    const uint32_t last = item.lastPage();
    if (_storage->superBlock()->isValidPage(last) && !pages.contains(last)) {
        pages.addRange(last, last);
    }
}

// The new first page loses its link to the pages being freed: previous becomes 0 and the matching
// checksum invalid. In both branches the track info changes only after commit has returned, so a
// commit that throws leaves it naming the old first page.
void MediaTrack::setAsFirstPage(uint32_t number, uint64_t before, FreePageList& pages) {
    debugPrintln("[%s,%s,%d] pageNumber : %u, before : %" PRIu64, sourceName(__FILE__),
                 "MediaTrack::setAsFirstPage", __LINE__, number, before);
    Page* current = currentPage();
    if (current && current->pageNumber() == number) {
        // The page being written changes in memory; its next save carries the new header.
        current->lock();
        current->setPrevious(0);
        current->setPreviousChecksum(Page::InvalidPageChecksum);
        current->unlock();
        OverwriteTransaction(_storage, pages, current, false, true).commit();
        _storage->updateTrackInfoFirst(PageType::Media, number, current->checksum());
        return;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    page.readHeader(number);
    // The number may point at a page that has been reused; throwing here leaves the disk and the
    // track info as they were.
    if (!(page.type() == PageType::Media)) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
    }
    page.setPrevious(0);
    page.setPreviousChecksum(Page::InvalidPageChecksum);
    OverwriteTransaction(_storage, pages, &page, true, true).commit();
    _storage->updateTrackInfoFirst(PageType::Media, number, page.checksum());
}

uint32_t MediaTrack::findFirstPageByTimeline() {
    TrackIterator iterator(_storage, PageType::Timeline);
    Page header(_storage->superBlock(), _storage->pageCache());
    TimelineElement element;
    uint32_t examined = 0;
    try {
        for (iterator.first(); iterator.isValid(); iterator.next()) {
            if (!iterator.read(element)) {
                break;
            }
            const uint32_t number = element.mediaPosition().number();
            // Many neighbouring elements share a media page, so its header is read once. For
            // positions 9, 9, 9, 12 with page 9 no longer media, only 9 and 12 are read. The
            // starting value 0 also skips elements without a page.
            if (number == examined || !_storage->superBlock()->isValidPage(number)) {
                continue;
            }
            examined = number;
            header.readHeader(number);
            if (header.type() == PageType::Media) {
                return number;
            }
        }
    } catch (const Exception& e) {
        // A read error ends the search with the same 0 as a timeline that leads nowhere.
        debugPrintExceptionln(e);
    }
    _storage->logError("MediaTrack: cannot found first page by timeline!", false);
    return 0;
}

// Walks back from the page being written. With pages 4, 5, 6, 7 and a position in page 5, pages 7
// and 6 go to the free list and page 5 is cut by removeAfter.
void MediaTrack::truncateAfter(const PagePosition& position) {
    if (!currentPage()) {
        return;
    }
    FormatableBuffer<16> type;
    FreePageList pages;
    const uint32_t limit = _storage->chainLimit();
    for (uint32_t steps = 0; _currentPage->pageNumber() != position.number(); ++steps) {
        Page& current = *_currentPage;
        // Reaching the chain's start, or more steps than a chain can have, means the position's
        // page was not found; the whole track is then deleted.
        if (current.previous() == 0 || steps > limit) {
            debugPrintln("MediaTrack::truncateAfter : %s deleted", pageType().toText(type));
            overwriteAll();
            return;
        }
        // The predecessor is loaded into the spare page first, because its number comes from the
        // page that is unloaded below.
        loadForWriting(otherPage(), current.previous());
        pages.addRange(current.pageNumber(), current.pageNumber());
        debugPrintln("MediaTrack::truncateAfter : free %s %u", pageType().toText(type), current.pageNumber());
        current.unload();
        swapPages();
    }
    MediaElement scratch;
    removeAfter(*_currentPage, position, scratch);
    TruncateAfterTransaction(_storage, pages, _currentPage).commit();
    _storage->updateTrackInfoLast(PageType::Media, _currentPage->pageNumber(), _currentPage->checksum());
    // The pages read ahead may have changed.
    replacePreparer();
}

void MediaTrack::removeAfter(Page& page, const PagePosition& position, IRecordable& scratch) {
    FormatableBuffer<16> type;
    page.setNext(0);
    page.setNextChecksum(Page::InvalidPageChecksum);
    uint32_t end = page.firstItemOffset();
    // The last record starts in front of the position, so the header's counts stay and only the
    // write position is worked out.
    if (page.isEmpty() || page.lastItemOffset() < position.offset()) {
        debugPrintln("MediaTrack::removeAfter : no need to remove after : %s last item offset = %u",
                     pageType().toText(type), page.lastItemOffset());
        if (!page.isEmpty() && readElement(page, page.lastItemOffset(), scratch)) {
            end = page.lastItemOffset() + static_cast<uint32_t>(scratch.getSerializedSize());
        }
    } else {
        uint32_t count = 0, mask = 0, lastOffset = Page::IndexData;
        uint64_t lastKey = 0;
        uint32_t offset = page.firstItemOffset();
        // Records differ in length, so the survivors are found by stepping from one to the next.
        // With records at 100, 300 and 700 and a cut at 700, two remain, the last at 300, and
        // writing resumes at 700. A cut at the first record leaves a count of 0 but keeps any
        // payload carried over in front of it.
        while (offset < position.offset() && count < page.itemCount() && readElement(page, offset, scratch)) {
            if (scratch.hasMask()) {
                // Flags cannot be taken out of a combined mask, so it is built anew from the
                // surviving records.
                mask |= scratch.mask().getFlags();
            }
            lastKey = scratch.key();
            lastOffset = offset;
            ++count;
            offset += static_cast<uint32_t>(scratch.getSerializedSize());
        }
        page.setItemCount(count);
        page.setElementMask(mask);
        page.setLastItemID(count ? lastKey : 0);
        page.setLastItemOffset(count ? lastOffset : Page::IndexData);
        end = offset;
    }
    // The last surviving record may have continued on a page that is now cut off, which puts its
    // computed end past the buffer.
    const uint64_t size = static_cast<uint64_t>(page.buffer().size());
    end = static_cast<uint32_t>(end < size ? end : size);
    page.buffer().setPosition(static_cast<int32_t>(end));
    _position.set(page.pageNumber(), end);
}
