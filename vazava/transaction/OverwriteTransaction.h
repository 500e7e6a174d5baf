#pragma once

#include "vazava/transaction/Transaction.h"

class FreePageList;
class Page;

// A track's oldest pages released: the page becomes the track's first page, the pages before it go back
// to the free list, and the page is written when asked and changed.
class OverwriteTransaction : public Transaction {
public:
    OverwriteTransaction(Storage* storage, const FreePageList& freed, Page* page, bool flush,
                         bool headerOnly);
};
