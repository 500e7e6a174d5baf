#pragma once

#include <cstdint>

#include "vazava/transaction/TransactionLog.h"

class IFreePageAllocator;

// Kind 7: a run of pages (both ends included) goes back into the free-page list.
class AppendFreePageIntervalTransactionLog : public TransactionLog {
public:
    static constexpr uint32_t BodySize = 8;

    explicit AppendFreePageIntervalTransactionLog(Storage* storage, uint32_t first = 0, uint32_t last = 0);

    void toString(IFormatable& out) const override {
        out.format("AppendFreePageInterval %u~%u", _first, _last);
    }
    uint32_t bodySize() const override { return BodySize; }
    void readBody(Buffer& buffer, int32_t offset) override;
    void writeBody(Buffer& buffer) const override;
    // Every page of the run is in the stored free list.
    bool isApplied() override;
    void apply() override;
    void rollback() override;
    bool isWellFormed() const override {
        return isStoragePage(_first) && isStoragePage(_last) && _first <= _last;
    }

    uint32_t first() const { return _first; }
    uint32_t last() const { return _last; }

private:
    uint32_t _first;
    uint32_t _last;
    IFreePageAllocator* _allocator;
};
