/*
 * Compares the packets built for setup requests byte by byte with hand-written expectations. The
 * helpers copy out either the whole packet or what follows its header, so most checks need to
 * spell out only the body.
 */
#include <gtest/gtest.h>

#include <vector>

#include "basekit/DateTime.h"
#include "protocol/Packet.h"
#include "protocol/setup/SetupClientPacketAnalyzer.h"
#include "support/recorder/WireBytes.h"

namespace {
std::vector<uint8_t> sent(Packet& packet) {
    return std::vector<uint8_t>(packet.positionPointer(), packet.positionPointer() + packet.remaining());
}

// The packet must hold at least a full header, since the copy starts kHeaderSize bytes in.
std::vector<uint8_t> body(Packet& packet) {
    const std::vector<uint8_t> bytes = sent(packet);
    return std::vector<uint8_t>(bytes.begin() + Packet::kHeaderSize, bytes.end());
}
} // namespace

TEST(SetupClientPacketAnalyzerTest, UpgradeChunkIsIndexLengthAndPaddedBytes) {
    SetupClientPacketAnalyzer analyzer;
    Packet packet;
    ASSERT_TRUE(analyzer.buildUpgradePackage(packet, 2, "abcde", 5));
    // The header's length, 16, counts the padding: 4 for the index, 4 for the chunk length, 5 data
    // bytes and 3 zeros. The chunk length itself stays 5, which lets the receiver drop the zeros.
    EXPECT_EQ((std::vector<uint8_t>{0x06, 0x17, 0x03, 0x0B, 0,   0,   0,   16,  0,   0, 0, 2,
                                    0,    0,    0,    5,    'a', 'b', 'c', 'd', 'e', 0, 0, 0}),
              sent(packet));
}

TEST(SetupClientPacketAnalyzerTest, BuildersWriteTheirBodies) {
    SetupClientPacketAnalyzer analyzer;
    // One packet serves all the builders, so each has to start it afresh; bytes left from the
    // builder before would show up in the next comparison.
    Packet packet;
    analyzer.buildRequestSetupInfo(packet);
    EXPECT_EQ((std::vector<uint8_t>{0x06, 0x17, 0x03, 0x01, 0, 0, 0, 0}), sent(packet));
    NetworkInput none;
    // A kind that is neither keyboard nor mouse still gives a packet, with an empty body.
    none.kind = 3;
    analyzer.buildNetworkInput(packet, none);
    EXPECT_EQ((std::vector<uint8_t>{0x06, 0x17, 0x03, 0x06, 0, 0, 0, 0}), sent(packet));
    analyzer.buildUpgradePackageInfo(packet, 44, 200000);
    EXPECT_EQ(WireBytes().u32(44).u32(200000).get(), body(packet));
    analyzer.buildUpgradePackageDone(packet, 3, 200000);
    EXPECT_EQ(WireBytes().u32(3).u32(200000).get(), body(packet));
    analyzer.buildFileTransferGetByDateTime(packet, FILE_TRANSFER_SYSTEM_LOG,
                                            DateTime(2024, 5, 1, 0, 0, 0, 0),
                                            DateTime(2024, 5, 2, 23, 59, 59, 0));
    EXPECT_EQ(WireBytes().u32(1).dateTime(2024, 5, 1, 0, 0, 0).dateTime(2024, 5, 2, 23, 59, 59).get(),
              body(packet));
    FileTransferData chunk;
    const uint8_t bytes[] = {9, 8, 7};
    chunk.data = bytes;
    chunk.length = 3;
    // Any non-zero value goes out as 1, so this 7 must not appear on the wire. The three data
    // bytes get one zero to reach a multiple of four.
    chunk.last = 7;
    analyzer.buildFileTransferContinue(packet, chunk);
    EXPECT_EQ(WireBytes().u32(3).u32(1).u8(9).u8(8).u8(7).u8(0).get(), body(packet));
    analyzer.buildFileTransferFeedBack(packet, FILE_TRANSFER_CANCELLED);
    EXPECT_EQ(WireBytes().u32(3).get(), body(packet));
    SetPasswordInfo password;
    std::snprintf(password.first, sizeof password.first, "%s", "old");
    // Sixteen characters fill the wire field completely, leaving no room there for a terminator.
    std::snprintf(password.second, sizeof password.second, "%s", "0123456789abcdef");
    analyzer.buildSetPasswordInfo(packet, password);
    EXPECT_EQ(WireBytes().field("old", 16).field("0123456789abcdef", 16).get(), body(packet));
    analyzer.buildGetSystemDateTime(packet);
    const std::vector<uint8_t> now = body(packet);
    ASSERT_EQ(8u, now.size());
    // The year is big-endian: 2024 is 0x07E8, sent as 7 and 232. The rest is not compared, because
    // the time moves on between the two calls.
    EXPECT_EQ(DateTime::now().getYear(), now[0] << 8 | now[1]);
}
