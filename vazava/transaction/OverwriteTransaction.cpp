/*
 * Builds the record list for releasing a track's oldest pages; nothing is written here.
 */
#include "vazava/transaction/OverwriteTransaction.h"

#include "vazava/FreePageList.h"
#include "vazava/pager/Page.h"
#include "vazava/transaction/FlushPageTransactionLog.h"
#include "vazava/transaction/UpdateTrackFirstTransactionLog.h"

OverwriteTransaction::OverwriteTransaction(Storage* storage, const FreePageList& freed, Page* page,
                                           bool flush, bool headerOnly)
    : Transaction(storage) {
    // The track's new first page is listed before the freed pages, so the track stops naming them
    // before they become free.
    if (freed.pageCount() != 0) {
        _logs.add(
            new UpdateTrackFirstTransactionLog(storage, page->type(), page->pageNumber(), page->checksum()));
        _logs.addFreePages(freed);
    }
    if (flush && page->isDirty()) {
        _logs.add(new FlushPageTransactionLog(storage, page, headerOnly, false));
    }
}
