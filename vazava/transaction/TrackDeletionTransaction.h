#pragma once

#include "vazava/pager/PageType.h"
#include "vazava/transaction/Transaction.h"

class FreePageList;

// A whole track removed: every page of it back to the free list, then the track out of the track list.
class TrackDeletionTransaction : public Transaction {
public:
    TrackDeletionTransaction(Storage* storage, const FreePageList& freed, const PageType& type);
};
