#pragma once

#include "vazava/transaction/TransactionLogList.h"

class Storage;

// The structural changes of one storage operation, committed together through the storage's handler.
class Transaction {
public:
    explicit Transaction(Storage* storage) : _storage(storage), _logs(storage) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    virtual ~Transaction() = default;

    // Journals, applies and clears the records; a failure raises.
    virtual void commit() { _logs.execute(); }

    const TransactionLogList& logs() const { return _logs; }

protected:
    Storage* _storage;
    TransactionLogList _logs;
};
