/*
 * Drives an image-drawn check box with simulated mouse input and checks its rectangles, its
 * rendered pixels and the commands its parent receives. The fixture gives each pairing of check
 * mark and state a flat colour of its own, so one pixel from the middle of the box tells which
 * image was drawn. After a mouse release the tests run pump() before they read the check mark and
 * the parent's commands.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "uikit/ImageCheckBox.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
class ImageCheckBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        const QColor unchecked[4] = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200),
                                     QColor(90, 90, 90)};
        const QColor checked[4] = {QColor(200, 200, 0), QColor(0, 200, 200), QColor(200, 0, 200),
                                   QColor(160, 160, 160)};
        // Slots 0 to 3 hold the unchecked images and 4 to 7 the checked ones, both in the order
        // idle, hover, pressed, disabled. Checked and hovered is therefore slot 4 + 1 = 5.
        for (int32_t s = 0; s < 4; ++s) {
            attributes.stateImages[s] = theme.image(16, 16, unchecked[s]);
            attributes.stateImages[4 + s] = theme.image(16, 16, checked[s]);
        }
        attributes.colors[8] = 0xFF202020u;
    }
    // The sampled point lies inside the box only for a control 20 pixels high, where the 16 pixel
    // image covers rows 2 to 17.
    QColor box(ImageCheckBox& check, const std::string& name) {
        return render(check, name).pixelColor(8, 10);
    }

    Theme theme;
    LnfAttributes attributes;
    Parent parent;
};
} // namespace

TEST_F(ImageCheckBoxTest, LaysTheBoxOutCentredAndTheCaptionAfterIt) {
    ImageCheckBox check;
    check.create(0, 0, 120, 20, &parent, 500, attributes);
    // The box's top is (20 - 16) / 2 = 2. The caption starts 2 pixels after the box, at 16 + 2 =
    // 18, and takes the full height.
    EXPECT_EQ(check.getImageRect(), CRect(0, 2, 16, 18));
    EXPECT_EQ(check.getTextRect(), CRect(18, 0, 120, 20));

    // A box taller than the control starts above it.
    LnfAttributes tall;
    tall.stateImages[0] = theme.image(16, 30, Qt::red);
    ImageCheckBox small;
    small.create(0, 30, 100, 20, &parent, 501, tall);
    EXPECT_EQ(small.getImageRect(), CRect(0, -5, 16, 25));
}

TEST_F(ImageCheckBoxTest, ImageByCheckAndStateWithTheBackgroundAround) {
    ImageCheckBox check;
    check.create(0, 0, 120, 20, &parent, 500, attributes);
    const QImage idle = render(check, "check_box_unchecked");
    EXPECT_TRUE(near(idle.pixelColor(8, 10), QColor(200, 0, 0)));
    EXPECT_TRUE(near(idle.pixelColor(8, 0), QColor(0x20, 0x20, 0x20))) << "background above the box";
    mouseMove(check, QPoint(5, 5));
    EXPECT_TRUE(near(box(check, "check_box_hover"), QColor(0, 200, 0)));
    mousePress(check, QPoint(5, 5));
    EXPECT_TRUE(near(box(check, "check_box_pressed"), QColor(0, 0, 200)));
    mouseRelease(check, QPoint(5, 5));
    pump();
    EXPECT_TRUE(check.isChecked());
    ASSERT_EQ(parent.commands().size(), 1u);
    EXPECT_EQ(parent.commands()[0].id, 500u);
    // The mouse is still over the box after the release, so the hover image of the checked set
    // shows until the mouse moves to the parent.
    EXPECT_TRUE(near(box(check, "check_box_checked_hover"), QColor(0, 200, 200)));
    mouseMove(parent, QPoint(300, 200));
    EXPECT_TRUE(near(box(check, "check_box_checked"), QColor(200, 200, 0)));
    check.enableWindow(false);
    EXPECT_TRUE(near(box(check, "check_box_checked_disabled"), QColor(160, 160, 160)));
    // Code can still change the check mark while the control is disabled; the image moves from
    // slot 7 to slot 3.
    check.setChecked(false);
    EXPECT_TRUE(near(box(check, "check_box_disabled"), QColor(90, 90, 90)));
}

TEST_F(ImageCheckBoxTest, LeavingWhilePressedCancelsTheClick) {
    ImageCheckBox check;
    check.create(0, 0, 120, 20, &parent, 500, attributes);
    mouseMove(check, QPoint(4, 4));
    mousePress(check, QPoint(5, 5));
    // Leaving drops the pressed state at once, so the release that follows has no click to
    // complete.
    mouseMove(parent, QPoint(300, 200));
    EXPECT_FALSE(check.isPressed());
    mouseRelease(parent, QPoint(300, 200));
    pump();
    EXPECT_FALSE(check.isChecked());
    EXPECT_TRUE(parent.commands().empty());
}

TEST_F(ImageCheckBoxTest, CaptionWithoutFontUsesTheFallbackFace) {
    attributes.colors[9] = 0xFFFFFFFFu;
    ImageCheckBox check;
    check.create(0, 0, 120, 20, &parent, 500, attributes);
    check.setText(L"Record");
    const QImage image = render(check, "check_box_caption");
    EXPECT_GT(countColor(image, QRect(18, 0, 100, 20), Qt::white, 80), 10);
    EXPECT_EQ(countColor(image, QRect(0, 0, 16, 20), Qt::white, 80), 0);
}
