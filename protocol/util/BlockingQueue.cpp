/*
 * Moves records from producers to consumers through a ring buffer guarded by one mutex. The put
 * and take overloads end in putRecord and takeRecord, where a null timeout pointer means waiting
 * without limit. A put signals _notEmpty and a take signals _notFull, and close signals both. The
 * listener and the first-record hook run with the lock held, so they delay every other caller
 * while they work.
 */
#include "protocol/util/BlockingQueue.h"

#include <cstring>

#include "platform/sys/TickClock.h"

BlockingQueue::BlockingQueue(int32_t capacity, Listener* listener, int32_t maxRecords)
    : _maxRecords(maxRecords), _ring(capacity), _listener(listener) {}

bool BlockingQueue::put(const void* const* pieces, const int32_t* lengths, int32_t n) {
    return putRecord(pieces, lengths, n, nullptr);
}

bool BlockingQueue::put(const void* data, int32_t length) {
    return putRecord(&data, &length, 1, nullptr);
}

bool BlockingQueue::put(const void* const* pieces, const int32_t* lengths, int32_t n, uint32_t timeoutMs) {
    return putRecord(pieces, lengths, n, &timeoutMs);
}

bool BlockingQueue::put(const void* data, int32_t length, uint32_t timeoutMs) {
    return putRecord(&data, &length, 1, &timeoutMs);
}

int32_t BlockingQueue::take(void* destination) {
    return takeRecord(destination, nullptr);
}

int32_t BlockingQueue::take(void* destination, uint32_t timeoutMs) {
    return takeRecord(destination, &timeoutMs);
}

bool BlockingQueue::fits(int32_t total) const {
    // With maxRecords 2, a third record waits even if there is space for it.
    return _ring.recordCount() != _maxRecords && _ring.freeSpace() >= total;
}

bool BlockingQueue::waitOn(Condition& condition, const uint32_t* timeoutMs, uint32_t start) {
    if (!timeoutMs) {
        condition.wait();
        return true;
    }
    // The limit covers the whole call, not each wait: of 500 ms with 200 gone, 300 are left. The
    // signed 64-bit difference goes negative once time is up, where an unsigned one would wrap to
    // a huge wait.
    const int64_t left =
        static_cast<int64_t>(*timeoutMs) - platform::sys::ticksSince(start, platform::sys::getTickCount());
    return left > 0 && condition.waitTimeout(static_cast<uint32_t>(left));
}

bool BlockingQueue::putRecord(const void* const* pieces, const int32_t* lengths, int32_t n,
                              const uint32_t* timeoutMs) {
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        total += lengths[i];
    }
    const uint32_t start = platform::sys::getTickCount();
    MutexLock guard(_mutex);
    while (!_closed && !fits(total)) {
        // The state is checked again after a timeout, so space freed at the last moment is still
        // used.
        if (!waitOn(_notFull, timeoutMs, start) && !_closed && !fits(total)) {
            return false;
        }
    }
    if (_closed) {
        // Pass the wake-up on, so that every blocked producer returns.
        _notFull.notify();
        return false;
    }
    _ring.put(pieces, lengths, n);
    if (_listener) {
        _listener->onPut(pieces, lengths, n);
    }
    if (_firstRecordHook) {
        std::function<void()> hook = std::move(_firstRecordHook);
        // Emptied before the call, since a moved-from function may still hold a target and the
        // hook must run only once.
        _firstRecordHook = nullptr;
        hook();
    }
    _notEmpty.notify();
    return true;
}

int32_t BlockingQueue::takeRecord(void* destination, const uint32_t* timeoutMs) {
    const uint32_t start = platform::sys::getTickCount();
    MutexLock guard(_mutex);
    while (!_closed && _ring.isEmpty()) {
        if (!waitOn(_notEmpty, timeoutMs, start) && !_closed && _ring.isEmpty()) {
            return 0;
        }
    }
    // Records still queued at the close are not delivered.
    if (_closed) {
        _notEmpty.notify();
        return 0;
    }
    int32_t length = 0;
    const uint8_t* payload = _ring.peek(length);
    if (length > 0) {
        std::memcpy(destination, payload, static_cast<size_t>(length));
    }
    _ring.pop();
    if (_listener) {
        // payload points into the ring, but the lock keeps producers from overwriting the popped
        // bytes until the listener is done.
        _listener->onTake(payload, length);
    }
    _notFull.notify();
    return length;
}

void BlockingQueue::clear() {
    MutexLock guard(_mutex);
    _ring.reset();
    if (_listener) {
        _listener->onClear();
    }
    _notFull.notify();
}

void BlockingQueue::close() {
    MutexLock guard(_mutex);
    _closed = true;
    _notEmpty.notify();
    _notFull.notify();
}

void BlockingQueue::setFirstRecordHook(std::function<void()> hook) {
    MutexLock guard(_mutex);
    _firstRecordHook = std::move(hook);
}

// Waits for a callback running on another thread, so after the return the previous listener gets
// no more calls.
void BlockingQueue::setListener(Listener* listener) {
    MutexLock guard(_mutex);
    _listener = listener;
}

bool BlockingQueue::isClosed() {
    MutexLock guard(_mutex);
    return _closed;
}

int32_t BlockingQueue::recordCount() {
    MutexLock guard(_mutex);
    return _ring.recordCount();
}
