/*
 * Drives the playback state through its commands and compares the returned action and the mode,
 * speed and direction left behind. One test takes single commands from set starting states in a
 * table; the other chains commands on one object and follows the speed as it doubles and wraps.
 * Both choose an edition before the first command, because the top speed differs between editions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/PanelFixture.h"
#include "zezoz2/PlaybackCommandState.h"

using State = PlaybackCommandState;

namespace {
// A table line holds the state before the command, the action it must return and the state it must
// leave. Where the action is kNone, the line repeats its starting values, so an ignored command
// must change nothing.
struct Row {
    uint32_t command;
    int32_t mode, speed;
    bool forward;
    int32_t action, newMode, newSpeed;
    bool newForward;
};

class PlaybackCommandStateTest : public PanelTest {};
} // namespace

// Commands 4122 to 4132 are tried in modes 0, 1 and 2. For example, 4123 doubles speed 8 to 16 in
// mode 2 but is ignored in mode 1. The last two rows hold a command below that range and a mode of
// 3; both must be ignored.
TEST_F(PlaybackCommandStateTest, EveryCommandInEveryMode) {
    useEdition("DIVEZ11");
    // From stopped (0, 0, forward), normal forward (1, 1, forward) and fast backward (2, 8, backward).
    const std::vector<Row> rows = {
        {4122, 0, 0, true, State::kJump, 0, 0, false},   {4122, 1, 1, true, State::kJump, 0, 0, false},
        {4122, 2, 8, false, State::kJump, 0, 0, false},  {4123, 0, 0, true, State::kNone, 0, 0, true},
        {4123, 1, 1, true, State::kNone, 1, 1, true},    {4123, 2, 8, false, State::kPlay, 2, 16, false},
        {4124, 0, 0, true, State::kPlay, 1, 1, false},   {4124, 1, 1, true, State::kPlay, 1, 1, false},
        {4124, 2, 8, true, State::kPlay, 1, 1, false},   {4125, 0, 0, true, State::kNone, 0, 0, true},
        {4125, 1, 1, false, State::kPlay, 2, 2, false},  {4125, 2, 8, false, State::kNone, 2, 8, false},
        {4126, 0, 0, true, State::kStep, 0, 0, false},   {4126, 1, 1, true, State::kStep, 0, 0, false},
        {4126, 2, 8, true, State::kStep, 0, 0, false},   {4127, 0, 0, false, State::kPausePlay, 0, 0, false},
        {4127, 1, 1, false, State::kPausePlay, 0, 0, false}, {4127, 2, 8, true, State::kPausePlay, 0, 0, true},
        {4128, 0, 0, false, State::kStep, 0, 0, true},   {4128, 1, 1, false, State::kStep, 0, 0, true},
        {4128, 2, 8, false, State::kStep, 0, 0, true},   {4129, 0, 0, false, State::kPlay, 1, 1, true},
        {4129, 1, 1, false, State::kPlay, 1, 1, true},   {4129, 2, 8, false, State::kPlay, 1, 1, true},
        {4130, 0, 0, true, State::kNone, 0, 0, true},    {4130, 1, 1, true, State::kPlay, 2, 2, true},
        {4130, 2, 8, true, State::kNone, 2, 8, true},    {4131, 0, 0, true, State::kNone, 0, 0, true},
        {4131, 1, 1, true, State::kNone, 1, 1, true},    {4131, 2, 8, true, State::kPlay, 2, 16, true},
        {4132, 0, 0, false, State::kJump, 0, 0, true},   {4132, 1, 1, false, State::kJump, 0, 0, true},
        {4132, 2, 8, false, State::kJump, 0, 0, true},   {4121, 1, 1, true, State::kNone, 1, 1, true},
        {4129, 3, 1, true, State::kNone, 3, 1, true},
    };
    for (const Row& row : rows) {
        // A new state for each row keeps one result from becoming the next row's start.
        State state;
        state.mode = row.mode;
        state.speed = row.speed;
        state.forward = row.forward;
        EXPECT_EQ(state.applyCommand(row.command), row.action) << row.command << " in mode " << row.mode;
        EXPECT_EQ(state.mode, row.newMode) << row.command << " in mode " << row.mode;
        EXPECT_EQ(state.speed, row.newSpeed) << row.command << " in mode " << row.mode;
        EXPECT_EQ(state.forward, row.newForward) << row.command << " in mode " << row.mode;
    }
}

TEST_F(PlaybackCommandStateTest, FasterWrapsToNormalAfterTheEditionsMaximum) {
    for (const auto& [brand, top] : {std::pair{"DIVEZ11", 32}, std::pair{"BIRCH", 64}}) {
        useEdition(brand);
        State state;
        ASSERT_EQ(state.applyCommand(State::kPlayForward), State::kPlay);
        ASSERT_EQ(state.applyCommand(State::kFastForward), State::kPlay);
        std::vector<int32_t> speeds;
        // The longest climb is 4, 8, 16, 32, 64 and then 1, which takes six steps. The bound
        // allows that and still ends the loop if the speed never wraps.
        for (int i = 0; i < 6 && state.mode == State::kFast; ++i) {
            EXPECT_EQ(state.applyCommand(State::kFasterForward), State::kPlay);
            speeds.push_back(state.speed);
        }
        std::vector<int32_t> expected;
        for (int32_t speed = 4; speed <= top; speed *= 2) expected.push_back(speed);
        expected.push_back(1);
        EXPECT_EQ(speeds, expected) << brand;
        EXPECT_EQ(state.mode, State::kNormal) << brand;
        EXPECT_TRUE(state.forward);
    }
}
