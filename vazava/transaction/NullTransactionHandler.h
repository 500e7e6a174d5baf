#pragma once

#include "basekit/thread/ISingleton.h"
#include "vazava/transaction/AbstractTransactionHandler.h"

// Applies the records without a journal: the handler of every storage file, one per process.
class NullTransactionHandler : public AbstractTransactionHandler, public ISingleton {
public:
    static NullTransactionHandler* instance();

    void writeLogs() override {}
    void clearLogs() override { _pending.clear(); }
    void replay() override {}
    bool journals() const override { return false; }

private:
    NullTransactionHandler() = default;
    template <class T> friend T* singletonInstance();
};
