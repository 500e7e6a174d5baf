// The main program as a user meets it: the login typed in its dialog, the recorder named on the command line
// watched live, the layouts chosen by clicks, the setup menu read, and the close confirmed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/TempDir.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/PlaybackRecorder.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"

namespace {
namespace fs = std::filesystem;

std::string pngPath(const std::string& name) { return std::string(JOURNEY_PNG_DIR) + "/" + name + ".png"; }

uint32_t colourOf(int32_t camera) {
    return (0x30u + 0x40u * static_cast<uint32_t>(camera % 4)) << 16 |
           (0x30u + 0x90u * static_cast<uint32_t>((camera / 4) % 2)) << 8 |
           (0x30u + 0x30u * static_cast<uint32_t>(camera / 8));
}

bool near(QRgb pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 28) {
            return false;
        }
    }
    return true;
}

// Waits until the first count tiles of the n x n layout show their cameras' colours; the picture is kept.
bool tilesShow(XDisplay& display, const QRect& window, int n, int count, const std::string& name) {
    // The viewer's area of the designed window: 8 pixels in, below the 36-pixel top band, above the bottom band.
    const QRect viewer(8, 36, window.width() - 16, window.height() - 88);
    const int width = viewer.width() / n;
    const int height = viewer.height() / n;
    bool shown = false;
    const QImage picture = display.grabUntil(window, [&](const QImage& p) {
        for (int tile = 0; tile < count; ++tile) {
            const QPoint middle(viewer.left() + (tile % n) * width + width / 2,
                                viewer.top() + (tile / n) * height + height / 2 + 8);
            if (!near(p.pixel(middle), colourOf(tile))) {
                return false;
            }
        }
        return true;
    }, shown);
    picture.save(QString::fromStdString(pngPath(name)));
    return shown;
}

// The program folder as installed beside the built programs, with user folders of its own.
class MainFolder {
public:
    MainFolder() {
        fs::create_directories(bin());
        const fs::path built(JOURNEY_BIN_DIR);
        fs::copy(built / "lang", bin() + "/lang", fs::copy_options::recursive);
        fs::copy(built / "lnf", bin() + "/lnf", fs::copy_options::recursive);
        // The program takes its own folder for the program folder: a copy, not a link.
        fs::copy_file(built / "Zezoz2", bin() + "/Zezoz2");
        for (const char* file : {"libZirovezo.so", "regsvr", "codec"}) {
            fs::create_symlink(built / file, bin() + "/" + file);
        }
        std::ofstream(bin() + "/app.ini") << "[ZEZOZ2]\nLanguage=lang\nLnf=lnf/zezoz2\n\n[IMS]\nAddress1=\nPort1=\n"
                                             "Address2=\nPort2=\n";
        fs::create_directories(root.file("run"));
        fs::permissions(root.file("run"), fs::perms::owner_all);
    }
    std::string bin() const { return root.file("bin"); }
    std::vector<std::string> environment() const {
        return {"XDG_DATA_HOME=" + root.file("data"), "XDG_CONFIG_HOME=" + root.file("config"),
                "XDG_RUNTIME_DIR=" + root.file("run"), "ALSOFT_DRIVERS=null", "LANG=C"};
    }

    TempDir root;
};
} // namespace

