// The backup player as a user meets it: a storage file opens in the window, the tool bar's play button
// pressed with a real pointer plays the four cameras, and pause stops the time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../reelwick/PlayerStorage.h"
#include "support/TempDir.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"

namespace fs = std::filesystem;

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
    TempDir root;
    const std::string backup = root.file("backup.strg");
    playerstorage::write(backup, 4);
    // The player takes its own folder for the program folder: a copy beside links to the control.
    const fs::path built(JOURNEY_BIN_DIR);
    const std::string bin = root.file("bin");
    fs::create_directories(bin);
    fs::copy_file(built / "Reelwick", bin + "/Reelwick");
    for (const char* file : {"libZirovezo2.so", "regsvr", "codec"}) {
        fs::create_symlink(built / file, bin + "/" + file);
    }
    XProgram::Options options;
    options.display = server->display();
    options.environment = {"XDG_CONFIG_HOME=" + root.file("config"), "XDG_DATA_HOME=" + root.file("data"),
                           "ALSOFT_DRIVERS=null", "LANG=C"};
    XProgram program(bin + "/Reelwick", {backup, "0"}, options);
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
