/*
 * Checks the bytes of the PTZ records when written and when read. written() puts the type byte in
 * front of the fields, while ReceivedBody holds the fields alone, so a record writes one byte more
 * than it reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "RecordBytes.h"
#include "protocol/PtzCommand.h"

TEST(PtzCommandTest, MoveCommandIsFourBytesAfterItsType) {
    EXPECT_EQ((std::vector<uint8_t>{1, 2, PTZ_LEFT, PTZ_CONTINUOUS, 0}),
              written(CameraPtzCommand(2, PTZ_LEFT, PTZ_CONTINUOUS)));
    EXPECT_EQ((std::vector<uint8_t>{1, 0, PTZ_NO_CODE, PTZ_STOP, 0}),
              written(CameraPtzCommand(0, PTZ_NO_CODE, PTZ_STOP)));
}

TEST(PtzCommandTest, PresetNameTravelsOnlyWithSetAndNamed) {
    const std::vector<uint8_t> go = written(CameraPtzPresetCommand(1, PTZ_PRESET_GO, 4, "Door"));
    // Type, camera, action and preset number: the name passed in is dropped for a go.
    EXPECT_EQ((std::vector<uint8_t>{3, 1, 2, 4}), go);
    const std::vector<uint8_t> set = written(CameraPtzPresetCommand(1, PTZ_PRESET_SET, 4, "Door"));
    // The type byte, three one-byte fields and a 16-byte name field: 1 + 3 + 16 = 20.
    ASSERT_EQ(1u + 19, set.size());
    EXPECT_EQ((std::vector<uint8_t>{3, 1, 1, 4, 'D', 'o', 'o', 'r', 0}),
              std::vector<uint8_t>(set.begin(), set.begin() + 9));
    EXPECT_EQ(20u, written(CameraPtzPresetCommand(1, PTZ_PRESET_NAMED, 4, "Door")).size());

    ReceivedBody body(WireBytes().u8(1).u8(PTZ_PRESET_SET).u8(4).field("Door", 16));
    CameraPtzPresetCommand read;
    EXPECT_EQ(19, body.read(read));
    EXPECT_STREQ("Door", read.name());
}

TEST(PtzCommandTest, PresetListKeepsSixteenNames) {
    WireBytes sent;
    sent.u8(3).u8(20);
    for (int i = 0; i < 20; ++i) {
        sent.field("P" + std::to_string(i), 16);
    }
    ReceivedBody body(sent);
    CameraPtzPresetListCommand list;
    // All 20 names are consumed, 2 + 20 * 16 = 322 bytes, although sixteen are kept.
    EXPECT_EQ(static_cast<int32_t>(sent.size()), body.read(list));
    EXPECT_EQ(3, list.camera());
    ASSERT_EQ(16, list.count());
    EXPECT_STREQ("P15", list.name(15));
    EXPECT_EQ(1u + 2 + 16 * 16, written(list).size());
}

TEST(PtzCommandTest, NegativePresetCountMeansNone) {
    ReceivedBody body(WireBytes().u8(3).u8(0xFF));
    CameraPtzPresetListCommand list;
    EXPECT_EQ(16, list.count()); // a fresh list
    // 0xFF counts as negative, so reading ends after the camera and count bytes.
    EXPECT_EQ(2, body.read(list));
    EXPECT_EQ(0, list.count());
}
