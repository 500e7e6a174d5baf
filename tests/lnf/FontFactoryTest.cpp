/*
 * Covers the mapping from language to slot, the life of the FontFactory singleton and a
 * WesternFonts set built on its own. In the second test the order of calls matters: initialize
 * comes first, setLanguage then moves the current slot, and set pointers kept from earlier steps
 * are compared later to show reuse.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <filesystem>

#include "lnf/FontFactory.h"
#include "platform/sys/CodePage.h"
#include "support/TempDir.h"

using platform::gfx::Font;
using platform::gfx::FontUnit;

TEST(FontFactoryTest, SlotsFollowTheLanguageTable) {
    // Several languages may share a slot: 1033 and 1046 both give 0, and so does the id 0.
    const struct {
        int32_t languageId;
        int32_t slot;
    } cases[] = {{1033, 0}, {1046, 0}, {0, 0},    {1042, 1},  {1041, 2}, {1028, 3},
                 {2052, 4}, {1045, 5}, {3082, 9}, {1031, 10}, {1036, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(FontFactory::slotOf(c.languageId), c.slot) << c.languageId;
    }
}

// One process-wide factory: this test walks it through its whole life.
TEST(FontFactoryTest, SetsAreMadeOncePerSlotAndAnswerTheirFonts) {
    TempDir themeWithoutPixelFont;
    FontFactory& factory = *FontFactory::getInstance();
    factory.initialize(platform::sys::utf8ToWide(themeWithoutPixelFont.path()));
    const Fonts* western = factory.getSet(0);
    ASSERT_NE(western, nullptr);
    // No language has been set yet, so the current set is the one of slot 0.
    EXPECT_EQ(factory.getFonts(), western);

    const Font* regular = factory.getFont(0);
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(regular->face(), L"Segoe UI");
    EXPECT_EQ(regular->unit(), FontUnit::Pixel);
    EXPECT_EQ(regular->qfont().pixelSize(), 12);
    EXPECT_FALSE(regular->qfont().bold());
    EXPECT_TRUE(factory.getFont(1)->qfont().bold());
    EXPECT_TRUE(factory.getFont(2)->qfont().italic());
    EXPECT_TRUE(factory.getFont(3)->qfont().bold() && factory.getFont(3)->qfont().italic());
    EXPECT_EQ(factory.getFont(6)->qfont().pixelSize(), 18);
    // Indexes past either end of the set, which runs from 0 to 6, answer null.
    EXPECT_EQ(factory.getFont(7), nullptr);
    EXPECT_EQ(factory.getFont(-1), nullptr);
    // Without the private font file the pixel fonts are still there, in the standard family.
    EXPECT_NE(western->getPrivateFontStatus(), platform::gfx::kStatusOk);
    ASSERT_NE(factory.getFont(4), nullptr);
    ASSERT_NE(factory.getFont(5), nullptr);
    EXPECT_NE(factory.getFont(4), factory.getFont(5));
    EXPECT_EQ(factory.getFont(4)->qfont().pixelSize(), 8);
    // QFontInfo tells the family Qt resolved, not the one asked for, so this compares the fonts
    // really used.
    EXPECT_EQ(QFontInfo(factory.getFont(4)->qfont()).family(), QFontInfo(Font(L"", 8).qfont()).family());

    factory.setLanguage(1042);
    const Fonts* korean = factory.getSet(1);
    ASSERT_NE(korean, nullptr);
    EXPECT_EQ(factory.getCurrentSlot(), 1);
    EXPECT_EQ(factory.getFont(0)->face(), L"Malgun Gothic");
    // Latin letters from the narrow face, Hangul from the Korean face after it.
    EXPECT_EQ(factory.getFont(0)->qfont().families(), (QStringList{"Liberation Sans Narrow", "NanumGothic"}));
    EXPECT_TRUE(QFontMetrics(QFont("NanumGothic")).inFont(QChar(0xD55C)));
    factory.setLanguage(1033);
    EXPECT_EQ(factory.getFonts(), western);
    factory.setLanguage(1042);
    // The same pointer after a detour through 1033 shows that the set was kept and not built
    // again.
    EXPECT_EQ(factory.getSet(1), korean);

    factory.setLanguage(1041);
    // Slot 2 has a smaller regular font than slot 0, 11 pixels against 12, while font 6 stays at
    // 18.
    EXPECT_EQ(factory.getFont(0)->qfont().pixelSize(), 11);
    EXPECT_EQ(factory.getFont(6)->qfont().pixelSize(), 18);

    // Spanish has a Western set of its own.
    factory.setLanguage(3082);
    EXPECT_EQ(factory.getCurrentSlot(), 9);
    ASSERT_NE(factory.getSet(9), nullptr);
    // The face is the same as in slot 0, so only the pointers tell the two sets apart.
    EXPECT_NE(factory.getSet(9), western);
    EXPECT_EQ(factory.getFont(0)->face(), L"Segoe UI");
    factory.setLanguage(1046);
    EXPECT_EQ(factory.getFonts(), western);
}

TEST(FontFactoryTest, TheSetAddsThePrivateFontFileOfTheTheme) {
    // The copy below throws when the DejaVu file is not installed at that path, which fails the
    // test.
    TempDir theme;
    // Any TrueType file stands in for the pixel font; its name matches without regard to case.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               theme.file("PF_Tempesta_Seven.TTF"));
    // Built directly, so the theme folder given to the singleton in the other test plays no part.
    const WesternFonts fonts(platform::sys::utf8ToWide(theme.path()));
    EXPECT_EQ(fonts.getPrivateFontStatus(), platform::gfx::kStatusOk);
    ASSERT_NE(fonts.getFont(4), nullptr);
    EXPECT_EQ(fonts.getFont(4)->qfont().pixelSize(), 8);
}
