// What the programs say and do at a user's mistakes, under real input: a protected backup asks its password
// again after a wrong one, the self-playing backup without its files says which are missing before any
// dialog, and the main window's pop-up menus close at Escape and at their only entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../reelwick/PlayerStorage.h"
#include "MainFolder.h"
#include "support/TempDir.h"
#include "support/recorder/PlaybackRecorder.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"

namespace fs = std::filesystem;

namespace {
std::string pngPath(const std::string& name) { return std::string(JOURNEY_PNG_DIR) + "/" + name + ".png"; }

// A window of the toolkit's light face, painted: its middle is light.
bool painted(XDisplay& display, const QRect& window) {
    bool light = false;
    display.grabUntil(window, [](const QImage& p) { return qGray(p.pixel(p.width() / 2, p.height() / 2)) > 180; },
                      light);
    return light;
}

// Answers the control's password dialog as a user does: a click into its box, the text typed, Enter.
::testing::AssertionResult typePassword(XDisplay& display, const std::string& password, const std::string& picture) {
    const auto dialog = display.waitForWindow("Login");
    if (!dialog || !painted(display, *dialog)) {
        return ::testing::AssertionFailure() << "no password dialog";
    }
    display.click(dialog->topLeft() + QPoint(184, 30));
    display.type(password);
    display.grab(*dialog).save(QString::fromStdString(pngPath(picture)));
    display.key("Return");
    if (!display.waitForWindowGone("Login")) {
        return ::testing::AssertionFailure() << "the password dialog stays";
    }
    return ::testing::AssertionSuccess();
}

int countOf(XDisplay& display, const std::string& title) {
    int count = 0;
    for (const std::string& each : display.windowTitles()) {
        count += each.find(title) != std::string::npos;
    }
    return count;
}
} // namespace

TEST(MessagesJourneyTest, AWrongPasswordOfABackupIsAskedAgainAndTheRightOnePlays) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    TempDir root;
    const std::string backup = root.file("locked.strg");
    playerstorage::writeProtected(backup, 4, "secret");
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

    ASSERT_TRUE(typePassword(display, "wrong", "messages-password-wrong")) << program.errors();
    // The refusal speaks under the player's title, not the control's inner name; the box is the small one.
    const auto box = [&display] {
        return display.findWindow("Backup Media Player", [](const QRect& area) { return area.width() < 400; });
    };
    std::optional<QRect> refused;
    ASSERT_TRUE(display.waitFor([&] { return (refused = box()).has_value(); })) << program.errors();
    EXPECT_EQ(countOf(display, "Zirovezo"), 0);
    ASSERT_TRUE(painted(display, *refused));
    display.grab(*refused).save(QString::fromStdString(pngPath("messages-password-refused")));
    display.move(refused->center());
    display.key("Return");
    ASSERT_TRUE(display.waitFor([&] { return !box(); })) << program.errors();

    // Asked again, in place of the read failure that needed a restart.
    ASSERT_TRUE(typePassword(display, "secret", "messages-password-again")) << program.errors();
    const auto window = display.waitForWindow("Backup Media Player");
    ASSERT_TRUE(window);
    constexpr int kToolBarHeight = 28;
    const QRect screen(window->topLeft() + QPoint(0, kToolBarHeight),
                       QSize(window->width(), window->height() - kToolBarHeight));
    bool opened = false;
    display.grabUntil(screen, [](const QImage& picture) {
        const QColor colour = picture.pixelColor(picture.width() / 4, picture.height() / 4);
        return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
    }, opened);
    display.grab(*window).save(QString::fromStdString(pngPath("messages-password-opened")));
    EXPECT_TRUE(opened) << program.errors();
    EXPECT_EQ(countOf(display, "Backup Media Player"), 1) << "no box of the player's";
}

