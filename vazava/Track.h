#pragma once

#include <cstdint>

#include "protocol/util/PagePosition.h"
#include "vazava/IRecordable.h"
#include "vazava/pager/Page.h"
#include "vazava/pager/PageType.h"

class FreePageList;
class IPageInitializer;
class Storage;

// Outcome of a cursor step that returned false.
enum TrackStatus : int32_t { TrackEnd = 1, TrackInvalid = 2 };

// The chain of pages of one type in a storage. A writer appends elements to the last page, linking a new
// page when it is full and letting a payload spill into it; readers step through the elements page by
// page and notice pages that were overwritten under them by the stamps that link neighbours.
class Track {
public:
    Track() = default;
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;
    virtual ~Track() = default;

    virtual void overwriteAll() { overwrite(~0ULL); }
    virtual void overwrite(uint64_t) {}
    // Entered with the current page locked; returns the new page locked.
    virtual Page* allocateNextPage(IPageInitializer* initializer);
    virtual uint32_t newPageNumber();
    virtual void loadCurrentPage(uint32_t number);
    virtual const PageType& pageType() const = 0;
    virtual uint32_t itemSize() const = 0;
    virtual void init(Storage* storage, bool write, uint32_t lastPage);
    virtual bool close(bool flush);
    // Appends the element; its position.
    virtual PagePosition write(const IRecordable& element);
    virtual void flush();
    virtual bool holdsMedia() const { return false; }
    virtual bool isEmpty();

    // The cursor.
    virtual bool current(IRecordable& element, int32_t& status);
    virtual bool readAt(Page& page, const PagePosition& position, IRecordable& element);
    virtual bool next(IRecordable& element, int32_t& status);
    virtual bool next(Page& page, PagePosition& position, IRecordable& element);
    virtual bool previous(IRecordable& element, int32_t& status);
    virtual bool previous(Page& page, PagePosition& position, IRecordable& element);
    virtual bool seek(const PagePosition& position);
    virtual bool seek(Page& page, const PagePosition& position);
    virtual bool seekToPageFirst();
    virtual bool seekToPageLast();
    virtual bool canWrite(const IRecordable& element);
    // Keeps the elements whose key is at most the key; scratch reads elements of the track's kind.
    virtual void truncateAfter(uint64_t key, IRecordable& scratch);

    // Cuts one page behind the last element whose key is at most the key.
    void removeAfter(Page& page, uint64_t key, IRecordable& scratch);
    // Drops the elements whose key is below the key; true when something was removed.
    bool truncateBefore(uint64_t key, IRecordable& scratch);
    // Drops the elements before the key at the start of the page, which becomes the first page.
    void removeItemsBefore(Page& page, uint64_t key, IRecordable& scratch);
    // Frees the pages and removes the track from the track list.
    void deleteTrack(FreePageList& pages);
    // The page to change at the front of the track, attached for writing.
    Page* loadPageToOverwrite(uint32_t number);
    Page* loadFirstPageToOverwrite();

    Page* currentPage() { return _currentPage && _currentPage->hasImage() ? _currentPage : nullptr; }
    Page& overwritePage() { return _overwritePage; }
    const PagePosition& position() const { return _position; }
    // Replaces the current page by a fresh one.
    void advanceWritePage();
    static bool isOutsidePage(Page& page, const PagePosition& position);

protected:
    Page& otherPage() { return _currentPage == &_pageA ? _pageB : _pageA; }
    void swapPages() { _currentPage = &otherPage(); }
    // Whether a page just loaded can be walked as a page of this track: its type, a header whose
    // offsets fit and items of the track's size on whole steps.
    bool isWalkable(Page& page);
    // Reads the element at an offset of the page when its record lies inside the page.
    bool readElement(Page& page, uint32_t offset, IRecordable& element);
    // Attaches a page of this track for writing; VazavaException "PageLoad error" when the number is no
    // page of the storage or the page is not one of this track's.
    void loadForWriting(Page& slot, uint32_t number);
    // Steps the current page back to the last page whose first key is at most the key, collecting the
    // pages left behind; true when no page was left and the track was deleted. owner names the caller
    // in the debug lines.
    bool dropPagesAfter(uint64_t key, FreePageList& pages, const char* owner);
    // Writes the element's record at the buffer position (at offset) and counts it in the header.
    void appendRecord(Page& page, const IRecordable& element, uint32_t offset);
    // Counts a page crossing of the cursor; false once the walk went round in a circle.
    bool crossPage(int32_t direction);
    // Loads the page into the slot read-only; false when it cannot be read.
    bool loadReadOnly(Page& slot, uint32_t number);

    Page _pageA;
    Page _pageB;
    Page _overwritePage;
    Page* _currentPage = nullptr;
    Storage* _storage = nullptr;
    PagePosition _position;
    bool _writable = false;

private:
    // The live page behind a reader's private copy, read again into the other slot.
    bool reloadCopy(Page& slot, Page& copy);
    bool seekCurrent(const PagePosition& position);

    int64_t _crossings = 0;
    // The last page allocation found the track emptied by the overwrite it caused.
    bool _restarted = false;
};
