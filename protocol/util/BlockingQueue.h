#pragma once

#include <cstdint>
#include <functional>

#include "basekit/thread/Condition.h"
#include "basekit/thread/Mutex.h"
#include "protocol/util/RingBuffer.h"

// A bounded producer-consumer queue of records with blocking put and take. Closing it releases every
// blocked caller; after the close every put answers false and every take 0. Never throws.
class BlockingQueue {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onPut(const void* const* pieces, const int32_t* lengths, int32_t count) = 0;
        virtual void onTake(const uint8_t* payload, int32_t length) = 0;
        virtual void onClear() = 0;
    };

    static constexpr int32_t kNoRecordLimit = 0x7FFFFFFF;

    BlockingQueue(int32_t capacity, Listener* listener, int32_t maxRecords);
    BlockingQueue(const BlockingQueue&) = delete;
    BlockingQueue& operator=(const BlockingQueue&) = delete;

    // Waits until the record of the n pieces fits; false when the queue is closed. A record larger than
    // capacity - 4 bytes never fits.
    bool put(const void* const* pieces, const int32_t* lengths, int32_t n);
    bool put(const void* data, int32_t length);
    // As put, and false also when the time runs out.
    bool put(const void* const* pieces, const int32_t* lengths, int32_t n, uint32_t timeoutMs);
    bool put(const void* data, int32_t length, uint32_t timeoutMs);

    // Waits for a record, copies its payload to destination (capacity - 4 bytes) and answers its length;
    // 0 when the queue is closed.
    int32_t take(void* destination);
    // As take, and 0 also when the time runs out.
    int32_t take(void* destination, uint32_t timeoutMs);

    void clear();
    void close();
    void setListener(Listener* listener);
    // Called once, under the queue's lock, as the first record after it goes in: the consumer of a queue
    // that may never be used starts its thread then. Null calls nothing.
    void setFirstRecordHook(std::function<void()> hook);

    bool isClosed();
    int32_t recordCount();
    // The largest record a put can ever queue: capacity - 4 bytes.
    int32_t largestRecord() const { return _ring.capacity() - 4; }

private:
    bool putRecord(const void* const* pieces, const int32_t* lengths, int32_t n, const uint32_t* timeoutMs);
    int32_t takeRecord(void* destination, const uint32_t* timeoutMs);
    bool fits(int32_t total) const;
    // Waits on the condition, for at most what is left of the time when there is a limit.
    static bool waitOn(Condition& condition, const uint32_t* timeoutMs, uint32_t start);

    int32_t _maxRecords;
    RingBuffer _ring;
    Mutex _mutex;
    Condition _notEmpty{_mutex};
    Condition _notFull{_mutex};
    Listener* _listener;
    std::function<void()> _firstRecordHook;
    bool _closed = false;
};
