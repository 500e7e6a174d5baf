#pragma once

#include "vazava/transaction/Transaction.h"

class FreePageList;
class Page;

// A track cut after a page: the page becomes the track's last page (its header already rewritten) and
// the pages cut off go back to the free list.
class TruncateAfterTransaction : public Transaction {
public:
    TruncateAfterTransaction(Storage* storage, const FreePageList& freed, Page* page);
};
