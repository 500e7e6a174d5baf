#include "vazava/transaction/AbstractTransactionHandler.h"

#include "basekit/DebugOutput.h"
#include "vazava/transaction/TransactionLog.h"

void AbstractTransactionHandler::init(Storage* storage) {
    _storage = storage;
    _pending.clear();
}

bool AbstractTransactionHandler::commit() {
    writeLogs();
    const bool applied = executeLogs();
    clearLogs();
    return applied;
}

void AbstractTransactionHandler::recover() {
    replay();
    clearLogs();
}

bool AbstractTransactionHandler::executeLogs() {
    for (TransactionLog* record : _pending) {
        if (!record) {
            debugPrintln("%s it is null", "AbstractTransactionHandler::executeLogs");
            return false;
        }
        record->apply();
    }
    return true;
}