TEST(Zezoz2JourneyTest, LogsInWatchesTheNamedRecorderChangesLayoutsReadsTheSetupMenuAndCloses) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    RecorderConfig config;
    config.cameraCount = 16;
    RecorderSimulator recorder(config);
    LiveStreamer::Options streamOptions;
    streamOptions.colour = colourOf;
    LiveStreamer stream(recorder, streamOptions);
    MainFolder folder;
    const std::string sitePassword = config.password;
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    options.password = &sitePassword;
    options.passwordSwitch = "/sitepasswdfd:";
    XProgram program(folder.bin() + "/Zezoz2",
                     {"/service:live", "/sitename:Front", "/siteaddr:127.0.0.1",
                      "/siteport:" + std::to_string(recorder.port()), "/siteuser:" + config.userId},
                     options);
    const auto login = display.waitForWindow("Login");
    ASSERT_TRUE(login) << program.errors();
    bool painted = false;
    display.grabUntil(*login, [](const QImage& p) { return qGray(p.pixel(p.width() / 2, p.height() / 2)) > 180; },
                      painted);
    ASSERT_TRUE(painted);
    // The operator types the name over the offered one, leaves the password empty and presses Enter.
    display.click(login->topLeft() + QPoint(200, 23));
    display.key("a", "Control_L");
    display.type("Administrator");
    display.key("Tab");
    display.key("Return");
    ASSERT_TRUE(display.waitForWindowGone("Login")) << program.errors();
    const auto window = display.waitForWindow("QUVEL");
    ASSERT_TRUE(window);
    ASSERT_EQ(window->size(), QSize(1024, 620)) << "the designed size";
    EXPECT_TRUE(tilesShow(display, *window, 4, 16, "zezoz2-live-16")) << program.errors();
    // The layout buttons along the bottom: 4 views, then 64.
    display.click(window->topLeft() + QPoint(52, 596));
    EXPECT_TRUE(tilesShow(display, *window, 2, 4, "zezoz2-live-4"));
    display.click(window->topLeft() + QPoint(220, 596));
    EXPECT_TRUE(tilesShow(display, *window, 8, 16, "zezoz2-live-64"));

    // The setup button opens the menu below it: its entries in the theme's face with their texts.
    display.click(window->topLeft() + QPoint(24, 16));
    const auto menu = display.waitForWindow("Zezoz2");
    ASSERT_TRUE(menu) << program.errors();
    EXPECT_GE(menu->top(), window->top() + 28) << "below the button";
    bool readable = false;
    const QImage entries = display.grabUntil(*menu, [](const QImage& p) {
        // Rows of the face colour, each with light text on it.
        int rows = 0;
        for (int y = 1; y < p.height() - 1; ++y) {
            int face = 0;
            int text = 0;
            for (int x = 1; x < p.width() - 1; ++x) {
                const QRgb pixel = p.pixel(x, y) & 0xFFFFFF;
                face += pixel == 0x2A2F38;
                text += qGray(pixel) > 150;
            }
            rows += face > p.width() / 4 && text > 2;
        }
        return rows >= 2 * 6;
    }, readable);
    entries.save(QString::fromStdString(pngPath("zezoz2-setup-menu")));
    EXPECT_TRUE(readable) << "the setup menu's entries cannot be read";
    // A click outside closes it.
    display.click(window->topLeft() + QPoint(600, 400));
    ASSERT_TRUE(display.waitForWindowGone("Zezoz2"));

    // Close, and Yes at the confirmation.
    display.click(window->topLeft() + QPoint(1024 - 26 + 11, 6 + 10));
    ASSERT_TRUE(display.waitFor([&] { return display.windowTitles().size() >= 2; })) << program.errors();
    display.grab(*window).save(QString::fromStdString(pngPath("zezoz2-close-question")));
    display.key("Return");
    ASSERT_TRUE(display.waitForWindowGone("QUVEL")) << program.errors();
    EXPECT_EQ(0, program.wait()) << program.errors();
}

