// The edition's splash under a real X server: shown centred at start above everything, its transparent part
// magenta, closed by a real key press, after which the login follows.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "MainFolder.h"
#include "support/FileText.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"

namespace {
namespace fs = std::filesystem;

constexpr QRgb kOpaque = 0xFF3050A0;

std::string pngPath(const std::string& name) { return std::string(JOURNEY_PNG_DIR) + "/" + name + ".png"; }

// The program folder as installed, its theme under the edition that shows a splash: 300 x 200, its left
// half opaque, its right half transparent.
class SplashFolder : public MainFolder {
public:
    SplashFolder() {
        const std::string theme = bin() + "/lnf/zezoz2/Lnf.xml";
        std::string xml = readFileText(theme);
        xml.replace(xml.find("oem=\"DIVEZ11\""), 13, "oem=\"DIVEZ11_Oakt\"");
        writeFileText(theme, xml);
        QImage picture(300, 200, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 150; ++x) {
                picture.setPixel(x, y, kOpaque);
            }
        }
        picture.save(QString::fromStdString(bin() + "/lnf/zezoz2/splash.png"), "PNG");
    }
};
} // namespace

TEST(SplashJourneyTest, TheSplashShowsCentredAndARealKeyPressClosesItBeforeTheLogin) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    SplashFolder folder;
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    XProgram program(folder.bin() + "/Zezoz2", {}, options);

    // The screen is 1280 x 1024: the splash sits in its middle.
    // The splash's window has no title of its own: the program's name.
    const auto splash = display.waitForWindow("Zezoz2");
    ASSERT_TRUE(splash) << program.errors();
    EXPECT_EQ(splash->size(), QSize(300, 200));
    EXPECT_EQ(splash->topLeft(), QPoint(640 - 150, 512 - 100));
    EXPECT_EQ(display.windowTitles().size(), 1u) << "the splash comes before the login";
    bool painted = false;
    const QImage picture = display.grabUntil(*splash, [](const QImage& p) {
        return (p.pixel(75, 100) | 0xFF000000) == kOpaque && (p.pixel(225, 100) | 0xFF000000) == 0xFFFF00FF;
    }, painted);
    picture.save(QString::fromStdString(pngPath("zezoz2-splash")));
    EXPECT_TRUE(painted) << "the picture, magenta behind its transparent half: " << std::hex << picture.pixel(75, 100)
                         << " " << picture.pixel(225, 100);

    display.move(splash->center());
    display.key("space");
    ASSERT_TRUE(display.waitForWindowGone("Zezoz2")) << program.errors();
    const auto login = display.waitForWindow("Login");
    EXPECT_TRUE(login) << program.errors();
}
