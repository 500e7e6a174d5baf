/*
 * Checks the push button and its check and radio variants by colour: each state has an image of
 * one flat colour, so a single pixel tells which state was painted. Simulated mouse input drives
 * the buttons, and the parent records the commands they send. Commands of an ordinary click are
 * posted, so those tests pump before counting. A second fixture builds on the first and covers
 * buttons whose states lie side by side in one strip.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "ControlTestSupport.h"
#include "platform/ui/Window.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageCheckButton.h"
#include "uikit/ImageRadioButton.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
const QColor kNormal(200, 0, 0);
const QColor kHover(0, 200, 0);
const QColor kPressed(0, 0, 200);
const QColor kDisabled(120, 120, 120);

class ImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        // Keys 0 to 3 stand for normal, hover, pressed and disabled. All are 40 by 20, so the
        // button keeps its size whatever its state.
        attributes.stateImages[0] = theme.image(40, 20, kNormal);
        attributes.stateImages[1] = theme.image(40, 20, kHover);
        attributes.stateImages[2] = theme.image(40, 20, kPressed);
        attributes.stateImages[3] = theme.image(40, 20, kDisabled);
    }
    // One pixel is enough because the images have a single colour; (2, 2) lies inside even the
    // smallest button used here.
    QColor face(CWnd& button, const std::string& name) { return render(button, name).pixelColor(2, 2); }

    // Comes before the parent so that the images are destroyed after it.
    Theme theme;
    LnfAttributes attributes;
    Parent parent;
};
} // namespace

TEST_F(ImageButtonTest, TakesItsSizeFromImageZero) {
    ImageButton button;
    button.create(10, 12, &parent, 300, attributes);
    ASSERT_NE(button.getSafeHwnd(), 0u);
    // The right and bottom edges follow from the image: 10 + 40 = 50 and 12 + 20 = 32.
    EXPECT_EQ(parent.childRect(button), CRect(10, 12, 50, 32));
    EXPECT_EQ(button.getTextRect(), CRect(0, 0, 40, 20));

    ImageButton empty;
    // Without image 0 there is nothing to take a size from, so the button is 0 by 0.
    empty.create(0, 0, &parent, 301, LnfAttributes());
    EXPECT_EQ(empty.getWidth(), 0);
    EXPECT_EQ(empty.getHeight(), 0);
}

// Adds one state on top of another without removing the earlier one, so each check shows which of
// the states present wins.
TEST_F(ImageButtonTest, PaintStateFollowsDisabledPressedHoverPriority) {
    ImageButton button;
    button.create(10, 10, &parent, 300, attributes);
    EXPECT_TRUE(near(face(button, "image_button_normal"), kNormal));

    // A point of the parent, not the button: (20, 20) lies within the button's 10 to 50 by 10 to
    // 30, so hover must come about through the real window under the mouse.
    mouseMove(parent, QPoint(20, 20));
    ASSERT_TRUE(button.isHover());
    EXPECT_TRUE(near(face(button, "image_button_hover"), kHover));

    mousePress(button, QPoint(5, 5));
    ASSERT_TRUE(button.isPressed());
    EXPECT_TRUE(near(face(button, "image_button_pressed"), kPressed));

    button.enableWindow(false);
    EXPECT_TRUE(near(face(button, "image_button_disabled"), kDisabled))
        << "disabled wins over pressed and hover";
    // Enabled again before the release, so that the button can see the press end.
    button.enableWindow(true);
    mouseRelease(button, QPoint(5, 5));
}

TEST_F(ImageButtonTest, MissingStateImagesAreImageZero) {
    LnfAttributes only;
    only.stateImages[0] = attributes.stateImages[0];
    ImageButton button;
    button.create(0, 0, &parent, 300, only);
    for (int32_t key = 1; key <= 3; ++key) {
        // Compares pointers: the missing keys give back the very bitmap of key 0, not a copy.
        EXPECT_EQ(button.getAttributes().getImage(key), only.stateImages[0]);
    }
    button.enableWindow(false);
    EXPECT_TRUE(near(face(button, "image_button_only_normal_disabled"), kNormal));
}

TEST_F(ImageButtonTest, CaptionDrawsInStateColourWithFallbackFontAndBlack) {
    LnfAttributes captioned = attributes;
    // White faces leave the caption as the only source of blue or black pixels.
    captioned.stateImages[0] = theme.image(80, 24, Qt::white);
    captioned.stateImages[1] = theme.image(80, 24, Qt::white);
    captioned.colors[4] = 0xFF0000FFu; // blue caption when normal
    ImageButton button;
    button.create(0, 0, &parent, 300, captioned);
    button.setText(L"HHHH");
    const QImage normal = render(button, "image_button_caption");
    // The wide tolerance also counts antialiased edge pixels, and asking only for more than 5
    // keeps the check independent of the exact font.
    EXPECT_GT(countColor(normal, normal.rect(), QColor(0, 0, 255), 60), 5);

    // No colour under key 5: the hover caption is opaque black.
    mouseMove(parent, QPoint(5, 5));
    const QImage hover = render(button, "image_button_caption_hover");
    EXPECT_EQ(countColor(hover, hover.rect(), QColor(0, 0, 255), 60), 0);
    EXPECT_GT(countColor(hover, hover.rect(), QColor(0, 0, 0), 60), 5);
}

// An ordinary click is posted rather than sent, so the command arrives only when pump runs the
// queue.
TEST_F(ImageButtonTest, ReleaseInsidePostsOneCommand) {
    ImageButton button;
    button.create(10, 10, &parent, 300, attributes);
    mouseClick(button, QPoint(5, 5));
    pump();
    const auto commands = parent.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, 300u);
    EXPECT_EQ(commands[0].code, BN_CLICKED);
    EXPECT_EQ(commands[0].from, button.handle());
    EXPECT_FALSE(button.isPressed());
}

TEST_F(ImageButtonTest, DoubleClickIsTwoClicks) {
    ImageButton button;
    button.create(10, 10, &parent, 300, attributes);
    mouseDoubleClick(button, QPoint(5, 5));
    pump();
    EXPECT_EQ(parent.commands().size(), 2u);
}

// Leaving cancels the press for good. Coming back with the button still held does not bring it
// back, so only a press and release without leaving in between make a click.
TEST_F(ImageButtonTest, PressReleasedOutsideOrAfterLeavingSendsNothing) {
    ImageButton button;
    button.create(10, 10, &parent, 300, attributes);
    mouseMove(button, QPoint(4, 4));
    mousePress(button, QPoint(5, 5));
    mouseMove(parent, QPoint(200, 200));
    EXPECT_FALSE(button.isPressed());
    EXPECT_FALSE(button.isHover());
    mouseRelease(parent, QPoint(200, 200));
    pump();
    EXPECT_TRUE(parent.commands().empty());

    // Back inside with the button still held: the release inside sends nothing either.
    mouseMove(button, QPoint(4, 4));
    mousePress(button, QPoint(5, 5));
    mouseMove(parent, QPoint(200, 200));
    mouseMove(button, QPoint(6, 6));
    mouseRelease(button, QPoint(6, 6));
    pump();
    EXPECT_TRUE(parent.commands().empty());
}

TEST_F(ImageButtonTest, ClickOnPressSendsDuringThePressOnly) {
    ImageButton button;
    button.create(10, 10, &parent, 300, attributes);
    button.setClickOnPress(true);
    bool pressedWhileHandled = false;
    parent.onNotice = [&](const Notice& notice) {
        // The flag is read while the command is being handled, which proves that the button is
        // still down at that moment and comes up only afterwards.
        if (notice.message == WM_COMMAND) {
            pressedWhileHandled = button.isPressed();
        }
    };
    mousePress(button, QPoint(5, 5));
    // Counted without a pump: in this mode the command is sent directly and has arrived when
    // mousePress returns.
    ASSERT_EQ(parent.commands().size(), 1u) << "sent during the press";
    EXPECT_TRUE(pressedWhileHandled);
    EXPECT_FALSE(button.isPressed());
    mouseRelease(button, QPoint(5, 5));
    pump();
    EXPECT_EQ(parent.commands().size(), 1u);
}

TEST_F(ImageButtonTest, RepeatSendsOnePerPeriodAndNoneOnRelease) {
    struct Case {
        int periods;
        size_t expected;
    };
    // With no period elapsed the release counts as a normal click, giving 1. Once the timer has
    // fired the release adds nothing, so 1 period gives 1 command and 3 give 3.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        parent.clear();
        ImageButton button;
        button.create(10, 10, &parent, 300, attributes);
        button.setRepeatInterval(100);
        mousePress(button, QPoint(5, 5));
        // The test stands in for the clock: each period is one timer message.
        for (int i = 0; i < c.periods; ++i) {
            sendMessage(button.handle(), WM_TIMER, PushButtonBase::kRepeatTimer, 0);
        }
        mouseRelease(button, QPoint(5, 5));
        pump();
        EXPECT_EQ(parent.commands().size(), c.expected) << c.periods << " periods";
        EXPECT_FALSE(button.isPressed());
        // Removes the window before the next case creates another with the same id in the same
        // place.
        button.destroyWindow();
    }
}

TEST_F(ImageButtonTest, RepeatTimerRunsWhileHeldAndStopsOnLeave) {
    ImageButton button;
    button.create(10, 10, &parent, 300, attributes);
    button.setRepeatInterval(20);
    mouseMove(button, QPoint(4, 4));
    mousePress(button, QPoint(5, 5));
    // Polls in steps of 10 ms for up to 2 seconds instead of sleeping for a fixed time, so a slow
    // machine has time to reach three commands and a fast one goes on at once.
    for (int waited = 0; waited < 2000 && parent.commands().size() < 3; waited += 10) {
        pump(10);
    }
    EXPECT_GE(parent.commands().size(), 3u);
    mouseMove(parent, QPoint(200, 200));
    EXPECT_FALSE(button.isPressed());
    const size_t afterLeave = parent.commands().size();
    // Four periods of 20 ms: a timer still running would have sent more commands by now.
    pump(80);
    EXPECT_EQ(parent.commands().size(), afterLeave);
    mouseRelease(parent, QPoint(200, 200));
}

TEST_F(ImageButtonTest, CheckButtonTogglesAndStaysDown) {
    ImageCheckButton button;
    button.create(10, 10, &parent, 310, attributes);
    // Both modes are switched on to show that a check button ignores them; the click below still
    // gives exactly one command.
    button.setRepeatInterval(100);
    button.setClickOnPress(true);
    mouseClick(button, QPoint(5, 5));
    pump();
    EXPECT_TRUE(button.isChecked());
    EXPECT_TRUE(button.isPressed());
    EXPECT_EQ(parent.commands().size(), 1u) << "neither click on press nor repeat";
    mouseMove(parent, QPoint(200, 200));
    EXPECT_TRUE(button.isPressed()) << "a checked button stays down when the mouse leaves";
    EXPECT_TRUE(near(face(button, "image_check_button_checked"), kPressed));
    mouseClick(button, QPoint(5, 5));
    pump();
    EXPECT_FALSE(button.isChecked());
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(parent.commands().size(), 2u);

    // Changing the check from code also moves the button down, but unlike a click it adds no
    // command.
    button.setChecked(true);
    EXPECT_TRUE(button.isPressed());
    EXPECT_EQ(parent.commands().size(), 2u) << "setting the check tells nobody";
}

TEST_F(ImageButtonTest, RadioRingKeepsOneChecked) {
    ImageRadioButton first, second, third;
    first.create(0, 0, &parent, 1, attributes);
    second.create(50, 0, &parent, 2, attributes);
    third.create(100, 0, &parent, 3, attributes);
    first.setNext(&second);
    second.setNext(&third);
    // Closes the ring. Each button knows only its successor, so without this link the walk from
    // third would not reach first.
    third.setNext(&first);
    first.setChecked(true);

    mouseClick(second, QPoint(5, 5));
    pump();
    EXPECT_FALSE(first.isChecked());
    EXPECT_TRUE(second.isChecked());
    EXPECT_FALSE(third.isChecked());
    // One command, from the clicked button; first is unchecked without a command of its own.
    ASSERT_EQ(parent.commands().size(), 1u);
    EXPECT_EQ(parent.commands()[0].id, 2u);

    // The checked member ignores clicks.
    mouseClick(second, QPoint(5, 5));
    pump();
    EXPECT_TRUE(second.isChecked());
    EXPECT_EQ(parent.commands().size(), 1u);

    // Checking from code clears the rest of the ring just as a click does.
    third.setChecked(true);
    EXPECT_FALSE(second.isChecked());
    EXPECT_TRUE(near(face(third, "image_radio_checked"), kPressed));
}

namespace {
// Listed in the order of the state keys, since the frame number in the strip is the state.
const QColor kFrames[4] = {kNormal, kHover, kPressed, kDisabled};

// A strip of four 14 x 21 frames in the four state colours.
QImage stripOfFour() {
    QImage strip(56, 21, QImage::Format_ARGB32);
    for (int frame = 0; frame < 4; ++frame) {
        for (int y = 0; y < 21; ++y) {
            // Frame n covers the columns from n * 14 to n * 14 + 13, so the pressed frame, number
            // 2, lies at 28 to 41.
            for (int x = 0; x < 14; ++x) strip.setPixelColor(frame * 14 + x, y, kFrames[frame]);
        }
    }
    return strip;
}

class ImageStripButtonTest : public ImageButtonTest {
protected:
    void SetUp() override {
        // The base setup must run first, as it registers the window classes the buttons are
        // created from.
        ImageButtonTest::SetUp();
        strip.stateImages[0] = theme.image(stripOfFour());
    }
    LnfAttributes strip;
};
} // namespace

// Four frames in a strip 56 wide make each 14 wide, and the button ends at 10 + 14 = 24 and 10 +
// 21 = 31. Without the frame count it would be as wide as the whole strip.
TEST_F(ImageStripButtonTest, AFourFrameStripGivesFourteenPixelFramesAndDisabledWinsOverHover) {
    ImageButton button;
    button.create(10, 10, &parent, 288, strip, 4, 1.0f, ImageButton::kClassName);
    EXPECT_EQ(parent.childRect(button), CRect(10, 10, 24, 31));
    EXPECT_TRUE(near(face(button, "strip_normal"), kNormal));
    mouseMove(parent, QPoint(15, 15));
    ASSERT_TRUE(button.isHover());
    EXPECT_TRUE(near(face(button, "strip_hover"), kHover));
    mousePress(button, QPoint(3, 3));
    EXPECT_TRUE(near(face(button, "strip_pressed"), kPressed));
    mouseRelease(button, QPoint(3, 3));
    button.enableWindow(false);
    // The mouse has not moved since the press, so hover is still set and the disabled frame has to
    // win over it.
    ASSERT_TRUE(button.isHover());
    const QImage disabled = render(button, "strip_disabled_hovered");
    EXPECT_TRUE(near(disabled.pixelColor(2, 2), kDisabled));
    // Near the far corner, to show that the frame fills the button and no neighbouring frame shows
    // at the edge.
    EXPECT_TRUE(near(disabled.pixelColor(12, 19), kDisabled));
}

TEST_F(ImageStripButtonTest, TheImageRectangleTakesTheFrameAndAnEmptyOneKeepsTheBaseSize) {
    ImageButton button;
    button.create(10, 10, &parent, 288, strip, 4, 2.0f, ImageButton::kClassName);
    // The scale of 2 doubles the 14 by 21 frame to 28 by 42.
    ASSERT_EQ(parent.childRect(button), CRect(10, 10, 38, 52));
    button.setBackgroundFill(true, 0xFF000000, 0xFFFFFFFF);
    // The rectangle is in button pixels and not scaled: it covers 4 to 12, so (8, 8) shows the
    // frame. Were it doubled as well, it would reach 24 and (20, 20) would not be black.
    button.setImageRect(4, 4, 8, 8);
    QImage inset = render(button, "strip_image_rect");
    EXPECT_TRUE(near(inset.pixelColor(1, 1), QColor(0, 0, 0)));
    EXPECT_TRUE(near(inset.pixelColor(8, 8), kNormal));
    EXPECT_TRUE(near(inset.pixelColor(20, 20), QColor(0, 0, 0)));

    // A width of zero makes the rectangle empty, and the frame goes back to covering the full 28
    // by 42, up to (26, 40).
    button.setImageRect(4, 4, 0, 8);
    const QImage whole = render(button, "strip_zero_width_rect");
    EXPECT_TRUE(near(whole.pixelColor(1, 1), kNormal));
    EXPECT_TRUE(near(whole.pixelColor(26, 40), kNormal));
}

TEST_F(ImageStripButtonTest, WithoutTextNothingButThePictureIsDrawn) {
    // A button without a caption draws the same pixels whatever font its look lacks or has.
    ImageButton plain;
    plain.create(0, 0, &parent, 288, strip, 4, 1.0f, ImageButton::kClassName);
    LnfAttributes withFont = strip;
    withFont.fonts[8] = theme.font(L"DejaVu Sans", 20.0f);
    ImageButton fonted;
    // Placed at 30 so that it does not overlap the first button, which is 14 wide.
    fonted.create(30, 0, &parent, 289, withFont, 4, 1.0f, ImageButton::kClassName);
    EXPECT_EQ(render(plain, "strip_no_text"), render(fonted, "strip_no_text_font"));
    // The counter-check: with a caption the pictures must differ, which shows that the equality
    // above was not due to a font that never draws.
    fonted.setText(L"W");
    EXPECT_NE(render(plain, "strip_no_text"), render(fonted, "strip_with_text"));
}
