/*
 * Pairs the two inherited steps so that applying frees the page and rolling back takes it out
 * again, the reverse of the extract record.
 */
#pragma once

#include "vazava/transaction/FreePageTransactionLog.h"

// Kind 3: a page goes back into the free-page list.
class AppendFreePageTransactionLog : public FreePageTransactionLog {
public:
    explicit AppendFreePageTransactionLog(Storage* storage, uint32_t page = 0)
        : FreePageTransactionLog(AppendFreePageLog, storage, page) {}

    void toString(IFormatable& out) const override { out.format("AppendFreePage %u", page()); }
    bool isApplied() override;
    void apply() override { freePage(); }
    void rollback() override { takePage(); }
};
