#include "vazava/transaction/PageFlushTransaction.h"

#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/pager/Page.h"
#include "vazava/pager/SuperBlock.h"
#include "vazava/transaction/ITransactionHandler.h"

PageFlushTransaction::PageFlushTransaction(Storage* storage, Page* page)
    : Transaction(storage), _page(page), _flush(storage, page, false, false), _extract(storage, page->pageNumber()),
      _updateLast(storage, page->type(), page->pageNumber(), page->checksum()) {}

void PageFlushTransaction::commit() {
    ITransactionHandler* handler = _storage->transactionHandler();
    if (!handler->journals()) {
        commitUnjournaled();
        return;
    }
    handler->begin();
    handler->add(&_extract);
    handler->add(&_updateLast);
    handler->add(&_flush);
    if (!handler->commit()) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::JournalError);
    }
}

void PageFlushTransaction::commitUnjournaled() {
    // No journal undoes a write cut off half-way: the page reaches the disk before the track list names
    // it, a full page in one write. A track's new last page is named with the super block's next save:
    // a reader's check takes a named last page that links on to pages written after it.
    if (_page->isWholeDirty()) {
        _page->saveAtOnce();
    } else {
        _page->saveDirty();
    }
    _extract.apply();
    SuperBlock* superBlock = _storage->superBlock();
    TrackListItem item;
    if (superBlock->findTrack(_page->type(), item)) {
        superBlock->updateTrackLast(_page->type(), _page->pageNumber(), _page->checksum());
    } else {
        _updateLast.apply();
    }
}
