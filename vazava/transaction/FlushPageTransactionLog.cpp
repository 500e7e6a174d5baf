/*
 * Writes a page and records the header it will have on disk, so that replay can tell whether the
 * write happened. A record made for a live page refreshes its header copy from that page; one read
 * back relies on the 128 bytes stored after the page number.
 */
#include "vazava/transaction/FlushPageTransactionLog.h"

#include <cstring>

#include "basekit/DebugOutput.h"
#include "vazava/pager/Page.h"
#include "vazava/transaction/StoredPageHeader.h"

FlushPageTransactionLog::FlushPageTransactionLog(Storage* storage) : TransactionLog(FlushPageLog, storage) {}

FlushPageTransactionLog::FlushPageTransactionLog(Storage* storage, Page* page, bool headerOnly,
                                                 bool wholePage)
    : TransactionLog(FlushPageLog, storage), _page(page), _pageNumber(page->pageNumber()),
      _headerOnly(headerOnly), _wholePage(wholePage) {}

void FlushPageTransactionLog::toString(IFormatable& out) const {
    out.format("FlushPage %u%s", _pageNumber, _headerOnly ? "[header only]" : "");
}

void FlushPageTransactionLog::readBody(Buffer& buffer, int32_t offset) {
    _page = nullptr;
    _headerOnly = _wholePage = false;
    _pageNumber = static_cast<uint32_t>(buffer.getInt32At(offset));
    std::memcpy(_header, buffer.pointerAt(offset + 4), sizeof(_header));
}

void FlushPageTransactionLog::writeBody(Buffer& buffer) const {
    buffer.putInt32(static_cast<int32_t>(_pageNumber));
    if (_page) {
        // The header as the write will put it on disk, leftovers of the image zeroed.
        _page->buffer().settle(Page::HeaderSize);
        buffer.write(_page->image(), sizeof(_header));
    } else {
        buffer.write(_header, sizeof(_header));
    }
}

// The live header is settled as in writeBody, so both compare the same bytes with the disk.
bool FlushPageTransactionLog::isApplied() {
    if (_page) {
        _page->buffer().settle(Page::HeaderSize);
        std::memcpy(_header, _page->image(), sizeof(_header));
    }
    return storedHeaderEquals(storage(), _pageNumber, _header, "[TRANSACTION]");
}

void FlushPageTransactionLog::apply() {
    if (!_page) {
        return; // a record read back names no page in memory
    }
    // Header only wins if both flags are set; with neither, just the dirty blocks are written.
    if (_headerOnly) {
        _page->saveHeaderOnly();
    } else if (_wholePage) {
        _page->save();
    } else {
        _page->saveDirty();
    }
}

// The record holds the new header but none of the page's former content, so there is nothing to
// restore.
void FlushPageTransactionLog::rollback() {
    debugPrintln("FlushPageTransactionLog %u cannot rollback just ignore", _pageNumber);
}
