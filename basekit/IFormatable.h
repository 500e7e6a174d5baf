#pragma once

#include <cstdarg>

// A holder of printf-style narrow text.
class IFormatable {
public:
    virtual ~IFormatable() = default;
    // Replaces the held text.
    virtual void format(const char* fmt, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual const char* getString() const = 0;
};
