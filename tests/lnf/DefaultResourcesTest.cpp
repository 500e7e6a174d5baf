/*
 * Checks the resources under DVR_RESOURCES_DIR as they lie on disk: the theme in lnf, the one in
 * lnf/zezoz2, two language files and app.ini. Each test loads what it needs through its own Lnf,
 * StringTable or ini reader and compares it with literals. Ids, counts and sizes are therefore
 * fixed here, and a change to the resources needs the matching change in these tables. The second
 * test also leaves a picture file behind in the working directory.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <fstream>
#include <vector>
#include <map>
#include <string>

#include "lnf/Lnf.h"
#include "lnf/StringTable.h"
#include "oem/OemCode.h"
#include "platform/gfx/DC.h"
#include "platform/sys/CodePage.h"

// The resources the build puts beside the programs.
namespace {
const std::string kResources = DVR_RESOURCES_DIR;

std::wstring wide(const std::string& text) {
    return platform::sys::utf8ToWide(text);
}

// The keys of one section of an ini file.
std::map<std::string, std::string> section(const std::string& path, const std::string& name) {
    // A file that cannot be opened ends the loop at once and gives an empty map, so the callers'
    // at() then throws and the test fails.
    std::ifstream in(path);
    std::map<std::string, std::string> keys;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            // The whole line is compared, so trailing blanks or a carriage return would keep a
            // header from matching. Any other header ends the section.
            inside = line == "[" + name + "]";
        } else if (inside && line.find('=') != std::string::npos) {
            // The split is at the first '=', so a value may hold more of them: "Lnf=lnf/zezoz2"
            // gives key "Lnf" and value "lnf/zezoz2". Nothing is trimmed, and a repeated key keeps
            // its last value.
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return keys;
}
} // namespace

TEST(DefaultResourcesTest, TheMainProgramsThemeFitsTheSmallestWorkAreaAndSharesTheLists) {
    const Lnf lnf(wide(kResources + "/lnf/zezoz2"));
    EXPECT_EQ(oemCodeOf(wide(lnf.getBrand())), kOemDIVEZ11);
    const LnfLayout design = lnf.getLayout(1);
    EXPECT_EQ(design.width, 1024);
    EXPECT_EQ(design.height, 620);
    for (int32_t id : {1, 3, 4}) {
        EXPECT_NE(lnf.getImageList(id), nullptr) << id;
    }
    // Four pictures for every toolbar button, the frame and the bandwidth icons.
    for (int32_t id : {10, 12, 13, 19, 21, 22, 24, 25, 100, 103, 148, 179, 236, 239, 312, 315}) {
        // EXPECT lets the loop go on, so one run names every missing id.
        EXPECT_NE(lnf.getImage(id), nullptr) << id;
    }
}

TEST(DefaultResourcesTest, TheThemeNamesTheReferenceEditionAndHoldsItsImages) {
    const Lnf lnf(wide(kResources + "/lnf"));
    EXPECT_EQ(oemCodeOf(wide(lnf.getBrand())), kOemDIVEZ11);
    const struct {
        int32_t id;
        int32_t count;
    } lists[] = {{1, 16}, {3, 10}, {4, 6}};
    // Sixteen columns of 16 pixels hold the longest list, and three rows plus the 32 pixel icon
    // below them make the sheet 256 by 80.
    QImage sheet(16 * 16, 16 * 3 + 32, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        // Qt allows one active painter on an image at a time, so this scope ends the DC before the
        // QPainter below opens on the same sheet.
        platform::gfx::CDC dc(&sheet);
        int32_t row = 0;
        for (const auto& list : lists) {
            const platform::gfx::ImageList* images = lnf.getImageList(list.id);
            ASSERT_NE(images, nullptr) << list.id;
            EXPECT_EQ(images->getImageCount(), list.count) << list.id;
            EXPECT_EQ(images->getImageSize(), platform::gfx::CSize(16, 16));
            // The magenta around each picture is transparent.
            EXPECT_EQ(qAlpha(images->getImage(0).pixel(0, 0)), 0);
            for (int32_t i = 0; i < images->getImageCount(); ++i) {
                images->draw(dc, i, platform::gfx::CPoint(16 * i, 16 * row));
            }
            ++row;
        }
    }
    // Image 1: the notification program's icon.
    const platform::gfx::Bitmap* icon = lnf.getImage(1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getWidth(), 32);
    EXPECT_EQ(icon->getHeight(), 32);
    // The temporary painter ends with this statement, so the drawing is finished before the sheet
    // is scaled. The icon goes at y = 48, under the three list rows.
    QPainter(&sheet).drawImage(0, 16 * 3, icon->image());
    ASSERT_TRUE(sheet.scaled(sheet.size() * 3).save("default_lnf_images.png"));
}

TEST(DefaultResourcesTest, LanguageFilesAndAppIni) {
    const struct {
        const char* file;
        const wchar_t* id;
        const wchar_t* description;
    } languages[] = {{"English.lng", L"0409", L"English"}, {"Korean.lng", L"0412", L"\uD55C\uAD6D\uC5B4"}};
    for (const auto& language : languages) {
        StringTable table;
        table.load(wide(kResources + "/lang/" + language.file));
        EXPECT_EQ(table.getString("IDS_LOCALE_ID"), language.id) << language.file;
        EXPECT_EQ(table.getString("IDS_LOCALE_DESCRIPTION"), language.description) << language.file;
    }
    const auto main = section(kResources + "/app.ini", "ZEZOZ2");
    // Here Language names the folder whose files are loaded above, while the notifier's entry is
    // joined to the resource folder and opened as a path of its own.
    EXPECT_EQ(main.at("Language"), "lang");
    EXPECT_EQ(main.at("Lnf"), "lnf/zezoz2");
    const auto notifier = section(kResources + "/app.ini", "QUVELCallback2");
    EXPECT_TRUE(std::ifstream(kResources + "/" + notifier.at("Language")).good());
    EXPECT_EQ(notifier.at("Lnf"), "lnf");
}

TEST(DefaultResourcesTest, TheListsScrollBarArrowsPointTheirWay) {
    const Lnf lnf(wide(kResources + "/lnf"));
    // Normal, hover, pressed and disabled of each arrow; each points away from its widest glyph row or
    // column, whose ink differs from the button's corner.
    const struct {
        // The two flags give the direction: the rows stand for up, down, left and right in that
        // order.
        std::array<int32_t, 4> ids;
        bool vertical;
        bool towardsStart;
    } arrows[] = {{{222, 221, 223, 224}, true, true},
                  {{215, 214, 216, 213}, true, false},
                  {{201, 202, 203, 200}, false, true},
                  {{205, 204, 206, 207}, false, false}};
    for (const auto& arrow : arrows) {
        for (const int32_t id : arrow.ids) {
            const platform::gfx::Bitmap* image = lnf.getImage(id);
            ASSERT_NE(image, nullptr) << id;
            const QImage& pixels = image->image();
            // Any colour other than the corner's counts as ink, so the glyph must leave pixel (0,
            // 0) free.
            const QRgb ground = pixels.pixel(0, 0);
            // Ink per line along the arrow's direction.
            std::vector<int> ink(16, 0);
            for (int y = 0; y < pixels.height(); ++y) {
                for (int x = 0; x < pixels.width(); ++x) {
                    if (pixels.pixel(x, y) != ground) {
                        ++ink[arrow.vertical ? y : x];
                    }
                }
            }
            // Of equally wide lines the first is taken. For an up arrow with ink 1, 3, 5, 7 in
            // rows 6 to 9, widest is 9, tip is 6 and end is 9, so widest equals end. A down arrow
            // with 7, 5, 3, 1 has its widest line at 6, which is tip.
            const auto widest = std::max_element(ink.begin(), ink.end()) - ink.begin();
            const auto tip = std::find_if(ink.begin(), ink.end(), [](int n) { return n > 0; }) - ink.begin();
            const auto end = ink.rend() - std::find_if(ink.rbegin(), ink.rend(), [](int n) { return n > 0; }) - 1;
            // A blank image would put tip at 16 and end at -1, so the test stops here before
            // comparing them.
            ASSERT_GT(ink[widest], 4) << id;
            EXPECT_EQ(widest, arrow.towardsStart ? end : tip) << id;
        }
    }
}
