// The main theme's toolbar pictures as the program loads them: pictograms (smooth-edged shapes) on the
// toolbar's buttons, and the layouts as grids of their own number of views.
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <string>

#include "zezoz2/ToolbarTable.h"

namespace {
QImage picture(int32_t id) {
    return QImage(QString::fromStdString(std::string(DVR_BIN_DIR) + "/lnf/zezoz2/main_" + std::to_string(id) + ".png"))
        .convertToFormat(QImage::Format_RGB32);
}

// Colours of the inside (the frame left out).
std::set<QRgb> coloursOf(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1; ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours;
}

// Runs of the glyph's colour along a row through the top cells.
int cellsAcross(const QImage& image) {
    const QRgb face = image.pixel(1, 1);
    int runs = 0;
    bool inside = false;
    for (int x = 1; x < image.width() - 1; ++x) {
        const bool glyph = image.pixel(x, 3) != face;
        runs += glyph && !inside;
        inside = glyph;
    }
    return runs;
}
} // namespace

TEST(ToolbarPicturesTest, ButtonsShowPictogramsAndTheLayoutsTheirGrids) {
    // The window buttons keep their frame glyphs, the side panels' handles (8 x 48) their arrows.
    const std::set<int32_t> ownGlyphs{100, 104, 108, 112, 188, 192};
    // Add and remove: plus and minus, whose strokes lie on whole pixels.
    const std::set<uint32_t> wholePixels{4139, 4141, 4155, 4157};
    int checked = 0;
    for (const zezoz2::ToolbarButton& button : zezoz2::toolbarButtons()) {
        if (ownGlyphs.count(button.image)) {
            continue;
        }
        for (int32_t state = 0; state < 4; ++state) {
            const QImage image = picture(button.image + state);
            ASSERT_FALSE(image.isNull()) << button.image + state;
            EXPECT_EQ(image.size(), QSize(24, 24)) << button.image + state;
            if (button.command >= 4108 && button.command <= 4115) {
                // Layout n x n: n cells across.
                EXPECT_EQ(cellsAcross(image), static_cast<int>(button.command - 4108) + 1) << button.command;
            } else if (!wholePixels.count(button.command)) {
                // A letter of the old pixel font had one colour over the face; a rendered shape has its edges.
                EXPECT_GT(coloursOf(image).size(), 4u) << button.command << " state " << state;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 150);
}

TEST(ToolbarPicturesTest, ThePagesAndSearchPanelsButtonsShowPictograms) {
    // First image and size of every button of the right panel's pages and of the calendar search panel that
    // used to carry letters; the eight move arrows keep their drawn triangles. Plus, minus, stop, the menu's
    // bars and the small month arrows lie on whole pixels: only their sizes are checked.
    const std::set<int32_t> wholePixels{317, 321, 389, 421, 2103, 2107, 2119, 2123};
    const struct {
        int32_t first;
        QSize size;
    } buttons[] = {
        {317, {36, 30}},   {321, {36, 30}},   {325, {44, 30}},   {329, {44, 30}},   {365, {20, 20}},
        {369, {24, 20}},   {373, {24, 20}},   {377, {70, 22}},   {381, {70, 22}},   {385, {70, 22}},
        {389, {70, 22}},   {421, {50, 50}},   {425, {70, 22}},   {429, {70, 22}},   {1001, {24, 18}},
        {1005, {24, 18}},  {2000, {16, 16}},  {2103, {14, 14}},  {2107, {14, 14}},  {2111, {26, 20}},
        {2115, {26, 20}},  {2119, {15, 15}},  {2123, {15, 15}},
    };
    for (const auto& button : buttons) {
        for (int32_t state = 0; state < 4; ++state) {
            const QImage image = picture(button.first + state);
            ASSERT_FALSE(image.isNull()) << button.first + state;
            EXPECT_EQ(image.size(), button.size) << button.first + state;
            if (!wholePixels.count(button.first)) {
                EXPECT_GT(coloursOf(image).size(), 4u) << button.first << " state " << state;
            }
        }
    }
    // The PTZ page's picture behind its rows and the status table's column heads: pictograms drawn on a
    // clear ground, their edges half covering, not fillers.
    for (const int32_t id : {316, 1140, 1141, 1142, 1143, 1144, 1145}) {
        const QImage image(QString::fromStdString(std::string(DVR_BIN_DIR) + "/lnf/zezoz2/main_" + std::to_string(id) + ".png"));
        ASSERT_FALSE(image.isNull()) << id;
        EXPECT_GE(image.width(), 16) << id;
        std::set<int> covers;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                covers.insert(image.pixelColor(x, y).alpha());
            }
        }
        EXPECT_TRUE(covers.count(0)) << id;
        EXPECT_GT(covers.size(), 4u) << id;
    }
}
