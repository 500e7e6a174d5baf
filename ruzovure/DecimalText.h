#pragma once

#include <cstdint>
#include <limits>
#include <string>

// Reads a decimal integer the way the C library does: optional leading white space and sign,
// then digits up to the first other character. No number gives 0; a number beyond the range of
// Integer gives the nearest limit.
template <typename Integer, typename Char> Integer ReadDecimal(const std::basic_string<Char>& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, whose range holds the minimum of every signed type.
    constexpr Integer minimum = std::numeric_limits<Integer>::min();
    constexpr Integer maximum = std::numeric_limits<Integer>::max();
    Integer value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<Integer>(text[i] - '0');
        if (saturated)
            continue;
        if (value < (minimum + digit) / 10) {
            saturated = true;
            continue;
        }
        value = static_cast<Integer>(value * 10 - digit);
    }
    if (saturated)
        return negative ? minimum : maximum;
    if (negative)
        return value;
    return value < -maximum ? maximum : static_cast<Integer>(-value);
}
