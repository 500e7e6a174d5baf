#pragma once

#include <vector>

#include "vazava/transaction/ITransactionHandler.h"

// The common run of a transaction: journal, apply in list order, clear. The records are borrowed.
class AbstractTransactionHandler : public ITransactionHandler {
public:
    void init(Storage* storage) override;
    void close() override { _pending.clear(); }
    void begin() override { _pending.clear(); }
    void add(TransactionLog* record) override { _pending.push_back(record); }
    bool commit() override;
    void recover() override;

    // Applies the pending records in order; false for a null record.
    virtual bool executeLogs();
    virtual void writeLogs() = 0;
    virtual void clearLogs() = 0;
    virtual void replay() = 0;

protected:
    Storage* _storage = nullptr;
    std::vector<TransactionLog*> _pending;
};
