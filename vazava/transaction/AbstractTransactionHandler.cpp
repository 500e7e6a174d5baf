/*
 * Drives a transaction through steps that subclasses fill in: writeLogs runs before executeLogs
 * touches the storage, and clearLogs runs last, even when executeLogs returns false.
 */
#include "vazava/transaction/AbstractTransactionHandler.h"

#include "basekit/DebugOutput.h"
#include "vazava/transaction/TransactionLog.h"

void AbstractTransactionHandler::init(Storage* storage) {
    _storage = storage;
    _pending.clear();
}

bool AbstractTransactionHandler::commit() {
    try {
        writeLogs();
        const bool applied = executeLogs();
        clearLogs();
        return applied;
    } catch (...) {
        // The records belong to the transaction, which goes away with the exception.
        _pending.clear();
        // clearLogs is skipped on this path, so a journal already written keeps its records for
        // recover to replay.
        throw;
    }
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
