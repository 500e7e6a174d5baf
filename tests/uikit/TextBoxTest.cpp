/*
 * Types into a themed text box through Qt key events and checks its text, the place of its
 * formatting rectangle and the colours it paints.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "ControlTestSupport.h"
#include "platform/ui/EditSupport.h"
#include "uikit/TextBox.h"

using namespace uikit_test;
using namespace platform::ui;

TEST(TextBoxTest, CentresTheTextLineAndUsesTheThemeColours) {
    registerClasses();
    Theme theme;
    Parent parent;
    LnfAttributes attributes;
    attributes.colors[0] = 0xFF203040u;
    attributes.colors[1] = 0xFFFFFF00u;
    attributes.fonts[3] = theme.font(L"Segoe UI", 9.0f); // LOGFONT height -12
    TextBox box;
    box.create(10, 10, 160, 24, &parent, 1000, attributes);
    ASSERT_NE(box.getSafeHwnd(), 0u);
    // The division drops the remainder: 9 / 2 gives 4.
    EXPECT_EQ(getEditRect(box).top, 4) << "(24 - 12 - 3) / 2";

    box.setFocus();
    QTest::keyClicks(box.widget(), QStringLiteral("Gate 7"));
    EXPECT_EQ(box.getWindowText(), L"Gate 7");
    const QImage image = render(box, "text_box");
    // This pixel lies right of the typed text, so it shows the plain background from colour 0; the
    // text takes colour 1.
    EXPECT_TRUE(near(image.pixelColor(150, 2), QColor(0x20, 0x30, 0x40)));
    EXPECT_GT(countColor(image, QRect(0, 0, 80, 24), QColor(255, 255, 0), 80), 5);
    // No ink above the formatting rectangle.
    EXPECT_EQ(countColor(image, QRect(0, 0, 80, 4), QColor(255, 255, 0), 80), 0);
}
