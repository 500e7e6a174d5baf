/*
 * Queues the records of a cut in a fixed order: the page taken off the free list if needed, the
 * track's new last page, the pages cut off, and the flush of the page itself.
 */
#include "vazava/transaction/TruncateAfterTransaction.h"

#include "vazava/IFreePageAllocator.h"
#include "vazava/Storage.h"
#include "vazava/pager/Page.h"
#include "vazava/transaction/ExtractFreePageTransactionLog.h"
#include "vazava/transaction/FlushPageTransactionLog.h"
#include "vazava/transaction/UpdateTrackLastTransactionLog.h"

TruncateAfterTransaction::TruncateAfterTransaction(Storage* storage, const FreePageList& freed, Page* page)
    : Transaction(storage) {
    if (storage->freePageAllocator()->consumable(page->pageNumber())) {
        _logs.add(new ExtractFreePageTransactionLog(storage, page->pageNumber()));
    }
    // The checksum is read here, so the page's header must be final before the transaction is
    // built.
    _logs.add(new UpdateTrackLastTransactionLog(storage, page->type(), page->pageNumber(), page->checksum()));
    _logs.addFreePages(freed);
    _logs.add(new FlushPageTransactionLog(storage, page, false, false));
}
