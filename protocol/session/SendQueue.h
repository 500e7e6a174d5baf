#pragma once

#include <cstdint>
#include <vector>

#include "protocol/util/CircularQueue.h"
#include "protocol/util/RingBuffer.h"

// The unsent rest of one queued packet inside its ring record.
struct SendSegment {
    uint8_t* data = nullptr;
    int32_t remaining = 0;
    bool partial = false;
};

// One send lane: the packets in a ring of the lane's capacity, and their unsent segments, at most 1024.
// Not synchronised: the context's send mutex guards it.
class SendLane {
public:
    static constexpr int32_t kMaxPackets = 1024;

    explicit SendLane(int32_t capacity);

    // Queues one packet of the pieces; false when the ring lacks room, 1024 packets wait or limit > 0
    // packets are queued already.
    bool put(const void* const* pieces, const int32_t* lengths, int32_t count, int32_t limit);
    // n bytes were sent from the head: answers how many packets that completed, and drops them.
    int32_t consume(int32_t n);
    // Drops the head packet.
    void popHead();
    void clear();

    bool isEmpty() const { return _segments.isEmpty(); }
    int32_t packetCount() const { return _segments.size(); }
    SendSegment& segment(int32_t i) { return _segments.item(i); }
    int32_t capacity() const { return _capacity; }

private:
    int32_t _capacity;
    RingBuffer _ring;
    CircularQueue<SendSegment> _segments;
};

// Lane 0 takes priority 0 (urgent, 8192 bytes), lane 1 every other priority (normal, 1048576 bytes).
class SendQueue {
public:
    static constexpr int32_t kUrgentCapacity = 8192;
    static constexpr int32_t kNormalCapacity = 1048576;

    SendQueue();

    // Urgent packets take no record limit; normal ones the given limit (0: none).
    bool put(const void* const* pieces, const int32_t* lengths, int32_t count, int32_t priority,
             int32_t limit);
    SendLane& lane(int32_t index) { return index == 0 ? _urgent : _normal; }
    bool isEmpty() const { return _urgent.isEmpty() && _normal.isEmpty(); }
    void clear();

private:
    SendLane _urgent;
    SendLane _normal;
};
