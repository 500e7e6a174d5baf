#pragma once

#include "vazava/transaction/FreePageTransactionLog.h"

// Kind 2: a page leaves the free-page list (it was handed out and is now written).
class ExtractFreePageTransactionLog : public FreePageTransactionLog {
public:
    explicit ExtractFreePageTransactionLog(Storage* storage, uint32_t page = 0)
        : FreePageTransactionLog(ExtractFreePageLog, storage, page) {}

    void toString(IFormatable& out) const override { out.format("ExtractFreePage %u", page()); }
    bool isApplied() override;
    void apply() override { takePage(); }
    void rollback() override { freePage(); }
};
