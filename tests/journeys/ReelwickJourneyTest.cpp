// The backup player as a user meets it: a storage file opens in the window, the tool bar's play button
// pressed with a real pointer plays the four cameras, and pause stops the time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "PlayerFolder.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"

namespace {
// The tool bar's buttons, 17 x 14 dialog units from y 2 (a dialog unit is 7/4 pixels wide, 14/8 high).
QPoint toolCentre(int dialogX) {
    return QPoint(dialogX * 7 / 4 + 17 * 7 / 8, 2 * 14 / 8 + 14 * 14 / 16);
}
constexpr int kPlayForwardX = 92;
constexpr int kPauseX = 56;
constexpr int kToolBarHeight = 28;

std::string pngPath(const std::string& name) { return std::string(JOURNEY_PNG_DIR) + "/" + name + ".png"; }

// Whether the four tiles of the four-screen layout below the tool bar show their cameras' colours.
bool showsTheFourCameras(const QImage& picture) {
    const int width = picture.width() / 2;
    const int height = picture.height() / 2;
    for (int tile = 0; tile < 4; ++tile) {
        const QColor expected = QColor::fromRgb(playerstorage::kColours[tile]);
        const QColor actual = picture.pixelColor((tile % 2) * width + width / 2, (tile / 2) * height + height / 2);
        if (std::abs(actual.red() - expected.red()) > 40 || std::abs(actual.green() - expected.green()) > 40 ||
            std::abs(actual.blue() - expected.blue()) > 40) {
            return false;
        }
    }
    return true;
}
} // namespace

TEST(ReelwickJourneyTest, OpensABackupAndPlaysItFromTheToolBar) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    const PlayerFolder folder(4);
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    XProgram program(folder.program(), {folder.backup(), "0"}, options);
    const auto window = display.waitForWindow("Backup Media Player");
    ASSERT_TRUE(window) << program.errors();

    const QRect screen(window->topLeft() + QPoint(0, kToolBarHeight),
                       QSize(window->width(), window->height() - kToolBarHeight));
    // The backup opens at its first recording: the first camera's picture shows before anything plays.
    bool opened = false;
    display.grabUntil(screen, [](const QImage& picture) {
        const QColor colour = picture.pixelColor(picture.width() / 4, picture.height() / 4);
        return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
    }, opened);
    ASSERT_TRUE(opened) << program.errors();
    display.click(window->topLeft() + toolCentre(kPlayForwardX));
    bool playing = false;
    const QImage played = display.grabUntil(screen, showsTheFourCameras, playing);
    display.grab(*window).save(QString::fromStdString(pngPath("reelwick-playing")));
    EXPECT_TRUE(playing) << program.errors();

    display.click(window->topLeft() + toolCentre(kPauseX));
    bool stillShown = false;
    display.grabUntil(screen, showsTheFourCameras, stillShown);
    EXPECT_TRUE(stillShown) << "the paused picture stays: " << program.errors();
}

namespace {
constexpr int kFourScreensX = 152;
constexpr int kTimelineX = 252;
constexpr int kTimelineHeight = 160;
constexpr QRgb kBorderColour = 0x808080;

bool near(QColor actual, QColor expected) {
    return std::abs(actual.red() - expected.red()) <= 40 && std::abs(actual.green() - expected.green()) <= 40 &&
           std::abs(actual.blue() - expected.blue()) <= 40;
}

constexpr QRgb kTitleColour = 0xD3D3D3;

// The tiles of the wall's n x n layout whose middle shows their camera's picture (tile t shows camera t, in
// its storage colour).
std::vector<bool> picturedTiles(const QImage& wall, int n) {
    const int width = wall.width() / n;
    const int height = wall.height() / n;
    std::vector<bool> pictured;
    for (int tile = 0; tile < n * n; ++tile) {
        const QPoint middle((tile % n) * width + width / 2, (tile / n) * height + height / 2);
        pictured.push_back(near(wall.pixelColor(middle), QColor::fromRgb(playerstorage::kColours[tile % 4])));
    }
    return pictured;
}

// Whether every tile of the wall's n x n layout shows its title in its top left corner and the grid's line
// at its left and top edges.
bool showsTheGrid(const QImage& wall, int n) {
    const int width = wall.width() / n;
    const int height = wall.height() / n;
    for (int tile = 0; tile < n * n; ++tile) {
        const int x = (tile % n) * width;
        const int y = (tile / n) * height;
        bool title = false;
        for (int dy = 2; dy < 16 && !title; ++dy) {
            for (int dx = 2; dx < 20 && !title; ++dx) {
                title = near(wall.pixelColor(x + dx, y + dy), QColor::fromRgb(kTitleColour));
            }
        }
        if (!title || !near(wall.pixelColor(x, y + height / 2), QColor::fromRgb(kBorderColour)) ||
            !near(wall.pixelColor(x + width / 2, y), QColor::fromRgb(kBorderColour))) {
            return false;
        }
    }
    return true;
}
} // namespace

TEST(ReelwickJourneyTest, ShowingOrHidingTheTimelineRedrawsTheWholeWall) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    const PlayerFolder folder(16);
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    XProgram program(folder.program(), {folder.backup(), "0"}, options);
    const auto window = display.waitForWindow("Backup Media Player");
    ASSERT_TRUE(window) << program.errors();
    const auto wall = [&](bool timeline) {
        const int below = kToolBarHeight + (timeline ? kTimelineHeight : 0);
        return QRect(window->topLeft() + QPoint(0, kToolBarHeight), QSize(window->width(), window->height() - below));
    };
    // Waits until the wall shows the n x n grid with the tiles' titles and the check holds its pictures.
    const auto shows = [&](const std::string& name, bool timeline, int n,
                           const std::function<bool(const std::vector<bool>&)>& pictures) {
        bool held = false;
        display.grabUntil(wall(timeline), [&](const QImage& picture) {
            return showsTheGrid(picture, n) && pictures(picturedTiles(picture, n));
        }, held);
        display.grab(*window).save(QString::fromStdString(pngPath(name)));
        return held;
    };
    // Sixteen cameras open paused in the sixteen-screen layout, at the selected camera's first picture.
    std::vector<bool> before;
    const auto settled = [&](const std::vector<bool>& pictured) {
        before = pictured;
        return pictured[0];
    };
    const auto asBefore = [&](const std::vector<bool>& pictured) { return pictured == before; };
    ASSERT_TRUE(shows("reelwick-sixteen", false, 4, settled)) << program.errors();
    // The timeline shown and hidden, in the sixteen- and the four-screen layout: each time the whole wall is
    // laid out again for its new height, and every tile shows what it showed before, with its title and the
    // grid.
    display.click(window->topLeft() + toolCentre(kTimelineX));
    EXPECT_TRUE(shows("reelwick-sixteen-timeline", true, 4, asBefore)) << program.errors();
    display.click(window->topLeft() + toolCentre(kFourScreensX));
    ASSERT_TRUE(shows("reelwick-four-timeline", true, 2, settled)) << program.errors();
    display.click(window->topLeft() + toolCentre(kTimelineX));
    EXPECT_TRUE(shows("reelwick-four", false, 2, asBefore)) << program.errors();
    display.click(window->topLeft() + toolCentre(kTimelineX));
    EXPECT_TRUE(shows("reelwick-four-timeline-again", true, 2, asBefore)) << program.errors();
}
