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
    handler->add(&_extract);
    handler->add(&_updateLast);
    handler->add(&_flush);
    if (!handler->commit()) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::JournalError);
    }
}
