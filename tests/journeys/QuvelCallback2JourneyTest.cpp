// The notification program as a user meets it: three events arrive, a click selects one, the log viewer
// searches, and the live button hands the event over to the main program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "appdata/Setup.h"
#include "support/SqliteShell.h"
#include "support/TempDir.h"
#include "support/recorder/EventSender.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"
#include "zoneconfig/ZoneFixture.h"

namespace {
namespace fs = std::filesystem;

std::string pngPath(const std::string& name) { return std::string(JOURNEY_PNG_DIR) + "/" + name + ".png"; }

// Binding to port 0 lets the kernel pick an unused port, which getsockname then reads back. The
// probe socket is closed before returning, so that the program under test can bind the number
// itself.
uint16_t freeUdpPort() {
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // In and out: the call reads the buffer's capacity here and overwrites it with the length of
    // the address.
    socklen_t size = sizeof(address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Pixels of the rectangle far from the colour of its corner (the face behind an icon).
int iconPixels(const QImage& picture, const QRect& rect) {
    // The corner pixel stands for the background, so a caller has to pick a rectangle whose top
    // left lies beside the icon or text, not on it.
    const QRgb face = picture.pixel(rect.topLeft());
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // The comparison binds looser than the sums, so each pixel adds 0 or 1. With a face of
            // 100 in each channel, a pixel of 130 differs by exactly 90 and is not counted; one of
            // 131 differs by 93 and is.
            count += std::abs(qRed(pixel) - qRed(face)) + std::abs(qGreen(pixel) - qGreen(face)) +
                         std::abs(qBlue(pixel) - qBlue(face)) > 90;
        }
    }
    return count;
}

// The program folder as installed: the program, its settings with the test's port, languages and themes,
// and the main program's stand-in that writes down its arguments.
class CallbackFolder {
public:
    // Members are built in declaration order, so root exists before the body copies anything into
    // it.
    CallbackFolder() : port(freeUdpPort()) {
        fs::create_directories(bin());
        fs::copy_file(JOURNEY_BIN_DIR "/QuvelCallback2", bin() + "/QuvelCallback2");
        fs::copy_file(JOURNEY_STANDIN, bin() + "/Zezoz2");
        fs::copy_file(JOURNEY_RESOURCES_DIR "/app.ini", bin() + "/app.ini");
        fs::copy_file(JOURNEY_RESOURCES_DIR "/Callback2.wav", bin() + "/Callback2.wav");
        // Without the recursive option only the files directly in the folder would be copied, not
        // its subfolders.
        fs::copy(JOURNEY_RESOURCES_DIR "/lang", bin() + "/lang", fs::copy_options::recursive);
        fs::copy(JOURNEY_RESOURCES_DIR "/lnf", bin() + "/lnf", fs::copy_options::recursive);
        ::Setup& setup = *::Setup::getInstance();
        setup.open(bin() + "/setup.db");
        {
            SetupBatch batch(setup);
            // Stored before the program starts, so that it listens where the test sends. The block
            // ends the batch before the setup is closed.
            batch.database().setInt("callback/Port", port);
            batch.commit(0);
        }
        setup.close();
    }
    std::string bin() const { return root.file("bin"); }
    // The XDG folders all lie under the temporary root, which keeps the run out of the user's own
    // settings and puts the log where log() looks. The null driver spares OpenAL Soft a sound
    // device.
    std::vector<std::string> environment() const {
        return {"XDG_DATA_HOME=" + root.file("data"), "XDG_CONFIG_HOME=" + root.file("config"),
                "XDG_RUNTIME_DIR=" + root.path(), "ALSOFT_DRIVERS=null", "LANG=C"};
    }
    std::string log() const { return root.file("data") + "/bin/callback.log"; }

    TempDir root;
    uint16_t port;
};
} // namespace

