#include "vazava/transaction/PageFlushTransaction.h"

#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/pager/Page.h"
#include "vazava/transaction/ITransactionHandler.h"

PageFlushTransaction::PageFlushTransaction(Storage* storage, Page* page)
    : Transaction(storage), _flush(storage, page, false, false), _extract(storage, page->pageNumber()),
      _updateLast(storage, page->type(), page->pageNumber(), page->checksum()) {}

void PageFlushTransaction::commit() {
    ITransactionHandler* handler = _storage->transactionHandler();
    handler->begin();
    if (!handler->journals()) {
        // Without a journal the page reaches the disk before the track list names it, so that a write
        // cut off at any point leaves the named pages whole.
        handler->add(&_flush);
    }
    handler->add(&_extract);
    handler->add(&_updateLast);
    if (handler->journals()) {
        handler->add(&_flush);
    }
    if (!handler->commit()) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::JournalError);
    }
}
