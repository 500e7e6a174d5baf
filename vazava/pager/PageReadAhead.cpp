/*
 * Reads requested pages on one background thread and holds the results until a reader claims them.
 * A slot goes from asked to started to done: request adds it, run marks it started, reads without
 * the lock and stores the result, and take removes it. The mutex guards the slots and the stop
 * flag, and one condition variable serves both the worker and the waiting readers.
 */
#include "vazava/pager/PageReadAhead.h"

#include <algorithm>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"

PageReadAhead::PageReadAhead(std::function<uint8_t*(uint32_t)> read, std::function<void(uint8_t*)> dispose)
    : _read(std::move(read)), _dispose(std::move(dispose)) {}

PageReadAhead::~PageReadAhead() {
    {
        // Setting the flag under the lock keeps the worker from testing it, missing the
        // notification and then sleeping for good.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    if (_worker.joinable()) {
        _worker.join();
    }
    // The worker has ended, so no lock is needed here. Slots never read, or whose read failed,
    // have a null block.
    for (const Slot& slot : _slots) {
        if (slot.block) {
            _dispose(slot.block);
        }
    }
}

// The caller holds the lock, and the pointer is good only until the deque changes or the lock is
// released.
PageReadAhead::Slot* PageReadAhead::find(uint32_t n) {
    auto found = std::find_if(_slots.begin(), _slots.end(), [n](const Slot& slot) { return slot.number == n; });
    return found == _slots.end() ? nullptr : &*found;
}

void PageReadAhead::request(uint32_t n) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (find(n)) {
            return;
        }
        if (_slots.size() >= SlotLimit) {
            // Slots stand in request order, so the first finished one is the oldest. With page 7
            // done and 8 being read, a request for 9 gives up 7 and leaves 8 and 9.
            auto finished = std::find_if(_slots.begin(), _slots.end(), [](const Slot& slot) { return slot.done; });
            if (finished == _slots.end()) {
                return;
            }
            if (finished->block) {
                _dispose(finished->block);
            }
            _slots.erase(finished);
        }
        _slots.push_back(Slot{n, nullptr, false, false});
        // The thread comes with the first request: a storage that is never walked keeps none.
        if (!_worker.joinable()) {
            _worker = std::thread([this] { run(); });
        }
    }
    _changed.notify_all();
}

uint8_t* PageReadAhead::take(uint32_t n) {
    std::unique_lock<std::mutex> lock(_mutex);
    Slot* slot = find(n);
    if (!slot) {
        return nullptr;
    }
    // Waits for page n alone. A slot that has vanished also ends the wait, or a second reader of
    // the same page would sleep on.
    _changed.wait(lock, [&] {
        const Slot* waited = find(n);
        return !waited || waited->done;
    });
    // The wait released the lock, so the earlier pointer may be stale and the slot is looked up
    // again.
    slot = find(n);
    if (!slot) {
        return nullptr; // another reader took it
    }
    uint8_t* block = slot->block;
    _slots.erase(_slots.begin() + (slot - &_slots.front()));
    return block;
}

void PageReadAhead::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _changed.wait(lock, [&] {
            return _stopping ||
                   std::any_of(_slots.begin(), _slots.end(), [](const Slot& slot) { return !slot.started; });
        });
        if (_stopping) {
            return;
        }
        Slot* next = &*std::find_if(_slots.begin(), _slots.end(), [](const Slot& slot) { return !slot.started; });
        next->started = true;
        // The number is copied while locked, because other threads may change the deque during the
        // read and leave the pointer dangling.
        const uint32_t number = next->number;
        lock.unlock();
        uint8_t* block = nullptr;
        // An exception leaving the thread function would terminate the process. A failed read ends
        // up as a done slot with a null block, which wakes its reader too.
        try {
            block = _read(number);
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
        } catch (...) {
            debugPrintln("PageReadAhead: page %u not read ahead", number);
        }
        lock.lock();
        // Only this thread removes a started slot that is not done yet.
        Slot* slot = find(number);
        slot->block = block;
        slot->done = true;
        _changed.notify_all();
    }
}
