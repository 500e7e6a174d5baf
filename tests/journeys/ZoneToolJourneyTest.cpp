// The zone tools as a user meets them: a real pointer draws a zone over the live picture, the update
// button sends it, and the recorder receives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "protocol/live/LivePacketType.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"
#include "zoneconfig/ZoneFixture.h"

namespace {
constexpr int kToolBarHeight = 28;

std::string pngPath(const std::string& name) { return std::string(JOURNEY_PNG_DIR) + "/" + name + ".png"; }

struct Journey {
    const char* program;
    const char* title;
    uint16_t zonePacket;
    int updateToolX;
    // The colour of a drawn zone (no compositor: the layer shows opaque where it is not cut out).
    QRgb zoneColor;
    // Whether the update carries what the drag drew.
    std::function<bool(const std::vector<uint8_t>&)> drawn;
};

bool privacyZoneDrawn(const std::vector<uint8_t>& update) {
    // Camera 0, one zone of whole 16-pixel cells: columns 3 to 9 and rows 3 to 7 (x, y, width, height).
    return update == std::vector<uint8_t>{2, 0, 1, 0, 48, 0, 48, 0, 112, 0, 80, 0};
}

bool motionBlocksDrawn(const std::vector<uint8_t>& update) {
    // The 22 x 18 blocks follow 13 bytes of header; the press and the release each turned one on (the moves
    // between may reach the program as one).
    constexpr size_t kHeader = 13;
    constexpr size_t kBlocks = 22 * 18;
    return update.size() >= kHeader + kBlocks &&
           std::count(update.begin() + kHeader, update.begin() + kHeader + kBlocks, 0xFF) >= 2;
}

void PrintTo(const Journey& journey, std::ostream* out) { *out << journey.program; }

class ZoneToolJourneyTest : public ::testing::TestWithParam<Journey>, protected ZoneRecorderFixture {};
} // namespace

TEST_P(ZoneToolJourneyTest, DrawsAZoneWithARealPointerAndSendsIt) {
    X11_JOURNEY_SERVER(server);
    const Journey& journey = GetParam();
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    {
        std::lock_guard<std::mutex> guard(answers->mutex);
        answers->width = 352;
        answers->height = 288;
        answers->frames = 3;
        answers->privacy.width = 352;
        answers->privacy.height = 288;
    }
    const std::string password = "1234";
    XProgram::Options options;
    options.display = server->display();
    options.environment = {"ALSOFT_DRIVERS=null", "LANG=C"};
    options.password = &password;
    XProgram program(std::string(JOURNEY_BIN_DIR) + "/" + journey.program,
                     {"/addr:127.0.0.1", "/port:" + std::to_string(recorder.port()), "/user:admin", "/camera:0"},
                     options);
    const auto dialog = display.waitForWindow(journey.title);
    ASSERT_TRUE(dialog) << program.errors();
    ASSERT_EQ(1u, bodies(journey.zonePacket).size()) << program.errors();
    // The layer shows over the screen once the zone information has come.
    ASSERT_TRUE(display.waitFor([&] { return display.windowTitles().size() >= 2; })) << program.errors();
    const auto window = display.waitForWindow(journey.title);
    ASSERT_TRUE(window);
    const QPoint screen = window->topLeft() + QPoint(0, kToolBarHeight);

    // Press, moves in steps and release, as a hand does it; the drawn zone shows where the pointer went.
    const QRect around(screen + QPoint(36, 26), QSize(48, 48));
    const QImage before = display.grab(around);
    display.drag(screen + QPoint(60, 50), screen + QPoint(150, 120), 10);
    bool shown = false;
    display.grabUntil(around, [&](const QImage& picture) {
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                if ((pixel & 0xFFFFFF) == journey.zoneColor && pixel != before.pixel(x, y)) {
                    return true;
                }
            }
        }
        return false;
    }, shown);
    display.grab(*window).save(QString::fromStdString(pngPath(std::string(journey.program) + "-drawn")));
    EXPECT_TRUE(shown) << "the drawn zone does not show";
    display.click(window->topLeft() + QPoint(journey.updateToolX + 13, 3 + 11));
    const auto sent = bodies(journey.zonePacket, 2);
    ASSERT_EQ(2u, sent.size()) << program.errors();
    EXPECT_TRUE(journey.drawn(sent[1])) << program.errors();
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ZoneToolJourneyTest,
    ::testing::Values(Journey{"Dovazoredo", "Privacy Zone Configurator", LIVE_MESSAGE_PRIVACY_ZONE, 93, 0x008000,
                              privacyZoneDrawn},
                      Journey{"Zezavovozu", "Motion Detection Zone Configurator", LIVE_MESSAGE_MOTION_ZONE, 183,
                              0xFFFFFF, motionBlocksDrawn}),
    [](const auto& info) { return std::string(info.param.program); });
