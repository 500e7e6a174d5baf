#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "basekit/IFormatable.h"
#include "basekit/IStringConvertable.h"

// Fixed printf-style text of N bytes. It never allocates and never overflows: an append that does not fit
// is cut, the length becomes N, and every later append reports false until the next format or clear.
template <int N>
class FormatableBuffer : public IFormatable {
    static_assert(N >= 2, "a formatable buffer holds at least one character");

public:
    FormatableBuffer() { _text[0] = '\0'; }

    explicit FormatableBuffer(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        _text[0] = '\0';
        va_list args;
        va_start(args, fmt);
        vformat(fmt, args);
        va_end(args);
    }

    void format(const char* fmt, ...) override __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, fmt);
        vformat(fmt, args);
        va_end(args);
    }

    bool append(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, fmt);
        const bool fit = vappend(fmt, args);
        va_end(args);
        return fit;
    }

    void vformat(const char* fmt, va_list args) {
        _length = 0;
        appendStep(fmt, args);
    }

    bool vappend(const char* fmt, va_list args) {
        if (N - _length <= 1) {
            return false;
        }
        return appendStep(fmt, args);
    }

    // Appends the object's text form as data, never as a format.
    bool appendConvertable(const IStringConvertable& object) {
        FormatableBuffer<256> text;
        object.toString(text);
        return append("%s", text.getString());
    }

    const char* getString() const override { return _text; }
    int32_t getLength() const { return _length; }
    static constexpr int capacity() { return N; }

    void clear() {
        _length = 0;
        _text[0] = '\0';
    }

private:
    bool appendStep(const char* fmt, va_list args) {
        const int32_t room = N - _length;
        const int written = std::vsnprintf(_text + _length, static_cast<size_t>(room), fmt, args);
        if (written < 0 || written >= room) {
            if (written < 0) {
                _text[_length] = '\0';
            }
            _length += room;
            return false;
        }
        _length += written;
        return true;
    }

    int32_t _length = 0;
    char _text[N];
};
