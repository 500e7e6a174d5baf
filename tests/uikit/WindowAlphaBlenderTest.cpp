/*
 * Creates popup windows and checks how one shared blender turns them into layered windows. Windows
 * register by handle, with or without a record of their own, and setAlpha then gives the level to
 * those registered. Below 255 a window is layered; at 255 the layered style comes off. The level
 * outlives a test, so its order of steps matters: what one test leaves behind is what the next
 * starts from.
 */
#include <gtest/gtest.h>

#include "platform/ui/Layered.h"
#include "uikit/WindowAlphaBlender.h"

using namespace platform::ui;

namespace {
CWnd* popup(CWnd& window) {
    EXPECT_TRUE(window.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    return &window;
}
} // namespace

// One process-wide blender: each test leaves it at 255 with its windows removed.
TEST(WindowAlphaBlenderTest, RegisteredWindowsFollowTheCommonAlpha) {
    WindowAlphaBlender& blender = *WindowAlphaBlender::getInstance();
    EXPECT_EQ(blender.getAlpha(), 255);
    CWnd first, second;
    popup(first);
    popup(second);
    blender.addWindow(first.handle());
    blender.addWindow(second.handle());
    blender.addWindow(987654); // no window: ignored
    LayerAttributes record;
    EXPECT_FALSE(blender.getAttributes(987654, record));
    ASSERT_TRUE(blender.getAttributes(first.handle(), record));
    // No record was passed to addWindow, so this is the default one. Registering at level 255 does
    // not make the window layered.
    EXPECT_EQ(record.flags, 0);
    EXPECT_EQ(record.alpha, 255);
    EXPECT_EQ(record.colorKey, 0xFF00FFu);
    EXPECT_FALSE(isLayered(first));

    blender.setAlpha(204);
    for (CWnd* window : {&first, &second}) {
        LayeredAttributes applied;
        ASSERT_TRUE(isLayered(*window));
        ASSERT_TRUE(getLayeredWindowAttributes(*window, applied));
        EXPECT_EQ(applied.alpha, 204);
        // The default record has a colour key, but its flags are 0, so only the alpha is applied.
        EXPECT_EQ(applied.flags, LWA_ALPHA);
    }

    // A window destroyed without being removed is passed over.
    second.destroyWindow();
    // The handle of the destroyed window is still registered here, and must not keep the new level
    // from reaching the first one.
    blender.setAlpha(255);
    EXPECT_FALSE(isLayered(first));

    blender.removeWindow(first.handle());
    blender.setAlpha(204);
    EXPECT_FALSE(isLayered(first));
    EXPECT_FALSE(blender.getAttributes(first.handle(), record));
    blender.setAlpha(255);
    blender.removeWindow(second.handle());
}

// Records with flags 0 (follows the level), 1 (keeps its own alpha) and 2 (its colour key applies).
TEST(WindowAlphaBlenderTest, RecordsKeepTheirOwnAlphaAndColourKey) {
    WindowAlphaBlender& blender = *WindowAlphaBlender::getInstance();
    // The windows join at 100, so the later step to 255 is a real change of level.
    blender.setAlpha(100);
    CWnd plain, ownAlpha, keyed;
    popup(plain);
    popup(ownAlpha);
    popup(keyed);
    const LayerAttributes plainRecord{0, 90, 0x123456};
    const LayerAttributes ownRecord{LayerAttributes::kKeepOwnAlpha, 229, 0x00FF00};
    const LayerAttributes keyedRecord{LayerAttributes::kUseColorKey, 50, 0x0000FF};
    blender.addWindow(plain.handle(), &plainRecord);
    blender.addWindow(ownAlpha.handle(), &ownRecord);
    blender.addWindow(keyed.handle(), &keyedRecord);

    // At 255 the layered style is off even for the window that keeps its own alpha of 229.
    blender.setAlpha(255);
    for (CWnd* window : {&plain, &ownAlpha, &keyed}) {
        EXPECT_FALSE(isLayered(*window));
    }
    blender.setAlpha(200);
    struct Expected {
        CWnd* window;
        uint8_t alpha;
        platform::gfx::COLORREF key;
        uint32_t flags;
    };
    // At level 200 the stored alphas 90 and 50 have no effect, because only kKeepOwnAlpha makes a
    // record's alpha count. The keys of the first two records stay unused too, so 0 is expected
    // for them.
    for (const Expected& expected : {Expected{&plain, 200, 0, LWA_ALPHA}, Expected{&ownAlpha, 229, 0, LWA_ALPHA},
                                     Expected{&keyed, 200, 0x0000FF, LWA_ALPHA | LWA_COLORKEY}}) {
        LayeredAttributes applied;
        ASSERT_TRUE(isLayered(*expected.window));
        ASSERT_TRUE(getLayeredWindowAttributes(*expected.window, applied));
        EXPECT_EQ(applied.alpha, expected.alpha);
        EXPECT_EQ(applied.key, expected.key);
        EXPECT_EQ(applied.flags, expected.flags);
    }

    // reapply brings a registered window's record back; a window never added is left alone.
    setLayered(keyed, false);
    // The level stays at 200; reapply restores the style from the record without a setAlpha.
    blender.reapply(keyed.handle());
    EXPECT_TRUE(isLayered(keyed));
    CWnd stranger;
    popup(stranger);
    blender.reapply(stranger.handle());
    blender.reapply(987654);
    EXPECT_FALSE(isLayered(stranger));

    for (CWnd* window : {&plain, &ownAlpha, &keyed}) {
        blender.removeWindow(window->handle());
    }
    blender.setAlpha(255);
}
