/*
 * Pins down the wire format of Packet and how its buffer grows. A header is eight bytes,
 * big-endian: the magic 06 17, a two-byte type and a four-byte body length. Packets are built with
 * begin, puts and end, or laid over received bytes with wrap and read after prepareBody.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PacketBytes.h"
#include "basekit/BufferException.h"
#include "protocol/Packet.h"
#include "protocol/PacketType.h"

TEST(PacketTest, FinishedPacketsAreExactBytes) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing.
        void (*build)(Packet&);
        std::vector<uint8_t> wire;
    };
    const Case cases[] = {
        {"empty body", [](Packet& p) { p.begin(COMMON_MESSAGE_CHANNEL_FULL); },
         bytes({0x06, 0x17, 0x00, 0x08, 0, 0, 0, 0})},
        {"one byte padded",
         [](Packet& p) {
             p.begin(0x0101);
             p.put(0xAB);
         },
         bytes({0x06, 0x17, 0x01, 0x01, 0, 0, 0, 4, 0xAB, 0, 0, 0})},
        {"four bytes unpadded",
         [](Packet& p) {
             p.begin(0x0305);
             p.putInt(0x01020304);
         },
         bytes({0x06, 0x17, 0x03, 0x05, 0, 0, 0, 4, 1, 2, 3, 4})},
        {"unknown type 0x0123",
         [](Packet& p) {
             p.begin(COMMON_MESSAGE_UNKNOWN_TYPE);
             p.putShort(0x0123);
         },
         bytes({0x06, 0x17, 0x00, 0x09, 0, 0, 0, 4, 0x01, 0x23, 0, 0})},
        {"alive-check reply",
         [](Packet& p) {
             p.begin(COMMON_MESSAGE_ALIVE_CHECK);
             p.putBool(true);
         },
         bytes({0x06, 0x17, 0x00, 0x07, 0, 0, 0, 4, 0xFF, 0, 0, 0})},
        {"alive-check request",
         [](Packet& p) {
             p.begin(COMMON_MESSAGE_ALIVE_CHECK);
             p.putBool(false);
         },
         bytes({0x06, 0x17, 0x00, 0x07, 0, 0, 0, 4, 0x00, 0, 0, 0})},
        {"text",
         [](Packet& p) {
             // putString writes a two-byte length, the text and a closing zero: five bytes for
             // "ab", padded to eight.
             p.begin(0xFFFF);
             p.putString("ab");
         },
         bytes({0x06, 0x17, 0xFF, 0xFF, 0, 0, 0, 8, 0, 2, 'a', 'b', 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        Packet packet;
        c.build(packet);
        // end(true) fills the body with zeros up to a multiple of four, and the length field
        // counts them: one byte gives a length of 4.
        packet.end(true);
        EXPECT_EQ(c.wire, sentBytes(packet)) << c.name;
        EXPECT_EQ(static_cast<int32_t>(c.wire.size()) - 8, packet.bodyLength()) << c.name;
        EXPECT_TRUE(packet.hasValidMagic()) << c.name;
    }
}

TEST(PacketTest, HeaderFieldsReadWithoutMovingAndValidity) {
    struct Case {
        std::vector<uint8_t> header;
        bool valid;
    } cases[] = {
        {bytes({0x06, 0x17, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}), true},
        {bytes({0x06, 0x17, 0x00, 0x01, 0x00, 0x10, 0x00, 0x00}), true},  // exactly the maximum
        {bytes({0x06, 0x17, 0x00, 0x01, 0x00, 0x10, 0x00, 0x01}), false}, // one past it
        {bytes({0x17, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04}), false}, // magic bytes swapped
        {bytes({0x06, 0x17, 0x00, 0x01, 0x80, 0x00, 0x00, 0x04}), false}, // negative length
    };
    for (auto& c : cases) {
        Packet packet{Packet::Wrapping{}};
        packet.wrap(c.header.data(), 8, Packet::kOrder);
        // 1048576 is 0x00100000, still valid as a length. The type is readable even when the
        // header is not valid, and neither call moves the position.
        EXPECT_EQ(c.valid, packet.hasValidHeader(1048576));
        EXPECT_EQ(1, packet.type());
        EXPECT_EQ(0, packet.position());
    }
}

TEST(PacketTest, ByteArraysGrowByTheShortfallScalarsByAPage) {
    Packet packet;
    packet.begin(0x0201);
    std::vector<uint8_t> data(5000, 0x5A);
    packet.putBytes(data.data(), 5000);
    // 8 header bytes plus 5000 of data, with no spare room, which is why the next single byte has
    // to grow the storage.
    EXPECT_EQ(5008, packet.capacity());
    packet.put(1); // scalar write at the end of the storage grows by 4096
    EXPECT_EQ(5008 + 4096, packet.capacity());
    packet.end(true);
    // The 5001 body bytes are padded to 5004; with the header, 5012 go out.
    EXPECT_EQ(5004, packet.bodyLength());
    EXPECT_EQ(5012, packet.remaining());

    // A reused packet keeps its grown storage.
    packet.begin(1);
    EXPECT_EQ(9104, packet.capacity());
    packet.end(true);
    EXPECT_EQ(8, packet.remaining());
}

TEST(PacketTest, WrappedBodyReadsStopAtTheBody) {
    std::vector<uint8_t> wire = bytes({0x06, 0x17, 0x00, 0x03, 0, 0, 0, 4, 1, 0, 0, 0, 0xEE, 0xEE});
    Packet packet{Packet::Wrapping{}};
    // Only 12 of the 14 bytes are wrapped. After one byte and one short, a single body byte is
    // left, so the second short must throw and not borrow 0xEE.
    packet.wrap(wire.data(), 12, Packet::kOrder);
    packet.prepareBody();
    EXPECT_EQ(8, packet.position());
    EXPECT_EQ(4, packet.remaining());
    EXPECT_EQ(1, packet.get());
    packet.getShort();
    EXPECT_THROW(packet.getShort(), BufferException); // the bytes behind the packet stay unread
}
