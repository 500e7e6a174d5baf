#pragma once

#include <cstdint>
#include <deque>

class FreePageList;
class Storage;
class TransactionLog;

// The ordered records of one transaction; it owns them.
class TransactionLogList {
public:
    explicit TransactionLogList(Storage* storage) : _storage(storage) {}
    TransactionLogList(const TransactionLogList&) = delete;
    TransactionLogList& operator=(const TransactionLogList&) = delete;
    ~TransactionLogList() { deleteAll(); }

    void add(TransactionLog* record) { _records.push_back(record); }
    void addFront(TransactionLog* record) { _records.push_front(record); }
    // One record per run of the list, in list order: AppendFreePage for a single page, else
    // AppendFreePageInterval.
    void addFreePages(const FreePageList& pages);
    uint32_t size() const { return static_cast<uint32_t>(_records.size()); }
    // Runs the records through the storage's transaction handler; VazavaException "Journal error" when
    // the handler reports a failed commit. An empty list does nothing.
    void execute();
    // Undoes every record in list order, each logged, then deletes them.
    void rollbackAll();
    void deleteAll();

    const std::deque<TransactionLog*>& records() const { return _records; }

private:
    Storage* _storage;
    std::deque<TransactionLog*> _records;
};
