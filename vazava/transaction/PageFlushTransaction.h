#pragma once

#include "vazava/transaction/ExtractFreePageTransactionLog.h"
#include "vazava/transaction/FlushPageTransactionLog.h"
#include "vazava/transaction/Transaction.h"
#include "vazava/transaction/UpdateTrackLastTransactionLog.h"

class Page;

// A page written for the first time: its allocation and the track's new last page become durable
// before the page itself is written. The page must outlive the transaction.
class PageFlushTransaction : public Transaction {
public:
    PageFlushTransaction(Storage* storage, Page* page);

    // VazavaException "Journal error" when the handler reports a failed commit.
    void commit() override;

private:
    // A storage file's form: the records applied in the order that keeps a cut file readable.
    void commitUnjournaled();

    Page* _page;
    FlushPageTransactionLog _flush;
    ExtractFreePageTransactionLog _extract;
    UpdateTrackLastTransactionLog _updateLast;
};