// Playback as a user meets it: the recorder named on the command line for playback, its latest recording
// shown with the calendar search open, then a day and a moment in the time table picked by clicks.
TEST(Zezoz2JourneyTest, PlaysTheNamedRecorderFromItsLatestRecordingAndFromAClickInTheTimeTable) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    PlaybackRecorder recorder(playbackrecording::Recording::coloured());
    const auto& colours = playbackrecording::Recording::kCameraColours;
    MainFolder folder;
    const std::string sitePassword = "1234";
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    options.password = &sitePassword;
    options.passwordSwitch = "/sitepasswdfd:";
    XProgram program(folder.bin() + "/Zezoz2",
                     {"/service:playback", "/sitename:Front", "/siteaddr:127.0.0.1",
                      "/siteport:" + std::to_string(recorder.port()), "/siteuser:admin"},
                     options);
    const auto login = display.waitForWindow("Login");
    ASSERT_TRUE(login) << program.errors();
    bool painted = false;
    display.grabUntil(*login, [](const QImage& p) { return qGray(p.pixel(p.width() / 2, p.height() / 2)) > 180; },
                      painted);
    ASSERT_TRUE(painted);
    display.click(login->topLeft() + QPoint(200, 23));
    display.key("a", "Control_L");
    display.type("Administrator");
    display.key("Tab");
    display.key("Return");
    ASSERT_TRUE(display.waitForWindowGone("Login")) << program.errors();
    const auto window = display.waitForWindow("QUVEL");
    ASSERT_TRUE(window);
    ASSERT_EQ(window->size(), QSize(1024, 620)) << "the designed size";
    // 8 cameras: 3 x 3 tiles, the upper two rows above the calendar search panel (from y 297).
    const QRect viewer(8, 36, window->width() - 16, window->height() - 88);
    const auto tile = [&](int index) {
        return QPoint(viewer.left() + (index % 3) * (viewer.width() / 3) + viewer.width() / 6,
                      viewer.top() + (index / 3) * (viewer.height() / 3) + viewer.height() / 9);
    };
    const auto shows = [&](int index, uint32_t colour, const std::string& name) {
        bool shown = false;
        const QImage picture = display.grabUntil(*window, [&](const QImage& p) { return near(p.pixel(tile(index)), colour); },
                                                 shown);
        picture.save(QString::fromStdString(pngPath(name)));
        return shown;
    };
    // The last recording: the key frame before its end, camera 4's.
    EXPECT_TRUE(shows(3, colours[3], "zezoz2-playback-last")) << program.errors();
    // Day 5 in the calendar, then camera 1's row at 14:00: that section's first picture, camera 1's.
    display.click(window->topLeft() + QPoint(77, 368));
    // The day's button turns to the selected (orange) face.
    bool daySelected = false;
    display.grabUntil(*window, [](const QImage& p) {
        const QRgb pixel = p.pixel(70, 363);
        return qRed(pixel) > 180 && qGreen(pixel) > 100 && qGreen(pixel) < 190 && qBlue(pixel) < 100;
    }, daySelected);
    EXPECT_TRUE(daySelected);
    // The day's table comes with its slices; until then a click in it finds no recording.
    bool clicked = false;
    for (int attempt = 0; attempt < 20 && !clicked; ++attempt) {
        display.click(window->topLeft() + QPoint(528, 351));
        bool shown = false;
        display.grabUntil(*window, [&](const QImage& p) { return near(p.pixel(tile(0)), colours[0]); }, shown,
                          std::chrono::milliseconds(500));
        clicked = shown;
    }
    display.grab(*window).save(QString::fromStdString(pngPath("zezoz2-playback-clicked")));
    EXPECT_TRUE(clicked) << program.errors();

    // Away from the time table, whose tooltip is a window of its own; then close, and Yes at the question.
    display.move(window->topLeft() + QPoint(600, 150));
    ASSERT_TRUE(display.waitFor([&] { return display.windowTitles().size() == 1; })) << program.errors();
    display.click(window->topLeft() + QPoint(1024 - 26 + 11, 6 + 10));
    ASSERT_TRUE(display.waitFor([&] { return display.windowTitles().size() >= 2; })) << program.errors();
    display.grab(*window).save(QString::fromStdString(pngPath("zezoz2-playback-close-question")));
    display.key("Return");
    ASSERT_TRUE(display.waitForWindowGone("QUVEL")) << program.errors();
    EXPECT_EQ(0, program.wait()) << program.errors();
}
