#pragma once

#include <cstdint>

#include "protocol/util/PagePosition.h"
#include "vazava/IRecordable.h"
#include "vazava/pager/PageType.h"

class Page;
class Storage;

// Reads a track straight from the storage, without the track object that writes it: first and last
// pages through the track list, neighbour pages with link checks, first and last elements, emptiness,
// and blank pages.
class StorageUtility {
public:
    explicit StorageUtility(Storage* storage) : _storage(storage) {}

    // Loads a page and checks its type, stamp and storage; VazavaException "PageLoad error" otherwise.
    void loadPage(Page& page, const PageType& type, uint32_t number, uint32_t checksum, bool readOnly);
    void loadFirstPage(Page& page, const PageType& type, bool readOnly = true);
    void loadLastPage(Page& page, const PageType& type, bool readOnly = true);
    // Replace the page by its neighbour, read the same way; VazavaException "PageLink error" for a broken
    // link.
    void loadPreviousPage(Page& page);
    void loadNextPage(Page& page);
    bool readFirstItem(const PageType& type, IRecordable& element);
    bool readLastItem(const PageType& type, IRecordable& element);
    PagePosition firstPosition(const PageType& type);
    PagePosition lastPosition(const PageType& type);
    // The element after the position; with a scratch element the step is that element's whole size.
    PagePosition nextPosition(const PagePosition& position, IRecordable* scratch);
    bool isEmpty(const PageType& type);
    // Header reads that report a mismatch by their answer.
    bool readFirstPage(Page& page, const PageType& type);
    bool readLastPage(Page& page, const PageType& type);
    void unlinkPrevious(Page& page);
    void unlinkNext(Page& page);
    void clearPage(uint32_t number);
    void writeEmptyPage(const PageType& type, uint32_t number, uint32_t itemSize, uint32_t checksum);

    uint32_t lastLinkTag() const { return _lastLinkTag; }

private:
    // Loads page number into the page as it was loaded before (header read or attach, same mode).
    void reloadAs(Page& page, uint32_t number);
    // The page may be walked: its geometry fits; VazavaException "PageLoad error" otherwise.
    void requireSaneLayout(Page& page, const char* where);
    bool readHeaderOf(Page& page, const PageType& type, bool first);
    [[noreturn]] void fail(const char* where, uint32_t number, int32_t code);

    Storage* _storage;
    uint32_t _lastLinkTag = 0;
};
