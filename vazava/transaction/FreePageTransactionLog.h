#pragma once

#include <cstdint>

#include "vazava/transaction/TransactionLog.h"

class IFreePageAllocator;

// A page taken out of or put back into the free-page list (kinds 2 and 3).
class FreePageTransactionLog : public TransactionLog {
public:
    static constexpr uint32_t BodySize = 4;

    FreePageTransactionLog(uint16_t kind, Storage* storage, uint32_t page);

    uint32_t bodySize() const override { return BodySize; }
    void readBody(Buffer& buffer, int32_t offset) override {
        _page = static_cast<uint32_t>(buffer.getInt32At(offset));
    }
    void writeBody(Buffer& buffer) const override { buffer.putInt32(static_cast<int32_t>(_page)); }
    bool isWellFormed() const override { return isStoragePage(_page); }

    uint32_t page() const { return _page; }

protected:
    // The page into or out of the free list, made durable.
    void takePage();
    void freePage();

    uint32_t _page;
    IFreePageAllocator* _allocator;
};
