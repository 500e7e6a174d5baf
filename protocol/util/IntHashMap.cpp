/*
 * Stores key and value pairs in a table sized once in the constructor, resolving collisions by
 * stepping to the next entry with wraparound. find, on which get and remove build, walks the same
 * path from the hash as put does, so the two must step alike. Removal only marks an entry empty,
 * so a search passes over empty entries instead of ending at one.
 */
#include "protocol/util/IntHashMap.h"

#include <cstdlib>

namespace {
bool isPrime(int32_t value) {
    if (value < 2) {
        return false;
    }
    // Dividing instead of squaring the divisor keeps the bound from overflowing near the 32-bit
    // limit.
    for (int32_t divisor = 2; divisor <= value / divisor; ++divisor) {
        if (value % divisor == 0) {
            return false;
        }
    }
    return true;
}

int32_t smallestPrimeFrom(int32_t n) {
    int32_t p = n < 2 ? 2 : n;
    while (!isPrime(p)) {
        ++p;
    }
    return p;
}
} // namespace

// For n = 10 the prime is 11 and the table gets 4 * 11 + 3 = 47 entries.
IntHashMap::IntHashMap(int32_t n)
    : _tableSize(4 * smallestPrimeFrom(n) + 3), _requestedSize(n),
      _entries(new Entry[static_cast<size_t>(_tableSize)]) {}

int32_t IntHashMap::hash(int32_t key) const {
    // Widened first: the magnitude of the smallest 32-bit value does not fit 32 bits.
    return static_cast<int32_t>(std::llabs(static_cast<int64_t>(key)) % _tableSize);
}

int32_t IntHashMap::find(int32_t key) const {
    const int32_t start = hash(key);
    int32_t index = start;
    do {
        const Entry& entry = _entries[static_cast<size_t>(index)];
        if (!entry.empty && entry.key == key) {
            return index;
        }
        index = index + 1 == _tableSize ? 0 : index + 1;
    } while (index != start);
    // Reached only after one full turn, so a missing key costs a visit to every entry.
    return -1;
}

bool IntHashMap::get(int32_t key, int32_t& value) const {
    const int32_t index = find(key);
    if (index < 0) {
        return false;
    }
    value = _entries[static_cast<size_t>(index)].value;
    return true;
}

void IntHashMap::put(int32_t key, int32_t value) {
    const int32_t start = hash(key);
    int32_t index = start;
    do {
        Entry& entry = _entries[static_cast<size_t>(index)];
        if (entry.empty) {
            entry.empty = false;
            entry.key = key;
            entry.value = value;
            ++_count;
            return;
        }
        index = index + 1 == _tableSize ? 0 : index + 1;
    } while (index != start);
}

void IntHashMap::remove(int32_t key) {
    const int32_t index = find(key);
    if (index >= 0) {
        _entries[static_cast<size_t>(index)].empty = true;
        --_count;
    }
}