TEST(QuvelCallback2JourneyTest, EventsArriveARowIsClickedSearchedAndHandedOver) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    CallbackFolder folder;
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    XProgram program(folder.bin() + "/QuvelCallback2", {}, options);
    // UDP keeps nothing for a port that nobody has bound, so the events wait until the program
    // shows a window.
    ASSERT_TRUE(display.waitFor([&] { return !display.windowTitles().empty(); })) << program.errors();
    EventSender sender;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(sender.send(folder.port, EventSender::datagram({"Gate " + std::to_string(i), "1", std::to_string(i),
                                                                    "x", "Door open", "2", "132252181", "661770",
                                                                    "10.0.0.20", "10101", "00:11:22:33:44:55"})));
    }
    // The shell prints the count with a line end, hence "3\n".
    ASSERT_TRUE(waitUntil([&] { return sqliteShell(folder.log(), "SELECT count(*) FROM logs;") == "3\n"; },
                          std::chrono::seconds(20)));
    const auto window = display.waitForWindow("QUVEL");
    ASSERT_TRUE(window);
    bool listed = false;
    display.grabUntil(*window, [](const QImage& p) { return iconPixels(p, QRect(140, 82, 100, 14)) > 20; }, listed)
        .save(QString::fromStdString(pngPath("callback-three-events")));
    ASSERT_TRUE(listed) << "the third event is not listed";
    // y 75 falls in the row whose icon spans 66 to 81, the middle one of three, which is "Gate 1"
    // whether the list runs up or down.
    display.click(window->topLeft() + QPoint(200, 75));
    bool selected = false;
    // Both points lie at the same x, one in the clicked row and one in the row below, so differing
    // colours mean the highlight is drawn.
    display.grabUntil(
        *window, [](const QImage& picture) { return picture.pixel(400, 78) != picture.pixel(400, 95); }, selected);
    const QImage picture = display.grab(*window);
    picture.save(QString::fromStdString(pngPath("callback-selected")));
    EXPECT_TRUE(selected);
    // The selected row keeps its icon: it stands out of the row's face as on the rows around it.
    EXPECT_GT(iconPixels(picture, QRect(12, 66, 16, 16)), 30);
    // The unselected row above, 17 pixels higher, is held to the same limit for comparison.
    EXPECT_GT(iconPixels(picture, QRect(12, 49, 16, 16)), 30);
    display.click(window->topLeft() + QPoint(272, 577));
    const auto logViewer = display.waitForWindow("Log");
    ASSERT_TRUE(logViewer) << program.errors();
    bool painted = false;
    display.grabUntil(
        *logViewer, [](const QImage& p) { return p.pixel(p.width() / 2, p.height() / 2) != qRgb(0, 0, 0); }, painted);
    // From the first event on, searched: the three rows show.
    display.click(logViewer->topLeft() + QPoint(117, 26));
    display.click(logViewer->topLeft() + QPoint(482, 55));
    bool found = false;
    // The rows are 18 pixels apart. The fourth must count exactly 0, so a surplus row fails the
    // check as a missing one does.
    const QImage results = display.grabUntil(*logViewer, [](const QImage& p) {
        // Text on each of the first three rows, none on the fourth.
        const auto row = [&](int top) { return iconPixels(p, QRect(300, top, 140, 14)); };
        return row(98) > 20 && row(116) > 20 && row(134) > 20 && row(152) == 0;
    }, found);
    results.save(QString::fromStdString(pngPath("callback-log")));
    EXPECT_TRUE(found) << "the search shows no rows";
    // A click reaches whichever window is on top at that point, so the viewer has to be gone
    // before the main window is used again.
    display.click(logViewer->topLeft() + QPoint(757, 502));
    ASSERT_TRUE(display.waitForWindowGone("Log"));

    // The live button hands the selected event over to the main program.
    display.click(window->topLeft() + QPoint(45, 577));
    const std::string arguments = folder.bin() + "/arguments.txt";
    ASSERT_TRUE(waitUntil([&] { return fs::exists(arguments); }, std::chrono::seconds(20))) << program.errors();
    std::ifstream in(arguments, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> parts;
    // Each argument ends with a NUL: "a\0b\0" gives "a" from 0 to 1, then "b" from 2 to 3, and the
    // next find ends the loop.
    for (size_t start = 0, end = 0; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    // Guards begin() + 1 below, which is not valid on an empty vector.
    ASSERT_FALSE(parts.empty());
    // The first part, by convention the program's own path, is skipped; the rest must match in
    // number and order.
    EXPECT_EQ(std::vector<std::string>(parts.begin() + 1, parts.end()),
              (std::vector<std::string>{"/run:slave", "/service:live", "/sitename:Gate 1", "/siteaddr:10.0.0.20",
                                        "/siteport:10101"}));
}
