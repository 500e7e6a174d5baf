#pragma once

class Storage;
class TransactionLog;

// Runs the records of a transaction on a storage.
class ITransactionHandler {
public:
    virtual ~ITransactionHandler() = default;
    virtual void init(Storage* storage) = 0;
    virtual void close() = 0;
    virtual void begin() = 0;
    virtual void add(TransactionLog* record) = 0;
    // Writes the journal, applies the records, clears the journal; the result of the apply step.
    virtual bool commit() = 0;
    // Replays a journal left by an unclean stop, then clears it.
    virtual void recover() = 0;
    // Whether the records reach a journal before they are applied; without one, a crash between their
    // writes is not undone, and the order of the writes is what keeps a storage readable.
    virtual bool journals() const { return true; }
};
