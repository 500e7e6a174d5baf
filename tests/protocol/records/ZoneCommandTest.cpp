/*
 * Checks that the zone records write back what they read, and that a motion grid is refused when
 * its counts do not fit. The grid lives in a buffer the test owns and hands to the record, so the
 * record has to check columns times rows before it copies cells.
 */
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "basekit/BufferException.h"
#include "protocol/ZoneCommand.h"

TEST(ZoneCommandTest, MotionGridIsReadRowByRow) {
    WireBytes sent;
    sent.u8(2).u8(0).u8(0).u8(0).u16(704).u16(480).u16(4).u16(3);
    for (int i = 0; i < 12; ++i) {
        sent.u8(static_cast<uint32_t>(i));
    }
    std::vector<uint8_t> grid(MotionZoneInfoCommand::kGridCapacity);
    MotionZoneInfoCommand zone(grid.data());
    ReceivedBody body(sent);
    // Twelve bytes of header and 4 x 3 cells.
    EXPECT_EQ(24, body.read(zone));
    EXPECT_EQ(4, zone.columns());
    EXPECT_EQ(3, zone.rows());
    // Row 2, column 3 lies at 2 * 4 + 3 = 11.
    EXPECT_EQ(11, grid[11]);
    EXPECT_EQ(typed(ZONE_INFO_COMMAND, sent), written(zone));
}

TEST(ZoneCommandTest, GridLargerThanItsBufferIsRefused) {
    // The counts multiply in 64 bits: 65535 x 65535 wraps below the limit in 32.
    const uint32_t grids[][2] = {{400, 200}, {65535, 65535}, {65535, 2}, {32001, 2}};
    for (const auto& counts : grids) {
        WireBytes sent;
        // 80000 cells cover 400 x 200 in full, so that case is refused for the size of the buffer
        // and not for a short body.
        sent.u8(2).u8(0).u8(0).u8(0).u16(704).u16(480).u16(counts[0]).u16(counts[1]).zeros(80000);
        std::vector<uint8_t> grid(MotionZoneInfoCommand::kGridCapacity, 0xEE);
        MotionZoneInfoCommand zone(grid.data());
        ReceivedBody body(sent);
        EXPECT_THROW(body.read(zone), BufferException) << counts[0] << " x " << counts[1];
        // The 0xEE fill is intact, so the refusal came before the first cell was written.
        EXPECT_EQ(0xEE, grid[0]);
        EXPECT_EQ(0, zone.columns());
    }
}

TEST(ZoneCommandTest, GridThatRunsPastTheBodyIsRefused) {
    WireBytes sent;
    sent.u8(2).u8(0).u8(0).u8(0).u16(704).u16(480).u16(10).u16(10).zeros(50);
    std::vector<uint8_t> grid(MotionZoneInfoCommand::kGridCapacity);
    MotionZoneInfoCommand zone(grid.data());
    ReceivedBody body(sent);
    EXPECT_THROW(body.read(zone), BufferException);
}

TEST(ZoneCommandTest, PrivacyZonesRoundTrip) {
    WireBytes sent;
    sent.u8(1).u8(7).u8(8).u8(9).u16(704).u16(480).u8(2);
    sent.u16(10).u16(20).u16(30).u16(40).u16(50).u16(60).u16(70).u16(80);
    PrivacyZoneInfoCommand zones;
    ReceivedBody body(sent);
    EXPECT_EQ(static_cast<int32_t>(sent.size()), body.read(zones));
    ASSERT_EQ(2, zones.count());
    EXPECT_EQ(30, zones.coordinate(0, 2));
    // Four values make a zone, so zone 1 starts at the fifth, 50.
    EXPECT_EQ(50, zones.coordinate(1, 0));
    EXPECT_EQ(typed(ZONE_INFO_COMMAND, sent), written(zones));
}
