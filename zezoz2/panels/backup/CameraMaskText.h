#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "basekit/BitMask.h"
#include "basekit/BitMask32.h"

// The chosen cameras of a mask of `bitCount` bits, numbered from 1: each run of set bits as "%d" (one),
// "%d,%d" (two) or "%d~%d" (three or more), runs separated by ","; "" for an empty mask.
std::wstring cameraMaskText(const std::function<bool(size_t bit)>& isSet, size_t bitCount);

inline std::wstring channelMaskText(const BitMask32& mask) {
    return cameraMaskText([&mask](size_t bit) { return mask.test(static_cast<int32_t>(bit)); }, 32);
}
inline std::wstring cameraMaskText64(const BitMask<8>& mask) {
    return cameraMaskText([&mask](size_t bit) { return mask.test(bit); }, BitMask<8>::kBits);
}
