#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Reads pages ahead of a sequential reader on a thread of its own (started by the first request), a few
// at a time. A read that fails leaves nothing behind: the reader's own read then meets the failure.
class PageReadAhead {
public:
    static constexpr size_t SlotLimit = 2;

    // read gives page n in a new block (it throws on failure); dispose takes back a block never claimed.
    PageReadAhead(std::function<uint8_t*(uint32_t)> read, std::function<void(uint8_t*)> dispose);
    PageReadAhead(const PageReadAhead&) = delete;
    PageReadAhead& operator=(const PageReadAhead&) = delete;
    // Waits for the read under way and gives back every unclaimed block.
    ~PageReadAhead();

    // Asks for page n, unless it is asked already; the oldest finished read makes room when all slots
    // are taken, and with none finished the request is dropped.
    void request(uint32_t n);
    // The block read ahead for page n, after the read under way ends; null when n was not asked or its
    // read failed.
    uint8_t* take(uint32_t n);

private:
    struct Slot {
        uint32_t number;
        uint8_t* block;
        bool started;
        bool done;
    };

    void run();
    Slot* find(uint32_t n);

    std::function<uint8_t*(uint32_t)> _read;
    std::function<void(uint8_t*)> _dispose;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Slot> _slots;
    bool _stopping = false;
    std::thread _worker;
};
