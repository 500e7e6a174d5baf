/*
 * Pushes ten values through a queue of capacity three, popping whenever it is full, so order, size
 * and indexing are checked after the storage has wrapped.
 */
#include <gtest/gtest.h>

#include "protocol/util/CircularQueue.h"

TEST(CircularQueueTest, KeepsOrderAcrossTheEnd) {
    CircularQueue<int> queue(3);
    EXPECT_TRUE(queue.isEmpty());
    for (int value = 0; value < 10; ++value) {
        if (queue.isFull()) {
            // At value 3 the front is 0, at value 9 it is 6.
            EXPECT_EQ(value - 3, queue.front());
            queue.pop();
        }
        queue.push(value);
    }
    EXPECT_TRUE(queue.isFull());
    EXPECT_EQ(3, queue.size());
    EXPECT_EQ(7, queue.item(0));
    EXPECT_EQ(8, queue.item(1));
    EXPECT_EQ(9, queue.item(2));
    queue.clear();
    EXPECT_TRUE(queue.isEmpty());
}
