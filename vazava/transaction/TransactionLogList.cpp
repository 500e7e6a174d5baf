/*
 * Carries the records of a transaction from queueing to deletion. addFreePages() turns runs of
 * free pages into records, execute() passes the whole list to the storage's handler between
 * begin() and commit(), and rollbackAll() undoes the records instead. Once either has run through,
 * the list is empty.
 */
#include "vazava/transaction/TransactionLogList.h"

#include <string>

#include "basekit/FormatableBuffer.h"
#include "vazava/FreePageList.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/transaction/AppendFreePageIntervalTransactionLog.h"
#include "vazava/transaction/AppendFreePageTransactionLog.h"
#include "vazava/transaction/ITransactionHandler.h"

void TransactionLogList::addFreePages(const FreePageList& pages) {
    for (const FreePageListItem& item : pages.items()) {
        // A run 5 to 5 becomes a single-page record, a run 5 to 9 one interval record.
        if (item.first() == item.last()) {
            add(new AppendFreePageTransactionLog(_storage, item.first()));
        } else {
            add(new AppendFreePageIntervalTransactionLog(_storage, item.first(), item.last()));
        }
    }
}

void TransactionLogList::execute() {
    if (_records.empty()) {
        return;
    }
    ITransactionHandler* handler = _storage->transactionHandler();
    handler->begin();
    for (TransactionLog* record : _records) {
        // The handler is lent the bare pointer and must not use it after commit(), because the
        // list deletes the records right then.
        handler->add(record);
    }
    const bool committed = handler->commit();
    deleteAll();
    // A failed commit is not taken for a committed one.
    if (!committed) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::JournalError);
    }
}

void TransactionLogList::rollbackAll() {
    for (TransactionLog* record : _records) {
        // The line is logged after the undo, so it stands for a rollback that has returned.
        record->rollback();
        FormatableBuffer<256> text;
        record->toString(text);
        const std::string line = std::string("ROLLBACK: ") + text.getString();
        _storage->logInfo(line.c_str(), true);
    }
    deleteAll();
}

void TransactionLogList::deleteAll() {
    for (TransactionLog* record : _records) {
        delete record;
    }
    _records.clear();
}
