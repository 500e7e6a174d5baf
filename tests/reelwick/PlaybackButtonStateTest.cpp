/*
 * Checks the state behind the playback buttons, which turns a button id into an action and keeps
 * the mode, speed and direction. The helper press joins the returned action with the state after
 * it, so a table row compares the whole outcome, and playing brings a state to its starting point
 * by repeated presses.
 */
#include <gtest/gtest.h>

#include "reelwick/PlaybackButtonState.h"

using Action = PlaybackButtonState::Action;

namespace {
struct After {
    Action action;
    int32_t mode;
    int32_t speed;
    bool forward;
};

After press(PlaybackButtonState& state, uint32_t button) {
    // The press comes first, so the getters below report the state it leaves.
    const Action action = state.press(button);
    return {action, state.mode(), state.speed(), state.forward()};
}

// A state playing forward (fast when speed is above 1) or backward.
void playing(PlaybackButtonState& state, bool forward, int presses) {
    for (int i = 0; i < presses; ++i) state.press(forward ? 1005 : 1001);
}

bool operator==(const After& a, const After& b) {
    return a.action == b.action && a.mode == b.mode && a.speed == b.speed && a.forward == b.forward;
}
} // namespace

TEST(PlaybackButtonState, PressesFromIdleAndWhilePlaying) {
    struct Case {
        int presses; // of play forward first: 0 idle
        uint32_t button;
        After after;
    };
    // Two presses of 1005 reach speed 2, so a third gives 4 in mode 2, while 1001 turns round and
    // starts at 1. Seven reach 64, and the eighth falls back to speed 1 and mode 1. Ids 999 and
    // 1007 lie outside the buttons and change nothing.
    const Case cases[] = {
        {0, 1000, {Action::Jump, 0, 0, true}},    {0, 1001, {Action::Play, 1, 1, false}},
        {0, 1002, {Action::Step, 0, 0, false}},   {0, 1003, {Action::Pause, 0, 0, true}},
        {0, 1004, {Action::Step, 0, 0, true}},    {0, 1005, {Action::Play, 1, 1, true}},
        {0, 1006, {Action::Jump, 0, 0, false}},   {0, 999, {Action::None, 0, 0, true}},
        {2, 1000, {Action::Jump, 0, 0, true}},    {2, 1001, {Action::Play, 1, 1, false}},
        {2, 1002, {Action::Step, 0, 0, false}},   {2, 1003, {Action::Pause, 0, 0, true}},
        {2, 1004, {Action::Step, 0, 0, true}},    {2, 1005, {Action::Play, 2, 4, true}},
        {2, 1006, {Action::Jump, 0, 0, false}},   {7, 1005, {Action::Play, 1, 1, true}},
        {1, 1007, {Action::None, 1, 1, true}},
    };
    for (const Case& c : cases) {
        PlaybackButtonState state;
        playing(state, true, c.presses);
        EXPECT_TRUE(press(state, c.button) == c.after) << c.presses << " presses, then " << c.button;
    }
}

TEST(PlaybackButtonState, SpeedsDoubleToSixtyFourAndStartAgain) {
    PlaybackButtonState state;
    std::vector<int32_t> speeds;
    for (int i = 0; i < 8; ++i) {
        state.press(1001);
        speeds.push_back(state.speed());
    }
    EXPECT_EQ(speeds, (std::vector<int32_t>{1, 2, 4, 8, 16, 32, 64, 1}));
    EXPECT_FALSE(state.forward());
    // The speed is 1 again after the eighth press, so another 1001 would give 2; turning round
    // gives 1.
    state.press(1005);
    EXPECT_EQ(state.speed(), 1);
    EXPECT_TRUE(state.forward());
    state.stop();
    EXPECT_EQ(state.mode(), 0);
    EXPECT_EQ(state.speed(), 0);
}
