#pragma once

#include <cstdint>
#include <memory>

// A fixed-capacity circular queue of records. Not synchronised; the owner locks around it.
template <class T> class CircularQueue {
public:
    explicit CircularQueue(int32_t capacity)
        : _capacity(capacity), _items(capacity > 0 ? new T[static_cast<size_t>(capacity)]() : nullptr) {}
    CircularQueue(const CircularQueue&) = delete;
    CircularQueue& operator=(const CircularQueue&) = delete;

    // The caller has checked isFull.
    void push(const T& record) {
        _items[static_cast<size_t>(_writeIndex)] = record;
        _writeIndex = next(_writeIndex);
        ++_count;
    }
    // Drops the oldest record; nothing when empty.
    void pop() {
        if (_count > 0) {
            _readIndex = next(_readIndex);
            --_count;
        }
    }
    // The oldest record; the queue must not be empty.
    T& front() { return _items[static_cast<size_t>(_readIndex)]; }
    // The i-th oldest record, i < size().
    T& item(int32_t i) { return _items[static_cast<size_t>((_readIndex + i) % _capacity)]; }
    void clear() {
        _count = 0;
        _readIndex = 0;
        _writeIndex = 0;
    }

    bool isFull() const { return _count == _capacity; }
    bool isEmpty() const { return _count == 0; }
    int32_t size() const { return _count; }
    int32_t capacity() const { return _capacity; }

private:
    int32_t next(int32_t index) const { return index + 1 == _capacity ? 0 : index + 1; }

    int32_t _capacity;
    int32_t _count = 0;
    int32_t _readIndex = 0;
    int32_t _writeIndex = 0;
    std::unique_ptr<T[]> _items;
};
