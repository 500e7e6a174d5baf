#pragma once

#include <cstdint>
#include <memory>

class SocketChannel;

// The linear buffer a connection receives into: bytes arrive at the write position and are consumed at
// the read position. It only grows.
class ReceiveBuffer {
public:
    static constexpr int32_t kInitialCapacity = 65536;
    static constexpr int32_t kGrowStep = 65536;

    ReceiveBuffer();

    // One receive into the free space behind the unread bytes; grows when that fills the buffer.
    // Answers the count, 0 when the peer closed, -1 on failure.
    int32_t fillFrom(SocketChannel& channel);
    uint8_t* readPointer() { return _data.get() + _readPos; }
    void consume(int32_t n);
    // Moves the unread bytes to the start.
    void compact();
    // Grows by n bytes, the unread bytes moved to the start.
    void grow(int32_t n);
    void clear();

    int32_t capacity() const { return _capacity; }
    int32_t count() const { return _count; }

private:
    int32_t _capacity;
    int32_t _count = 0;
    int32_t _readPos = 0;
    int32_t _writePos = 0;
    std::unique_ptr<uint8_t[]> _data;
};
