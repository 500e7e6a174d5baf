/*
 * Checks a byte ring that stores each record as a 4-byte length followed by its payload. Records
 * go in through put, are read in place with peek and are released by pop, in order of arrival. A
 * record stays contiguous: when the upper end is too short, it is written from the start instead,
 * and the tests follow the free space and the order through that wrap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/util/RingBuffer.h"

namespace {
// Puts one record of n equal bytes as a single piece; the caller must have checked that it fits.
void putBytes(RingBuffer& ring, int32_t n, uint8_t fill) {
    std::string bytes(static_cast<size_t>(n), static_cast<char>(fill));
    const void* piece = bytes.data();
    ring.put(&piece, &n, 1);
}

// Copies the oldest record without removing it. The ring must hold a record, because peek gives a
// null pointer on an empty one.
std::string peekText(RingBuffer& ring) {
    int32_t length = 0;
    const uint8_t* payload = ring.peek(length);
    return std::string(reinterpret_cast<const char*>(payload), static_cast<size_t>(length));
}
} // namespace

TEST(RingBufferTest, EmptyRingOffersCapacityLessLengthField) {
    RingBuffer ring(64);
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_EQ(60, ring.freeSpace());
    // Starts away from zero, so the 0 checked below shows that peek sets the length.
    int32_t length = 7;
    EXPECT_EQ(nullptr, ring.peek(length));
    EXPECT_EQ(0, length);
}

TEST(RingBufferTest, RecordOfSeveralPiecesIsOnePayload) {
    RingBuffer ring(64);
    const char* head = "head";
    const char* body = "body!";
    const void* pieces[] = {head, body};
    const int32_t lengths[] = {4, 5};
    uint8_t* payload = ring.put(pieces, lengths, 2);
    // The returned pointer leads to the joined payload inside the ring, past the length field.
    EXPECT_EQ(0, std::memcmp(payload, "headbody!", 9));
    EXPECT_EQ("headbody!", peekText(ring));
    EXPECT_EQ(1, ring.recordCount());
    ring.pop();
    EXPECT_TRUE(ring.isEmpty());
}

TEST(RingBufferTest, FullSixteenByteRingHasNoSpaceUntilPop) {
    RingBuffer ring(16);
    putBytes(ring, 4, 'a');
    // The record takes 4 + 4 bytes; of the 8 left, the next length field needs 4.
    EXPECT_EQ(4, ring.freeSpace());
    putBytes(ring, 4, 'b');
    EXPECT_EQ(0, ring.freeSpace());
    EXPECT_EQ(2, ring.recordCount());
    EXPECT_EQ("aaaa", peekText(ring));
    ring.pop();
    EXPECT_EQ(4, ring.freeSpace());
    EXPECT_EQ("bbbb", peekText(ring));
    ring.pop();
    // Once empty, the ring offers 16 - 4 again, wherever the positions stopped.
    EXPECT_EQ(12, ring.freeSpace());
}

TEST(RingBufferTest, WrappedWriterFitsUpToReadPosition) {
    // 64 bytes: records of 16 payload bytes take 20; after two pops readPos is 40.
    RingBuffer ring(64);
    putBytes(ring, 16, '1');
    putBytes(ring, 16, '2');
    putBytes(ring, 16, '3');
    ring.pop();
    // readPos 20, writePos 60: the upper part has 4 bytes, the lower 20.
    EXPECT_EQ(16, ring.freeSpace());
    putBytes(ring, 16, '4'); // wraps to 0
    // The wrapped record fills bytes 0 to 19, so the writer meets the reader at 20. Equal
    // positions here mean full, not empty.
    EXPECT_EQ(0, ring.freeSpace());
    EXPECT_EQ(std::string(16, '2'), peekText(ring));
    ring.pop();
    EXPECT_EQ(std::string(16, '3'), peekText(ring));
    ring.pop();
    // The reader skips the unused tail and finds the wrapped record.
    EXPECT_EQ(std::string(16, '4'), peekText(ring));
    ring.pop();
    EXPECT_TRUE(ring.isEmpty());
}

TEST(RingBufferTest, SeventeenBytesDoNotFitTheTwentyByteGap) {
    RingBuffer ring(64);
    putBytes(ring, 16, '1');
    putBytes(ring, 16, '2');
    putBytes(ring, 16, '3');
    ring.pop();
    // The gap of 20 bytes holds a 4-byte length and 16 bytes of payload, one too few.
    EXPECT_LT(ring.freeSpace(), 17);
}

TEST(RingBufferTest, ManyRecordsThroughSmallRingKeepOrder) {
    RingBuffer ring(50);
    int next = 0;
    int expected = 0;
    for (int round = 0; round < 500; ++round) {
        // Sizes cycle through 1 to 13 and letters through 26, so a record's size and content
        // follow from its running number. The reading side recomputes both from its own counter.
        const int32_t size = 1 + round % 13;
        // This ends because even the largest record, 13 + 4 bytes, fits an emptied ring of 50.
        while (ring.freeSpace() < size) {
            ASSERT_EQ(
                std::string(static_cast<size_t>(1 + expected % 13), static_cast<char>('a' + expected % 26)),
                peekText(ring));
            ring.pop();
            ++expected;
        }
        putBytes(ring, size, static_cast<uint8_t>('a' + next % 26));
        ++next;
    }
    while (!ring.isEmpty()) {
        ASSERT_EQ(std::string(static_cast<size_t>(1 + expected % 13), static_cast<char>('a' + expected % 26)),
                  peekText(ring));
        ring.pop();
        ++expected;
    }
    // As many records came out as went in, so none was lost or doubled at a wrap.
    EXPECT_EQ(next, expected);
}
