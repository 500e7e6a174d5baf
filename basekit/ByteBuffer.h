#pragma once

#include <cstdint>
#include <memory>

#include "basekit/ByteOrder.h"

class Date;
class Time;
class DateTime;
class Interval;
class BitMask32;

// The buffer of the recorder protocol: owned or wrapped storage read and written field by field in a
// selectable byte order. A read past the limit or a write past the capacity throws BufferException before
// it touches a byte of its field (a value of several fields may have put its first ones). The put operations
// are virtual so that a subclass can grow the storage first.
class ByteBuffer {
public:
    // Wraps nothing: capacity, position and limit 0.
    ByteBuffer();
    // Owns new zero-filled storage of the capacity.
    explicit ByteBuffer(int32_t capacity);
    // Wraps capacity bytes of caller memory, which must outlive the buffer.
    ByteBuffer(int32_t capacity, void* data);
    // Wraps length bytes of caller memory from data + offset.
    ByteBuffer(void* data, int32_t offset, int32_t length);
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    virtual ~ByteBuffer();

    // Puts the source's bytes from its position to its limit; the source's position does not move.
    virtual ByteBuffer& putBuffer(const ByteBuffer& source);
    virtual ByteBuffer& putBytesFrom(const void* array, int32_t offset, int32_t n);
    virtual ByteBuffer& putBytes(const void* array, int32_t n);
    virtual ByteBuffer& putAt(int32_t index, uint8_t value);
    virtual ByteBuffer& put(uint8_t value);
    virtual ByteBuffer& putShortAt(int32_t index, int16_t value);
    virtual ByteBuffer& putShort(int16_t value);
    virtual ByteBuffer& putIntAt(int32_t index, int32_t value);
    virtual ByteBuffer& putInt(int32_t value);
    virtual ByteBuffer& putLong(int64_t value);
    // 255 for true, 0 for false.
    virtual ByteBuffer& putBool(bool value);
    // 16-bit length, the bytes, a zero byte; texts longer than 65535 bytes are refused.
    virtual ByteBuffer& putString(const char* text);
    virtual ByteBuffer& putDate(const Date& date);
    virtual ByteBuffer& putTime(const Time& time);
    virtual ByteBuffer& putDateTime(const DateTime& dateTime);
    virtual ByteBuffer& putInterval(const Interval& interval);
    // Date, then hour, minute, second and a zero byte.
    virtual ByteBuffer& putDateTimePadLast(const DateTime& dateTime);
    virtual ByteBuffer& putBitMask32(const BitMask32& mask);

    uint8_t get();
    ByteBuffer& getBytes(void* array, int32_t offset, int32_t n);
    ByteBuffer& getBytes(void* array, int32_t n);
    int16_t getShort();
    int32_t getInt();
    int64_t getLong();
    // Any non-zero byte is true.
    bool getBool();
    // The text inside the buffer; the position moves past it and its terminator.
    const char* getString();
    // getString copied into array: at most size - 1 bytes, always terminated. Returns array.
    char* getStringInto(char* array, int32_t size);
    // A date or time out of range reads as the invalid value; its bytes are consumed all the same.
    Date getDate();
    Time getTime();
    DateTime getDateTime();
    Interval getInterval();
    DateTime getDateTimePadLast();
    BitMask32 getBitMask32();

    uint8_t getAt(int32_t index);
    int16_t getShortAt(int32_t index);
    int32_t getIntAt(int32_t index);

    // Re-initialises the buffer over caller memory: position 0, limit = capacity, no mark.
    void wrap(void* data, int32_t capacity, int32_t order);
    // Grows the storage by n bytes into new owned storage; the limit becomes the new capacity.
    void expand(int32_t n);

    int32_t order() const { return _order; }
    void setOrder(int32_t order) { _order = order; }
    int32_t capacity() const { return _capacity; }
    int32_t position() const { return _position; }
    // Within [0, capacity].
    void setPosition(int32_t position);
    int32_t limit() const { return _limit; }
    // Within [0, capacity]; a position past the new limit is moved to it.
    void setLimit(int32_t limit);
    int32_t remaining() const { return _limit - _position; }
    uint8_t* positionPointer() { return _data + _position; }
    // Moves the position n bytes on, not past the limit.
    void skip(int32_t n);
    void mark() { _mark = _position; }
    // Back to the mark; throws when there is none.
    void reset();
    // Position 0, limit = capacity, no mark.
    void clear();
    // Limit = position, position 0, no mark.
    void flip();
    bool isWrapped() const { return !_owned; }

private:
    // The next n bytes to write; throws when they do not fit before the capacity.
    uint8_t* writable(int64_t index, int32_t n);
    // The next n bytes to read; throws when they do not lie before the limit.
    const uint8_t* readable(int64_t index, int32_t n) const;
    const uint8_t* take(int32_t n);

    template <typename T> void store(int64_t index, T value) {
        byteorder::store(writable(index, sizeof(T)), value, _order);
    }
    template <typename T> T load(int64_t index) const {
        return byteorder::load<T>(readable(index, sizeof(T)), _order);
    }
    template <typename T> T next() {
        T value = load<T>(_position);
        _position += sizeof(T);
        return value;
    }

    int32_t _order;
    int32_t _capacity;
    int32_t _position;
    int32_t _limit;
    int32_t _mark;
    uint8_t* _data;
    std::unique_ptr<uint8_t[]> _owned; // null when the data is caller memory
};
