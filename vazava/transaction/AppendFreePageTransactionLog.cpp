/*
 * Judges the record applied when the allocator reports its page free.
 */
#include "vazava/transaction/AppendFreePageTransactionLog.h"

#include "vazava/IFreePageAllocator.h"

bool AppendFreePageTransactionLog::isApplied() {
    return _allocator->isFree(page());
}
