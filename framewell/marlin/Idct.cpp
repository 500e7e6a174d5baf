#include "Idct.h"

#include <algorithm>

namespace marlin {

namespace {

// Fixed-point cosines: 2048 * sqrt(2) * cos(k * pi / 16).
constexpr int W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;

inline int16_t limit(int value) {
    return int16_t(std::clamp(value, -256, 255));
}

void row(int16_t* b) {
    int x1 = b[4] << 11, x2 = b[6], x3 = b[2], x4 = b[1], x5 = b[7], x6 = b[5], x7 = b[3];
    if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
        int16_t dc = int16_t(b[0] * 8);
        for (int i = 0; i < 8; ++i)
            b[i] = dc;
        return;
    }
    int x0 = (b[0] << 11) + 128;
    int x8 = W7 * (x4 + x5);
    x4 = x8 + (W1 - W7) * x4;
    x5 = x8 - (W1 + W7) * x5;
    x8 = W3 * (x6 + x7);
    x6 = x8 - (W3 - W5) * x6;
    x7 = x8 - (W3 + W5) * x7;
    x8 = x0 + x1;
    x0 -= x1;
    x1 = W6 * (x3 + x2);
    x2 = x1 - (W2 + W6) * x2;
    x3 = x1 + (W2 - W6) * x3;
    x1 = x4 + x6;
    x4 -= x6;
    x6 = x5 + x7;
    x5 -= x7;
    x7 = x8 + x3;
    x8 -= x3;
    x3 = x0 + x2;
    x0 -= x2;
    x2 = (181 * (x4 + x5) + 128) >> 8;
    x4 = (181 * (x4 - x5) + 128) >> 8;
    b[0] = int16_t((x7 + x1) >> 8);
    b[1] = int16_t((x3 + x2) >> 8);
    b[2] = int16_t((x0 + x4) >> 8);
    b[3] = int16_t((x8 + x6) >> 8);
    b[4] = int16_t((x8 - x6) >> 8);
    b[5] = int16_t((x0 - x4) >> 8);
    b[6] = int16_t((x3 - x2) >> 8);
    b[7] = int16_t((x7 - x1) >> 8);
}

void column(int16_t* b) {
    int x1 = b[32] << 8, x2 = b[48], x3 = b[16], x4 = b[8], x5 = b[56], x6 = b[40], x7 = b[24];
    if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
        int16_t dc = limit((b[0] + 32) >> 6);
        for (int i = 0; i < 8; ++i)
            b[8 * i] = dc;
        return;
    }
    int x0 = (b[0] << 8) + 8192;
    int x8 = W7 * (x4 + x5) + 4;
    x4 = (x8 + (W1 - W7) * x4) >> 3;
    x5 = (x8 - (W1 + W7) * x5) >> 3;
    x8 = W3 * (x6 + x7) + 4;
    x6 = (x8 - (W3 - W5) * x6) >> 3;
    x7 = (x8 - (W3 + W5) * x7) >> 3;
    x8 = x0 + x1;
    x0 -= x1;
    x1 = W6 * (x3 + x2) + 4;
    x2 = (x1 - (W2 + W6) * x2) >> 3;
    x3 = (x1 + (W2 - W6) * x3) >> 3;
    x1 = x4 + x6;
    x4 -= x6;
    x6 = x5 + x7;
    x5 -= x7;
    x7 = x8 + x3;
    x8 -= x3;
    x3 = x0 + x2;
    x0 -= x2;
    x2 = (181 * (x4 + x5) + 128) >> 8;
    x4 = (181 * (x4 - x5) + 128) >> 8;
    b[0] = limit((x7 + x1) >> 14);
    b[8] = limit((x3 + x2) >> 14);
    b[16] = limit((x0 + x4) >> 14);
    b[24] = limit((x8 + x6) >> 14);
    b[32] = limit((x8 - x6) >> 14);
    b[40] = limit((x0 - x4) >> 14);
    b[48] = limit((x3 - x2) >> 14);
    b[56] = limit((x7 - x1) >> 14);
}

inline uint8_t pixel(int value) {
    return uint8_t(std::clamp(value, 0, 255));
}

} // namespace

void idct(int16_t* block) {
    for (int i = 0; i < 8; ++i)
        row(block + 8 * i);
    for (int i = 0; i < 8; ++i)
        column(block + i);
}

void idctPut(int16_t* block, uint8_t* pixels, int stride) {
    idct(block);
    for (int y = 0; y < 8; ++y, pixels += stride)
        for (int x = 0; x < 8; ++x)
            pixels[x] = pixel(block[8 * y + x]);
}

void idctAdd(int16_t* block, uint8_t* pixels, int stride) {
    idct(block);
    for (int y = 0; y < 8; ++y, pixels += stride)
        for (int x = 0; x < 8; ++x)
            pixels[x] = pixel(pixels[x] + block[8 * y + x]);
}

} // namespace marlin
