#pragma once

#include <cstdint>

class AbstractDatabaseRecord;

// Told of every change of a table, on the thread that made it.
class IDatabaseListener {
public:
    static constexpr int32_t kInserted = 0;
    static constexpr int32_t kUpdated = 1;
    static constexpr int32_t kRemoved = 2;

    virtual ~IDatabaseListener() = default;
    // The record is the one the caller passed to add, update or remove.
    virtual void onTableChanged(int32_t change, const AbstractDatabaseRecord& record) = 0;
};
