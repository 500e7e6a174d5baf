/*
 * Shortens a track by rewriting the page that holds the cut position and then walking the dropped
 * tail backwards to free it. The cut runs in a fixed order: the elements before the position are
 * re-read to rebuild the page's summary fields, the page is saved, the track list is pointed at
 * it, and only then are later pages given back. Any check that fails before the save leaves the
 * track as it was.
 */
#include "vazava/util/internal/StorageRecoveryUtil.h"

#include "basekit/DebugOutput.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/MediaElement.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/pager/PageSnapshot.h"
#include "vazava/util/CorrectionLog.h"

using correction::format;
using correction::typeText;

StorageRecoveryUtil::StorageRecoveryUtil(Storage* storage)
    : _storage(storage), _page(storage->superBlock(), storage->pageCache()) {}

void StorageRecoveryUtil::report(const char* text) { correction::report(_storage, text, false); }

void StorageRecoveryUtil::fix(const PagePosition& position) {
    if (!_storage->superBlock()->isValidPosition(position)) {
        // No element to cut at: the track stays as it is.
        debugPrintln("StorageRecoveryUtil::fix: no position to cut at (%u, %u)", position.number(),
                     position.offset());
        return;
    }
    _page.load(position.number());
    const PageType type = _page.type();
    // The walk below reads elements as MediaElement records, so a page of another type is unloaded
    // unchanged.
    if (!(type == PageType::Media || type == PageType::Data || type == PageType::TextIn)) {
        CORRECTION_CHECK(false,
                         "_page.type() == PageType::Media || _page.type() == PageType::Data || _page.type() == "
                         "PageType::TextIn");
        _page.unload();
        return;
    }
    MediaElement record;
    uint32_t count = 0, mask = 0, offset = _page.firstItemOffset(), lastOffset = Page::IndexData;
    uint64_t lastID = 0;
    const uint32_t pageSize = _page.buffer().size();
    // Recounts what stays in front of the cut. With the first element at F and two kept elements
    // of 100 bytes each, a position of F+200 gives a count of 2 and a lastOffset of F+100. The
    // walk also stops after itemCount elements, or when fewer than RecordSize bytes remain in the
    // page.
    while (offset < position.offset() && offset + MediaElement::RecordSize <= pageSize && count < _page.itemCount()) {
        record.deserializeAt(_page.buffer(), static_cast<int32_t>(offset));
        ++count;
        lastID = record.mediaID();
        lastOffset = offset;
        if (record.hasMask()) {
            mask |= record.channelMask().getFlags();
        }
        offset += static_cast<uint32_t>(record.getSerializedSize());
    }
    CORRECTION_CHECK(offset == position.offset(), "offset == position.offset");
    // The position must fall exactly on an element boundary. If elements end at F+100 and F+200, a
    // position of F+150 leaves offset at F+200, and nothing is written.
    if (offset != position.offset()) {
        _page.unload();
        return;
    }
    // The cut is at the page's first element: the page stays in the track as its empty last page,
    // with a last ID of 0.
    if (count == 0) {
        lastOffset = Page::IndexData;
        mask = 0;
        lastID = 0;
    } else {
        record.deserializeAt(_page.buffer(), static_cast<int32_t>(lastOffset));
        if (static_cast<uint64_t>(lastOffset) + record.getSerializedSize() > pageSize) {
            // The last kept record goes on in the next page, which must stay: nothing is cut.
            CORRECTION_CHECK(false, "false || !\"Overflow Case\"");
            _page.unload();
            return;
        }
    }
    TrackListItem before;
    // Must be read before updateTrackLast replaces the entry, because the former last page is
    // where the freeing walk starts.
    _storage->superBlock()->findTrack(type, before);
    _page.setItemCount(count);
    _page.setElementMask(mask);
    _page.setLastItemID(lastID);
    _page.setLastItemOffset(lastOffset);
    _page.setNext(0);
    _page.setNextChecksum(Page::InvalidPageChecksum);
    // Saved before the track list is updated, so that the checksum stored there is the one the
    // page has after the save.
    _page.saveDirty();
    // The track list ends at the page before any later page is handed out again.
    _storage->superBlock()->updateTrackLast(type, _page.pageNumber(), _page.checksum());
    _storage->superBlock()->save();
    makeFreePageFromTrackLast(position, before);
    const std::string line = format("<%s> %u setTrackLast", typeText(type).c_str(), position.number());
    report(line.c_str());
    _page.unload();
}

void StorageRecoveryUtil::makeFreePageFromTrackLast(const PagePosition& position, const TrackListItem& before) {
    // A separate Page, because _page still holds the cut page until fix unloads it.
    Page page(_storage->superBlock(), _storage->pageCache());
    try {
        page.loadReadOnly(before.lastPage());
        CORRECTION_CHECK(before.lastPageChecksum() == page.checksum(), "item.lastPageChecksum() == page.checksum()");
        const uint32_t limit = _storage->chainLimit();
        MediaElement firstFrame, lastFrame;
        // With a former last page 9, a previous page 8 and the cut in 7, this frees 9, then 8, and
        // stops at 7, which stays in the track. If the cut is already in the last page, nothing is
        // freed. The step limit ends the walk when damaged links form a loop.
        for (uint32_t steps = 0; page.pageNumber() != position.number() && steps <= limit; ++steps) {
            if (page.itemCount() >= 1 && assertionsEnabled()) {
                firstFrame.deserializeAt(page.buffer(), static_cast<int32_t>(page.firstItemOffset()));
                lastFrame.deserializeAt(page.buffer(), static_cast<int32_t>(page.lastItemOffset()));
                CORRECTION_CHECK(firstFrame.mediaID() == page.firstItemID(), "firstFrame.mediaID() == page.firstItemID()");
                CORRECTION_CHECK(lastFrame.mediaID() == page.lastItemID(), "lastFrame.mediaID() == page.lastItemID()");
                if (page.itemCount() >= 2) {
                    CORRECTION_CHECK(firstFrame.mediaID() < lastFrame.mediaID(),
                                     "firstFrame.mediaID() < lastFrame.mediaID()");
                } else {
                    CORRECTION_CHECK(firstFrame.mediaID() == lastFrame.mediaID(),
                                     "firstFrame.mediaID() == lastFrame.mediaID()");
                    CORRECTION_CHECK(lastFrame.mediaID() > 0, "lastFrame.mediaID() > 0");
                }
            }
            const uint32_t number = page.pageNumber();
            // Keeps the links of this page, since the same Page object is loaded with the previous
            // one next.
            PageSnapshot snapshot(page);
            // The start of the chain was reached without meeting the cut page, so the links do not
            // lead there.
            if (snapshot.previous() == 0) {
                throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLinkError);
            }
            page.loadReadOnly(snapshot.previous());
            // The cut page no longer links on: its own next link was cleared by the cut.
            const bool linked = page.pageNumber() == position.number() ? snapshot.isBackLinkedTo(page)
                                                                         : snapshot.isLinkedFrom(page);
            if (!linked) {
                throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLinkError);
            }
            // A page is freed only after its link to the previous page has been confirmed, so a
            // broken link leaves it out of the free list.
            addToFreePage(number);
        }
    } catch (const Exception& e) {
        // The error ends the walk but is not passed on: the cut is already saved, and pages freed
        // so far stay free.
        debugPrintExceptionln(e);
    }
}

void StorageRecoveryUtil::addToFreePage(uint32_t number) {
    report(correction::giveBack(_storage, number, "%u add to Free page list", "%u already add to Free page list").c_str());
}
