/*
 * Walks the super block's track list and repairs tracks whose first page does not agree with its
 * neighbours. For each track, checkFirstPage() lets validateJournalRollback() cut off a leftover
 * page in front, then loads the first page into _page and tests its link to the next one. If that
 * fails, updateTrackFirst() takes the next page's number from the same _page and moves the track's
 * start there, deletes the track or raises. A page cut off is freed after the page or track list
 * that named it has been saved.
 */
#include "vazava/util/FirstPageCorrector.h"

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/pager/PageSnapshot.h"
#include "vazava/util/CorrectionLog.h"

using correction::format;
using correction::typeText;

FirstPageCorrector::FirstPageCorrector(Storage* storage)
    : _storage(storage), _utility(storage), _page(storage->superBlock(), storage->pageCache()) {}

void FirstPageCorrector::report(const std::string& text) { correction::report(_storage, text, true); }

void FirstPageCorrector::logException(const Exception& e) {
    FormatableBuffer<512> text;
    e.toString(text);
    _storage->logInfo(text.getString(), true);
    debugPrintExceptionln(e);
}

void FirstPageCorrector::correct() {
    SuperBlock* superBlock = _storage->superBlock();
    for (uint32_t i = 0; i < superBlock->trackCount(); ++i) {
        TrackListItem item;
        superBlock->readTrackAt(i, item);
        if (!checkFirstPage(item)) {
            // Relies on _page as checkFirstPage() left it, so the unload has to come after this
            // call. An exception from here ends the whole pass.
            updateTrackFirst(item);
        }
        _page.unload();
    }
}

bool FirstPageCorrector::checkFirstPage(const TrackListItem& item) {
    if (item.isSinglePage()) {
        return true;
    }
    // Has to run before the checks below: it may clear the previous link that they expect to be 0.
    validateJournalRollback(item);
    try {
        _utility.loadFirstPage(_page, item.pageType(), true);
        CORRECTION_CHECK(_page.previous() == 0, "_page.previous() == 0 && _page.previousChecksum() == 0x00");
        CORRECTION_CHECK(_page.previousChecksum() == 0, "_page.previous() == 0 && _page.previousChecksum() == 0x00");
        CORRECTION_CHECK(_page.superChecksum() == _storage->superBlock()->checksum(),
                         "_page.superChecksum() == _storage->superBlock()->checksum()");
        Page following(_storage->superBlock(), _storage->pageCache());
        following.loadReadOnly(_page.pageNumber());
        // The snapshot keeps the first page's fields, because the same page object is loaded with
        // the next page right after.
        PageSnapshot snapshot(following);
        following.loadReadOnly(snapshot.next());
        if (snapshot.isLinkedTo(following)) {
            return true;
        }
        // Caught just below, so a broken link is logged and answered with false like a failed
        // load.
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLinkError);
    } catch (const Exception& e) {
        logException(e);
    }
    return false;
}

// Handles a first page that still names a predecessor. If the track starts at page 12 and page 12
// points back to 7, page 7 is cut off and freed, provided both pages confirm the link. An
// exception is logged and not passed on, so checkFirstPage() still makes its own test.
void FirstPageCorrector::validateJournalRollback(const TrackListItem& item) {
    try {
        Page current;
        _utility.loadFirstPage(current, item.pageType(), false);
        if (current.previous() == 0) {
            return;
        }
        CORRECTION_CHECK(current.previousChecksum() != 0x00, "current.previousChecksum() != 0x00");
        CORRECTION_CHECK(current.superChecksum() == _storage->superBlock()->checksum(),
                         "current.superChecksum() == _storage->superBlock()->checksum()");
        PageSnapshot snapshot(current);
        Page previous(_storage->superBlock(), _storage->pageCache());
        previous.loadReadOnly(snapshot.previous());
        // Type, page numbers and checksums must agree in both directions. On one mismatch nothing
        // is changed, since page 7 may then belong to something else.
        if (!(previous.type() == current.type()) || previous.next() != current.pageNumber() ||
            previous.pageNumber() != current.previous() || previous.nextChecksum() != current.checksum() ||
            previous.checksum() != current.previousChecksum()) {
            return;
        }
        CORRECTION_CHECK(previous.lastItemID() < current.firstItemID(), "previous.lastItemID() < current.firstItemID()");
        // The number is kept because the page is unloaded before it is freed.
        const uint32_t number = previous.pageNumber();
        previous.unload();
        // The first page is cut loose before its old predecessor is handed out again.
        current.setPrevious(0);
        current.setPreviousChecksum(0);
        current.save();
        report(format("[%s] %u Prev. Set [Null]", typeText(item.pageType()).c_str(), current.pageNumber()));
        addToFreePage(number);
    } catch (const Exception& e) {
        logException(e);
    }
}

