/*
 * Computes SHA-256 digests and their hexadecimal text for byte ranges, C strings and salted
 * strings. Input goes through a context: update compresses full 64-byte blocks and keeps the
 * remainder, then finish pads it, appends the bit count and writes the state out. Splitting input
 * over several update calls gives the same digest as one call, which the salted form relies on.
 */
#include "basekit/Sha256.h"

#include <cstring>

#include "basekit/ByteOrder.h"

namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr size_t kBlockSize = 64;
constexpr int32_t kBigEndian = 1;

// n must stay within 1 to 31, because n = 0 would shift by 32, which is undefined for a 32-bit
// value.
uint32_t rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// One computation: whole blocks are compressed straight from the input, a remainder waits in block.
class Sha256Context {
public:
    Sha256Context() { std::memcpy(_state, kInitialState, sizeof _state); }

    void update(const uint8_t* bytes, size_t length) {
        if (length == 0) {
            return;
        }
        // Waiting bytes come earlier in the message, so their block must be completed before new
        // input is compressed. With 60 waiting and 10 arriving, 4 fill the block and 6 are left.
        if (_waiting > 0) {
            size_t n = std::min(length, kBlockSize - _waiting);
            std::memcpy(_block + _waiting, bytes, n);
            _waiting += n;
            bytes += n;
            length -= n;
            if (_waiting < kBlockSize) {
                return;
            }
            compress(_block);
            _waiting = 0;
        }
        for (; length >= kBlockSize; bytes += kBlockSize, length -= kBlockSize) {
            compress(bytes);
        }
        // Fewer than 64 bytes remain here, so _waiting stays below a full block between calls,
        // which the padding in finish relies on.
        std::memcpy(_block, bytes, length);
        _waiting = length;
    }

    // Padding overwrites the block and the state is not reset, so call this once, after the last
    // update.
    void finish(uint8_t* out) {
        // Must be taken before the compress calls below, which add the padding blocks to
        // _totalLength.
        uint64_t bitLength = (_totalLength + _waiting) * 8;
        // Padding needs 9 bytes: 0x80 and the 8-byte length. With 55 waiting it just fits one
        // block; with 56 it takes a second, and the length lands in bytes 120 to 127.
        size_t blocks = _waiting <= kBlockSize - 9 ? 1 : 2;
        size_t end = blocks * kBlockSize;
        _block[_waiting] = 0x80;
        std::memset(_block + _waiting + 1, 0, end - 8 - _waiting - 1);
        byteorder::store(_block + end - 8, bitLength, kBigEndian);
        compress(_block);
        if (blocks == 2) {
            compress(_block + kBlockSize);
        }
        for (int i = 0; i < 8; ++i) {
            byteorder::store(out + 4 * i, _state[i], kBigEndian);
        }
    }

private:
    void compress(const uint8_t* block) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            w[i] = byteorder::load<uint32_t>(block + 4 * i, kBigEndian);
        }
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];
        uint32_t e = _state[4], f = _state[5], g = _state[6], h = _state[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                          kRoundConstants[i] + w[i];
            uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding to the previous state, not replacing it, chains this block to those before.
        _state[0] += a;
        _state[1] += b;
        _state[2] += c;
        _state[3] += d;
        _state[4] += e;
        _state[5] += f;
        _state[6] += g;
        _state[7] += h;
        _totalLength += kBlockSize;
    }

    uint64_t _totalLength = 0; // bytes in compressed blocks
    size_t _waiting = 0;
    // Two blocks long because padding may spill into a second; waiting input uses only the first.
    uint8_t _block[2 * kBlockSize];
    uint32_t _state[8];
};

std::string hexOf(const uint8_t* digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(2 * kSha256DigestSize, '0');
    for (size_t i = 0; i < kSha256DigestSize; ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return text;
}

} // namespace

bool sha256(const void* bytes, size_t length, uint8_t* out) {
    // Clearing comes before hashing, so out must not overlap the input.
    std::memset(out, 0, kSha256DigestSize);
    Sha256Context context;
    context.update(static_cast<const uint8_t*>(bytes), length);
    context.finish(out);
    return true;
}

bool sha256Digest(const char* text, uint8_t* out) {
    return sha256(text, std::strlen(text), out);
}

std::string sha256Hex(const char* text) {
    uint8_t digest[kSha256DigestSize];
    sha256Digest(text, digest);
    return hexOf(digest);
}

std::string saltedSha256Hex(const char* text, uint32_t salt) {
    uint8_t saltBytes[4];
    byteorder::store(saltBytes, salt, nativeOrder());
    size_t saltLength = 0;
    // Salt 0x4241 on a little-endian machine is 41 42 00 00 in memory, so two bytes are appended;
    // a zero salt adds none and gives the same text as sha256Hex.
    while (saltLength < sizeof saltBytes && saltBytes[saltLength] != 0) {
        ++saltLength;
    }
    Sha256Context context;
    context.update(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    context.update(saltBytes, saltLength);
    uint8_t digest[kSha256DigestSize];
    context.finish(digest);
    return hexOf(digest);
}
