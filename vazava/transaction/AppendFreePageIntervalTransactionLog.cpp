/*
 * Returns a run of pages to the free list as one record, and takes the same run out again on
 * rollback. The body is two 32-bit page numbers, first then last.
 */
#include "vazava/transaction/AppendFreePageIntervalTransactionLog.h"

#include "vazava/IFreePageAllocator.h"
#include "vazava/Storage.h"

AppendFreePageIntervalTransactionLog::AppendFreePageIntervalTransactionLog(Storage* storage, uint32_t first,
                                                                           uint32_t last)
    : TransactionLog(AppendFreePageIntervalLog, storage), _first(first), _last(last),
      _allocator(storage->freePageAllocator()) {}

void AppendFreePageIntervalTransactionLog::readBody(Buffer& buffer, int32_t offset) {
    _first = static_cast<uint32_t>(buffer.getInt32At(offset));
    _last = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
}

void AppendFreePageIntervalTransactionLog::writeBody(Buffer& buffer) const {
    buffer.putInt32(static_cast<int32_t>(_first));
    buffer.putInt32(static_cast<int32_t>(_last));
}

bool AppendFreePageIntervalTransactionLog::isApplied() {
    // The counter is 64 bits wide so that a run ending at 0xFFFFFFFF still ends; a 32-bit one
    // would wrap to 0 and stay within the bound.
    for (uint64_t page = _first; page <= _last; ++page) {
        if (!_allocator->consumable(static_cast<uint32_t>(page))) {
            return false;
        }
    }
    return true;
}

void AppendFreePageIntervalTransactionLog::apply() {
    _allocator->freeRange(_first, _last);
    _allocator->flush();
}

void AppendFreePageIntervalTransactionLog::rollback() {
    for (uint64_t page = _first; page <= _last; ++page) {
        _allocator->take(static_cast<uint32_t>(page));
    }
    // One flush covers the whole run, after the last page is taken.
    _allocator->flush();
}
