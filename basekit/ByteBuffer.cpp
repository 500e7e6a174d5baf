/*
 * Moves bytes and multi-byte fields in and out of one array, tracked by a position, a limit and a
 * capacity. Relative operations work at the position and advance it once the range check has
 * passed, while the At forms take an index and leave the position alone. Writes are bounded by the
 * capacity and do not raise the limit, so a writer calls flip before the same bytes are read back.
 * The storage is either owned or the caller's, and expand turns the second kind into the first.
 */
#include "basekit/ByteBuffer.h"

#include <cstring>
#include <limits>

#include "basekit/BufferException.h"

ByteBuffer::ByteBuffer()
    : _order(nativeOrder()), _capacity(0), _position(0), _limit(0), _mark(-1), _data(nullptr) {}

ByteBuffer::ByteBuffer(int32_t capacity) : ByteBuffer() {
    if (capacity < 0) {
        throw BufferException(EXCEPTION_SITE(BufferException), "negative capacity");
    }
    _owned = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity));
    _data = _owned.get();
    _capacity = capacity;
    _limit = capacity;
}

ByteBuffer::ByteBuffer(int32_t capacity, void* data) : ByteBuffer() {
    wrap(data, capacity, nativeOrder());
}

ByteBuffer::ByteBuffer(void* data, int32_t offset, int32_t length) : ByteBuffer() {
    wrap(static_cast<uint8_t*>(data) + offset, length, nativeOrder());
}

ByteBuffer::~ByteBuffer() = default;

uint8_t* ByteBuffer::writable(int64_t index, int32_t n) {
    // The limit plays no part in a write. The index is 64-bit, so the sum in the check cannot
    // wrap: index 2147483647 with n 4 gives 2147483651 and is refused.
    if (!fitsWithin(index, n, _capacity)) {
        throw BufferException(EXCEPTION_SITE(BufferException), index, n, _capacity);
    }
    return _data + index;
}

const uint8_t* ByteBuffer::readable(int64_t index, int32_t n) const {
    if (!fitsWithin(index, n, _limit)) {
        throw BufferException(EXCEPTION_SITE(BufferException), index, n, _limit);
    }
    return _data + index;
}

const uint8_t* ByteBuffer::take(int32_t n) {
    // Throws before the position moves, so a failed read consumes nothing.
    const uint8_t* at = readable(_position, n);
    _position += n;
    return at;
}

ByteBuffer& ByteBuffer::putBuffer(const ByteBuffer& source) {
    int32_t n = source.remaining();
    // A position set past the source's limit makes n negative (limit 4 and position 6 give -2),
    // and this check then throws.
    const uint8_t* from = source.readable(source._position, n);
    uint8_t* to = writable(_position, n);
    if (n > 0) {
        // The source may share memory with this buffer, and memcpy does not allow overlapping
        // ranges.
        std::memmove(to, from, static_cast<size_t>(n));
    }
    _position += n;
    return *this;
}

ByteBuffer& ByteBuffer::putBytesFrom(const void* array, int32_t offset, int32_t n) {
    uint8_t* to = writable(_position, n);
    if (n > 0) {
        std::memcpy(to, static_cast<const uint8_t*>(array) + offset, static_cast<size_t>(n));
    }
    _position += n;
    return *this;
}

ByteBuffer& ByteBuffer::putBytes(const void* array, int32_t n) {
    return putBytesFrom(array, 0, n);
}

ByteBuffer& ByteBuffer::putAt(int32_t index, uint8_t value) {
    *writable(index, 1) = value;
    return *this;
}

ByteBuffer& ByteBuffer::put(uint8_t value) {
    *writable(_position, 1) = value;
    _position += 1;
    return *this;
}

ByteBuffer& ByteBuffer::putShortAt(int32_t index, int16_t value) {
    store(index, value);
    return *this;
}

ByteBuffer& ByteBuffer::putShort(int16_t value) {
    store(_position, value);
    _position += 2;
    return *this;
}

ByteBuffer& ByteBuffer::putIntAt(int32_t index, int32_t value) {
    store(index, value);
    return *this;
}

ByteBuffer& ByteBuffer::putInt(int32_t value) {
    store(_position, value);
    _position += 4;
    return *this;
}

ByteBuffer& ByteBuffer::putLong(int64_t value) {
    store(_position, value);
    _position += 8;
    return *this;
}

ByteBuffer& ByteBuffer::putBool(bool value) {
    return put(value ? 0xFF : 0);
}

ByteBuffer& ByteBuffer::putString(const char* text) {
    size_t length = std::strlen(text);
    if (length > std::numeric_limits<uint16_t>::max()) {
        throw BufferException(EXCEPTION_SITE(BufferException), "text longer than 65535 bytes");
    }
    // The text "ab" takes 2 + 2 + 1 = 5 bytes. A length of 40000 is stored as -25536, the same 16
    // bits, which getString widens as unsigned. Each put checks its own range, so the length stays
    // written when a later one throws.
    putShort(static_cast<int16_t>(length));
    putBytes(text, static_cast<int32_t>(length));
    return put(0);
}