// Moves the track's start to the page after the current first one. With the list at 7, page 7
// pointing to 12 and page 12 having no previous page, the list goes on to 12 and 7 is freed.
void FirstPageCorrector::updateTrackFirst(const TrackListItem& item) {
    Page nextPage(_storage->superBlock(), _storage->pageCache());
    try {
        CORRECTION_CHECK(_page.hasImage() && _page.next() != 0, "_page.next() != 0");
        nextPage.readFromDisk(_page.next(), true);
        CORRECTION_CHECK(item.pageType() == nextPage.type(), "item.type() == nextPage.type()");
    } catch (const Exception& e) {
        logException(e);
        // A Log track is given up when its next page cannot be used: its entry is removed first,
        // then its first page is freed. Another type keeps its entry and the error goes up to the
        // caller.
        if (item.pageType() == PageType::Log) {
            deleteTrack(item.pageType());
            addToFreePage(item.firstPage());
            return;
        }
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
    }
    CORRECTION_CHECK(nextPage.superChecksum() == _storage->superBlock()->checksum(),
                     "nextPage.superChecksum() == _storage->superBlock()->checksum()");
    CORRECTION_CHECK(_page.nextChecksum() == nextPage.checksum(), "_page.nextChecksum() == nextPage.checksum()");
    CORRECTION_CHECK(_page.lastItemID() < nextPage.firstItemID(), "_page.lastItemID() < nextPage.firstItemID()");
    // The next page must already look like a first page, without a link back. These checks act
    // only while assertions are on.
    CORRECTION_CHECK(nextPage.previous() == 0 && nextPage.previousChecksum() == 0x00,
                     "nextPage.previous() == 0 && nextPage.previousChecksum() == 0x00");
    updateToRealFirst(item.pageType(), nextPage.pageNumber(), nextPage.checksum());
}

void FirstPageCorrector::updateToRealFirst(const PageType& type, uint32_t number, uint32_t checksum) {
    CORRECTION_CHECK(number != 0, "realFirstPageNumber != 0");
    // Read before the update, so item still holds the old first page for the report and for
    // freeing it.
    TrackListItem item;
    _storage->superBlock()->findTrack(type, item);
    report(format("%s Type First Recovery", typeText(type).c_str()));
    report(format("%u -> %u recover", item.firstPage(), number));
    // The track list moves on before the old first page is handed out again.
    _storage->superBlock()->updateTrackFirst(type, number, checksum);
    _storage->superBlock()->save();
    addToFreePage(item.firstPage());
}

void FirstPageCorrector::addToFreePage(uint32_t number) {
    report(correction::giveBack(_storage, number, "%u add to Free page list", "%u already add to Free page list"));
}

// Saves the super block at once, so the caller can free the track's page after the entry is gone.
void FirstPageCorrector::deleteTrack(const PageType& type) {
    report(format("%s Track delete", typeText(type).c_str()));
    _storage->superBlock()->removeTrack(type);
    _storage->superBlock()->save();
}