namespace {
// The main window's bottom band: the storage and the backup button.
const QPoint kStorageButton(700, 596);
const QPoint kBackupButton(728, 596);

// The operator's login: the offered name typed over, the password left empty, Enter.
::testing::AssertionResult logsIn(XDisplay& display) {
    const auto login = display.waitForWindow("Login");
    if (!login || !painted(display, *login)) {
        return ::testing::AssertionFailure() << "no login window";
    }
    display.click(login->topLeft() + QPoint(200, 23));
    display.key("a", "Control_L");
    display.type("Administrator");
    display.key("Tab");
    display.key("Return");
    if (!display.waitForWindowGone("Login")) {
        return ::testing::AssertionFailure() << "the login window stays";
    }
    return ::testing::AssertionSuccess();
}

// Answers the box centred on the window with Enter once it is painted (the toolkit's light face where the
// dark wall was) under the pointer, which without a window manager gives it the keys; its picture is kept.
bool answerBox(XDisplay& display, const QRect& window, const std::string& picture) {
    display.move(window.center());
    bool shown = false;
    display.grabUntil(QRect(window.center(), QSize(4, 4)), [](const QImage& p) { return qGray(p.pixel(1, 1)) > 180; },
                      shown);
    display.grab(window).save(QString::fromStdString(pngPath(picture)));
    display.key("Return");
    return shown;
}

// Opens the menu of the button; its rectangle.
std::optional<QRect> openMenu(XDisplay& display, const QRect& window, QPoint button) {
    const size_t windows = display.windowTitles().size();
    display.click(window.topLeft() + button);
    if (!display.waitFor([&] { return display.windowTitles().size() > windows; })) {
        return std::nullopt;
    }
    return display.waitForWindow("Zezoz2");
}

// Presses the key once the menu has the keyboard: it takes it from the main window as it shows.
bool pressOnMenu(XDisplay& display, const QRect& menu, const std::string& key) {
    if (!display.waitFor([&] { return display.keyboardWindow() == menu; })) {
        return false;
    }
    display.key(key);
    return true;
}
} // namespace

TEST(MessagesJourneyTest, TheSelfPlayingEntrySaysWhatIsMissingAndTheMenusCloseAtEscapeAndTheirOnlyEntry) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    // A recorder new enough to keep storages, with one.
    RecorderConfig config;
    config.productVersion = "2.0.0";
    PlaybackRecorder recorder(playbackrecording::Recording::coloured(), config);
    recorder.setStorages({{0, "REC-0"}});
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
    ASSERT_TRUE(logsIn(display)) << program.errors();
    const auto window = display.waitForWindow("QUVEL");
    ASSERT_TRUE(window);
    ASSERT_TRUE(display.waitFor([&] { return recorder.lastStorageChange() == "REC-0"; })) << program.errors();

    // The storage menu's only entry, the storage in force: the menu closes and nothing changes.
    auto menu = openMenu(display, *window, kStorageButton);
    ASSERT_TRUE(menu) << program.errors();
    display.grab(*menu).save(QString::fromStdString(pngPath("messages-storage-menu")));
    display.click(menu->topLeft() + QPoint(menu->width() / 2, menu->height() / 2));
    EXPECT_TRUE(display.waitForWindowGone("Zezoz2")) << "the menu stays at its only entry";
    // Escape closes it, with the pointer still on the button.
    menu = openMenu(display, *window, kStorageButton);
    ASSERT_TRUE(menu) << program.errors();
    ASSERT_TRUE(pressOnMenu(display, *menu, "Escape")) << "the storage menu has no keyboard";
    EXPECT_TRUE(display.waitForWindowGone("Zezoz2")) << "the storage menu stays at Escape";

    // The backup menu: Escape closes it; its last entry, the self-playing file, says what is missing.
    menu = openMenu(display, *window, kBackupButton);
    ASSERT_TRUE(menu) << program.errors();
    display.grab(*menu).save(QString::fromStdString(pngPath("messages-backup-menu")));
    ASSERT_TRUE(pressOnMenu(display, *menu, "Escape")) << "the backup menu has no keyboard";
    EXPECT_TRUE(display.waitForWindowGone("Zezoz2")) << "the backup menu stays at Escape";
    menu = openMenu(display, *window, kBackupButton);
    ASSERT_TRUE(menu) << program.errors();
    const size_t before = display.windowTitles().size();
    // The entries fill the menu from its top, one pixel apart: the last one's middle.
    display.click(menu->topLeft() + QPoint(menu->width() / 2, menu->height() - 10));
    ASSERT_TRUE(display.waitForWindowGone("Zezoz2"));
    ASSERT_TRUE(display.waitFor([&] { return countOf(display, "QUVEL") == 2; })) << program.errors();
    EXPECT_EQ(display.windowTitles().size(), before) << "the box in place of the menu, no backup dialog";
    EXPECT_EQ(countOf(display, "Backup"), 0);
    EXPECT_TRUE(answerBox(display, *window, "messages-files-missing"));
    ASSERT_TRUE(display.waitFor([&] { return countOf(display, "QUVEL") == 1; })) << program.errors();

    // Close, and Yes at the confirmation.
    display.click(window->topLeft() + QPoint(1024 - 26 + 11, 6 + 10));
    ASSERT_TRUE(display.waitFor([&] { return countOf(display, "QUVEL") == 2; })) << program.errors();
    EXPECT_TRUE(answerBox(display, *window, "messages-close-question"));
    ASSERT_TRUE(display.waitForWindowGone("QUVEL")) << program.errors();
    EXPECT_EQ(0, program.wait()) << program.errors();
}
