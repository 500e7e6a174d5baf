/*
 * Exercises the state that each tile carries: title, video status, connection state, covert level,
 * PTZ mark and date. Swaps and resets go through the screen and are read back from its layers, and
 * one test draws from several threads while the main thread pumps messages. A separate table test
 * covers the rectangle intersection helper.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ScreenFixture.h"

using namespace screentest;

namespace {
// Tiles 0 and 3 get different values for each checked property, so one left out of the swap would
// show. Mind the argument order: setPtzMark takes the tile first, setTitle and setCovertLevel take
// it last.
TEST(ScreenStateTest, SwapExchangesWhatTwoTilesShow) {
    ScreenFixture f(320, 240, 4, 1, kGdi);
    f.activate(0);
    f.screen->setTitle(L"North", 0);
    f.screen->setPtzMark(0, true);
    f.screen->setTitle(L"South", 3);
    f.screen->setCovertLevel(1, 3);
    f.screen->swapCameras(0, 3);
    const CameraLayer& a = *f.screen->getLayer(0);
    const CameraLayer& b = *f.screen->getLayer(3);
    EXPECT_EQ(a.getTitle(), L"South");
    EXPECT_EQ(a.getVideoStatus(), CameraLayer::VideoInactive);
    EXPECT_EQ(a.getCovertLevel(), 1);
    EXPECT_EQ(a.getPtzMark(), 0);
    EXPECT_EQ(b.getTitle(), L"North");
    EXPECT_EQ(b.getVideoStatus(), CameraLayer::VideoActive);
    EXPECT_EQ(b.getConnectionState(), CameraLayer::Receiving);
    EXPECT_EQ(b.getPtzMark(), 1);
    // Outside the camera count: nothing changes.
    f.screen->swapCameras(0, 4);
    EXPECT_EQ(a.getTitle(), L"South");
}

TEST(ScreenStateTest, ResetsApplyTheirFlags) {
    ScreenFixture f(320, 240, 4, 1, kDirectDraw);
    for (int32_t i = 0; i < 4; ++i) {
        f.activate(i);
        f.screen->setCovertLevel(2, i);
        f.screen->setTitle(L"Cam", i);
        f.screen->setDateTime(i, DateTime(2024, 1, 2, 3, 4, 5, 0));
    }
    f.screen->resetCamera(2, Screen::ResetVideoStatus | Screen::ResetTitle | Screen::ResetDateTime);
    const CameraLayer& two = *f.screen->getLayer(2);
    EXPECT_EQ(two.getVideoStatus(), CameraLayer::VideoInactive);
    // A reset title is the tile's number counted from one, so index 2 reads 3.
    EXPECT_EQ(two.getTitle(), L"3");
    EXPECT_EQ(two.getDateTime(), DateTime::invalid());
    EXPECT_EQ(two.getCovertLevel(), 2) << "not asked for";
    EXPECT_EQ(two.getConnectionState(), CameraLayer::Receiving) << "not asked for";
    f.screen->resetAll(Screen::ResetConnectionState | Screen::ResetCovertLevel);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.screen->getLayer(i)->getConnectionState(), CameraLayer::NotConnected);
        EXPECT_EQ(f.screen->getLayer(i)->getCovertLevel(), 0);
    }
    EXPECT_EQ(f.screen->getLayer(0)->getTitle(), L"Cam");
    const QImage image = f.shown();
    // The point lies in tile 0, which spans 160 x 120 here. No picture was drawn in this test, so
    // the background shows.
    EXPECT_EQ(image.pixel(80, 100), rgbOfArgb(kBackground));
}

// Media threads draw their tiles while the window's thread serves the repaints.
TEST(ScreenStateTest, PicturesFromSeveralThreadsAtOnce) {
    for (const int32_t kind : {kDirectDraw, kGdi}) {
        ScreenFixture f(641, 481, 16, 3, kind);
        for (int32_t i = 0; i < 16; ++i) {
            f.activate(i);
            f.screen->setTitle(L"Cam " + std::to_wstring(i), i);
        }
        std::atomic<int> finished{0};
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < 4; ++t) {
            // t is captured by value because the loop changes it while the threads start; the rest
            // is shared by reference and outlives them, as they are joined below.
            threads.emplace_back([&, t] {
                const Picture p(320, 240, static_cast<uint8_t>(60 + t * 40), 128, 128);
                for (int round = 0; round < 30; ++round) {
                    // Thread t draws tiles t, t + 4, t + 8 and t + 12, so no tile has two writers
                    // and its final colour is known.
                    for (int32_t tile = t; tile < 16; tile += 4) {
                        f.screen->setDateTime(tile, DateTime(2024, 1, 1, 0, 0, round, 0));
                        f.draw(tile, p, 4, 3);
                    }
                }
                ++finished;
            });
        }
        // Joining straight away would stop this thread from serving messages while the others
        // still draw, so it pumps until all four have counted themselves finished.
        while (finished < 4) {
            platform::ui::pumpMessages();
            std::this_thread::yield();
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        const QImage image = f.shown();
        for (int32_t tile = 0; tile < 16; ++tile) {
            const platform::gfx::Rect r = f.screen->getLayer(tile)->getRect();
            // The same split as in the threads: tile 6 belongs to thread 2 and has luma 60 + 2 *
            // 40 = 140.
            const int luma = 60 + (tile % 4) * 40;
            EXPECT_TRUE(near(image.pixel(r.x + r.width / 2, r.y + r.height * 3 / 4), rgbOf(luma, 128, 128)))
                << "tile " << tile;
        }
    }
}
} // namespace

TEST(LayerRepaintHelperTest, OverlapIsEmptyWhenRectsOnlyTouch) {
    using platform::gfx::Rect;
    struct Case {
        Rect a, b;
        bool overlaps;
        Rect overlap;
    };
    // Right and bottom edges are exclusive: a rect from 0 with width 10 ends before x = 10, so one
    // starting at 10 shares no pixel with it.
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true, Rect(5, 5, 5, 5)},
        {Rect(0, 0, 10, 10), Rect(10, 0, 5, 5), false, Rect()},
        {Rect(0, 0, 10, 10), Rect(2, 10, 5, 5), false, Rect()},
        {Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), true, Rect(2, 2, 3, 3)},
    };
    for (const Case& c : cases) {
        Rect overlap;
        EXPECT_EQ(intersectRect(c.a, c.b, overlap), c.overlaps);
        // The output rect is checked just for real overlaps; its content after a false result is
        // left open.
        if (c.overlaps) {
            EXPECT_EQ(overlap, c.overlap);
        }
    }
}
