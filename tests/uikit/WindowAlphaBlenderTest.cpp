#include <gtest/gtest.h>

#include "platform/ui/Layered.h"
#include "uikit/WindowAlphaBlender.h"

using namespace platform::ui;

// One process-wide blender: the test walks it through its uses.
TEST(WindowAlphaBlenderTest, RegisteredWindowsFollowTheCommonAlpha) {
    WindowAlphaBlender& blender = *WindowAlphaBlender::getInstance();
    EXPECT_EQ(blender.getAlpha(), 255);
    CWnd first, second;
    ASSERT_TRUE(first.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(second.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    blender.registerWindow(first.handle());
    blender.registerWindow(second.handle());
    blender.registerWindow(987654); // no window: ignored
    LayerAttributes record;
    EXPECT_FALSE(blender.getAttributes(987654, record));
    ASSERT_TRUE(blender.getAttributes(first.handle(), record));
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
        EXPECT_EQ(applied.flags, LWA_ALPHA);
    }

    // A window destroyed without unregistering is passed over.
    second.destroyWindow();
    blender.setAlpha(255);
    EXPECT_FALSE(isLayered(first));

    blender.unregisterWindow(first.handle());
    blender.setAlpha(204);
    EXPECT_FALSE(isLayered(first));
    EXPECT_FALSE(blender.getAttributes(first.handle(), record));
    blender.setAlpha(255);
    blender.unregisterWindow(second.handle());
}
