#pragma once

#include <cstdint>
#include <memory>

// One syntax element as read: its value and its length in bits.
struct SyntaxLogEntry {
    int32_t value;
    int32_t length;
};

// The elements of one slice in the order read, from entry 1 on (entry 0 stands for "not logged"). A slice
// that needs more entries than the log holds keeps its first ones; later elements get entry 0.
class SyntaxLog {
public:
    static constexpr int32_t Capacity = 1000000;

    void allocate();
    void release();
    bool allocated() const { return _entries != nullptr; }
    SyntaxLogEntry* entries() const { return _entries.get(); }

    void restart() { _next = 1; }
    // The entry's index, or 0 when the log is full.
    int32_t add(int32_t value, int32_t length);
    const SyntaxLogEntry& entry(int32_t index) const { return _entries[index]; }
    // Entries in use, entry 0 included.
    int32_t count() const { return _next; }

private:
    std::unique_ptr<SyntaxLogEntry[]> _entries;
    int32_t _next = 1;
};
