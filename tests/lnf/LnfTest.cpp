/*
 * Checks Lnf against small themes made on the spot. A test writes Lnf.xml, and image files where
 * it needs them, into a temporary folder, constructs Lnf on that folder and compares what the
 * getters answer. The files have to be on disk before the constructor runs, because reading the
 * theme, and refusing it, happens there; later calls only look ids up. The tests fix how
 * attributes are parsed, what an absent id answers and logs, how images and image strips are
 * loaded, and which exception an unreadable theme raises.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>

#include "basekit/Exception.h"
#include "lnf/Lnf.h"
#include "platform/sys/CodePage.h"
#include "support/DebugCapture.h"
#include "support/TempDir.h"

using platform::gfx::ARGB;

namespace {
// The temporary stream is destroyed at the end of its statement, so the file is flushed and closed
// before the folder path is returned to a caller that reads it at once. Binary mode keeps the
// bytes as given.
std::wstring writeTheme(const TempDir& dir, const std::string& xml) {
    std::ofstream(dir.file("Lnf.xml"), std::ios::binary) << xml;
    return platform::sys::utf8ToWide(dir.path());
}

// The helper returns void because ASSERT_TRUE needs that. A failed save ends only this helper; the
// calling test is marked failed but runs on.
void writeImage(const TempDir& dir, const std::string& name, int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(dir.file(name)), "PNG"));
}

// Callers can swap the root element's name to show that the reader does not depend on it, as the
// first test does with "Anything".
std::string theme(const std::string& body, const std::string& root = "lnf") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " oem=\"MAPLE\" version=\"1.2\">" + body +
           "</" + root + ">";
}
} // namespace

TEST(LnfTest, HeaderAndScalarTables) {
    TempDir dir;
    const Lnf lnf(writeTheme(dir, theme(R"(
      <constants><c id="1" value="42"/><c id=" 2" value="-7xyz"/><c id="3"/><c id="1" value="43"/></constants>
      <colors>
        <c id="10" argb="0xff336699"/><c id="11" argb="ff336699"/><c id="12" argb="0XFF336699"/>
        <c id="13" argb="0x80"/><c id="14"/>
      </colors>
      <layouts>
        <l id="20" x="1" y="2" width="30" height="40" align="Center Bottom"/>
        <l id="21" align="MIDDLE"/>
        <l id="22" x="5"/>
        <l id="23" align="right,top"/>
        <l id="24" align="bottom-left"/>
      </layouts>
      <images/><imageLists/>)",
                                        "Anything")));
    EXPECT_EQ(lnf.getBrand(), "MAPLE");
    EXPECT_EQ(lnf.getVersion(), "1.2");

    // Id 1 is listed twice and the later 43 wins over 42. The id " 2" is read despite its leading
    // blank, "-7xyz" is read up to the first character that is no digit, giving -7, and an entry
    // without a value counts as 0.
    const struct {
        int32_t id;
        int32_t value;
    } constants[] = {{1, 43}, {2, -7}, {3, 0}};
    for (const auto& c : constants) {
        EXPECT_EQ(lnf.getConstant(c.id), c.value) << c.id;
    }
    // Only the lower-case "0x" prefix is accepted: "ff336699" and "0XFF336699" both come out as 0,
    // as does an entry without argb. Id 99 is not in the table and answers opaque black, so a bad
    // entry and an absent one give different results.
    const struct {
        int32_t id;
        ARGB value;
    } colors[] = {{10, 0xff336699u}, {11, 0u}, {12, 0u}, {13, 0x80u}, {14, 0u}, {99, 0xff000000u}};
    for (const auto& c : colors) {
        EXPECT_EQ(lnf.getColor(c.id), c.value) << c.id;
    }
    // Alignment is a pair of horizontal (0 left, 1 center, 2 right) and vertical (0 top, 1 middle,
    // 2 bottom). The words may come in either order, in mixed case and with a blank, comma or
    // hyphen between them: "Center Bottom" gives {1, 2} and "bottom-left" gives {0, 2}. An axis
    // that is not named stays 0.
    const struct {
        int32_t id;
        LnfLayout layout;
        LnfAlignment alignment;
    } layouts[] = {{20, {1, 2, 30, 40}, {1, 2}},
                   {21, {0, 0, 0, 0}, {0, 1}},
                   {22, {5, 0, 0, 0}, {0, 0}},
                   {23, {0, 0, 0, 0}, {2, 0}},
                   {24, {0, 0, 0, 0}, {0, 2}}};
    for (const auto& l : layouts) {
        // A fresh capture for each row shows that an id which is present logs nothing, even where
        // its entry lacks the position (21) or the alignment (22).
        DebugCapture debug;
        const LnfLayout layout = lnf.getLayout(l.id);
        const LnfAlignment alignment = lnf.getAlignment(l.id);
        EXPECT_EQ(layout.x, l.layout.x) << l.id;
        EXPECT_EQ(layout.y, l.layout.y) << l.id;
        EXPECT_EQ(layout.width, l.layout.width) << l.id;
        EXPECT_EQ(layout.height, l.layout.height) << l.id;
        EXPECT_EQ(alignment.horizontal, l.alignment.horizontal) << l.id;
        EXPECT_EQ(alignment.vertical, l.alignment.vertical) << l.id;
        EXPECT_TRUE(debug.text().empty()) << l.id;
    }
}

TEST(LnfTest, AbsentIdsAnswerDefaultsAndWriteTheirLines) {
    TempDir dir;
    const Lnf lnf(writeTheme(dir, theme("<constants/><colors/><layouts/><images/><imageLists/>")));
    // Capturing starts after construction, so the text compared below holds only what the getters
    // write.
    DebugCapture debug;
    EXPECT_EQ(lnf.getConstant(5), 0);
    EXPECT_EQ(lnf.getColor(6), 0xff000000u);
    const LnfLayout layout = lnf.getLayout(7);
    EXPECT_EQ(layout.x + layout.y + layout.width + layout.height, 0);
    const LnfAlignment alignment = lnf.getAlignment(8);
    EXPECT_EQ(alignment.horizontal + alignment.vertical, 0);
    EXPECT_EQ(lnf.getImage(9), nullptr);
    EXPECT_EQ(lnf.getImageList(10), nullptr);
    // One comparison fixes wording, order and line ends together. The constant and color lines end
    // in one newline, the other four in two.
    EXPECT_EQ(debug.text(), "Lnf: No constant found. (ID=5)\n"
                            "Lnf: No color found. (ID=6)\n"
                            "Lnf: No layout found. (ID=7)\n\n"
                            "Lnf: No alignment found. (ID=8)\n\n"
                            "Lnf: No image found. (ID=9)\n\n"
                            "Lnf: No image list found. (ID=10)\n\n");
}

TEST(LnfTest, ImagesAndImageListsLoadFromTheFolder) {
    TempDir dir;
    writeImage(dir, "red.png", 4, 3, qRgb(255, 0, 0));
    // The theme below asks for "blue.png", so this spelling also checks that image names match
    // without regard to case.
    writeImage(dir, "Blue.PNG", 5, 2, qRgb(0, 0, 255));
    // A strip of three 4 x 4 images: green, magenta (the mask), green.
    QImage strip(12, 4, QImage::Format_RGB32);
    // RGB32 carries no alpha of its own, so the transparency found later in the middle image can
    // only come from the mask colour.
    strip.fill(qRgb(0, 255, 0));
    for (int y = 0; y < 4; ++y) {
        for (int x = 4; x < 8; ++x) {
            strip.setPixel(x, y, qRgb(255, 0, 255));
        }
    }
    ASSERT_TRUE(strip.save(QString::fromStdString(dir.file("strip.bmp")), "BMP"));
    // The entries also show what must not stop loading: an XML comment and loose text among the
    // images, a picture file that is missing, and a list whose strip is missing.
    const Lnf lnf(writeTheme(dir, theme(R"(
      <constants/><colors/><layouts/>
      <images>
        <!-- the second entry of an id wins -->
        <i id="1" file="red.png"/>
        text between entries
        <i id="1" file="blue.png"/>
        <i id="2" file="missing.png"/>
        <i id="3" file="red.png"/>
      </images>
      <imageLists><l id="5" file="strip.bmp" cx="4" cy="4" count="3"/><l id="6" file="none.bmp" cx="4" cy="4"/></imageLists>)")));
    const platform::gfx::Bitmap* first = lnf.getImage(1);
    ASSERT_NE(first, nullptr);
    // Width 5 tells the 5 x 2 blue picture from the 4 x 3 red one, so the second entry of id 1 has
    // replaced the first.
    EXPECT_EQ(first->getWidth(), 5);
    EXPECT_EQ(first->getPixel(0, 0), 0xff0000ffu);
    ASSERT_NE(lnf.getImage(3), nullptr);
    EXPECT_EQ(lnf.getImage(3)->getPixel(1, 1), 0xffff0000u);
    {
        DebugCapture debug;
        // An entry whose file cannot be found behaves like an id that was never listed: null, plus
        // the same debug line.
        EXPECT_EQ(lnf.getImage(2), nullptr);
        EXPECT_EQ(debug.text(), "Lnf: No image found. (ID=2)\n\n");
    }
    const platform::gfx::ImageList* list = lnf.getImageList(5);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getImageCount(), 3);
    EXPECT_EQ(list->getImage(0).pixel(1, 1), qRgb(0, 255, 0));
    // Image 1 covers columns 4 to 7 of the strip, the magenta part, and its pixels have become
    // fully transparent.
    EXPECT_EQ(qAlpha(list->getImage(1).pixel(1, 1)), 0);
    EXPECT_EQ(lnf.getImageList(6), nullptr);
}

// The limits are inclusive: a cx or count of 4096 is accepted and 4097 is refused. Among the
// refused heights, 16 x 200000000 is 3200000000, which no longer fits a signed 32-bit integer.
TEST(LnfTest, ImageListsBeyondTheirBoundsRefuseTheTheme) {
    const struct {
        const char* attributes;
        bool refused;
    } cases[] = {
        {R"(cx="16" cy="16" count="2000000000")", true},
        {R"(cx="16" cy="2147483647" count="1")", true},
        {R"(cx="16" cy="200000000" count="1")", true},
        {R"(cx="4097" cy="16" count="1")", true},
        {R"(cx="16" cy="16" count="4097")", true},
        {R"(cx="4096" cy="4096" count="4096")", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // The strip really exists in each case, so a refusal is due to the attributes and not to a
        // missing file.
        writeImage(dir, "tree_sites.bmp", 32, 16, qRgb(0, 255, 0));
        const std::wstring folder = writeTheme(
            dir, theme(std::string(R"(<imageLists><l id="3" file="tree_sites.bmp" )") + c.attributes +
                       "/></imageLists>"));
        if (c.refused) {
            // The braces matter: as a statement, Lnf(folder) would declare a new variable called
            // folder instead of constructing from the path.
            EXPECT_THROW(Lnf{folder}, Exception) << c.attributes;
        } else {
            const Lnf lnf(folder);
            ASSERT_NE(lnf.getImageList(3), nullptr);
            // A strip 32 wide holds 32 / 4096 = 0 whole cells, which leaves an empty list rather
            // than a null one.
            EXPECT_EQ(lnf.getImageList(3)->getImageCount(), 0); // the strip is narrower than one cell
        }
    }
}

TEST(LnfTest, MissingSectionsLeaveTablesEmpty) {
    TempDir dir;
    // This theme has no XML declaration, no version and only one section. A missing attribute
    // reads as an empty string and a missing section as an empty table.
    const Lnf lnf(writeTheme(dir, "<lnf oem=\"DIVEZ11\"><colors><c id=\"1\" argb=\"0x1\"/></colors></lnf>"));
    EXPECT_EQ(lnf.getBrand(), "DIVEZ11");
    EXPECT_EQ(lnf.getVersion(), "");
    EXPECT_EQ(lnf.getColor(1), 1u);
    EXPECT_EQ(lnf.getConstant(1), 0);
}

// Whatever goes wrong while reading, the caller sees one kind of exception. In the entity case
// each level repeats the one before ten times, so &f; would grow from 16 to 1600000 characters.
TEST(LnfTest, UnreadableThemesThrowTheThemeException) {
    const struct {
        const char* name;
        const char* xml; // null: no file at all
    } cases[] = {
        {"no file", nullptr},
        {"not well-formed", "<lnf oem=\"X\"><constants></lnf>"},
        {"empty file", ""},
        {"not XML", "\x01\x02 binary"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"NO-SUCH-CODE\"?><lnf/>"},
        {"runaway entities",
         "<!DOCTYPE lnf [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
         "<lnf oem=\"&f;\"/>"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.xml) {
            writeTheme(dir, c.xml);
        }
        try {
            Lnf lnf(platform::sys::utf8ToWide(dir.path()));
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.getClassName(), "Exception") << c.name;
            EXPECT_STREQ(error.getFile(), ".\\lnf\\Lnf") << c.name;
            EXPECT_EQ(error.getLine(), 56) << c.name;
            EXPECT_EQ(error.getCode(), 0) << c.name;
            EXPECT_NE(std::string(error.getMessage()), "") << c.name;
        }
    }
}

TEST(LnfTest, TheThemeFileAndFolderMatchWithoutRegardToCase) {
    TempDir dir;
    // Both the last folder and the file differ in case from what is asked for, so on a
    // case-sensitive file system each of the two names has to be searched for.
    std::filesystem::create_directory(dir.file("Theme"));
    std::ofstream(dir.file("Theme/LNF.XML")) << "<lnf oem=\"BIRCH\" version=\"2\"/>";
    const Lnf lnf(platform::sys::utf8ToWide(dir.file("theme")));
    EXPECT_EQ(lnf.getBrand(), "BIRCH");
    EXPECT_EQ(lnf.getVersion(), "2");
}