uint8_t ByteBuffer::get() {
    return *take(1);
}

ByteBuffer& ByteBuffer::getBytes(void* array, int32_t offset, int32_t n) {
    const uint8_t* from = take(n);
    if (n > 0) {
        std::memcpy(static_cast<uint8_t*>(array) + offset, from, static_cast<size_t>(n));
    }
    return *this;
}

ByteBuffer& ByteBuffer::getBytes(void* array, int32_t n) {
    return getBytes(array, 0, n);
}

int16_t ByteBuffer::getShort() {
    return next<int16_t>();
}

int32_t ByteBuffer::getInt() {
    return next<int32_t>();
}

int64_t ByteBuffer::getLong() {
    return next<int64_t>();
}

bool ByteBuffer::getBool() {
    return get() != 0;
}

const char* ByteBuffer::getString() {
    // load does not advance, so the position still stands at the length field if either check
    // below throws.
    int32_t length = static_cast<uint16_t>(load<int16_t>(_position));
    const uint8_t* field = readable(_position, 2 + length + 1);
    const char* text = reinterpret_cast<const char*>(field + 2);
    if (text[length] != 0) {
        throw BufferException(EXCEPTION_SITE(BufferException), "text without its terminating zero");
    }
    _position += 2 + length + 1;
    // Points into the storage itself: the text lasts only until its bytes are overwritten or the
    // storage is replaced.
    return text;
}

char* ByteBuffer::getStringInto(char* array, int32_t size) {
    const char* text = getString();
    if (size > 0) {
        // strlen stops at a zero inside the text, so the copy can be shorter than the field. With
        // size 4, "abcdef" gives three bytes and the terminator.
        size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
        std::memcpy(array, text, n);
        array[n] = 0;
    }
    return array;
}

uint8_t ByteBuffer::getAt(int32_t index) {
    return *readable(index, 1);
}

int16_t ByteBuffer::getShortAt(int32_t index) {
    return load<int16_t>(index);
}

int32_t ByteBuffer::getIntAt(int32_t index) {
    return load<int32_t>(index);
}

void ByteBuffer::wrap(void* data, int32_t capacity, int32_t order) {
    if (capacity < 0) {
        throw BufferException(EXCEPTION_SITE(BufferException), "negative capacity");
    }
    // Frees any owned storage first, so data must not point into it.
    _owned.reset();
    _data = static_cast<uint8_t*>(data);
    _order = order;
    _capacity = capacity;
    _position = 0;
    _limit = capacity;
    _mark = -1;
}

void ByteBuffer::expand(int32_t n) {
    // Subtracting keeps the test itself from overflowing: a capacity of 2147483600 leaves room for
    // 47 more bytes.
    if (n < 0 || n > std::numeric_limits<int32_t>::max() - _capacity) {
        throw BufferException(EXCEPTION_SITE(BufferException), "expansion out of range");
    }
    int32_t capacity = _capacity + n;
    // Allocated before any member changes, so a failed allocation leaves the buffer as it was. The
    // added bytes are zero.
    auto storage = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity));
    if (_capacity > 0) {
        std::memcpy(storage.get(), _data, static_cast<size_t>(_capacity));
    }
    // Pointers into the former owned storage end here. A buffer that wrapped caller memory stops
    // writing to it. Position, mark and order are kept.
    _owned = std::move(storage);
    _data = _owned.get();
    _capacity = capacity;
    _limit = capacity;
}

void ByteBuffer::setPosition(int32_t position) {
    // The bound is the capacity, so a writer can move past the limit; reads there throw until the
    // limit is raised.
    if (!fitsWithin(position, 0, _capacity)) {
        throw BufferException(EXCEPTION_SITE(BufferException), position, 0, _capacity);
    }
    _position = position;
}

void ByteBuffer::setLimit(int32_t limit) {
    if (!fitsWithin(limit, 0, _capacity)) {
        throw BufferException(EXCEPTION_SITE(BufferException), limit, 0, _capacity);
    }
    _limit = limit;
    if (_position > limit) {
        _position = limit;
    }
    if (_mark > limit) {
        _mark = -1;
    }
}

void ByteBuffer::skip(int32_t n) {
    // Widened before adding, so no n can overflow. A negative n moves back, but not below 0.
    int64_t position = int64_t{_position} + n;
    if (!fitsWithin(position, 0, _limit)) {
        throw BufferException(EXCEPTION_SITE(BufferException), _position, n, _limit);
    }
    _position = static_cast<int32_t>(position);
}

void ByteBuffer::reset() {
    if (_mark < 0) {
        throw BufferException(EXCEPTION_SITE(BufferException), "reset without a mark");
    }
    _position = _mark;
}

void ByteBuffer::clear() {
    _position = 0;
    _limit = _capacity;
    _mark = -1;
}

void ByteBuffer::flip() {
    // Must come before the position is zeroed: after 10 bytes written, the limit becomes 10. A
    // second flip straight away would make it 0.
    _limit = _position;
    _position = 0;
    _mark = -1;
}
