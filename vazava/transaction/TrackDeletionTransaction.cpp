/*
 * Queues the records that free the track's pages ahead of the one that deletes it; commit() runs
 * them.
 */
#include "vazava/transaction/TrackDeletionTransaction.h"

#include "vazava/transaction/DeleteTrackTransactionLog.h"

TrackDeletionTransaction::TrackDeletionTransaction(Storage* storage, const FreePageList& freed,
                                                   const PageType& type)
    : Transaction(storage) {
    _logs.addFreePages(freed);
    _logs.add(new DeleteTrackTransactionLog(storage, type));
}
