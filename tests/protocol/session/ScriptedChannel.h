/*
 * Supplies receive data for tests from memory: wire() builds a packet's bytes, push() queues them
 * as chunks and implRead() hands them out in that order. One read never crosses from one chunk
 * into the next, so a test controls where the stream is cut.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "basekit/socket/SocketChannel.h"

// A channel whose receives hand out scripted chunks, each at most what the caller has room for.
class ScriptedChannel : public SocketChannel {
public:
    void push(const std::vector<uint8_t>& chunk) { _chunks.push_back(chunk); }
    bool empty() const { return _chunks.empty(); }

protected:
    int32_t implRead(SocketHandle, void* array, int32_t size) override {
        if (_chunks.empty()) {
            return 0;
        }
        std::vector<uint8_t>& chunk = _chunks.front();
        const int32_t n = std::min<int32_t>(size, static_cast<int32_t>(chunk.size()));
        std::memcpy(array, chunk.data(), static_cast<size_t>(n));
        // What did not fit stays at the front: a chunk of 10 read with room for 4 arrives as 4, 4
        // and 2.
        chunk.erase(chunk.begin(), chunk.begin() + n);
        if (chunk.empty()) {
            _chunks.pop_front();
        }
        return n;
    }

private:
    std::deque<std::vector<uint8_t>> _chunks;
};

// The bytes of a packet with the type and body, unpadded.
inline std::vector<uint8_t> wire(uint16_t type, const std::vector<uint8_t>& body) {
    // Big-endian fields: type 0x0101 with four body bytes starts 06 17 01 01 00 00 00 04.
    std::vector<uint8_t> out = {0x06,
                                0x17,
                                static_cast<uint8_t>(type >> 8),
                                static_cast<uint8_t>(type),
                                static_cast<uint8_t>(body.size() >> 24),
                                static_cast<uint8_t>(body.size() >> 16),
                                static_cast<uint8_t>(body.size() >> 8),
                                static_cast<uint8_t>(body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
