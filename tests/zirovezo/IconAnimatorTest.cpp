/*
 * Checks that the shared icon animator runs only while a tile shows its network icon. The test
 * sets a tile connecting, pumps messages until frames advance and the icon is seen in the picture,
 * then sets it receiving and waits for the pause. The second round repeats this with a new screen
 * on the same animator instance.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ScreenFixture.h"
#include "zirovezo/screen/IconAnimator.h"

using namespace screentest;

namespace {
template <class Condition>
bool waitFor(Condition condition) {
    // The condition is asked once more after the loop, so one that comes true during the last
    // sleep still counts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        platform::ui::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// The network icon turns while its tile connects; with none shown the animator rests. A screen built
// again after the first is gone is animated as well.
TEST(IconAnimatorTest, AnimatesShownIconsAndRestsWithoutThem) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ScreenFixture f(321, 241, 4, 1, round == 0 ? kDirectDraw : kGdi);
        const CameraLayer& layer = *f.screen->getLayer(1);
        f.screen->setConnectionState(CameraLayer::Connecting, 1);
        ASSERT_TRUE(layer.networkIcon().isVisible());
        EXPECT_TRUE(waitFor([&] { return layer.networkIcon().getFrameIndex() >= 2; }));
        const platform::gfx::Rect icon = layer.networkIcon().getRect();
        // This is x = 300: the 16 pixel icon ends 4 pixels short of 320.
        EXPECT_EQ(icon, platform::gfx::Rect(160 + 160 - 4 - 16, 2, 16, 16));
        EXPECT_TRUE(waitFor([&] { return qRed(f.shown().pixel(icon.x + 8, icon.y + 8)) == 255; }));
        f.screen->setConnectionState(CameraLayer::Receiving, 1);
        EXPECT_FALSE(layer.networkIcon().isVisible());
        EXPECT_TRUE(waitFor([] { return IconAnimator::instance().getState() == LoopingThread::Paused; }));
    }
    EXPECT_EQ(IconAnimator::instance().getTarget(), nullptr) << "no screen left to draw on";
}
} // namespace
