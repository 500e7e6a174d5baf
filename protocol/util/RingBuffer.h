#pragma once

#include <cstdint>
#include <memory>

// A circular byte store of records, each a 4-byte payload length in the machine's byte order followed by
// the payload. A record never wraps around the end: one that does not fit before the end is written at the
// start instead. Not synchronised; the owner locks around it.
class RingBuffer {
public:
    explicit RingBuffer(int32_t capacity);
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // Appends one record of the n pieces back to back and answers its payload. The caller has checked
    // freeSpace first.
    uint8_t* put(const void* const* pieces, const int32_t* lengths, int32_t n);
    // The oldest record's payload and length; null and 0 when empty.
    uint8_t* peek(int32_t& length);
    void pop();
    // The largest payload that put can take now.
    int32_t freeSpace() const;
    void reset();

    bool isEmpty() const { return _count == 0; }
    int32_t recordCount() const { return _count; }
    int32_t capacity() const { return _capacity; }

private:
    static constexpr int32_t kLengthSize = 4;

    int32_t _capacity;
    int32_t _wrapEnd;
    int32_t _count = 0;
    int32_t _readPos = 0;
    int32_t _writePos = 0;
    std::unique_ptr<uint8_t[]> _data;
};
