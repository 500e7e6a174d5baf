/*
 * Checks how ColorButton, ColorRadioButton and ImageBox draw themselves and what they report to
 * their parent. Each control is rendered to an image whose pixels are compared with the colours
 * set in its attributes, while simulated mouse input moves it from state to state. Commands are
 * counted on the recording parent after pump(), since a click's command may still be queued.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "uikit/ColorButton.h"
#include "uikit/ColorRadioButton.h"
#include "uikit/ImageBox.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
class ColorButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        // Faces 0 to 3, borders 4 to 7, captions 8 to 11.
        const ARGB faces[4] = {0xFFC80000u, 0xFF00C800u, 0xFF0000C8u, 0xFF787878u};
        // State s uses keys s, 4 + s and 8 + s: the pressed state 2 has face 2, border 6 and
        // caption 10. Only the faces differ, so the face colour alone tells which state was drawn.
        for (int32_t s = 0; s < 4; ++s) {
            attributes.colors[s] = faces[s];
            attributes.colors[4 + s] = 0xFFFFFF00u;
            attributes.colors[8 + s] = 0xFFFFFFFFu;
        }
    }
    Theme theme;
    LnfAttributes attributes;
    // The buttons are locals of the tests and so are destroyed before this window.
    Parent parent;
};
} // namespace

TEST_F(ColorButtonTest, FaceAndBorderFollowTheState) {
    ColorButton button;
    button.create(10, 10, 60, 24, &parent, 400, attributes);
    struct Case {
        const char* name;
        QColor face;
    };
    const QImage normal = render(button, "color_button_normal");
    EXPECT_TRUE(near(normal.pixelColor(10, 10), QColor(200, 0, 0)));
    // The four corners and a point on the lower edge; in a 60 by 24 button the last column is 59
    // and the last row 23.
    for (const QPoint edge : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 23), QPoint(59, 23), QPoint(30, 23)}) {
        EXPECT_TRUE(near(normal.pixelColor(edge), QColor(255, 255, 0))) << edge.x() << "," << edge.y();
    }
    // The steps build on each other: the pointer stays over the button for the press, and the
    // press is still held when the button is disabled.
    mouseMove(button, QPoint(5, 5));
    EXPECT_TRUE(near(render(button, "color_button_hover").pixelColor(10, 10), QColor(0, 200, 0)));
    mousePress(button, QPoint(5, 5));
    EXPECT_TRUE(near(render(button, "color_button_pressed").pixelColor(10, 10), QColor(0, 0, 200)));
    // The disabled look wins over the pressed one.
    button.enableWindow(false);
    EXPECT_TRUE(near(render(button, "color_button_disabled").pixelColor(10, 10), QColor(120, 120, 120)));
    // Enabled again before the release, the button still completes the click, which gives the one
    // command below.
    button.enableWindow(true);
    mouseRelease(button, QPoint(5, 5));
    pump();
    EXPECT_EQ(parent.commands().size(), 1u);
}

TEST_F(ColorButtonTest, MissingColoursAreOpaqueBlack) {
    ColorButton button;
    button.create(0, 0, 60, 24, &parent, 400, LnfAttributes());
    button.setText(L"OK");
    const QImage image = render(button, "color_button_no_colours");
    // Face, border and caption all fall back to the same black, so with tolerance 0 even the text
    // must vanish: all 1440 pixels match.
    EXPECT_EQ(countColor(image, image.rect(), QColor(0, 0, 0), 0), 60 * 24);
}

TEST_F(ColorButtonTest, HiddenButtonKeepsTheCaptionUntilShown) {
    ColorButton button;
    button.create(0, 0, 80, 24, &parent, 400, attributes);
    button.showWindow(SW_HIDE);
    button.setText(L"WWW");
    EXPECT_EQ(button.getText(), L"WWW");
    button.showWindow(SW_SHOW);
    const QImage image = render(button, "color_button_caption");
    // The area leaves out a 2 pixel rim with the border. Smoothed glyph edges are not pure white,
    // hence the wide tolerance and the low count.
    EXPECT_GT(countColor(image, QRect(2, 2, 76, 20), QColor(255, 255, 255), 60), 5);
}

TEST_F(ColorButtonTest, RepeatAndClickOnPressBehaveAsTheImageButton) {
    ColorButton button;
    button.create(0, 0, 60, 24, &parent, 400, attributes);
    button.setRepeatInterval(50);
    mouseMove(button, QPoint(4, 4));
    mousePress(button, QPoint(5, 5));
    // The timer messages are sent by hand, so the test need not wait for the 50 ms interval.
    sendMessage(button.handle(), WM_TIMER, PushButtonBase::kRepeatTimer, 0);
    sendMessage(button.handle(), WM_TIMER, PushButtonBase::kRepeatTimer, 0);
    mouseRelease(button, QPoint(5, 5));
    pump();
    // Two in all for the press, two ticks and the release.
    EXPECT_EQ(parent.commands().size(), 2u);

    parent.clear();
    button.setRepeatInterval(0);
    button.setClickOnPress(true);
    mousePress(button, QPoint(5, 5));
    // Checked before any pump(): with click on press the command arrives during the press itself,
    // and the release adds no second one.
    EXPECT_EQ(parent.commands().size(), 1u);
    mouseRelease(button, QPoint(5, 5));
    pump();
    EXPECT_EQ(parent.commands().size(), 1u);
}

TEST_F(ColorButtonTest, RadioButtonsFormARing) {
    ColorRadioButton days[3];
    for (int i = 0; i < 3; ++i) {
        days[i].create(i * 30, 0, 28, 20, &parent, static_cast<uint32_t>(10 + i), attributes);
        // The links run 0 to 1 to 2 and back to 0, so each button can reach the others when it
        // gets checked.
        days[i].setNext(&days[(i + 1) % 3]);
    }
    ASSERT_NE(days[0].getSafeHwnd(), 0u);
    days[0].setChecked(true);
    mouseClick(days[2], QPoint(5, 5));
    pump();
    EXPECT_FALSE(days[0].isChecked());
    EXPECT_TRUE(days[2].isChecked());
    // A checked radio button shows face 2, the same one a pressed button uses.
    EXPECT_TRUE(near(render(days[2], "color_radio_checked").pixelColor(10, 10), QColor(0, 0, 200)));
    mouseClick(days[2], QPoint(5, 5));
    pump();
    // Neither setChecked() nor the click on the button that is already checked sends a command.
    EXPECT_EQ(parent.commands().size(), 1u);
}

TEST(ImageBoxTest, ThemeImageWinsOverPictureWhichWinsOverFramedColour) {
    registerClasses();
    Theme theme;
    Parent parent;
    LnfAttributes framed;
    // Key 1 fills the box and key 2 draws its frame.
    framed.colors[1] = 0xFF102030u;
    framed.colors[2] = 0xFFFFFFFFu;
    ImageBox box;
    box.create(0, 0, 30, 20, &parent, 4098, framed);
    QImage image = render(box, "image_box_framed");
    EXPECT_TRUE(near(image.pixelColor(10, 10), QColor(0x10, 0x20, 0x30)));
    EXPECT_TRUE(near(image.pixelColor(0, 0), Qt::white));
    EXPECT_TRUE(near(image.pixelColor(29, 19), Qt::white));

    {
        // The scope ends the life of both the picture and the bitmap before the box is rendered,
        // so a box that kept only the pointer would fail here.
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(QColor(0, 255, 0));
        const platform::gfx::Bitmap given(picture);
        box.setImage(&given);
    }
    image = render(box, "image_box_picture");
    EXPECT_TRUE(near(image.pixelColor(10, 10), QColor(0, 255, 0))) << "the box keeps its own copy";
    EXPECT_TRUE(near(image.pixelColor(0, 0), Qt::white));

    // Null takes the picture away and brings the fill colour back.
    box.setImage(nullptr);
    EXPECT_TRUE(near(render(box, "image_box_no_picture").pixelColor(10, 10), QColor(0x10, 0x20, 0x30)));

    LnfAttributes themed;
    themed.stateImages[0] = theme.image(12, 14, QColor(0, 0, 255));
    ImageBox corner;
    // Created with no size of its own, the box takes that of the theme image: 5 + 12 = 17 and 5 +
    // 14 = 19.
    corner.create(5, 5, 0, 0, &parent, 4098, themed);
    EXPECT_EQ(parent.childRect(corner), CRect(5, 5, 17, 19));
    const platform::gfx::Bitmap red(QImage(4, 4, QImage::Format_ARGB32));
    // A picture set later does not displace the theme image.
    corner.setImage(&red);
    EXPECT_TRUE(near(render(corner, "image_box_theme").pixelColor(0, 0), QColor(0, 0, 255)));
}
