/*
 * Checks the integer map's table sizes and its lookups through collisions, a removal, the smallest
 * key and a full table.
 */
#include <gtest/gtest.h>

#include <climits>

#include "protocol/util/IntHashMap.h"

TEST(IntHashMapTest, TableSizeComesFromTheNextPrime) {
    EXPECT_EQ(271, IntHashMap(64).tableSize());
    EXPECT_EQ(11, IntHashMap(1).tableSize());
    EXPECT_EQ(31, IntHashMap(7).tableSize());
}

TEST(IntHashMapTest, KeysOfEqualMagnitudeShareASlotAndAreBothFound) {
    IntHashMap map(64);
    map.put(5, 50);
    map.put(-5, -50);
    int32_t value = 0;
    ASSERT_TRUE(map.get(5, value));
    EXPECT_EQ(50, value);
    ASSERT_TRUE(map.get(-5, value));
    EXPECT_EQ(-50, value);
    EXPECT_EQ(2, map.size());
}

TEST(IntHashMapTest, RemovedEntryDoesNotHideTheNextOne) {
    IntHashMap map(64);
    map.put(5, 1);
    map.put(276, 2); // 276 mod 271 == 5
    map.remove(5);
    int32_t value = 0;
    EXPECT_FALSE(map.get(5, value));
    ASSERT_TRUE(map.get(276, value));
    EXPECT_EQ(2, value);
    // Removing a key that was not put must leave the size alone.
    map.remove(12345);
    EXPECT_EQ(1, map.size());
}

TEST(IntHashMapTest, SmallestKeyAndFullTable) {
    IntHashMap map(1); // 11 entries
    // INT_MIN has no positive counterpart in 32 bits, so a slot taken from the key's magnitude
    // needs care here.
    map.put(INT_MIN, 7);
    int32_t value = 0;
    ASSERT_TRUE(map.get(INT_MIN, value));
    EXPECT_EQ(7, value);
    // INT_MIN already holds one of the 11 entries; keys 0 to 9 take the other ten, and later puts
    // find no room.
    for (int32_t key = 0; key < 20; ++key) {
        map.put(key, key);
    }
    EXPECT_EQ(11, map.size());
    EXPECT_FALSE(map.get(19, value));
}
