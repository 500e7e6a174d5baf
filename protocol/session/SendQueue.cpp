/*
 * Stores outgoing packets in two independent lanes, chosen by priority. Each lane keeps a packet's
 * bytes as a ring record and its unsent rest as a segment pointing into that record, so both are
 * added and dropped together and in the same order.
 */
#include "protocol/session/SendQueue.h"

SendLane::SendLane(int32_t capacity) : _capacity(capacity), _ring(capacity), _segments(kMaxPackets) {}

bool SendLane::put(const void* const* pieces, const int32_t* lengths, int32_t count, int32_t limit) {
    // Summed in 64 bits, so that large lengths cannot overflow before the comparison with the free
    // space.
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        total += lengths[i];
    }
    if (_ring.freeSpace() < total || _segments.isFull() || (limit > 0 && _ring.recordCount() >= limit)) {
        return false;
    }
    SendSegment segment;
    segment.data = _ring.put(pieces, lengths, count);
    segment.remaining = static_cast<int32_t>(total);
    _segments.push(segment);
    return true;
}

int32_t SendLane::consume(int32_t n) {
    int32_t completed = 0;
    for (int32_t i = 0; i < _segments.size() && n > 0; ++i) {
        SendSegment& segment = _segments.item(i);
        // With segments of 100 and 50 bytes and n = 120, the first completes, the second keeps 30
        // bytes from offset 20 and becomes partial, and the answer is 1.
        if (segment.remaining > n) {
            segment.remaining -= n;
            segment.data += n;
            segment.partial = true;
            break;
        }
        n -= segment.remaining;
        ++completed;
    }
    // Dropped only after the loop, since popping inside it would shift the indexes that item(i)
    // uses.
    for (int32_t i = 0; i < completed; ++i) {
        popHead();
    }
    return completed;
}

void SendLane::popHead() {
    _segments.pop();
    _ring.pop();
}

void SendLane::clear() {
    _segments.clear();
    _ring.reset();
}

SendQueue::SendQueue() : _urgent(kUrgentCapacity), _normal(kNormalCapacity) {}

bool SendQueue::put(const void* const* pieces, const int32_t* lengths, int32_t count, int32_t priority,
                    int32_t limit) {
    return priority == 0 ? _urgent.put(pieces, lengths, count, 0)
                         : _normal.put(pieces, lengths, count, limit);
}

void SendQueue::clear() {
    _urgent.clear();
    _normal.clear();
}
