/*
 * Journals the linking of a page between two neighbours and can undo it from the stored record
 * alone. A record built from live pages saves their headers in apply; one filled by readBody has
 * no page pointers, so its apply writes nothing, while isApplied and rollback work from the page
 * numbers, the type and the header copy. Page number 0 stands for an absent neighbour throughout.
 */
#include "vazava/transaction/ChangePageLinkTransactionLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "vazava/Storage.h"
#include "vazava/pager/Page.h"
#include "vazava/transaction/StoredPageHeader.h"

ChangePageLinkTransactionLog::ChangePageLinkTransactionLog(Storage* storage)
    : TransactionLog(ChangePageLinkLog, storage) {}

ChangePageLinkTransactionLog::ChangePageLinkTransactionLog(Storage* storage, Page* previous, Page* current,
                                                           Page* next)
    : TransactionLog(ChangePageLinkLog, storage), _type(current ? current->type() : PageType()),
      _previous(linkOf(previous)), _current(linkOf(current)), _next(linkOf(next)) {}

// The number and checksum are copied when the record is built; a null page keeps the defaults, so
// its number 0 reads as absent later.
ChangePageLinkTransactionLog::Link ChangePageLinkTransactionLog::linkOf(Page* page) {
    Link link;
    if (page) {
        link.page = page;
        link.number = page->pageNumber();
        link.checksum = page->checksum();
    }
    return link;
}

void ChangePageLinkTransactionLog::toString(IFormatable& out) const {
    out.format("ChangePageLinkTransactionLog pre(%u), cur(%u), next(%u)", _previous.number, _current.number,
               _next.number);
}

void ChangePageLinkTransactionLog::describe(char* text, size_t size, const char* prefix) const {
    std::snprintf(text, size, "%s pre(%u), cur(%u), next(%u)", prefix, _previous.number, _current.number,
                  _next.number);
}

void ChangePageLinkTransactionLog::readBody(Buffer& buffer, int32_t offset) {
    _type.deserializeAt(buffer, offset);
    Link* links[] = {&_previous, &_current, &_next};
    // Counted from the body's start, the type fills bytes 0 to 3, the links begin at 4, 12 and 20,
    // and the header copy at 28; its 128 bytes bring the total to the 156 of BodySize.
    int32_t at = offset + 4;
    for (Link* link : links) {
        link->page = nullptr;
        link->number = static_cast<uint32_t>(buffer.getInt32At(at));
        link->checksum = static_cast<uint32_t>(buffer.getInt32At(at + 4));
        at += 8;
    }
    std::memcpy(_header, buffer.pointerAt(at), sizeof(_header));
}

void ChangePageLinkTransactionLog::writeBody(Buffer& buffer) const {
    _type.serialize(buffer);
    for (const Link* link : {&_previous, &_current, &_next}) {
        buffer.putInt32(static_cast<int32_t>(link->number));
        buffer.putInt32(static_cast<int32_t>(link->checksum));
    }
    // The header is taken from the live page when the journal is written, not when the record is
    // built, so later header changes are included. A record read back writes the copy it holds.
    if (_current.page) {
        _current.page->buffer().settle(Page::HeaderSize);
        buffer.write(_current.page->image(), sizeof(_header));
    } else {
        buffer.write(_header, sizeof(_header));
    }
}

bool ChangePageLinkTransactionLog::isWellFormed() const {
    // Either neighbour may be 0, but the current page must exist, since rollback writes a blank
    // page at its number.
    const auto fits = [this](uint32_t number) { return number == 0 || isStoragePage(number); };
    return isStoragePage(_current.number) && fits(_previous.number) && fits(_next.number);
}

bool ChangePageLinkTransactionLog::isApplied() {
    if (_current.page) {
        _current.page->buffer().settle(Page::HeaderSize);
        std::memcpy(_header, _current.page->image(), sizeof(_header));
    }
    // Only the current page's stored header is compared; the neighbours are not looked at.
    return storedHeaderEquals(storage(), _current.number, _header, "[ChangePageLinkTransactionLog]");
}

void ChangePageLinkTransactionLog::apply() {
    // The current page is saved last because isApplied judges by its header alone: once that
    // header is stored, the saves of both neighbours have already been made.
    for (const Link* link : {&_previous, &_next, &_current}) {
        if (link->page && link->number != 0) {
            link->page->saveHeaderOnly();
        }
    }
}

void ChangePageLinkTransactionLog::loadNeighbour(Page& page, uint32_t number, const char* which) {
    page.load(number);
    if (page.type() == _type) {
        return;
    }
    char prefix[96];
    std::snprintf(prefix, sizeof(prefix), "ChangePageLinkTransactionLog rollback %s page type diff", which);
    char text[256];
    describe(text, sizeof(text), prefix);
    storage()->logInfo(text, true);
    debugPrintln("%s", text);
    throw SystemException(EXCEPTION_SITE(SystemException), EINVAL);
}

void ChangePageLinkTransactionLog::rollback() {
    char text[256];
    describe(text, sizeof(text), "ChangePageLinkTransactionLog rollback");
    debugPrintln("%s", text);

    Page previous(storage()->superBlock(), storage()->pageCache());
    Page next(storage()->superBlock(), storage()->pageCache());
    uint32_t itemSize = 0;
    const bool hasPrevious = _previous.number != 0;
    const bool hasNext = _next.number != 0;
    const char* which = hasPrevious && hasNext ? "prev/next" : hasPrevious ? "prev" : "next";
    // Both neighbours are loaded and type-checked before either is saved, so a mismatch throws
    // before this rollback has written a page. The item size for the blank page comes from the
    // previous page, else from the next, else stays 0.
    if (hasPrevious) {
        loadNeighbour(previous, _previous.number, which);
        itemSize = previous.itemSize();
    }
    if (hasNext) {
        loadNeighbour(next, _next.number, which);
        if (!hasPrevious) {
            itemSize = next.itemSize();
        }
    }
    // With previous 5, current 6 and next 9, page 5 gets next 9 and page 9 gets previous 5. With
    // previous 0, only page 9 is written, its previous link set to 0 and InvalidPageChecksum.
    if (hasPrevious) {
        previous.setNext(hasNext ? next.pageNumber() : 0);
        previous.setNextChecksum(hasNext ? next.checksum() : Page::InvalidPageChecksum);
        previous.saveHeaderOnly();
    }
    if (hasNext) {
        next.setPrevious(hasPrevious ? previous.pageNumber() : 0);
        next.setPreviousChecksum(hasPrevious ? previous.checksum() : Page::InvalidPageChecksum);
        next.saveHeaderOnly();
    }
    previous.unload();
    next.unload();

    // Blanking comes after the neighbours are saved, so neither of them still links to the page
    // when its content goes.
    Page current(storage()->superBlock(), storage()->pageCache());
    current.create(_type, _current.number, itemSize, 0, Page::InvalidPageChecksum, nullptr);
    current.save();
    current.unload();
}
