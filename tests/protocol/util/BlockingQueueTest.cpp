/*
 * Exercises a byte queue that passes whole records between threads: gathering, limits on space and
 * record count, timed waits, closing, clearing and its two kinds of callbacks. The helpers put and
 * take records as text. Tests with blocked threads start them, sleep briefly so they reach the
 * wait, and then release them with a take or a close.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "protocol/util/BlockingQueue.h"

namespace {
bool putText(BlockingQueue& queue, const std::string& text) {
    return queue.put(text.data(), static_cast<int32_t>(text.size()));
}

// take() is not told the buffer's size, so capacity must cover the longest record that can come
// out. A result of 0 gives an empty string.
std::string takeText(BlockingQueue& queue, int32_t capacity) {
    std::vector<char> destination(static_cast<size_t>(capacity));
    const int32_t length = queue.take(destination.data());
    return std::string(destination.data(), static_cast<size_t>(length));
}
} // namespace

TEST(BlockingQueueTest, GathersPiecesIntoOneRecord) {
    BlockingQueue queue(1024, nullptr, BlockingQueue::kNoRecordLimit);
    const char header[] = {1, 2, 3, 4};
    const char* payload = "frame";
    const void* pieces[] = {header, payload};
    const int32_t lengths[] = {4, 5};
    ASSERT_TRUE(queue.put(pieces, lengths, 2));
    // The literal is split because \x04 would otherwise swallow the f and become 0x4F. The length
    // 9 is the 4 header bytes plus the 5 of the payload.
    EXPECT_EQ(std::string("\x01\x02\x03\x04"
                          "frame",
                          9),
              takeText(queue, 1024));
}

TEST(BlockingQueueTest, RecordLimitOfOneWaitsForTake) {
    BlockingQueue queue(1024, nullptr, 1);
    ASSERT_TRUE(putText(queue, "a"));
    EXPECT_FALSE(queue.put("b", 1, 20)); // space enough, but the record limit holds it back
    std::atomic<bool> second{false};
    std::thread producer([&] { second = putText(queue, "b"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The producer must still be waiting here; a put that ignored the record limit would have set
    // the flag by now.
    EXPECT_FALSE(second);
    EXPECT_EQ("a", takeText(queue, 1024));
    producer.join();
    EXPECT_TRUE(second);
    EXPECT_EQ("b", takeText(queue, 1024));
}

TEST(BlockingQueueTest, TimedTakeOnEmptyQueueAnswersZero) {
    BlockingQueue queue(64, nullptr, BlockingQueue::kNoRecordLimit);
    char destination[64];
    EXPECT_EQ(0, queue.take(destination, 10));
}

TEST(BlockingQueueTest, CloseReleasesEveryBlockedCaller) {
    BlockingQueue empty(64, nullptr, BlockingQueue::kNoRecordLimit);
    // Twelve of 16 bytes are used, yet one more character must not fit: a record takes up more
    // than its payload.
    BlockingQueue full(16, nullptr, BlockingQueue::kNoRecordLimit);
    ASSERT_TRUE(putText(full, std::string(12, 'x')));
    std::atomic<int> returned{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i) {
        callers.emplace_back([&] {
            char destination[64];
            if (empty.take(destination) == 0) {
                ++returned;
            }
        });
        callers.emplace_back([&] {
            if (!putText(full, "y")) {
                ++returned;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    empty.close();
    full.close();
    for (auto& caller : callers) {
        caller.join();
    }
    // Three takes answering 0 and three puts answering false. A caller that close() failed to wake
    // would hang in join() instead.
    EXPECT_EQ(6, returned);
    char destination[16];
    EXPECT_EQ(0, full.take(destination)); // closed and non-empty: nothing more comes out
    EXPECT_FALSE(putText(full, "z"));
}

TEST(BlockingQueueTest, ClearDropsRecordsAndTellsTheListener) {
    // Counts the calls. Declared ahead of the queue, it outlives the queue that points to it.
    struct Listener : BlockingQueue::Listener {
        int puts = 0, takes = 0, clears = 0;
        void onPut(const void* const*, const int32_t*, int32_t) override { ++puts; }
        void onTake(const uint8_t*, int32_t) override { ++takes; }
        void onClear() override { ++clears; }
    } listener;
    BlockingQueue queue(64, &listener, BlockingQueue::kNoRecordLimit);
    putText(queue, "one");
    putText(queue, "two");
    EXPECT_EQ("one", takeText(queue, 64));
    // Drops "two", which must count as one clear and not as a take.
    queue.clear();
    EXPECT_EQ(0, queue.recordCount());
    EXPECT_EQ(2, listener.puts);
    EXPECT_EQ(1, listener.takes);
    EXPECT_EQ(1, listener.clears);
}

TEST(BlockingQueueTest, ProducersAndConsumersPassEveryRecordOnce) {
    // Far smaller than the 4000 records of 4 bytes, so the producers have to wait for the
    // consumers again and again.
    BlockingQueue queue(256, nullptr, BlockingQueue::kNoRecordLimit);
    constexpr int kPerProducer = 2000;
    std::atomic<long> sum{0};
    std::atomic<int> received{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < 2; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                // Gives each record its own number: 0 to 1999 from the first producer, 2000 to
                // 3999 from the second.
                const int32_t value = p * kPerProducer + i;
                ASSERT_TRUE(queue.put(&value, sizeof(value)));
            }
        });
    }
    for (int c = 0; c < 2; ++c) {
        threads.emplace_back([&] {
            int32_t value = 0;
            // After the close take() answers 0, which ends the loop in both consumers.
            while (queue.take(&value) == sizeof(value)) {
                sum += value;
                // The atomic increment gives each count to one thread only, so a single consumer
                // closes the queue, and not before the last record has been taken.
                if (++received == 2 * kPerProducer) {
                    queue.close();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const long n = 2 * kPerProducer;
    EXPECT_EQ(n, received);
    // The numbers 0 to 3999 add up to 4000 * 3999 / 2 = 7998000; a lost or repeated record would
    // change the count or the sum.
    EXPECT_EQ(n * (n - 1) / 2, sum);
}

TEST(BlockingQueueTest, TheFirstRecordHookRunsOnceAsTheFirstRecordGoesIn) {
    BlockingQueue queue(1024, nullptr, BlockingQueue::kNoRecordLimit);
    int calls = 0;
    queue.setFirstRecordHook([&] { ++calls; });
    EXPECT_EQ(0, calls);
    ASSERT_TRUE(putText(queue, "a"));
    EXPECT_EQ(1, calls);
    ASSERT_TRUE(putText(queue, "b"));
    EXPECT_EQ("a", takeText(queue, 1024));
    ASSERT_TRUE(putText(queue, "c"));
    // Neither later puts nor a take in between makes the hook run again.
    EXPECT_EQ(1, calls);

    // A hook taken back, or one set on a closed queue, runs never.
    BlockingQueue other(1024, nullptr, BlockingQueue::kNoRecordLimit);
    other.setFirstRecordHook([&] { ++calls; });
    other.setFirstRecordHook(nullptr);
    ASSERT_TRUE(putText(other, "a"));
    other.close();
    // The counter is shared with the first queue, so it staying at 1 covers the removed hook and
    // this one alike.
    other.setFirstRecordHook([&] { ++calls; });
    EXPECT_FALSE(putText(other, "b"));
    EXPECT_EQ(1, calls);
}
