/*
 * Checks how a selected event is passed to the main program as command-line arguments. A small
 * helper program takes the main program's place and writes down its working folder and arguments,
 * which readArguments splits again. Events arrive through real datagrams and the commands go
 * through the window, so the path from the socket to the started process is covered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "MainWindowFixture.h"
#include "quvelcallback2/EventHandOver.h"
#include "support/DebugCapture.h"
#include "support/recorder/EventSender.h"

namespace {
namespace fs = std::filesystem;

// What the stand-in wrote: its working folder, then its arguments.
std::vector<std::string> readArguments(const std::string& path) {
    // Binary mode keeps the bytes as written. Each part ends with a zero byte, which can't occur
    // inside an argument, so spaces and quotes in a part need no special care.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> parts;
    size_t start = 0;
    // Parts are cut at each zero byte; text after the last one would not be counted.
    for (size_t at = bytes.find('\0'); at != std::string::npos; at = bytes.find('\0', start)) {
        parts.push_back(bytes.substr(start, at - start));
        start = at + 1;
    }
    return parts;
}

TEST(HandOverTest, CommandLinesOfLiveAndPlayback) {
    CallbackLog event;
    event.siteAddress = "10.0.0.20";
    event.sitePort = 10101;
    event.dateTime = DateTime(2018, 2, 21, 10, 25, 10, 0);
    // The event has no DVR name, so the site is called "Callback".
    EXPECT_EQ(EventHandOver::commandLineOf(event, false),
              (std::vector<std::string>{"/run:slave", "/service:live", "/sitename:Callback", "/siteaddr:10.0.0.20",
                                        "/siteport:10101"}));
    // Playback goes to the port after the event's own, 10102 instead of 10101, and adds the
    // event's time.
    EXPECT_EQ(EventHandOver::commandLineOf(event, true),
              (std::vector<std::string>{"/run:slave", "/service:playback", "/sitename:Callback",
                                        "/siteaddr:10.0.0.20", "/siteport:10102", "/time:2018-02-21 10:25:10"}));
}

TEST(HandOverTest, StartsTheMainProgramWithEachPartAsOneArgument) {
    MainWindowFixture fixture;
    // The edition's main program, by its file name in the program folder.
    const std::string program = fixture.folder().file("Zezoz2");
    // Copied under the main program's name before the window opens, so that the command finds it
    // in the program folder.
    fs::copy_file(CALLBACK_STANDIN, program);
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    const std::string output = fixture.folder().file("arguments.txt");

    // The first name holds shell characters, quotes and text that looks like an argument; the
    // second has letters outside ASCII. Each must arrive as part of one single argument.
    const std::vector<std::string> names = {"Front gate; $(id) \"quoted\" /siteaddr:x", "정문 카메라 ü"};
    EventSender sender;
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(sender.send(fixture.port(), EventSender::datagram({names[i], "1", std::to_string(i), "x", "Door",
                                                                       "2", "132252181", "661770", "10.0.0.20",
                                                                       "10101", "00:11:22:33:44:55"})));
        // Waiting for each row before the next datagram is sent fixes the order of the rows.
        ASSERT_TRUE(fixture.waitForRows(static_cast<int32_t>(i) + 1));
    }
    // Nothing selected: nothing starts, and the buttons are off.
    EXPECT_FALSE(window.button(QuvelCallback2Dlg::kLive).isWindowEnabled());
    for (size_t i = 0; i < names.size(); ++i) {
        // The newest event is on top, so of two rows name 0 is in row 1 and name 1 in row 0.
        const int32_t row = static_cast<int32_t>(names.size() - 1 - i);
        window.list().setItemState(row, platform::ui::LVIS_SELECTED | platform::ui::LVIS_FOCUSED,
                                   platform::ui::LVIS_SELECTED | platform::ui::LVIS_FOCUSED);
        // The buttons follow the selection through the message loop, so it has to run before the
        // command is sent.
        ASSERT_TRUE(pumpUntil([&] { return window.button(QuvelCallback2Dlg::kLive).isWindowEnabled(); }));
        const bool playback = i == 1;
        // Without this the file of the previous start would end the wait below at once.
        fs::remove(output);
        fixture.command(playback ? QuvelCallback2Dlg::kPlayback : QuvelCallback2Dlg::kLive);
        ASSERT_TRUE(pumpUntil([&] { return fs::exists(output); }));
        const std::vector<std::string> got = readArguments(output);
        // The working folder and at least five arguments; playback adds the time as a sixth.
        ASSERT_GE(got.size(), 6u);
        // Both paths are resolved first, as the temporary folder may be reached through a symbolic
        // link.
        EXPECT_EQ(fs::canonical(got[0]), fs::canonical(fixture.folder().path()));
        std::vector<std::string> expected = {"/run:slave", playback ? "/service:playback" : "/service:live",
                                             "/sitename:" + (names[i].empty() ? std::string("Callback") : names[i]),
                                             "/siteaddr:10.0.0.20", playback ? "/siteport:10102" : "/siteport:10101"};
        if (playback) {
            expected.push_back("/time:2018-02-21 10:25:10");
        }
        // The first part is the working folder, checked above, so the comparison starts after it.
        EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), expected) << names[i];
    }
}

TEST(HandOverTest, AMissingMainProgramOnlyWritesADebugLine) {
    MainWindowFixture fixture;
    ASSERT_TRUE(fixture.open());
    EventSender sender;
    ASSERT_TRUE(sender.send(fixture.port(), eventDatagram(1, 1)));
    ASSERT_TRUE(fixture.waitForRows(1));
    // No program was copied into the folder this time, so the selected event has nothing to be
    // handed to.
    fixture.window().list().setItemState(0, platform::ui::LVIS_SELECTED, platform::ui::LVIS_SELECTED);
    DebugCapture debug;
    fixture.command(QuvelCallback2Dlg::kLive);
    EXPECT_TRUE(debug.contains("CALLBACK: cannot start")) << debug.text();
    // The failed start must not close the window.
    EXPECT_TRUE(fixture.window().isWindowVisible());
}

} // namespace
