#pragma once

#include <cstdint>
#include <cstring>

#include "basekit/Buffer.h"
#include "basekit/IComparable.h"
#include "basekit/ISerializable.h"
#include "basekit/IStringConvertable.h"

// A kind named by four bytes that read as text, byte 0 first. Stored as they are in every byte order.
template <class T>
class FourCharacterCode : public IComparable<T>, public IStringConvertable, public ISerializable {
public:
    static constexpr int32_t Size = 4;

    constexpr FourCharacterCode() : _code{0, 0, 0, 0} {}
    // The characters up to the text's end, at most four; the rest are zero bytes ("BAD" gives B, A, D, 0).
    constexpr explicit FourCharacterCode(const char* text) : _code{0, 0, 0, 0} {
        for (int i = 0; i < Size && text[i] != '\0'; ++i) {
            _code[i] = static_cast<uint8_t>(text[i]);
        }
    }
    constexpr FourCharacterCode(const FourCharacterCode& other) = default;
    FourCharacterCode& operator=(const FourCharacterCode& other) {
        std::memcpy(_code, other._code, Size);
        return *this;
    }

    // The code of exactly these four bytes.
    static T fromBytes(const uint8_t* bytes) {
        T code;
        std::memcpy(code._code, bytes, Size);
        return code;
    }
    const uint8_t* bytes() const { return _code; }

    bool equals(const T& other) const override { return std::memcmp(_code, other._code, Size) == 0; }
    bool lessThan(const T& other) const override { return std::memcmp(_code, other._code, Size) < 0; }
    bool greaterThan(const T& other) const override { return std::memcmp(_code, other._code, Size) > 0; }
    friend bool operator==(const T& a, const T& b) { return a.equals(b); }
    friend bool operator<(const T& a, const T& b) { return a.lessThan(b); }

    void toString(IFormatable& out) const override { out.format("%c%c%c%c", _code[0], _code[1], _code[2], _code[3]); }

    int32_t getSerializedSize() const override { return Size; }
    void deserializeAt(Buffer& buffer, int32_t offset) override { std::memcpy(_code, buffer.pointerAt(offset), Size); }
    void deserialize(Buffer& buffer) override { std::memcpy(_code, buffer.advance(Size), Size); }
    void serializeAt(Buffer& buffer, int32_t offset) const override { buffer.writeAt(offset, _code, Size); }
    void serialize(Buffer& buffer) const override { buffer.write(_code, Size); }

protected:
    uint8_t _code[Size];
};
