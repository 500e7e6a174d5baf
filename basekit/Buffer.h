#pragma once

#include <cstdint>

#include "basekit/ByteOrder.h"

// A buffer over memory that somebody else owns, with typed access in a selectable byte order. It is the
// target of ISerializable. Absolute writes past the limit are refused silently; reads past the limit throw
// BufferException.
class Buffer {
public:
    Buffer();
    Buffer(void* data, int32_t size, int32_t order);
    Buffer(const Buffer& other) = default;
    Buffer& operator=(const Buffer& other) = default;
    virtual ~Buffer() = default;

    // Points the buffer at size bytes of caller memory: position 0, limit = capacity = size.
    virtual void attach(void* data, int32_t size, int32_t order);
    // Pointer to an offset within [0, limit].
    virtual uint8_t* pointerAt(int32_t offset);
    // Returns the pointer at the position and moves the position n bytes on; the n bytes must lie before
    // the limit.
    virtual uint8_t* advance(int32_t n);
    // Copies n bytes to offset when they fit before the limit, else writes nothing.
    virtual void writeAt(int32_t offset, const void* source, int32_t n);
    // writeAt the position; the position advances by n even when the write was refused.
    virtual void write(const void* source, int32_t n);
    virtual void fillAt(int32_t offset, uint8_t value, int32_t n);
    virtual void fill(uint8_t value, int32_t n);

    int8_t getInt8() { return get<int8_t>(); }
    int16_t getInt16() { return get<int16_t>(); }
    int32_t getInt32() { return get<int32_t>(); }
    int64_t getInt64() { return get<int64_t>(); }

    int8_t getInt8At(int32_t offset) { return getAt<int8_t>(offset); }
    int16_t getInt16At(int32_t offset) { return getAt<int16_t>(offset); }
    int32_t getInt32At(int32_t offset) { return getAt<int32_t>(offset); }
    int64_t getInt64At(int32_t offset) { return getAt<int64_t>(offset); }

    void putInt8(int8_t value) { put(value); }
    void putInt16(int16_t value) { put(value); }
    void putInt32(int32_t value) { put(value); }
    void putInt64(int64_t value) { put(value); }

    void putInt8At(int32_t offset, int8_t value) { putAt(offset, value); }
    void putInt16At(int32_t offset, int16_t value) { putAt(offset, value); }
    void putInt32At(int32_t offset, int32_t value) { putAt(offset, value); }
    void putInt64At(int32_t offset, int64_t value) { putAt(offset, value); }

    int32_t position() const { return _position; }
    void setPosition(int32_t position) { _position = position; }
    int32_t order() const { return _order; }

private:
    // Pointer to size readable bytes at offset; throws when they do not lie before the limit. Inline:
    // every typed read goes through it.
    const uint8_t* readable(int64_t offset, int32_t size) const {
        if (offset < 0 || size < 0 || offset + size > _limit) {
            refuseRead(offset, size);
        }
        return _data + offset;
    }
    [[noreturn]] void refuseRead(int64_t offset, int32_t size) const;

    template <typename T> T get() { return byteorder::load<T>(advance(sizeof(T)), _order); }
    template <typename T> T getAt(int32_t offset) {
        return byteorder::load<T>(readable(offset, sizeof(T)), _order);
    }
    template <typename T> void put(T value) {
        uint8_t bytes[sizeof(T)];
        byteorder::store(bytes, value, _order);
        write(bytes, sizeof(T));
    }
    template <typename T> void putAt(int32_t offset, T value) {
        uint8_t bytes[sizeof(T)];
        byteorder::store(bytes, value, _order);
        writeAt(offset, bytes, sizeof(T));
    }

    uint8_t* _data;
    int32_t _capacity;
    int32_t _position;
    int32_t _limit;
    int32_t _order;
};
