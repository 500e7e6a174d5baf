#pragma once

#include <cstdint>
#include <memory>

// A fixed-size map from 32-bit keys to 32-bit values with open addressing; it never rehashes. put does not
// look for an existing entry of the key (callers check with get first) and drops the entry silently when
// the table is full. Not synchronised; the owner locks around it.
class IntHashMap {
public:
    // The table holds 4 * p + 3 entries, p being the smallest prime not below n.
    explicit IntHashMap(int32_t n);
    IntHashMap(const IntHashMap&) = delete;
    IntHashMap& operator=(const IntHashMap&) = delete;

    bool get(int32_t key, int32_t& value) const;
    void put(int32_t key, int32_t value);
    void remove(int32_t key);
    // The entry index of the key, or -1.
    int32_t find(int32_t key) const;

    int32_t tableSize() const { return _tableSize; }
    int32_t requestedSize() const { return _requestedSize; }
    int32_t size() const { return _count; }

private:
    struct Entry {
        bool empty = true;
        int32_t key = 0;
        int32_t value = 0;
    };

    int32_t hash(int32_t key) const;

    int32_t _tableSize;
    int32_t _requestedSize;
    int32_t _count = 0;
    std::unique_ptr<Entry[]> _entries;
};
